#pragma once
// What Debian's ezdxf, the independent reader, makes of a saved drawing (see
// tests/cad/ezdxf_check.py): audit errors and fixes, model-space entity counts, layers,
// blocks, dimension styles and texts.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace vm_test {

inline QJsonObject ezdxf_read(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VELMORA_SOURCE_DIR "/tests/cad/ezdxf_check.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace vm_test
