#pragma once
// Reads a saved Word report back with Debian's python3-docx (tests/office/read_docx.py).
#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace vm_test {

// Debian's interpreter, where the python3-* readers are installed (a python3 earlier on
// PATH may lack them).
inline QString debian_python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
}

// What python-docx makes of the report; {} (and *ok false) when it cannot read it.
inline QJsonObject read_docx(const QString &path, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    QProcess p;
    p.start(debian_python(), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/office/read_docx.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << "python-docx failed:" << p.readAllStandardError() << p.errorString();
        return {};
    }
    if (ok)
        *ok = true;
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace vm_test
