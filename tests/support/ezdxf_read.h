#pragma once
// What Debian's ezdxf, the independent reader, makes of a saved drawing (see
// tests/cad/ezdxf_check.py): audit errors and fixes, model-space entity counts, layers,
// blocks, dimension styles, texts and circle radii.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "support/python.h"

namespace vm_test {

inline QJsonObject ezdxf_read(const QString &path, QString *error)
{
    const PythonRun r = run_python(QStringLiteral("tests/cad/ezdxf_check.py"), {path});
    if (!r.ok) {
        *error = r.error;
        return {};
    }
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace vm_test
