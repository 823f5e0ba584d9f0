// The readings of the tab-1 sheet (tab1_readings.h), which the arrangement asks of each place
// it tries and the verdict (sheet_misfit) asks of the arranged sheet. On an arranged column
// the verdict finds nothing and the arrangement takes every text where it stands; a fault
// planted for a reading is named by the verdict as that reading, and the arrangement refuses
// the planted place too, so that it never leaves a text where the verdict refuses it. Each
// reading's cause is the refusal's word for it, explained on the help page.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <functional>
#include <memory>
#include <optional>

#include "cad/cad.h"
#include "cad/dxf.h"
#include "cad/inkread.h"
#include "tab1_condition_diagram/tab1_arranger.h"
#include "tab1_condition_diagram/tab1_balloons.h"
#include "tab1_condition_diagram/tab1_columns.h"
#include "tab1_condition_diagram/tab1_labels.h"
#include "tab1_condition_diagram/tab1_readings.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

using namespace vm::tab1;
using namespace tab1_test;
using vm::cad::Point;
using K = Misfit::Kind;

namespace {

// A column drawn, reduced and arranged on its sheet as the drawing does it.
struct Sheet {
    vm::cad::Document doc{nullptr, kConditionTemplate};
    Elevation e;
    SheetRoom room;
    bool arranged = false;

    Sheet(const QString &size, int D, int NP, const QStringList &changes, int f)
    {
        Tab1Params p = column(D, NP);
        p.sheet_size = size;
        for (const QString &c : changes)
            apply(p, c);
        const WorkingValues w = working_values(p);
        vm::cad::read_dxf_data(doc, condition_template(), kConditionTemplate);
        doc.ActiveDimStyle(doc.DimStyles().Item(QStringLiteral("qz1-") + QString::number(f)));
        set_tukuang_rep(f, w.H_Cylinder, p.Ha, p.H1, doc.ModelSpace(), doc, p.sheet_size, w.H_TOTAL,
                        p.N_RENKONG, p.is_manhole_checked, p.main_tube_flange, p.D);
        Quiet quiet;
        e = draw_elevation(doc, p, w, f, quiet);
        cad_scaling(doc.ModelSpace(), f, Point(0, 0, 0));
        layout::start_chain_past_nozzles(doc.ModelSpace(), e);
        room = sheet_room(doc.ModelSpace(), e);
        arranged = arrange_labels(doc.ModelSpace(), e, room);
    }
    std::optional<Misfit> misfit() { return sheet_misfit(doc.ModelSpace(), e, room); }
    // The drawing saved and read back.
    std::unique_ptr<vm::cad::Document> read_back()
    {
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        vm::cad::write_dxf(doc, saved);
        auto back = std::make_unique<vm::cad::Document>(nullptr, QStringLiteral("back.dxf"));
        vm::cad::read_dxf_data(*back, saved.data(), QStringLiteral("back.dxf"));
        return back;
    }
    bool reads(size_t label, bool by_ink_only = false)
    {
        return layout::Arranger(doc.ModelSpace(), e, room)
            .reads_where_it_stands(label, layout::Beside::Any, by_ink_only);
    }
    // The label of that role whose text (a mark's, a number's, a balloon's) reads `text`.
    size_t label(const QString &text, Label::Role role) const
    {
        for (size_t i = 0; i < e.labels.size(); ++i) {
            const vm::cad::Entity *x = e.labels[i].text;
            if (e.labels[i].role != role)
                continue;
            const QString t = x->kind() == vm::cad::Kind::MLeader
                                  ? static_cast<const vm::cad::MLeader *>(x)->TextString()
                                  : static_cast<const vm::cad::MText *>(x)->TextString();
            if (t == text)
                return i;
        }
        return SIZE_MAX;
    }
    vm::cad::Box box(size_t label)
    {
        return layout::label_box(e.labels[label], vm::cad::chain_places(doc.ModelSpace()));
    }
};

// The weight the column's centre line is printed with, sheet mm.
double centre_line_weight(const vm::cad::Document &doc)
{
    const int lw = doc.layers().Item(QStringLiteral("中心线")).lineweight;
    return (lw < 0 ? 25 : lw) / 100.0;
}

Sheet &fixture()
{
    // The arrangement test's column: balloons 2 and 4 land together on a short skirt.
    static Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600"}, 25);
    return s;
}

}  // namespace

class TestTab1Readings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR))); }
    void causes();
    void arranged_reads();
    void balloons_beyond_the_dimensions_data();
    void balloons_beyond_the_dimensions();
    void planted_data();
    void planted();
    void safety_data();
    void safety();
    void ink_reach();
    void ink_clear();
    void axis_broken_at_texts_data();
    void axis_broken_at_texts();
    void balloons_advised_as_their_parts();
    void opening_diameter_data();
    void opening_diameter();
    void opening_diameters_arranged_data();
    void opening_diameters_arranged();
    void chain_starts_past_nozzle_marks_data();
    void chain_starts_past_nozzle_marks();
    void numbers_on_leaders_data();
    void numbers_on_leaders();
    void moved_off_the_ink_data();
    void moved_off_the_ink();
    void values_over_their_openings_data();
    void values_over_their_openings();
    void arrows_kept_clear_data();
    void arrows_kept_clear();
    void values_nearer_their_lines_data();
    void values_nearer_their_lines();
    void marks_on_the_axis_data();
    void marks_on_the_axis();
    void values_kept_in_their_circles();
    void marks_on_leaders();
    void values_over_short_extensions();
};

namespace {

// The sheet as the job finishes it (the tray numbers' leaders drawn, the axis broken at the
// texts on it, `breaks` counting the breaks) and what the pixel reading finds on it.
std::vector<vm::cad::InkFinding> finished_ink(Sheet &s, size_t *breaks = nullptr)
{
    auto &ms = s.doc.ModelSpace();
    draw_number_leads(ms, s.e);
    const size_t n = break_axis_at_texts(ms, s.e);
    if (breaks)
        *breaks = n;
    return vm::cad::read_ink(s.doc);
}

// The columns of a table of sheets: the sheet's size, the column's diameter and trays, the
// changes to the everyday column (as tab1_columns.h reads them) and the factor it is drawn at.
void sheet_columns()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("factor");
}
}  // namespace

