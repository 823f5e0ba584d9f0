#pragma once
// Reads a saved drawing back with Debian's python3-ezdxf (tests/cad/ezdxf_check.py).
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace vm_test {

// What ezdxf makes of the drawing: audit errors, entity counts, layers, texts, lines and
// polylines; {} with *error set when it cannot read it.
inline QJsonObject ezdxf_read(const QString &path, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_SOURCE_DIR "/tests/cad/ezdxf_check.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace vm_test
