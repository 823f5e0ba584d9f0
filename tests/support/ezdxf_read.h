#pragma once
// What Debian's ezdxf, the independent reader, makes of a saved drawing (see
// tests/cad/ezdxf_check.py): audit errors and fixes, model-space entity counts, layers,
// blocks, dimension styles, texts, circle radii and dimensions.
#include <QJsonArray>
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

// Why ezdxf does not take the drawing at `path`: the run's error, or its audit's errors;
// empty when it reads the file and the audit finds nothing.
inline QString ezdxf_unclean(const QString &path)
{
    QString error;
    const QJsonObject r = ezdxf_read(path, &error);
    if (r.isEmpty())
        return error.isEmpty() ? QStringLiteral("ezdxf read nothing") : error;
    const QJsonArray errors = r.value(QStringLiteral("errors")).toArray();
    return errors.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(errors).toJson());
}

// The first dimension of a reading whose text is not its measurement times the linear
// factor in its style's format, or whose geometry block shows another text; empty when
// every one reads its true value (what every viewer then shows).
inline QString untrue_dimension(const QJsonObject &read)
{
    for (const QJsonValue &v : read.value(QStringLiteral("dimensions")).toArray()) {
        const QJsonObject d = v.toObject();
        const QString text = d.value(QStringLiteral("text")).toString();
        const QString shown = d.value(QStringLiteral("shown")).toString();
        const QJsonArray block = d.value(QStringLiteral("block_texts")).toArray();
        const QString drawn = block.isEmpty()
                                  ? QString()
                                  : block.at(0).toObject().value(QStringLiteral("text")).toString();
        if (text != shown || drawn != text)
            return QStringLiteral("text \"%1\", measurement × factor \"%2\", drawn \"%3\"")
                .arg(text, shown, drawn);
    }
    return {};
}

}  // namespace vm_test