// The table in the order the verdict asks it, each with the words a refusal gives, as the
// help page explains them.
void TestTab1Readings::causes()
{
    const std::pair<K, const char *> want[] = {
        {K::Clash, "尺寸文字无处安放"},    {K::Outside, nullptr},
        {K::Overlap, "文字重叠"},          {K::Span, "尺寸文字离其尺寸线过远"},
        {K::OnPart, "标记压在所指部件上"}, {K::Crossed, "文字压线"},
        {K::Astray, "标记离所指部件过远"}, {K::Leaders, "件号引线交叉"},
    };
    const auto table = layout::readings();
    QCOMPARE(table.size(), std::size(want));
    QFile help(QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP/HELPContent/"
                                                 "3板式塔工艺条件图/3.4数据检查信息.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(help.readAll());
    for (size_t k = 0; k < table.size(); ++k) {
        QCOMPARE(int(table[k].kind), int(want[k].first));
        QCOMPARE(&layout::reading_of(want[k].first), &table[k]);
        if (!want[k].second) {
            QVERIFY(!table[k].cause);
            continue;
        }
        const QString cause = QString::fromUtf16(table[k].cause);
        QCOMPARE(cause, QString::fromUtf8(want[k].second));
        QVERIFY2(page.contains(QStringLiteral("“") + cause + QStringLiteral("”：")),
                 qPrintable(cause + " is not explained on the help page"));
    }
}

// Where the arrangement leaves the texts, the verdict finds nothing, and the arrangement
// itself takes each text where it stands.
void TestTab1Readings::arranged_reads()
{
    Sheet &s = fixture();
    QVERIFY(s.arranged);
    const std::optional<Misfit> m = s.misfit();
    QVERIFY2(!m, qPrintable(m ? m->what : QString()));
    for (size_t i = 0; i < s.e.labels.size(); ++i)
        QVERIFY2(s.reads(i), qPrintable(QString::number(i)));
}

// Balloons stand out of the dimensions' zone (where they read as the chain's) on leaders
// shorter than a sixth of the border's width, where a leader finds a way clear of the other
// texts; `among` is how many may not (the chain's texts close the way).
void TestTab1Readings::balloons_beyond_the_dimensions_data()
{
    sheet_columns();
    QTest::addColumn<int>("among");
    QTest::newRow("D1200 20 trays, A2 1:50") << "A2" << 1200 << 20 << QStringList{} << 50 << 0;
    // Eight balloons (N3's, N2's, N1's and the skirt's) once landed among the chain's
    // staggered texts; N1's two still do, their leader kept off the "400".
    QTest::newRow("staggered chain, A3 1:70") << "A3" << 1500 << 25
                                              << QStringList{"HT1=450",
                                                             "HT2=600",
                                                             "DR=250",
                                                             "HR=600",
                                                             "HF=600",
                                                             "HD=1500",
                                                             "HW=1400",
                                                             "Ha=4100",
                                                             "feed=14",
                                                             "openings=9,18",
                                                             "flanges=PL/2.5/FF",
                                                             "N1=65",
                                                             "N2=200",
                                                             "N3=32",
                                                             "N4=125",
                                                             "N5=200",
                                                             "no_davit",
                                                             "walls=8"}
                                              << 70 << 2;
}

void TestTab1Readings::balloons_beyond_the_dimensions()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(int, among);
    Sheet s(size, D, NP, changes, factor);
    QVERIFY(s.arranged);
    const vm::cad::Box zone = layout::dimension_zone(s.doc.ModelSpace(), s.e);
    QVERIFY(!zone.empty());
    int balloons = 0;
    QStringList in_zone;
    for (const Label &l : s.e.labels) {
        if (l.role != Label::Role::Balloon && l.role != Label::Role::StackedBalloon)
            continue;
        ++balloons;
        const auto &m = *static_cast<const vm::cad::MLeader *>(l.text);
        const vm::cad::Annotation a = vm::cad::layout_mleader(m);
        if (vm::cad::overlaps(vm::cad::text_of(a), zone))
            in_zone << m.TextString();
        double run = 0;
        for (const auto &[p, q] : a.lines)
            run += vm::cad::distance(p, q);
        QVERIFY2(
            run < s.room.border.width() / 6,
            qPrintable(QStringLiteral("balloon %1's leader %2 mm").arg(m.TextString()).arg(run)));
    }
    QVERIFY(balloons >= 10);
    QVERIFY2(in_zone.size() <= among, qPrintable("among the dimensions: " + in_zone.join(", ")));
}

// A fault planted on the arranged column: the label moved, and the reading that must find it.
using Plant = std::function<size_t(Sheet &)>;
Q_DECLARE_METATYPE(Plant)

namespace {

using R = Label::Role;
// The label of that role and text moved by `by`.
Plant moved(const char *text, R role, std::function<Point(Sheet &, size_t)> by)
{
    return [=](Sheet &s) {
        const size_t i = s.label(QString::fromUtf8(text), role);
        if (i != SIZE_MAX)
            layout::move(s.e.labels[i], by(s, i));
        return i;
    };
}

// The bottom head's depth (the shortest dimension the arrangement moves along its line, not an
// opening's diameter) with the near edge of its text `heights` text heights below its span.
Plant past_its_span(double heights)
{
    return [=](Sheet &s) {
        size_t at = SIZE_MAX;
        double shortest = INFINITY;
        for (size_t i = 0; i < s.e.labels.size(); ++i) {
            const Label &l = s.e.labels[i];
            if (l.role != R::Dimension || l.opening)
                continue;
            const auto [a, b] = layout::span_of(*static_cast<const vm::cad::Dimension *>(l.text));
            if (std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < shortest) {
                shortest = std::fabs(a.y - b.y);
                at = i;
            }
        }
        if (at == SIZE_MAX)
            return at;
        auto &d = *static_cast<vm::cad::Dimension *>(s.e.labels[at].text);
        const auto [a, b] = layout::span_of(d);
        const double half = s.box(at).height() / 2;
        d.line_point.y = std::min(a.y, b.y) - heights * d.TextHeight() - half;
        return at;
    };
}

}  // namespace

void TestTab1Readings::planted_data()
{
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<int>("kind");
    // Tray 3's number on tray 4's.
    QTest::newRow("a number on another") << moved("3", R::TrayNumber, [](Sheet &s, size_t i) {
        return s.box(s.label("4", R::TrayNumber)).center() - s.box(i).center();
    }) << int(K::Overlap);
    // Balloon 5's landing far beyond the border.
    QTest::newRow("a balloon off the sheet")
        << moved("5", R::Balloon, [](Sheet &, size_t) { return Point(400, 0); }) << int(K::Outside);
    // N5's mark on its own nozzle.
    QTest::newRow("a nozzle's mark on its nozzle")
        << moved("N5", R::NozzleMark,
                 [](Sheet &s, size_t i) {
                     return layout::avoid_box(s.doc.ModelSpace(), s.e.labels[i]).center() -
                            s.box(i).center();
                 })
        << int(K::OnPart);
    // Tray 3's number on the right wall.
    QTest::newRow("a number on the wall") << moved("3", R::TrayNumber, [](Sheet &s, size_t i) {
        return Point(800 / 2 / 25.0 - s.box(i).center().x, 0);
    }) << int(K::Crossed);
    // Balloon 7 risen six text heights from balloon 6's landing.
    QTest::newRow("a stacked balloon off its stack")
        << moved(
               "7", R::StackedBalloon,
               [](Sheet &s, size_t i) { return Point(0, 6 * layout::text_height(s.e.labels[i])); })
        << int(K::Astray);
    // The bottom head's depth run on along its line two text heights past its span (further
    // on it reads as a base dimension).
    QTest::newRow("a value far past its span") << past_its_span(2) << int(K::Span);
    // Balloon 4's landing (the skirt's) below balloon 2's (the anchor chair's), across its
    // leader.
    QTest::newRow("two leaders crossing") << moved("4", R::Balloon, [](Sheet &s, size_t i) {
        return Point(0, layout::landing(s.e.labels[s.label("2", R::Balloon)]).y - 8 -
                            layout::landing(s.e.labels[i]).y);
    }) << int(K::Leaders);
}

void TestTab1Readings::planted()
{
    QFETCH(Plant, plant);
    QFETCH(int, kind);
    Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600"}, 25);
    QVERIFY(s.arranged);
    const size_t i = plant(s);
    QVERIFY(i != SIZE_MAX);
    const std::optional<Misfit> m = s.misfit();
    QVERIFY(m);
    QVERIFY2(int(m->kind) == kind,
             qPrintable(QStringLiteral("%1 (%2)").arg(int(m->kind)).arg(m->what)));
    QVERIFY2(!s.reads(i), "the arrangement would leave the text there");
}

// Where the arrangement keeps its safety beyond the verdict's margin: a place within the
// safety that the verdict lets pass and the arrangement refuses, and one just beyond it that
// both take.
using Gap = std::function<Plant(double)>;
Q_DECLARE_METATYPE(Gap)

