#pragma once
// The tab-1 reader of saved drawings (tab1_sheet_check.py), given the program's own balloon
// table (tab1_balloons.h) as JSON, so that it takes the balloons' stacks from the table the
// elevation draws them from. The table goes to a folder of its own, not beside the drawings.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/python.h"
#include "tab1_condition_diagram/tab1_balloons.h"

namespace tab1_test {

// The rooms of a balloon by name, as the JSON writes them.
inline QJsonArray places_json(vm::tab1::Places where)
{
    using vm::tab1::Place;
    const std::pair<Place, const char *> names[] = {
        {Place::Top, "top"},     {Place::BottomSpace, "bottom_space"},
        {Place::Skirt, "skirt"}, {Place::Opening, "opening"},
        {Place::Trays, "trays"}, {Place::Feed, "feed"}};
    QJsonArray a;
    for (const auto &[p, name] : names)
        if (where.has(p))
            a.append(QLatin1String(name));
    return a;
}

inline QByteArray balloon_table_json()
{
    QJsonArray all;
    for (const vm::tab1::Balloon &b : vm::tab1::balloon_table())
        all.append(QJsonObject{{"number", b.number},
                               {"points_at", QString::fromUtf16(b.points_at)},
                               {"where", places_json(b.where)},
                               {"rises_from", b.rises_from},
                               {"way", b.way},
                               {"with_davit", b.with_davit}});
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

// The reader run on args (drawings, or "--self-test" and drawings).
inline vm_test::PythonRun read_sheets(const QStringList &args, int timeout_ms = 120000)
{
    static QTemporaryDir dir;
    static const QString table = [] {
        const QString path = dir.filePath(QStringLiteral("balloons.json"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(balloon_table_json());
        return path;
    }();
    return vm_test::run_python(QStringLiteral("tests/tab1_condition_diagram/tab1_sheet_check.py"),
                               QStringList{QStringLiteral("--balloons"), table} + args, timeout_ms);
}

}  // namespace tab1_test
