#pragma once
// The tab-1 reader of saved drawings (tab1_sheet_check.py), given the program's own balloon
// table (tab1_balloons.h) as JSON, so that it takes the balloons' stacks from the table the
// elevation draws them from. The table goes to a folder of its own, not beside the drawings.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iterator>
#include <optional>
#include <vector>

#include "support/python.h"
#include "tab1_condition_diagram/tab1_balloons.h"
#include "tab1_condition_diagram/tab1_sheet.h"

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

// The balloon table as the reader takes it, written once into a folder of its own.
inline QString balloon_table_path()
{
    static QTemporaryDir dir;
    static const QString table = [] {
        const QString path = dir.filePath(QStringLiteral("balloons.json"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(balloon_table_json());
        return path;
    }();
    return table;
}

// The reader run on args (drawings, or "--self-test" and drawings).
inline vm_test::PythonRun read_sheets(const QStringList &args, int timeout_ms = 120000)
{
    return vm_test::run_python(
        QStringLiteral("tests/tab1_condition_diagram/tab1_sheet_check.py"),
        QStringList{QStringLiteral("--balloons"), balloon_table_path()} + args, timeout_ms);
}

// ---- ADAPTER, to go when the sheet choice carries its list on round3 ------------------
// The texts the sheet choice says a draftsman must place by hand: the choice's
// `std::vector<QString> by_hand` (a QStringList will do), empty where a choice has no such
// field yet, so that the sweeps build before the list lands and read it once it does.
template <class Choice>
concept NamesTextsByHand = requires(const Choice &c)
{
    std::begin(c.by_hand);
};
template <class Choice> std::vector<QString> by_hand_of(const Choice &c)
{
    if constexpr (NamesTextsByHand<Choice>)
        return std::vector<QString>(std::begin(c.by_hand), std::end(c.by_hand));
    else
        return {};
}
// Whether this build's sheet choice has the list at all.
inline constexpr bool kChoiceNamesTextsByHand = NamesTextsByHand<vm::tab1::SheetChoice>;
// ---- end of the adapter ------------------------------------------------------------------

// The reader's label of the text a by-hand name names ("MTEXT 35", "BALLOON 13",
// "DIMENSION 450"), as the refusals name parts: "第35块塔板编号" a tray's number, "件号13" a
// balloon, "接管N3编号" (or "接管N3") a nozzle's mark, "人孔M2编号" / "手孔M2编号" (or "M2") an
// opening's mark, a dimension's value by its part and the value ("塔板间距尺寸450",
// "人孔M2尺寸200"). None for a name of no text the reader labels.
inline std::optional<QString> label_of_by_hand(const QString &name)
{
    static const QRegularExpression tray(QStringLiteral("^第(\\d+)块塔板(?:编号)?$")),
        balloon(QStringLiteral("^件号(\\d+)$")),
        nozzle(QStringLiteral("^接管([NTL]\\d)(?:编号)?$")),
        opening(QStringLiteral("^(?:[人手]孔)?(M\\d+)(?:编号)?$")),
        dimension(QStringLiteral("尺寸\\s*(\\d+)$"));
    if (const auto m = tray.match(name); m.hasMatch())
        return QStringLiteral("MTEXT ") + m.captured(1);
    if (const auto m = balloon.match(name); m.hasMatch())
        return QStringLiteral("BALLOON ") + m.captured(1);
    if (const auto m = nozzle.match(name); m.hasMatch())
        return QStringLiteral("MTEXT ") + m.captured(1);
    if (const auto m = opening.match(name); m.hasMatch())
        return QStringLiteral("MTEXT ") + m.captured(1);
    if (const auto m = dimension.match(name); m.hasMatch())
        return QStringLiteral("DIMENSION ") + m.captured(1);
    return std::nullopt;
}

}  // namespace tab1_test