void TestTab1Readings::safety_data()
{
    QTest::addColumn<Gap>("plant");
    QTest::addColumn<double>("within");
    QTest::addColumn<double>("beyond");
    // The centre line left of tray 3's number, `gap` beyond the reach of the number's ink
    // (ink_reach at the line's weight) that the verdict keeps lines off (the arrangement
    // keeps 0.05 mm beyond it).
    QTest::newRow("a line beside a text") << Gap([](double gap) {
        return moved("3", R::TrayNumber, [gap](Sheet &s, size_t i) {
            const double h = layout::text_height(s.e.labels[i]);
            const double reach = vm::cad::ink_reach(h, centre_line_weight(s.doc));
            return Point(reach + gap - s.box(i).x0, 0);
        });
    }) << 0.025 << 0.075;
    // N4's mark `gap` right of its nozzle, 0.4 mm above the nozzle's middle, so that neither
    // the head below nor balloon 9's leader above touches its ink (the arrangement keeps 1 mm).
    QTest::newRow("a mark beside its nozzle") << Gap([](double gap) {
        return moved("N4", R::NozzleMark, [gap](Sheet &s, size_t i) {
            const vm::cad::Box nozzle = layout::avoid_box(s.doc.ModelSpace(), s.e.labels[i]);
            return Point(nozzle.x1 + gap - s.box(i).x0,
                         nozzle.center().y + 0.4 - s.box(i).center().y);
        });
    }) << 0.75 << 1.5;
    // The bottom head's depth just beyond its arrow: 1.45 text heights past its span's end
    // the verdict lets pass (at most 1.5), the arrangement keeps to 1.4.
    QTest::newRow("a value just past its span")
        << Gap([](double heights) { return past_its_span(heights); }) << 1.45 << 1.3;
}

void TestTab1Readings::safety()
{
    QFETCH(Gap, plant);
    QFETCH(double, within);
    QFETCH(double, beyond);
    for (const double gap : {within, beyond}) {
        Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600"}, 25);
        QVERIFY(s.arranged);
        const size_t i = plant(gap)(s);
        QVERIFY(i != SIZE_MAX);
        const std::optional<Misfit> m = s.misfit();
        QVERIFY2(!m, qPrintable(m ? QStringLiteral("%1 (%2)").arg(int(m->kind)).arg(m->what)
                                  : QString()));
        QVERIFY2(s.reads(i, true) == (gap == beyond), qPrintable(QString::number(gap)));
    }
}

// The column's centre line along the left edge of tray 3's number's box touches the number's
// ink on the printed sheet, though it only grazes the box: the arrangement looks for a place
// clear of its ink first (the verdict keeps to the box reading, which lets it pass).
void TestTab1Readings::ink_reach()
{
    Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600"}, 25);
    const size_t i =
        moved("3", R::TrayNumber, [](Sheet &s, size_t k) { return Point(-s.box(k).x0, 0); })(s);
    QVERIFY(i != SIZE_MAX);
    QVERIFY(!s.reads(i, true));
    QVERIFY(s.reads(i));
    const std::optional<Misfit> m = s.misfit();
    QVERIFY2(!m, qPrintable(m ? m->what : QString()));
}

// A line whose ink stands 0.3 mm off a text's box (the centre line beside tray 3's number,
// 2.6 mm high at 1:50) touches it neither by the verdict nor by the pixels, and the arrangement
// takes the place.
void TestTab1Readings::ink_clear()
{
    Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600"}, 50);
    const size_t i = moved("3", R::TrayNumber, [&](Sheet &, size_t k) {
        return Point(centre_line_weight(s.doc) / 2 + 0.3 - s.box(k).x0, 0);
    })(s);
    QVERIFY(i != SIZE_MAX);
    const vm::cad::Entity *number = s.e.labels[i].text;
    const auto &items = s.doc.ModelSpace().entries();
    for (const Misfit &m : sheet_misfits(s.doc.ModelSpace(), s.e, s.room))
        for (const size_t slot : m.entities)
            QVERIFY2(m.kind != K::Crossed || items[slot].get() != number, qPrintable(m.what));
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(s.doc))
        QVERIFY2(f.text != number, qPrintable(vm::cad::describe(f)));
    QVERIFY(s.reads(i, true));
}

// The column's axis is broken where a text stands on it: texts moved onto the axis (tray 3's
// number; then the number over an opening's diameter on the axis, so that one cut holds the
// other)
// are touched by no line of the centre layer and no piece of the axis meets them; the pieces keep
// within the axis as drawn, in its order, without overlapping.
void TestTab1Readings::axis_broken_at_texts_data()
{
    QTest::addColumn<bool>("over_diameter");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("factor");
    QTest::newRow("a tray number") << false << QStringList{"Ha=1400", "DR=200", "HR=600"} << 50;
    QTest::newRow("a number over an opening's diameter")
        << true << QStringList{"Ha=1400", "HR=600"} << 25;
}

void TestTab1Readings::axis_broken_at_texts()
{
    QFETCH(bool, over_diameter);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    Sheet s("A2", 800, 12, changes, factor);
    // A piece of the axis: a line of the centre layer at x 0.
    const auto on_axis = [](const vm::cad::Entity *x) {
        if (x->erased() || x->kind() != vm::cad::Kind::Line || x->Layer() != u"中心线")
            return false;
        const auto *l = static_cast<const vm::cad::Line *>(x);
        return std::fabs(l->start.x) < 1e-9 && std::fabs(l->end.x) < 1e-9;
    };
    const auto axis_pieces = [&] {
        std::vector<std::pair<double, double>> pieces;  // upper, lower end
        for (const auto &x : s.doc.ModelSpace().entries())
            if (on_axis(x.get())) {
                const auto *l = static_cast<const vm::cad::Line *>(x.get());
                pieces.push_back({std::max(l->start.y, l->end.y), std::min(l->start.y, l->end.y)});
            }
        std::sort(pieces.rbegin(), pieces.rend());
        return pieces;
    };
    const auto whole = axis_pieces();
    QCOMPARE(whole.size(), size_t(1));
    // A dimension's text that stands on the axis where it is drawn (an opening's diameter
    // inside its circle).
    vm::cad::Box over;
    const vm::cad::Entity *over_text = nullptr;
    if (over_diameter) {
        const auto &items = s.doc.ModelSpace().entries();
        const vm::cad::TextPlaces places = vm::cad::chain_places(s.doc.ModelSpace());
        for (size_t k = s.e.first; k < items.size() && over.empty(); ++k)
            if (layout::is_dimension(items[k].get())) {
                const vm::cad::Box b = layout::dimension_text(
                    *static_cast<const vm::cad::Dimension *>(items[k].get()), places);
                if (b.x0 < 0 && b.x1 > 0 && b.y0 > whole.front().second + 1 &&
                    b.y1 < whole.front().first - 1) {
                    over = b;
                    over_text = items[k].get();
                }
            }
        QVERIFY(!over.empty());
    }
    // Tray 3's number on the axis: at its own height, or in the middle of that text.
    const size_t i = moved("3", R::TrayNumber, [&](Sheet &s, size_t k) {
        const vm::cad::Box b = s.box(k);
        return Point(-(b.x0 + b.x1) / 2, over.empty() ? 0 : (over.y0 + over.y1 - b.y0 - b.y1) / 2);
    })(s);
    QVERIFY(i != SIZE_MAX);
    // Each text with the reach of its ink past its box, the air the break keeps beyond it.
    const double weight = centre_line_weight(s.doc);
    const auto keep = [&](const vm::cad::Box &b, double h) {
        return vm::cad::grown(b, vm::cad::ink_reach(h, weight) + 0.2 - 1e-6);
    };
    std::vector<vm::cad::Box> boxes{
        keep(s.box(i), static_cast<const vm::cad::MText *>(s.e.labels[i].text)->height)};
    if (over_diameter) {
        // One holds the other (here the number, taller at 1:25, holds the diameter).
        const vm::cad::Box n = s.box(i);
        QVERIFY((over.y0 < n.y0 && over.y1 > n.y1) || (n.y0 < over.y0 && n.y1 > over.y1));
        boxes.push_back(
            keep(over, static_cast<const vm::cad::Dimension *>(over_text)->TextHeight()));
    }
    const size_t added = break_axis_at_texts(s.doc.ModelSpace(), s.e);
    const auto pieces = axis_pieces();
    QCOMPARE(pieces.size(), added + 1);
    QVERIFY(pieces.size() >= 2);
    double above = whole.front().first;
    for (const auto &[upper, lower] : pieces) {
        QVERIFY(upper <= above && lower < upper && lower >= whole.front().second);
        for (const vm::cad::Box &b : boxes)
            QVERIFY(lower > b.y1 || upper < b.y0);
        above = lower;
    }
    // No piece of the axis touches either text's ink.
    const vm::cad::Entity *number = s.e.labels[i].text;
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(s.doc))
        QVERIFY2(!on_axis(f.other) || (f.text != number && f.text != over_text),
                 qPrintable(vm::cad::describe(f)));
}

