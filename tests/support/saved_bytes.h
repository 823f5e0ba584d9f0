#pragma once
// For tests that hold saved files against reference bytes: a file read whole, and where two
// texts first part.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>

namespace vm_test {

inline QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where two texts first part, by line.
inline QString first_difference(const QByteArray &got, const QByteArray &want)
{
    const QList<QByteArray> a = got.split('\n'), b = want.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i, "(end)"), y = b.value(i, "(end)");
        if (x != y)
            return QStringLiteral("line %1: \"%2\" where \"%3\" was")
                .arg(i + 1)
                .arg(QString::fromUtf8(x), QString::fromUtf8(y));
    }
    return QString();
}

}  // namespace vm_test
