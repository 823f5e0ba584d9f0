#pragma once
// Reads a saved Word report back with Debian's python3-docx (tests/office/read_docx.py).
#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "support/python.h"

namespace vm_test {

// What python-docx makes of the report; {} (and *ok false) when it cannot read it.
inline QJsonObject read_docx(const QString &path, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    const PythonRun r = run_python(QStringLiteral("tests/office/read_docx.py"), {path}, 60000);
    if (!r.ok) {
        qWarning().noquote() << "python-docx failed:" << r.error;
        return {};
    }
    if (ok)
        *ok = true;
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace vm_test