// A balloon that points at a part of the elevation (a nozzle, the skirt, the davit …) stands
// in that part's rooms, so that a refusal naming either advises alike; each stacked balloon
// rises from the balloon drawn just before it.
void TestTab1Readings::balloons_advised_as_their_parts()
{
    const Sheet &s = fixture();
    int matched = 0, previous = 0;
    for (const Balloon &b : balloon_table()) {
        QCOMPARE(b.number, previous + 1);
        previous = b.number;
        if (b.rises_from)
            QCOMPARE(b.rises_from, b.number - 1);
        for (const Part &part : s.e.parts)
            if (part.name == QString::fromUtf16(b.points_at)) {
                QVERIFY2(part.where.bits == b.where.bits, qPrintable(part.name));
                ++matched;
            }
    }
    QCOMPARE(matched, 9);  // 1, 2, 4, 6, 8, 9, 11, 13, 15
}

namespace {

// The labels of the openings' diameters, top down.
std::vector<size_t> opening_diameters(const Sheet &s)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < s.e.labels.size(); ++i)
        if (s.e.labels[i].role == R::Dimension && s.e.labels[i].opening)
            out.push_back(i);
    return out;
}

// Whether the label reads where it stands as each pass of an opening's diameter's search
// asks it: its lines over nothing but its opening, within reach of its circle.
std::pair<bool, bool> beside(Sheet &s, size_t i)
{
    layout::Arranger a(s.doc.ModelSpace(), s.e, s.room);
    return {a.reads_where_it_stands(i, layout::Beside::Alone),
            a.reads_where_it_stands(i, layout::Beside::Near)};
}

}  // namespace

// M1's diameter moved along its line on the fixture's column without its davit (a hand hole
// of 200 in a D800 shell at 1:25), to the left of the axis, away from its mark: whether its lines then run over
// nothing but its circle and whether it stays within four text heights of it.
void TestTab1Readings::opening_diameter_data()
{
    // The text's right edge, sheet mm left of the axis; NaN: where the arrangement put it.
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("alone");
    QTest::addColumn<bool>("near");
    const double r = 200 / 2 / 25.0, wall = 800 / 2 / 25.0;
    QTest::newRow("as arranged") << double(NAN) << true << true;
    QTest::newRow("beside the circle, inside the shell") << r + 1.0 << true << true;
    // Its line run on across the shell wall: read as the size of what stands beyond.
    QTest::newRow("just past the shell wall") << wall + 1.0 << false << true;
    QTest::newRow("five text heights past the circle") << r + 5 * 3.5 << false << false;
}

void TestTab1Readings::opening_diameter()
{
    QFETCH(double, x);
    QFETCH(bool, alone);
    QFETCH(bool, near);
    Sheet s("A2", 800, 12, {"Ha=1400", "DR=200", "HR=600", "no_davit"}, 25);
    QVERIFY(s.arranged);
    const std::vector<size_t> dims = opening_diameters(s);
    QVERIFY(!dims.empty());
    const size_t i = dims.front();
    if (!std::isnan(x))
        layout::move(s.e.labels[i], Point(-x - s.box(i).x1, 0));
    QCOMPARE(layout::text_height(s.e.labels[i]), 3.5);
    const auto [a, n] = beside(s, i);
    QCOMPARE(a, alone);
    QCOMPARE(n, near);
}

// On a shell with room beside the axis every opening's diameter reads as its opening's
// alone; on one too narrow for the value (D600 at 1:60) each still stands within reach of
// its circle.
void TestTab1Readings::opening_diameters_arranged_data()
{
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::addColumn<bool>("alone");
    QTest::newRow("D800 at 1:25") << 800 << 12 << QStringList{"Ha=1400", "DR=200", "HR=600"} << "A2"
                                  << 25 << true;
    QTest::newRow("D600 at 1:60") << 600 << 40
                                  << QStringList{"DR=200", "HR=450", "HT1=450", "HT2=450",
                                                 "openings=8,16,24,32,40"}
                                  << "A1" << 60 << false;
}

void TestTab1Readings::opening_diameters_arranged()
{
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    QFETCH(bool, alone);
    Sheet s(sheet, D, NP, changes, factor);
    const std::vector<size_t> dims = opening_diameters(s);
    QVERIFY(dims.size() >= 2);
    for (const size_t i : dims) {
        const auto [a, n] = beside(s, i);
        QVERIFY2(a == alone, qPrintable(QString::number(i)));
        QVERIFY2(n, qPrintable(QString::number(i)));
    }
}

// The chain along the right wall measures from beyond the right-hand nozzles and their marks:
// each mark right of the shell within the chain's height stands left of every extension line
// of the chain, and the extension lines keep a length before the chain's line.
void TestTab1Readings::chain_starts_past_nozzle_marks_data()
{
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::newRow("D800 at 1:25") << 800 << 12 << QStringList{"Ha=1400", "DR=200", "HR=600"} << "A2"
                                  << 25;
    QTest::newRow("D600 at 1:60") << 600 << 40
                                  << QStringList{"DR=200", "HR=450", "HT1=450", "HT2=450",
                                                 "openings=8,16,24,32,40"}
                                  << "A1" << 60;
    // A feed nozzle as wide as a quarter of the shell reaches past where the chain stood.
    QTest::newRow("D3000, a wide feed nozzle, 1:100")
        << 3000 << 30 << QStringList{"N2_DO=762", "HT=500"} << "A1" << 100;
}

void TestTab1Readings::chain_starts_past_nozzle_marks()
{
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    Sheet s(sheet, D, NP, changes, factor);
    QVERIFY(s.e.chain);
    const double line = s.e.chain->line_point.x;
    double start = INFINITY, lo = INFINITY, hi = -INFINITY;
    int chain = 0;
    for (const auto &x : s.doc.ModelSpace().entries()) {
        if (x->erased() || !vm::cad::is_dimension(x->kind()))
            continue;
        const auto *d = static_cast<const vm::cad::Dimension *>(x.get());
        if (std::fabs(d->direction().x) > 1e-9 || std::fabs(d->line_point.x - line) > 1e-6)
            continue;
        ++chain;
        start = std::min({start, d->ext1.x, d->ext2.x});
        lo = std::min({lo, d->ext1.y, d->ext2.y});
        hi = std::max({hi, d->ext1.y, d->ext2.y});
    }
    QVERIFY(chain >= 3);
    QVERIFY2(line - start >= 2, qPrintable(QString("extension lines %1 mm").arg(line - start)));
    int marks = 0;
    for (const Label &l : s.e.labels) {
        if (l.role != Label::Role::NozzleMark)
            continue;
        const vm::cad::Box b = l.text->bbox();
        if (b.x0 <= 0 || b.y1 <= lo || b.y0 >= hi)
            continue;
        ++marks;
        QVERIFY2(b.x1 < start,
                 qPrintable(QString("%1 ends at %2, the chain starts at %3")
                                .arg(static_cast<const vm::cad::MText *>(l.text)->TextString())
                                .arg(b.x1)
                                .arg(start)));
    }
    QVERIFY(marks >= 4);
}

QTEST_MAIN(TestTab1Readings)
#include "test_tab1_readings.moc"

// A tray's number that no place in its space takes (an opening fills the space; a close
// spacing at 1:100 leaves the number on the tray lines' ink) stands beside the shell on a
// short leader from its tray: the text clear of every line's ink, the leader's arrow in its
// space inside the shell, its end beside the text but off its ink, no two leaders crossing,
// and the verdict takes the drawing; the leader is saved as a leader of no text.
void TestTab1Readings::numbers_on_leaders_data()
{
    sheet_columns();
    QTest::addColumn<QStringList>("led");  // numbers that must be on leaders
    QTest::newRow("spaces an opening fills, A2 1:70")
        << "A2" << 800 << 53
        << QStringList{"HT1=600", "HT2=450", "DR=500",  "HR=600",  "HF=800",
                       "HD=1100", "HW=1200", "Ha=2700", "feed=17", "openings=5,15,25,35,45",
                       "N1=50",   "N5=80"}
        << 70 << QStringList{"15", "25", "35", "45"};
    QTest::newRow("a close spacing at 1:100, A1")
        << "A1" << 1000 << 128
        << QStringList{"HT=350",  "DR=150",  "HR=600",  "HF=400",         "HD=1800",
                       "HW=2000", "Ha=2200", "feed=75", "openings=every9"}
        << 100 << QStringList{"40", "41", "42"};
}

void TestTab1Readings::numbers_on_leaders()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(QStringList, led);
    Sheet s(size, D, NP, changes, factor);
    auto &ms = s.doc.ModelSpace();
    const size_t leads = draw_number_leads(ms, s.e);
    break_axis_at_texts(ms, s.e);
    for (const QString &n : led) {
        const size_t i = s.label(n, R::TrayNumber);
        QVERIFY2(i != SIZE_MAX && s.e.labels[i].lead, qPrintable("tray " + n + " on no leader"));
    }
    const vm::cad::Box shell = [&] {
        vm::cad::Box b;
        for (size_t k = s.e.parts.front().first; k < s.e.parts.front().end; ++k)
            b.add(ms.entries()[k]->bbox());
        return b;
    }();
    std::set<const vm::cad::Entity *> numbers;
    std::vector<vm::cad::Segment> lines;
    for (const Label &l : s.e.labels) {
        if (!l.lead)
            continue;
        numbers.insert(l.text);
        const auto &[tip, end] = *l.lead;
        const vm::cad::Box room = layout::space_of(l, s.e);
        const vm::cad::Box text = layout::label_box(l, vm::cad::chain_places(ms));
        const double h = layout::text_height(l);
        QVERIFY(vm::cad::inside(tip, vm::cad::grown(room, 1e-6)));
        QVERIFY(text.x0 > shell.x1 || text.x1 < shell.x0);
        const double off = vm::cad::distance(
            end, Point(std::clamp(end.x, text.x0, text.x1), std::clamp(end.y, text.y0, text.y1)));
        QVERIFY2(off > vm::cad::ink_reach(h, 0) && off < h,
                 qPrintable(QStringLiteral("its leader ends %1 mm off its text").arg(off)));
        for (const vm::cad::Segment &o : lines)
            QVERIFY(!vm::cad::segments_meet({tip, end}, o));
        lines.push_back({tip, end});
    }
    QCOMPARE(leads, lines.size());
    // The verdict names none of them.
    for (const Misfit &m : sheet_misfits(ms, s.e, s.room))
        for (const size_t slot : m.entities)
            QVERIFY2(!numbers.count(ms.entries()[slot].get()), qPrintable(m.what));
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(s.doc))
        QVERIFY2(!numbers.count(f.text), qPrintable(vm::cad::describe(f)));
    // Saved, each is a leader of no text, its two points as drawn.
    const std::unique_ptr<vm::cad::Document> back = s.read_back();
    size_t bare = 0;
    for (const auto &x : back->ModelSpace().entries())
        if (x->kind() == vm::cad::Kind::MLeader &&
            static_cast<const vm::cad::MLeader *>(x.get())->TextString().isEmpty()) {
            QCOMPARE(static_cast<const vm::cad::MLeader *>(x.get())->vertices.size(), size_t(2));
            ++bare;
        }
    QCOMPARE(bare, leads);
    // Its arrow moved into another tray's space, a led number no longer reads as its tray's.
    const size_t i = s.label(led.front(), R::TrayNumber);
    auto &lead = *s.e.labels[i].lead;
    const double S = layout::space_of(s.e.labels[i], s.e).height();
    lead[0].y -= 1.5 * S;
    const auto misfits = sheet_misfits(ms, s.e, s.room);
    QVERIFY(std::any_of(misfits.begin(), misfits.end(), [&](const Misfit &m) {
        return m.kind == K::Astray && ms.entries()[m.entities.front()].get() == s.e.labels[i].text;
    }));
}

// A text that only the box reading lets stand where it was found (an opening's value against
// the wall its line passes, a mark under its diameter's arrow in a close tray space, a
// balloon's number on a chain's lines) is moved on a little to where the printed sheet shows
// no line touching it.
void TestTab1Readings::moved_off_the_ink_data()
{
    sheet_columns();
    QTest::addColumn<QStringList>("clean");  // the labels' texts no line may touch
    QTest::newRow("diameters beyond the wall, A2 1:50")
        << "A2" << 1100 << 34 << QStringList{"HT=400",           "DR=500",  "HR=650",
                                             "HF=500",           "HD=1200", "HW=2500",
                                             "Ha=4000",          "feed=4",  "openings=7,16,25,34",
                                             "flanges=SO/25/FF", "N1=50",   "N2=65",
                                             "N3=250",           "N4=65",   "N5=40",
                                             "walls=12"}
        << 50 << QStringList{"500"};
    QTest::newRow("marks under their diameters' arrows, A2 1:90")
        << "A2" << 2400 << 60
        << QStringList{"HT=500",
                       "DR=200",
                       "HR=650",
                       "HF=550",
                       "HD=1900",
                       "HW=1600",
                       "Ha=3600",
                       "feed=36",
                       "openings=5,14,23,32,41,50,59",
                       "flanges=SO/16/FF",
                       "N1=300",
                       "N2=25",
                       "N3=10",
                       "N4=65",
                       "N5=600",
                       "no_davit",
                       "walls=10"}
        << 90 << QStringList{"M3", "M5", "M7"};
    // No room inside for the marks: each just beyond the wall at its opening's height.
    QTest::newRow("marks beyond a narrow wall, A1 1:50")
        << "A1" << 600 << 50
        << QStringList{"HT=450",
                       "DR=200",
                       "HR=450",
                       "HF=450",
                       "HD=1900",
                       "HW=2100",
                       "Ha=4100",
                       "feed=17",
                       "openings=8,16,24,32,40,48",
                       "flanges=PL/2.5/FF",
                       "N1=20",
                       "N2=20",
                       "N3=25",
                       "N4=50",
                       "N5=32",
                       "no_davit",
                       "walls=16"}
        << 50 << QStringList{"M2", "M3", "M4", "M5", "M6", "M7"};
    // N2's balloons once stood with their number on the tray spacing chain's lines.
    QTest::newRow("a balloon among the chain's lines, A3 1:100")
        << "A3" << 1400 << 53
        << QStringList{"HT=400",
                       "DR=450",
                       "HR=650",
                       "HF=700",
                       "HD=1700",
                       "HW=2100",
                       "Ha=4900",
                       "feed=15",
                       "openings=11,21,31,41,51",
                       "flanges=PL/2.5/RF",
                       "N1=50",
                       "N2=250",
                       "N3=80",
                       "N4=150",
                       "N5=40",
                       "walls=16"}
        << 100 << QStringList{"14"};
    // Spaces of 5.5 mm at 1:100 leave the marks their room beside the circles only while the
    // values stay off the lines' axes (above them, on the tray above): none moves onto its line.
    QTest::newRow("marks in close spaces, A2 1:100")
        << "A2" << 4300 << 71
        << QStringList{"HT=550",  "DR=100",  "HR=550",          "HF=600",   "HD=1700", "HW=500",
                       "Ha=4200", "feed=41", "openings=every2", "no_davit", "walls=16"}
        << 100 << QStringList{"M2", "M3", "M4"};
}

void TestTab1Readings::moved_off_the_ink()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(QStringList, clean);
    Sheet s(size, D, NP, changes, factor);
    auto &ms = s.doc.ModelSpace();
    draw_number_leads(ms, s.e);
    break_axis_at_texts(ms, s.e);
    std::set<const vm::cad::Entity *> labels;
    for (const Label &l : s.e.labels)
        labels.insert(l.text);
    int seen = 0;
    for (const auto &x : ms.entries())
        if (labels.count(x.get()))
            for (const QString &t : clean)
                seen +=
                    (vm::cad::is_dimension(x->kind())
                         ? vm::cad::mtext_plain_lines(
                               static_cast<const vm::cad::Dimension *>(x.get())->DimensionText())
                         : vm::cad::mtext_plain_lines(x->TextString()))
                        .join(u' ') == t;
    QVERIFY2(seen >= clean.size(), qPrintable(QString::number(seen)));
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(s.doc))
        QVERIFY2(f.kind != vm::cad::InkFinding::Kind::LineOnText || !labels.count(f.text) ||
                     !clean.contains(f.text_string),
                 qPrintable(vm::cad::describe(f)));
}

// An opening's diameter with no room of its own beside its circle has its value moved: in a
// narrow shell, where there is room above or below the circle (the top and bottom spaces, the
// skirt), its line just off the circle and the value over the middle of the span; in a tray
// space too close for a value above its line, the value on the line itself just past the left
// arrowhead. The verdict takes either, no line's ink touches it once the axis is broken behind
// it, and a saved drawing keeps it there; one over its circle reads as its opening's alone.
void TestTab1Readings::values_over_their_openings_data()
{
    sheet_columns();
    QTest::addColumn<QStringList>("over");     // the marks whose diameters stand over them
    QTest::addColumn<QStringList>("in_line");  // and on their own lines
    // The bottom space's "500" stood beyond the wall on the L1 nozzle, the top's beyond it.
    QTest::newRow("top and bottom spaces, A2 1:70")
        << "A2" << 1400 << 58
        << QStringList{"HT=400",          "DR=500",  "HR=800",
                       "HF=400",          "HD=1900", "HW=1900",
                       "Ha=2200",         "feed=18", "openings=5,14,23,32,41,50",
                       "flanges=SO/6/FF", "N1=150",  "N2=100",
                       "N3=32",           "N4=40",   "N5=65",
                       "walls=14"}
        << 70 << QStringList{"M1", "M8"} << QStringList{};
    // The skirt's "500" stood beyond the skirt's wall; balloon 3's leader to the opening
    // keeps its line below the circle.
    QTest::newRow("a skirt's opening, A2 1:50")
        << "A2" << 1100 << 34 << QStringList{"HT=400",           "DR=500",  "HR=650",
                                             "HF=500",           "HD=1200", "HW=2500",
                                             "Ha=4000",          "feed=4",  "openings=7,16,25,34",
                                             "flanges=SO/25/FF", "N1=50",   "N2=65",
                                             "N3=250",           "N4=65",   "N5=40",
                                             "walls=12"}
        << 50 << QStringList{"M7"} << QStringList{};
    // M2's "450" stood above its line on tray 4.
    QTest::newRow("a close tray space, A3 1:70")
        << "A3" << 3200 << 26 << QStringList{"HT=450",  "DR=450",  "HR=600",
                                             "HF=600",  "HD=1500", "HW=1400",
                                             "Ha=4800", "feed=22", "openings=5,10,15,20,25",
                                             "N1=450",  "N2=80",   "N3=32",
                                             "N4=15",   "N5=100",  "no_davit",
                                             "walls=16"}
        << 70 << QStringList{} << QStringList{"M2"};
    // A shell narrower than two values: no room beside the circles, so none was looked for
    // over them either; the top and bottom "150" stood beyond the walls.
    QTest::newRow("a narrow shell's top and bottom spaces, A1 1:60")
        << "A1" << 900 << 82
        << QStringList{"HT=350",
                       "DR=150",
                       "HR=550",
                       "HF=500",
                       "HD=1900",
                       "HW=1900",
                       "Ha=2700",
                       "feed=8",
                       "openings=9,19,29,39,49,59,69,79",
                       "flanges=SO/10/RF",
                       "N1=100",
                       "N2=10",
                       "N3=32",
                       "N4=40",
                       "N5=200",
                       "walls=14"}
        << 60 << QStringList{"M1", "M10"} << QStringList{};
}

void TestTab1Readings::values_over_their_openings()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(QStringList, over);
    QFETCH(QStringList, in_line);
    Sheet s(size, D, NP, changes, factor);
    std::vector<size_t> dims;
    for (const QString &m : over + in_line) {
        const size_t k = s.label(m, R::OpeningMark);
        QVERIFY2(k != SIZE_MAX, qPrintable(m));
        for (const size_t i : opening_diameters(s))
            if (s.e.labels[i].opening == s.e.labels[k].opening)
                dims.push_back(i);
    }
    QCOMPARE(dims.size(), size_t(over.size() + in_line.size()));
    std::set<const vm::cad::Entity *> values;
    for (size_t k = 0; k < dims.size(); ++k) {
        const size_t i = dims[k];
        const auto *dim = static_cast<const vm::cad::Dimension *>(s.e.labels[i].text);
        const vm::cad::Circle &c = *s.e.labels[i].opening;
        QVERIFY2(dim->text_moved_to, qPrintable(QString::number(i)));
        const vm::cad::Point at = *dim->text_moved_to;
        if (k < size_t(over.size())) {
            QVERIFY(std::fabs(at.x - c.center.x) <= c.radius / 2);
            QVERIFY(beside(s, i).first);
        } else {
            // On its line, left of the circle, its near edge within 1.5 text heights of it.
            const double h = dim->TextHeight();
            QCOMPARE(at.y, c.center.y);
            QVERIFY(at.x < c.center.x);
            QVERIFY(c.center.x - c.radius - s.box(i).x1 < 1.5 * h);
            // Its line stops short of it, the arrowhead whole.
            const vm::cad::Annotation a = vm::cad::layout_dimension(*dim, {});
            for (const auto &ln : a.lines)
                QVERIFY(!vm::cad::segment_crosses(ln[0], ln[1], s.box(i)));
            QVERIFY(std::all_of(a.arrows.begin(), a.arrows.end(), [&](const auto &tri) {
                return std::all_of(tri.begin(), tri.end(), [&](const Point &p) {
                    return p.x < s.box(i).x0 || p.x > s.box(i).x1;
                });
            }));
        }
        values.insert(dim);
    }
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(!values.count(f.text), qPrintable(vm::cad::describe(f)));
    // Saved and read back, each value where the arrangement put it.
    const std::unique_ptr<vm::cad::Document> back = s.read_back();
    std::vector<vm::cad::Point> at, read;
    for (const auto *v : values)
        at.push_back(*static_cast<const vm::cad::Dimension *>(v)->text_moved_to);
    for (const auto &x : back->ModelSpace().entries())
        if (vm::cad::is_dimension(x->kind()))
            if (const auto &t = static_cast<const vm::cad::Dimension *>(x.get())->text_moved_to)
                read.push_back(*t);
    for (const vm::cad::Point &p : at)
        QVERIFY(std::any_of(read.begin(), read.end(), [&](const vm::cad::Point &q) {
            return vm::cad::distance(p, q) < 1e-6;
        }));
}

// No text stands where a balloon's arrow points: its leader leaves the arrow clear of every
// text's ink, whichever way it goes.
void TestTab1Readings::arrows_kept_clear_data()
{
    sheet_columns();
    QTest::addColumn<QStringList>("balloons");  // whose leaders touch no text's ink
    // Balloon 8's number stood beside the top nozzle where balloon 9's arrow points: 9's leader
    // had no way out but across the "150" above the head; 11's crossed the "1900".
    QTest::newRow("a number by another balloon's arrow, A1 1:60")
        << "A1" << 500 << 64
        << QStringList{"HT=450",
                       "DR=200",
                       "HR=450",
                       "HF=450",
                       "HD=1900",
                       "HW=1200",
                       "Ha=1500",
                       "feed=29",
                       "openings=8,16,24,32,40,48,56,64",
                       "flanges=SO/10/RF",
                       "N1=32",
                       "N2=50",
                       "N3=15",
                       "N4=25",
                       "N5=125",
                       "walls=16"}
        << 60 << QStringList{"9", "11"};
}
void TestTab1Readings::arrows_kept_clear()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(QStringList, balloons);
    Sheet s(size, D, NP, changes, factor);
    std::set<const vm::cad::Entity *> leaders;
    for (const QString &n : balloons) {
        const size_t k = s.label(n, R::Balloon);
        QVERIFY2(k != SIZE_MAX, qPrintable(n));
        const Point tip =
            static_cast<const vm::cad::MLeader *>(s.e.labels[k].text)->vertices.front();
        for (size_t i = 0; i < s.e.labels.size(); ++i)
            QVERIFY2(i == k || !vm::cad::inside(
                                   tip, vm::cad::grown(s.box(i), vm::tab1::layout::kTextClear / 2)),
                     qPrintable(n + " by label " + QString::number(i)));
        leaders.insert(s.e.labels[k].text);
    }
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(f.kind != vm::cad::InkFinding::Kind::LineOnText || !leaders.count(f.other),
                 qPrintable(vm::cad::describe(f)));
}

// In a tray space too close for an opening's value a gap above its line, the value stands
// half that gap above it, on its line beside its circle, where no line's ink touches it; the
// saved drawing keeps the gap.
void TestTab1Readings::values_nearer_their_lines_data()
{
    sheet_columns();
    QTest::addColumn<int>("closer");  // how many values stand nearer their lines
    // Each "500" in the 750 spaces stood with its top on the tray above.
    QTest::newRow("750 spaces, A2 1:80") << "A2" << 2500 << 51
                                         << QStringList{"HT1=450",
                                                        "HT2=550",
                                                        "DR=500",
                                                        "HR=750",
                                                        "HF=700",
                                                        "HD=1500",
                                                        "HW=1300",
                                                        "Ha=4600",
                                                        "feed=7",
                                                        "openings=6,12,18,24,30,36,42,48",
                                                        "flanges=PL/2.5/FF",
                                                        "N1=150",
                                                        "N2=350",
                                                        "N3=65",
                                                        "N4=15",
                                                        "N5=150",
                                                        "walls=10"}
                                         << 80 << 9;
    // The "450" in the 650 spaces, the same at 1:70.
    QTest::newRow("650 spaces, A2 1:70") << "A2" << 2100 << 42
                                         << QStringList{"HT1=450",
                                                        "HT2=400",
                                                        "DR=450",
                                                        "HR=650",
                                                        "HF=550",
                                                        "HD=1500",
                                                        "HW=2100",
                                                        "Ha=4200",
                                                        "feed=31",
                                                        "openings=4,10,16,22,28,34,40",
                                                        "flanges=PL/2.5/RF",
                                                        "N1=200",
                                                        "N2=32",
                                                        "N3=50",
                                                        "N4=15",
                                                        "N5=200",
                                                        "no_davit",
                                                        "walls=14"}
                                         << 70 << 7;
}

void TestTab1Readings::values_nearer_their_lines()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(int, closer);
    Sheet s(size, D, NP, changes, factor);
    std::map<const vm::cad::Entity *, Point> values;
    for (const size_t i : opening_diameters(s)) {
        const auto *dim = static_cast<const vm::cad::Dimension *>(s.e.labels[i].text);
        if (dim->gap_override < 0)
            continue;
        QCOMPARE(dim->gap_override, vm::tab1::layout::kCloseGap * dim->style->text_gap);
        QVERIFY(!dim->text_moved_to);
        QVERIFY2(beside(s, i).first, qPrintable(QString::number(i)));
        values[dim] = vm::cad::layout_dimension_in_block(*dim).text_at;
    }
    QCOMPARE(int(values.size()), closer);
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(!values.count(f.text), qPrintable(vm::cad::describe(f)));
    // Saved and read back, each value with its gap where the arrangement put it.
    const std::unique_ptr<vm::cad::Document> back = s.read_back();
    int read = 0;
    for (const auto &x : back->ModelSpace().entries())
        if (vm::cad::is_dimension(x->kind())) {
            const auto &d = *static_cast<const vm::cad::Dimension *>(x.get());
            if (d.gap_override < 0)
                continue;
            ++read;
            const Point at = vm::cad::layout_dimension_in_block(d).text_at;
            QVERIFY(std::any_of(values.begin(), values.end(), [&](const auto &v) {
                return vm::cad::distance(v.second, at) < 1e-6;
            }));
        }
    QCOMPARE(read, closer);
}

// An opening's mark in a space no tray's number shares may stand on the column's axis, which
// is broken for it: in a narrow shell at 1:100 the only room inside beside the opening is
// under it.
void TestTab1Readings::marks_on_the_axis_data()
{
    sheet_columns();
    QTest::addColumn<QString>("mark");  // on the axis
    // M11 stood beyond the wall on the L1 nozzle's flange.
    QTest::newRow("the bottom space, A3 1:100") << "A3" << 1000 << 47
                                                << QStringList{"HT=500",
                                                               "DR=200",
                                                               "HR=700",
                                                               "HF=600",
                                                               "HD=1200",
                                                               "HW=2100",
                                                               "Ha=3000",
                                                               "feed=11",
                                                               "openings=5,10,15,20,25,30,35,40,45",
                                                               "flanges=SO/16/RF",
                                                               "N1=15",
                                                               "N2=20",
                                                               "N3=40",
                                                               "N4=65",
                                                               "N5=100",
                                                               "walls=14"}
                                                << 100 << "M11";
}

void TestTab1Readings::marks_on_the_axis()
{
    QFETCH(QString, size);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    QFETCH(QString, mark);
    Sheet s(size, D, NP, changes, factor);
    // Only the marks of spaces without a tray's number.
    for (const Label &l : s.e.labels)
        if (l.role == R::OpeningMark)
            QCOMPARE(l.past_axis,
                     std::none_of(s.e.labels.begin(), s.e.labels.end(), [&](const Label &o) {
                         return o.role == R::TrayNumber && vm::cad::overlaps(o.within, l.within);
                     }));
    const size_t k = s.label(mark, R::OpeningMark);
    QVERIFY(k != SIZE_MAX);
    QVERIFY(s.e.labels[k].past_axis);
    const vm::cad::Box b = s.box(k);
    const vm::cad::Circle &c = *s.e.labels[k].opening;
    QVERIFY2(b.x0 < c.center.x && b.x1 > c.center.x && b.y1 < c.center.y - c.radius,
             "under its opening, on the axis");
    size_t breaks = 0;
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s, &breaks);
    QVERIFY(breaks > 0);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(f.text != s.e.labels[k].text, qPrintable(vm::cad::describe(f)));
    // No piece of the axis left through it.
    for (const auto &x : s.doc.ModelSpace().entries())
        if (x->kind() == vm::cad::Kind::Line && x->Layer() == QStringLiteral("中心线")) {
            const auto &ln = static_cast<const vm::cad::Line &>(*x);
            QVERIFY(!vm::cad::segment_crosses(ln.start, ln.end, b));
        }
}

// A large opening's value that the box reading puts in its circle stays there at its style's
// gap (the sheet breaks the axis for it): it is not carried out beside the circle nearer its
// line, as it was when its last digit against the axis counted as a line's ink.
void TestTab1Readings::values_kept_in_their_circles()
{
    Sheet s("A1", 1200, 20, {}, 25);
    std::set<const vm::cad::Entity *> values;
    for (const size_t i : opening_diameters(s)) {
        const vm::cad::Circle &c = *s.e.labels[i].opening;
        const vm::cad::Box b = s.box(i);
        if (2 * c.radius < 2 * b.width())
            continue;  // a circle too small to hold its value with room to spare
        const auto *dim = static_cast<const vm::cad::Dimension *>(s.e.labels[i].text);
        QVERIFY2(b.x0 > c.center.x - c.radius && b.x1 < c.center.x + c.radius,
                 qPrintable(QString::number(i)));
        QVERIFY(dim->gap_override < 0);
        values.insert(dim);
    }
    QVERIFY(values.size() >= 3);
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(!values.count(f.text), qPrintable(vm::cad::describe(f)));
}

// In a 650 space at 1:100 a 450 manhole leaves its mark no room under its diameter's line
// (its top stood on the arrow) nor above it: each such mark stands beside the shell in its
// space on a short leader from its circle, its arrow on the circle, the leader over nothing
// but the shell, no line's ink on the text, and the saved drawing keeps the leaders.
void TestTab1Readings::marks_on_leaders()
{
    Sheet s("A3", 2500, 57,
            {"HT1=400", "HT2=500", "DR=450", "HR=650", "HF=750", "HD=1500", "HW=1400", "Ha=3700",
             "feed=47", "openings=5,12,19,26,33,40,47,54", "flanges=SO/10/FF", "N1=400", "N2=200",
             "N3=65", "N4=15", "N5=25", "no_davit", "walls=16"},
            100);
    std::set<const vm::cad::Entity *> led;
    for (size_t i = 0; i < s.e.labels.size(); ++i) {
        const Label &l = s.e.labels[i];
        if (l.role != R::OpeningMark || !l.lead)
            continue;
        const auto &[tip, end] = *l.lead;
        const vm::cad::Circle &c = *l.opening;
        QVERIFY(std::fabs(vm::cad::distance(tip, c.center) - c.radius) < 1e-6);
        const vm::cad::Box b = s.box(i), room = layout::space_of(l, s.e);
        QVERIFY2(b.y0 >= room.y0 && b.y1 <= room.y1, "in its space's band");
        QVERIFY(vm::cad::distance(tip, end) < s.room.border.width() / 6);
        QVERIFY(std::fabs(end.x - (end.x > tip.x ? b.x0 : b.x1)) < 1.0);  // beside its text
        led.insert(l.text);
    }
    QVERIFY2(led.size() >= 6, qPrintable(QString::number(led.size())));
    QVERIFY(!s.misfit());
    auto &ms = s.doc.ModelSpace();
    const size_t before = ms.entries().size();
    draw_number_leads(ms, s.e);
    std::set<const vm::cad::Entity *> leaders;  // the marks' own
    for (size_t k = before; k < ms.entries().size(); ++k)
        for (const Label &l : s.e.labels)
            if (l.role == R::OpeningMark && l.lead &&
                static_cast<const vm::cad::MLeader &>(*ms.entries()[k]).vertices.front() ==
                    (*l.lead)[0])
                leaders.insert(ms.entries()[k].get());
    QCOMPARE(leaders.size(), led.size());
    break_axis_at_texts(ms, s.e);
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(s.doc))
        QVERIFY2(!led.count(f.text) && !leaders.count(f.other), qPrintable(vm::cad::describe(f)));
    const auto count = [](vm::cad::Document &d) {
        size_t n = 0;
        for (const auto &x : d.ModelSpace().entries())
            n += x->kind() == vm::cad::Kind::MLeader && !x->erased();
        return n;
    };
    const auto back = s.read_back();
    QCOMPARE(count(*back), count(s.doc));
}

// A 450 manhole in the top space of a D1400 column at 1:70 leaves 5.1 mm between its circle
// and the head's tangent line: its value over the circle, above the extension lines' ends,
// stood across the tangent line. Set nearer its line, the extension lines stop at the line
// and the value stands a gap above it, clear of every line's ink; the saved drawing keeps
// both.
void TestTab1Readings::values_over_short_extensions()
{
    Sheet s("A2", 1400, 38,
            {"HT=550", "DR=450", "HR=750", "HF=700", "HD=1300", "HW=2300", "Ha=2900", "feed=6",
             "openings=4,9,14,19,24,29,34", "flanges=PL/2.5/RF", "N1=100", "N2=200", "N3=80",
             "N4=300", "N5=25", "no_davit", "walls=12"},
            70);
    const std::vector<size_t> values = opening_diameters(s);
    QVERIFY(!values.empty());
    const size_t top = *std::max_element(values.begin(), values.end(), [&](size_t a, size_t b) {
        return s.e.labels[a].opening->center.y < s.e.labels[b].opening->center.y;
    });
    const auto *dim = static_cast<const vm::cad::Dimension *>(s.e.labels[top].text);
    const vm::cad::Circle &c = *s.e.labels[top].opening;
    QVERIFY(dim->text_moved_to);
    QCOMPARE(dim->ext_override, 0.0);
    QCOMPARE(dim->gap_override, vm::tab1::layout::kCloseGap * dim->style->text_gap);
    const vm::cad::Box b = s.box(top);
    QVERIFY(b.y0 > c.center.y + c.radius && b.x0 < c.center.x && b.x1 > c.center.x);
    const std::vector<vm::cad::InkFinding> ink = finished_ink(s);
    QVERIFY(!s.misfit());
    for (const vm::cad::InkFinding &f : ink)
        QVERIFY2(f.text != dim, qPrintable(vm::cad::describe(f)));
    // Saved and read back, each value with short extension lines where it was put.
    const auto short_ones = [](vm::cad::Document &d) {
        std::vector<Point> at;
        for (const auto &x : d.ModelSpace().entries())
            if (vm::cad::is_dimension(x->kind())) {
                const auto &dd = *static_cast<const vm::cad::Dimension *>(x.get());
                if (dd.ext_override == 0)
                    at.push_back(vm::cad::layout_dimension_in_block(dd).text_at);
                else if (dd.ext_override >= 0)
                    at.push_back(Point(NAN, NAN));  // a length the arrangement never sets
            }
        return at;
    };
    const std::unique_ptr<vm::cad::Document> back = s.read_back();
    const std::vector<Point> drawn = short_ones(s.doc), read = short_ones(*back);
    QCOMPARE(read.size(), drawn.size());
    for (size_t k = 0; k < read.size(); ++k)
        QVERIFY(vm::cad::distance(read[k], drawn[k]) < 1e-6);
}
