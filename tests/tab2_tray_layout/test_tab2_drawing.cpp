// The tray drawing routines on their own: the zone test, the counters, one line of holes,
// the patterns and the layout, the scale and text-height choices, the outline and the title
// block, each on plain numbers or on a fresh drawing.
#include <QtTest>

#include <stdexcept>

#include "cad/cad.h"
#include "core/textnum.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_sheet.h"

using namespace vm::tab2;
using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::Point;

// Lets a Triple travel in a test table's QVariant, as the "center" column needs. It has to stand
// at global scope, ahead of the first addColumn<Triple>.
Q_DECLARE_METATYPE(Triple)

namespace {

// The example zone: D 1000, R_small 460, Wd 150, Ws1 70, Ws2 50, r 2.5, gap 10.
PerforationZone example_zone(int pieces, double y)
{
    // Filled by position: pieces, D, hole radius, R_small, y, gap, Ws1, Ws2, Wd. Swapping two of
    // the doubles would still compile and shift the limits the rows rely on.
    return {pieces, 1000, 2.5, 460, y, 10, 70, 50, 150};
}

// A zone that accepts every centre: a piece count the test does not know.
const PerforationZone kAnywhere{2, 1000, 2.5, 460, -300, 10, 70, 50, 150};

// Records the lines and holes a pattern asks for.
struct Recorder : HoleSink {
    // Lets the pattern tests look at full-size centres without a drawing. Both callbacks answer
    // true, so a pattern is never cut short by the recorder.
    struct Line {
        QList<Triple> holes;
    };
    QList<Line> lines;
    // Kept apart from the lines because a pattern pauses even when it lays no line, so an empty
    // list shows that no pattern was started.
    QList<double> pauses;
    void pause(double s) override { pauses << s; }
    bool line() override
    {
        lines << Line{};
        return true;
    }
    bool hole(const Triple &c, double) override
    {
        // generate_single_column_holes may be called directly, with no line announced first; the
        // hole then opens one, so that last() has something to return.
        if (lines.isEmpty())
            lines << Line{};
        lines.last().holes << c;
        return true;
    }
    // The x values of line i in drawing order; i must be a line that was recorded.
    QList<double> xs(int i) const
    {
        QList<double> out;
        for (const Triple &c : lines[i].holes)
            out << c[0];
        return out;
    }
};

// The x values a line should have: first is 0 for a full line and half a pitch for a short one.
// Each value is computed from its index, so no rounding error builds up.
QList<double> steps(double x0, double first, double pitch, int n)
{
    QList<double> out;
    for (int k = 0; k < n; ++k)
        out << x0 + first + k * pitch;
    return out;
}

// The default tolerance suits expected values written to three decimals; exact geometry passes
// 1e-9 instead. A NaN on either side gives false.
bool near(double a, double b, double eps = 5e-4) { return std::fabs(a - b) <= eps; }

// An empty drawing with the two layers the outline uses. The application is reused if it is
// running, so tests share it but not their drawings.
std::shared_ptr<Document> fresh_drawing()
{
    auto doc = vm::cad::Application::attach_or_start()->Documents().Add();
    doc->Layers().Add(QStringLiteral("点划线"));
    doc->Layers().Add(QStringLiteral("设备轮廓线"));
    // New entities land on the current layer, which is how the outline tests can expect 设备轮廓线 for
    // whatever is not a centre line.
    doc->ActiveLayer(QStringLiteral("设备轮廓线"));
    return doc;
}

// A tray as the drawing job has it before its holes: the outline drawn at the sheet's text
// height and reduced, the title block in; the factor in *factor.
std::shared_ptr<Document> reduced_tray(const QString &sheet, double D, double Wc, double Wd,
                                       double Ws1, double Ws2, int pieces, int *factor)
{
    auto doc = vm::cad::Application::attach_or_start()->Documents().Open(
        QStringLiteral(VELMORA_RUN_DIR "/kovex/c-tb.dxf"));
    Block &ms = doc->ModelSpace();
    *factor = tb_choose_scfactor(sheet, 1.25 * D);
    // The dimension style is picked by factor, "tb1-8" for 1:8, so the factor has to be chosen
    // before anything is drawn. 1.25·D is the length that must fit: 1250 for D 1000.
    vm::cad::DimStyle &style = doc->DimStyles().Item("tb1-" + vm::int_text(*factor));
    doc->ActiveDimStyle(style);
    const double h = legible_text_height(sheet);
    follow_text_height(style, tb_choose_text_height(sheet), h);
    // Drawn at full size and reduced afterwards. The title block goes in after the reduction,
    // since tb_cad_scaling works on the whole model space and would shrink the frame too.
    draw_tb_base(D, Wc, Wd, ms, Point(0, 0, 0), *doc, pieces, Ws1, Ws2, h);
    tb_cad_scaling(ms, *factor, {0, 0, 0});
    tb_set_tukuang_rep(*doc, ms, sheet, *factor);
    return doc;
}

// Where each dimension's text went, in drawing order: "kept" where the outline put it,
// "along" its own span, "beyond" an extension line on its line run on, "leader" off its line.
QStringList remedies(Block &ms, const std::vector<Point> &home)
{
    // home must be taken by text_positions before the texts are arranged. The two lists match by
    // index, so the number and order of the aligned dimensions must not change in between.
    QStringList out;
    size_t i = 0;
    for (Entity *e : ms) {
        if (e->kind() != Kind::DimAligned)
            continue;
        const auto *d = static_cast<const vm::cad::Dimension *>(e);
        // Positions are compared as projections on the dimension's own direction, so the same test
        // serves horizontal and vertical dimensions.
        const Point u = d->direction();
        const double a = vm::cad::dot(d->ext1, u), b = vm::cad::dot(d->ext2, u);
        const double at = vm::cad::dot(d->line_point, u);
        // Asked first: a text with a leader counts as "leader" wherever its dimension line stands.
        if (d->text_moved_to)
            out << "leader";
        else if (vm::cad::distance(d->line_point, home[i]) < 1e-9)
            out << "kept";
        else if (at > std::min(a, b) && at < std::max(a, b))
            out << "along";
        else
            out << "beyond";
        // Counts aligned dimensions alone; the continue above skips it for other entities, which
        // keeps i in step with home.
        ++i;
    }
    return out;
}

// Collects in model-space order, the same walk and filter as remedies(), which pairs the two by
// index.
std::vector<Point> text_positions(Block &ms)
{
    std::vector<Point> out;
    for (Entity *e : ms)
        if (e->kind() == Kind::DimAligned)
            out.push_back(static_cast<vm::cad::Dimension *>(e)->line_point);
    return out;
}

// A snapshot for access by index. The pointers are the drawing's own entities, so tests read them
// before they close it.
QList<Entity *> entities(Block &ms)
{
    QList<Entity *> out;
    for (Entity *e : ms)
        out << e;
    return out;
}

}  // namespace

// The tests share one CAD application, but each opens, checks and closes its own drawing, so none
// depends on another's entities. Where centres or counts are enough, a Recorder or HoleCounter
// stands in for HoleDrawer, which puts reduced circles into a real drawing.
class TestTab2Drawing : public QObject {
    Q_OBJECT

private slots:
    // Runs once after the last test. It attaches and does not start, so it counts on an earlier
    // test having started the application.
    void cleanupTestCase() { vm::cad::Application::attach()->Quit(); }

    // ---------------------------------------------------------------- zone test

    void zone_test_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("y");
        QTest::addColumn<Triple>("center");
        QTest::addColumn<bool>("invalid");
        // Limits: left −277.5, right 297.5; every bound is closed.
        QTest::newRow("on the left limit") << 1 << 0.0 << Triple{-277.5, 0, 0} << true;
        // The limits come from −500 + 150 + 70 + 2.5 = −277.5 and 500 − 150 − 50 − 2.5 = 297.5:
        // Ws1 counts on the left, Ws2 on the right, and the hole's radius is kept off both lines.
        QTest::newRow("inside the left limit") << 1 << 0.0 << Triple{-277.4, 0, 0} << false;
        QTest::newRow("on the right limit") << 1 << 0.0 << Triple{297.5, 0, 0} << true;
        QTest::newRow("inside the right limit") << 1 << 0.0 << Triple{296, 0, 0} << false;
        // The edge limit is R_small less the hole radius, 460 − 2.5 = 457.5.
        QTest::newRow("touching the edge") << 1 << 0.0 << Triple{0, 457.5, 0} << true;
        QTest::newRow("inside the edge") << 1 << 0.0 << Triple{0, 457.4, 0} << false;
        QTest::newRow("z counts in the distance") << 1 << 0.0 << Triple{0, 0, 458} << true;
        // With 3 pieces the joint lies at half of y: the strip −200 to −190 widened by the radius
        // 2.5 gives −202.5 to −187.5, both ends refused.
        QTest::newRow("3 pieces, lower strip end") << 3 << 400.0 << Triple{0, -202.5, 0} << true;
        QTest::newRow("3 pieces, upper strip end") << 3 << 400.0 << Triple{0, -187.5, 0} << true;
        QTest::newRow("3 pieces, beside the strip") << 3 << 400.0 << Triple{0, -187.4, 0} << false;
        QTest::newRow("3 pieces, centre") << 3 << 400.0 << Triple{0, 0, 0} << false;
        // The sign of y decides on which side of the joint line the gap lies. For −400 the strip
        // is −210 to −200, widened to −212.5 to −197.5, so −195 is free and −200 is not.
        QTest::newRow("3 pieces, y negative: strip moves")
            << 3 << -400.0 << Triple{0, -195, 0} << false;
        QTest::newRow("3 pieces, y negative: its strip")
            << 3 << -400.0 << Triple{0, -200, 0} << true;
        // The middle strip of 4 pieces is centred: half the gap plus the radius, 5 + 2.5 = 7.5 to
        // either side.
        QTest::newRow("4 pieces, centre strip") << 4 << 400.0 << Triple{0, 0, 0} << true;
        QTest::newRow("4 pieces, centre strip end") << 4 << 400.0 << Triple{0, 7.5, 0} << true;
        QTest::newRow("4 pieces, beside the centre strip")
            << 4 << 400.0 << Triple{0, 7.6, 0} << false;
        // The outer joint is at 0.8·400 = 320, so the strip 310 to 320 widens to 307.5 to 322.5.
        QTest::newRow("4 pieces, outer strip") << 4 << 400.0 << Triple{0, 315, 0} << true;
        QTest::newRow("5 pieces, centre free") << 5 << 400.0 << Triple{0, 0, 0} << false;
        // 5 pieces have a second pair of joints at 0.4·400 = 160: the strip −160 to −150 widens to
        // −162.5 to −147.5.
        QTest::newRow("5 pieces, inner strip") << 5 << 400.0 << Triple{0, -150, 0} << true;
        QTest::newRow("5 pieces, outer strip") << 5 << 400.0 << Triple{0, 322.5, 0} << true;
        // A centre far outside the tray is accepted too; kAnywhere relies on this to switch the
        // zone test off.
        QTest::newRow("2 pieces: no test at all") << 2 << 400.0 << Triple{1000, 1000, 0} << false;
    }

    void zone_test()
    {
        QFETCH(int, pieces);
        QFETCH(double, y);
        QFETCH(Triple, center);
        QFETCH(bool, invalid);
        const PerforationZone z = example_zone(pieces, y);
        // The centre stands between the gap and Ws1 in this call, unlike the field order of the
        // zone. The last argument, the tray's centre, is left at its default.
        QCOMPARE(is_circle_invalid(z.taban_kuaishu, z.D, z.r_hole, z.R_small, z.yy, z.jiange,
                                   center, z.Ws1, z.Ws2, z.Wd),
                 invalid);
    }

    // The last check puts the tray centre at x 100: the hole is then 457.4 away, just inside
    // 457.5. Measured from the origin it would be √(100² + 457.4²) ≈ 468.2 and refused.
    void distance()
    {
        QCOMPARE(calculate_distance({3, 4, 0}, {0, 0, 0}), 5.0);
        QCOMPARE(calculate_distance({1, 2, 2}, {0, 0, 0}), 3.0);
        // Another tray centre moves the edge with it.
        QVERIFY(!is_circle_invalid(1, 1000, 2.5, 460, 0, 10, {100, 457.4, 0}, 70, 50, 150,
                                   {100, 0, 0}));
    }

    // ---------------------------------------------------------------- counters

    void counters_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<long long>("count");
        QTest::addColumn<double>("leftover");
        // The count is floor((1000 − 5) / 10) + 3 = 102, two more than fit, so the leftover is
        // negative: 1000 − 101·10 − 5 = −15. The surplus is left for the zone test to drop.
        QTest::newRow("count 1000") << false << 1000.0 << 5.0 << 10.0 << 102LL << -15.0;
        QTest::newRow("count: length equals d") << false << 5.0 << 5.0 << 10.0 << 3LL << -20.0;
        QTest::newRow("count: too short") << false << 4.9 << 5.0 << 10.0 << 0LL << 0.0;
        // Rows first give up half a spacing and half a hole: w = 460 − 2.5 − 2.5 = 455. Then 455/5
        // + 3 = 94, and the leftover is 460 − 93·5 − 5 = −10.
        QTest::newRow("rows 460 by 5") << true << 460.0 << 5.0 << 5.0 << 94LL << -10.0;
        QTest::newRow("rows 460 by 10") << true << 460.0 << 5.0 << 10.0 << 48LL << -15.0;
        // w is exactly 0 here, so the count is the bare 3. A hair less floors to −1 and gives 2,
        // which is what the row "w below zero" pins down.
        QTest::newRow("rows: one line just fits") << true << 5.0 << 5.0 << 5.0 << 3LL << -10.0;
        // The limit for rows is half a spacing plus half a hole, here 5, and not the hole diameter
        // as in the count.
        QTest::newRow("rows: too short") << true << 4.9 << 5.0 << 5.0 << 0LL << 0.0;
        // t/2 + d/2 as computed, but w comes out a hair below zero.
        QTest::newRow("rows: w below zero")
            << true << 9.149999999999999 << 9.7 << 8.6 << 2LL << -9.15;
        // 77.7 / 2.1 rounds to 37, the floor division gives 36.
        QTest::newRow("rows: floor division")
            << true << 80.0 << 2.5 << 2.1 << 39LL << -2.299999999999997;
    }

    void counters()
    {
        QFETCH(bool, rows);
        QFETCH(double, length);
        QFETCH(double, d);
        QFETCH(double, spacing);
        QFETCH(long long, count);
        QFETCH(double, leftover);
        const CountAnswer a =
            rows ? max_circle_rows(length, d, spacing) : max_circle_count(length, d, spacing);
        QCOMPARE(a.count, count);
        // The leftover is compared just where something fits; for a count of 0 the test leaves it
        // open.
        if (count)
            QCOMPARE(a.leftover, leftover);
    }

    // A zero spacing must end in a CalcError, not in an infinite or undefined count cast to an
    // integer.
    void counters_divide_by_zero()
    {
        QVERIFY_THROWS_EXCEPTION(vm::CalcError, max_circle_count(10, 5, 0));
        QVERIFY_THROWS_EXCEPTION(vm::CalcError, max_circle_rows(10, 5, 0));
        QCOMPARE(max_circle_count(4, 5, 0).count, 0LL);  // the early answer comes first
    }

    // ---------------------------------------------------------------- one line

    void single_line_data()
    {
        QTest::addColumn<QString>("direction");
        // Three centres as x, y pairs in one flat list, from (10, 20) at a pitch of 8. They are
        // full-size values; the test reduces them itself.
        QTest::addColumn<QList<double>>("xy");  // full-size centres
        QTest::newRow("up") << "up" << QList<double>{10, 20, 10, 28, 10, 36};
        QTest::newRow("left") << "left" << QList<double>{10, 20, 2, 20, -6, 20};
        QTest::newRow("down") << "down" << QList<double>{10, 20, 10, 12, 10, 4};
        QTest::newRow("right") << "right" << QList<double>{10, 20, 18, 20, 26, 20};
        // This row and the two after it show that "vertical", a capital letter and an empty text
        // lead to the same centres as "up".
        QTest::newRow("vertical is up") << "vertical" << QList<double>{10, 20, 10, 28, 10, 36};
        QTest::newRow("Up is up") << "Up" << QList<double>{10, 20, 10, 28, 10, 36};
        QTest::newRow("empty is up") << "" << QList<double>{10, 20, 10, 28, 10, 36};
    }

    void single_line()
    {
        QFETCH(QString, direction);
        QFETCH(QList<double>, xy);
        auto doc = fresh_drawing();
        HoleDrawer drawer(doc->ModelSpace(), 20);
        // std::nullopt leaves the zone test out altogether, so the count returned is the count
        // asked for.
        QCOMPARE(generate_single_column_holes(drawer, kAnywhere, {10, 20, 0}, 5, 8, 3, direction,
                                              std::nullopt),
                 3LL);
        const QList<Entity *> all = entities(doc->ModelSpace());
        QCOMPARE(all.size(), 3);
        // The drawer reduces by 1/20 as it draws: diameter 5 becomes radius 2.5/20 = 0.125, and
        // the start (10, 20) becomes (0.5, 1).
        const double f = 1.0 / 20;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(all[i]->kind(), Kind::Circle);
            auto *c = static_cast<vm::cad::Circle *>(all[i]);
            QCOMPARE(c->radius, 2.5 * f);
            QCOMPARE(c->center.x, xy[2 * i] * f);
            QCOMPARE(c->center.y, xy[2 * i + 1] * f);
        }
        doc->Close();
    }

    // With R_small 0 the edge limit is 0 − 2.5, below zero, so no distance can be inside it. The
    // optional flag turns the zone test on by being there at all: true and false both give 0, and
    // nullopt alone lets the three holes through.
    void single_line_filter()
    {
        // A zone that rejects every centre: no perforable circle at all.
        const PerforationZone nowhere{1, 1000, 2.5, 0, -300, 10, 70, 50, 150};
        auto doc = fresh_drawing();
        HoleDrawer drawer(doc->ModelSpace(), 20);
        QCOMPARE(generate_single_column_holes(drawer, nowhere, {10, 20, 0}, 5, 8, 3, "up", true),
                 0LL);
        QCOMPARE(generate_single_column_holes(drawer, nowhere, {10, 20, 0}, 5, 8, 3, "up", false),
                 0LL);
        QCOMPARE(doc->ModelSpace().Count(), 0);
        // Asked with nullopt, so that the 0 comes from the hole count and not from the zone. A
        // negative count likewise draws nothing.
        QCOMPARE(
            generate_single_column_holes(drawer, nowhere, {10, 20, 0}, 5, 8, 0, "up", std::nullopt),
            0LL);
        QCOMPARE(generate_single_column_holes(drawer, nowhere, {10, 20, 0}, 5, 8, -2, "up",
                                              std::nullopt),
                 0LL);
        QCOMPARE(
            generate_single_column_holes(drawer, nowhere, {10, 20, 0}, 5, 8, 3, "up", std::nullopt),
            3LL);
        // The three holes of the last call are all there is, so none of the earlier calls left a
        // circle behind.
        QCOMPARE(doc->ModelSpace().Count(), 3);
        doc->Close();
    }

    void centres_come_from_their_index()
    {
        // 28 steps of 0.1 land on 2.8 exactly as 28 × 0.1 does, not on a running sum.
        Recorder r;
        // 29 holes, because the first has index 0 and the 28th step is wanted.
        generate_single_column_holes(r, kAnywhere, {0, 0, 0}, 1, 0.1, 29, "right", std::nullopt);
        QCOMPARE(r.lines[0].holes[28][0], 28 * 0.1);
        // A hole at x 28 is reduced to 28 × 0.05 = 1.4000000000000001.
        auto doc = fresh_drawing();
        HoleDrawer drawer(doc->ModelSpace(), 20);
        drawer.hole({28, 0, 0}, 5);
        auto *c = static_cast<vm::cad::Circle *>(doc->ModelSpace().Item(0));
        QCOMPARE(c->center.x, 1.4000000000000001);
        QCOMPARE(c->radius, 0.125);
        doc->Close();
    }

    // ---------------------------------------------------------------- patterns

    void pattern_lines_data()
    {
        QTest::addColumn<int>("mode");  // 1, 2: equilateral; 0: isosceles
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<int>("fir_ord");
        // Whether the start line is a full one. Category A wants a hole in the middle: with 5
        // columns the full line has one, with 4 columns the short line of 3 has it. B is the
        // opposite.
        QTest::addColumn<bool>("start_full");
        // t = 10 (equilateral) or t' = 12, h' = 5 (isosceles); x0 = 100, y0 = 0.
        QTest::newRow("staggered, 5, A") << 1 << 5 << "A" << 1 << true;
        QTest::newRow("staggered, 5, B") << 1 << 5 << "B" << 1 << false;
        QTest::newRow("staggered, 4, A") << 1 << 4 << "A" << 1 << false;
        QTest::newRow("staggered, 4, B") << 1 << 4 << "B" << 1 << true;
        QTest::newRow("in line, 4, A") << 2 << 4 << "A" << 1 << false;
        QTest::newRow("in line, 4, B") << 2 << 4 << "B" << 1 << true;
        QTest::newRow("isosceles, 5, A") << 0 << 5 << "A" << 1 << true;
        QTest::newRow("isosceles, 4, A") << 0 << 4 << "A" << 1 << false;
        QTest::newRow("isosceles, 5, B") << 0 << 5 << "B" << 1 << false;
        // An empty category gives the same start as B.
        QTest::newRow("neither A nor B") << 1 << 5 << "" << 1 << false;
        // An odd fir_ord keeps the order of full and short lines, an even one swaps it: this row
        // differs from the first in nothing else.
        QTest::newRow("even fir_ord reverses") << 1 << 5 << "A" << 2 << false;
        QTest::newRow("even fir_ord, isosceles") << 0 << 4 << "B" << 2 << false;
    }

    void pattern_lines()
    {
        QFETCH(int, mode);
        QFETCH(int, columns);
        QFETCH(QString, cat);
        QFETCH(int, fir_ord);
        QFETCH(bool, start_full);
        const double t = 10, t1 = 12, h1 = 5, x0 = 100;
        double pitch, step;
        Recorder r;
        long long n;
        if (mode == 0) {
            // Isosceles triangles stand with their height along the line: holes are 2·h' = 10
            // apart in a line, and lines follow at t'/2 = 6.
            pitch = 2 * h1;
            step = t1 / 2;
            n = draw_holes_isosceles_triangle(r, 2, columns, kAnywhere, t1, h1, {x0, 0, 0}, fir_ord,
                                              cat);
        } else {
            pitch = mode == 1 ? t * kSqrt3 : t;
            step = mode == 1 ? t / 2 : t * kSqrt3 / 2;
            n = draw_holes_regular_triangle(r, 2, columns, kAnywhere, t, {x0, 0, 0}, fir_ord, cat,
                                            mode);
        }
        // One pause of 1.0 for the whole pattern, not one per line.
        QCOMPARE(r.pauses, QList<double>{1.0});
        // Upwards from the start line, then downwards from one step below it.
        QCOMPARE(r.lines.size(), 4);
        const double ys[] = {0, step, -step, -2 * step};
        const bool full[] = {start_full, !start_full, !start_full, start_full};
        long long sum = 0;
        for (int i = 0; i < 4; ++i) {
            // A short line begins half a pitch further in and has one hole fewer, which puts its
            // holes midway between those of its neighbours.
            const QList<double> want =
                full[i] ? steps(x0, 0, pitch, columns) : steps(x0, pitch / 2, pitch, columns - 1);
            const QList<double> got = r.xs(i);
            QCOMPARE(got.size(), want.size());
            for (int k = 0; k < got.size(); ++k)
                QVERIFY2(near(got[k], want[k], 1e-9),
                         qPrintable(QStringLiteral("line %1 hole %2").arg(i).arg(k)));
            QVERIFY(near(r.lines[i].holes[0][1], ys[i], 1e-12));
            sum += got.size();
        }
        // The pattern returns the holes of every line added up: for 5 columns, two full and two
        // short lines give 18.
        QCOMPARE(n, sum);
    }

    void pattern_edges()
    {
        Recorder none;
        QCOMPARE(draw_holes_regular_triangle(none, 0, 5, kAnywhere, 10), 0LL);
        // Mode 3 is neither of the two line modes: no lines are laid and the answer is 0 although
        // three rows are asked for.
        QCOMPARE(draw_holes_regular_triangle(none, 3, 5, kAnywhere, 10, {0, 0, 0}, 1, "A", 3), 0LL);
        QCOMPARE(draw_holes_isosceles_triangle(none, 0, 5, kAnywhere, 12, 5), 0LL);
        QCOMPARE(none.pauses, (QList<double>{1.0, 1.0, 1.0}));  // paused all the same
        QVERIFY(none.lines.isEmpty());
        Recorder one;
        QCOMPARE(draw_holes_regular_triangle(one, 2, 1, kAnywhere, 10),
                 2LL);  // short lines ask for none
        // A short line of one column has 1 − 1 = 0 holes but is still announced, so four lines are
        // recorded for two holes.
        QCOMPARE(one.lines.size(), 4);
        // rows 1: the start line and the line one step below it, (t·√3)/2 in line mode.
        Recorder two;
        draw_holes_regular_triangle(two, 1, 3, kAnywhere, 10, {0, 0, 0}, 1, "A", 2);
        QCOMPARE(two.lines.size(), 2);
        QCOMPARE(two.lines[1].holes[0][1], -(10 * kSqrt3) / 2);
    }

    void counter_stops_at_its_bound()
    {
        // The counter ends the pattern as soon as it reaches its bound and reports that through
        // over, so a huge pattern need not be walked to the end.
        HoleCounter counter(10);
        QCOMPARE(draw_holes_regular_triangle(counter, 5, 9, kAnywhere, 10), 10LL);
        QVERIFY(counter.over);
        HoleCounter enough(1000);
        // 5 rows make 5 lines upwards and 5 downwards, half of them full: 5·9 + 5·8 = 85.
        QCOMPARE(draw_holes_regular_triangle(enough, 5, 9, kAnywhere, 10), 85LL);
        QVERIFY(!enough.over);
    }

    void drawer_refuses_past_its_bound_and_when_interrupted()
    {
        auto doc = fresh_drawing();
        // The third argument is the bound, set to 3 so that the fourth hole is refused without
        // drawing millions of circles.
        HoleDrawer drawer(doc->ModelSpace(), 8, 3);
        try {
            generate_single_column_holes(drawer, kAnywhere, {0, 0, 0}, 5, 10, 5, "right", true);
            // Reached when nothing was thrown; without it a drawer that ignored its bound would
            // skip the message check unnoticed.
            QFAIL("no refusal");
        } catch (const std::runtime_error &e) {
            // The message is a fixed text: it names 2000000 although this drawer's bound is 3.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("【开孔区】开孔数超过2000000个，请增大孔间距"));
        }
        // The refusal undoes nothing. The three holes drawn before it stay, so cleaning up is left
        // to the caller.
        QCOMPARE(doc->ModelSpace().Count(), 3);
        bool stop = false;
        // stop is captured by reference, so setting it later reaches the drawer that already
        // exists.
        HoleDrawer stoppable(doc->ModelSpace(), 8, kMaxHoles, [&stop] { return stop; });
        // One row of 2 columns is a start line and one line below it, one full and one short: 2 +
        // 1 = 3 holes.
        QCOMPARE(draw_holes_regular_triangle(stoppable, 1, 2, kAnywhere, 10), 3LL);
        stop = true;
        // An interruption arrives as an exception out of the pattern, not as a smaller count that
        // could be taken for a finished job.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 draw_holes_regular_triangle(stoppable, 1, 2, kAnywhere, 10));
        // A factor of 0 is refused on construction, before any hole is asked for.
        QVERIFY_THROWS_EXCEPTION(vm::CalcError, HoleDrawer(doc->ModelSpace(), 0));
        doc->Close();
    }

    // ---------------------------------------------------------------- layout

    void layout_plan_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<double>("Ws1");
        QTest::addColumn<double>("Ws2");
        // The band is D − 2·Wd less twice the smaller of Ws1 and Ws2: 1000 − 200 − 140 = 660 for
        // equal widths of 70, and 1000 − 200 − 120 = 680 for 60 and 80 in either order.
        QTest::addColumn<double>("band");
        QTest::addColumn<double>("column_spacing");
        // Columns follow max_circle_count. In line: floor((660 − 5) / 15) + 3 = 46, and the
        // remaining length is 660 − 45·15 − 5 = −20.
        QTest::addColumn<long long>("columns");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("x0");
        // The middle of a full line, x0 + (columns − 1)·spacing / 2: −337.5 + 45·15/2 = 0 for the
        // in-line row, −330.74 + 350.74 = 20 for the last one.
        QTest::addColumn<double>("middle");
        QTest::addColumn<double>("row_spacing");
        // Rows follow max_circle_rows over the half height 500 − 50 = 450. Staggered: 450 − 3.75 −
        // 2.5 = 443.75, and floor(443.75 / 7.5) + 3 = 62.
        QTest::addColumn<long long>("rows");
        // D 1000, Wc 50, Wd 100, d0 5; t 15 or t' 20 / h' 15.
        QTest::newRow("in line") << kLayoutInLine << 70.0 << 70.0 << 660.0 << 15.0 << 46LL << -20.0
                                 << -337.5 << 0.0 << 15 * kSqrt3 / 2 << 36LL;
        QTest::newRow("isosceles") << kLayoutIsosceles << 70.0 << 70.0 << 660.0 << 30.0 << 24LL
                                   << -35.0 << -345.0 << 0.0 << 10.0 << 47LL;
        QTest::newRow("staggered")
            << kLayoutStaggered << 70.0 << 70.0 << 660.0 << 15 * kSqrt3 << 28LL
            << -46.48057706539521 << -350.7402885326976 << 0.0 << 7.5 << 62LL;
        QTest::newRow("staggered, Ws1 smaller")
            << kLayoutStaggered << 60.0 << 80.0 << 680.0 << 15 * kSqrt3 << 28LL
            << -26.48057706539521 << -350.7402885326976 << 0.0 << 7.5 << 62LL;
        QTest::newRow("staggered, Ws1 larger")
            << kLayoutStaggered << 80.0 << 60.0 << 680.0 << 15 * kSqrt3 << 28LL
            << -26.48057706539521 << -330.7402885326976 << 20.0 << 7.5 << 62LL;
    }

    void layout_plan()
    {
        QFETCH(QString, arrangement);
        QFETCH(double, Ws1);
        QFETCH(double, Ws2);
        QFETCH(double, band);
        QFETCH(double, column_spacing);
        QFETCH(long long, columns);
        QFETCH(double, remaining);
        QFETCH(double, x0);
        QFETCH(double, middle);
        QFETCH(double, row_spacing);
        QFETCH(long long, rows);
        HoleValues h;
        h.arrangement = arrangement;
        h.hole_diameter = 5;
        h.r_hole = 2.5;
        h.hole_cat = QStringLiteral("A");
        // The isosceles arrangement takes its spacing from row_space (t') and col_space (h'), the
        // other two from hole_space. Here that gives columns 2·15 = 30 apart and rows 20/2 = 10
        // apart.
        if (arrangement == kLayoutIsosceles) {
            h.row_space = 20;
            h.col_space = 15;
        } else {
            h.hole_space = 15;
        }
        const LayoutPlan p = plan_holes(1000, 50, 100, Ws1, Ws2, h);
        // holes tells that there is a pattern to lay at all; the other members are compared after
        // it.
        QVERIFY(p.holes);
        QCOMPARE(p.band_length, band);
        QCOMPARE(p.column_spacing, column_spacing);
        QCOMPARE(p.max_columns, columns);
        // Compared with a tolerance: several spacings contain √3, so the last digits depend on the
        // order of the arithmetic.
        QVERIFY(near(p.remaining_len, remaining, 1e-9));
        QVERIFY(near(p.start_point[0], x0, 1e-9));
        QVERIFY(near(p.start_point[0] + double(p.max_columns - 1) * p.column_spacing / 2, middle,
                     1e-9));
        QCOMPARE(p.row_spacing, row_spacing);
        QCOMPARE(p.max_rows, rows);
        // A and B change only which lines are full.
        h.hole_cat = QStringLiteral("B");
        const LayoutPlan b = plan_holes(1000, 50, 100, Ws1, Ws2, h);
        QCOMPARE(b.start_point, p.start_point);
        QCOMPARE(b.max_rows, p.max_rows);
    }

    void layout_without_holes_data()
    {
        QTest::addColumn<double>("Wd");
        QTest::addColumn<double>("Wc");
        QTest::addColumn<QString>("arrangement");
        // The band is 1000 − 800 − 200 = 0, shorter than one hole of 5.
        QTest::newRow("band shorter than d0") << 400.0 << 50.0 << kLayoutStaggered;
        // Half the height is 500 − 496 = 4, under the 3.75 + 2.5 = 6.25 that the first row needs.
        QTest::newRow("no line fits across") << 100.0 << 496.0 << kLayoutStaggered;
        QTest::newRow("unknown arrangement") << 100.0 << 50.0 << "正方形";
    }

    void layout_without_holes()
    {
        QFETCH(double, Wd);
        QFETCH(double, Wc);
        QFETCH(QString, arrangement);
        HoleValues h;
        h.arrangement = arrangement;
        h.hole_space = 15;
        h.hole_diameter = 5;
        h.r_hole = 2.5;
        h.hole_cat = QStringLiteral("A");
        Recorder r;
        QCOMPARE(lay_out_holes(r, 1000, Wc, Wd, 100, 100, 1, h, -300, 10), 0LL);
        QVERIFY(r.pauses.isEmpty());  // no pattern was started
        QVERIFY(r.lines.isEmpty());
    }

    void centre_holes_of_a_and_b()
    {
        // One piece, equal widths: A has a hole on the tray centre, B the two nearest at ±s/2.
        HoleValues h;
        h.arrangement = kLayoutStaggered;
        h.hole_space = 15;
        h.hole_diameter = 5;
        h.r_hole = 2.5;
        for (const char *cat : {"A", "B"}) {
            h.hole_cat = QString::fromLatin1(cat);
            Recorder r;
            // The start line. The plan has 28 columns, so a full line runs from −13.5·s to 13.5·s
            // with ±s/2 in the middle, and a short line of 27 has a hole at 0. A has to start
            // short and B full.
            lay_out_holes(r, 1000, 50, 100, 70, 70, 1, h, -300, 10);
            const QList<double> xs = r.xs(0);
            const double s = 15 * kSqrt3;
            bool centre = false, halves = false;
            for (double x : xs) {
                centre = centre || near(x, 0, 1e-9);
                halves = halves || near(x, s / 2, 1e-9);
            }
            // Both flags are checked for both categories, so a line holding the middle hole and
            // the halves together would fail as well.
            QCOMPARE(centre, h.hole_cat == QLatin1String("A"));
            QCOMPARE(halves, h.hole_cat == QLatin1String("B"));
        }
    }

    // ---------------------------------------------------------------- scale

    void scale_factor_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("factor");
        // The smallest ratio that fits is taken: 1250/8 = 156.25 mm is within A4's 168 mm, while
        // 1250/6 ≈ 208 mm is not.
        QTest::newRow("A4 1250") << "A4" << 1250.0 << 8;
        QTest::newRow("A1 1250") << "A1" << 1250.0 << 4;
        QTest::newRow("A1 5000") << "A1" << 5000.0 << 15;
        QTest::newRow("A2 1500") << "A2" << 1500.0 << 5;
        QTest::newRow("A3 1250") << "A3" << 1250.0 << 6;
        // For A4 the reduced length must lie between 42 and 168 mm, both included: 84/2 = 42 still
        // passes, 83.9/2 does not. With no ratio left the answer is 50, as it is for 0, a negative
        // or a too large length.
        QTest::newRow("A4 84: lower bound held") << "A4" << 84.0 << 2;
        QTest::newRow("A4 83.9: below every ratio") << "A4" << 83.9 << 50;
        QTest::newRow("A4 336: upper bound held") << "A4" << 336.0 << 2;
        // 11760/70 = 168 sits exactly on the upper bound; one millimetre more falls back to 50.
        QTest::newRow("A4 11760: 70 just fits") << "A4" << 11760.0 << 70;
        QTest::newRow("A4 11761: too large") << "A4" << 11761.0 << 50;
        QTest::newRow("A2 0") << "A2" << 0.0 << 50;
        QTest::newRow("A1 negative") << "A1" << -10.0 << 50;
        // 1.25 × D for the diameters 300 … 4000: the ranges of each sheet.
        const struct {
            const char *sheet;
            int from, to, factor;
        } ranges[] = {{"A1", 300, 700, 2},    {"A1", 800, 1500, 4},   {"A1", 1600, 1900, 5},
                      {"A1", 2000, 2300, 6},  {"A1", 2400, 3100, 8},  {"A1", 3200, 3900, 10},
                      {"A1", 4000, 4000, 15}, {"A2", 300, 500, 2},    {"A2", 600, 1100, 4},
                      {"A2", 1200, 1300, 5},  {"A2", 1400, 1600, 6},  {"A2", 1700, 2200, 8},
                      {"A2", 2300, 2700, 10}, {"A2", 2800, 4000, 15}, {"A3", 300, 300, 2},
                      {"A3", 400, 700, 4},    {"A3", 800, 900, 5},    {"A3", 1000, 1100, 6},
                      {"A3", 1200, 1500, 8},  {"A3", 1600, 1900, 10}, {"A3", 2000, 2900, 15},
                      {"A3", 3000, 3900, 20}, {"A3", 4000, 4000, 30}, {"A4", 300, 500, 4},
                      {"A4", 600, 600, 5},    {"A4", 700, 800, 6},    {"A4", 900, 1000, 8},
                      {"A4", 1100, 1300, 10}, {"A4", 1400, 2000, 15}, {"A4", 2100, 2600, 20},
                      {"A4", 2700, 4000, 30}};
        // Expands the ranges in steps of 100, 38 diameters for each of the four sheets. The ranges
        // of a sheet join without gaps, so a shifted limit fails at the row next to it.
        for (const auto &r : ranges)
            for (int D = r.from; D <= r.to; D += 100)
                QTest::addRow("%s D %d", r.sheet, D) << r.sheet << 1.25 * D << r.factor;
    }

    void scale_factor()
    {
        QFETCH(QString, sheet);
        QFETCH(double, length);
        QFETCH(int, factor);
        QCOMPARE(tb_choose_scfactor(sheet, length), factor);
    }

    // The sheet name must match exactly, so the small "a4" is refused. The text-height choice
    // differs: it answers an unknown name with 4.
    void scale_factor_needs_a_known_sheet()
    {
        for (const char *sheet : {"A0", "a4", ""})
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     tb_choose_scfactor(QString::fromLatin1(sheet), 1250));
    }

    void text_height_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("height");
        QTest::newRow("A1") << "A1" << 6;
        QTest::newRow("A2") << "A2" << 4;
        QTest::newRow("A3") << "A3" << 3;
        QTest::newRow("A4") << "A4" << 2;
        // An unknown sheet, a small letter and an empty name get 4, the same height as A2.
        QTest::newRow("A0") << "A0" << 4;
        QTest::newRow("a1") << "a1" << 4;
        QTest::newRow("empty") << "" << 4;
    }

    void text_height()
    {
        QFETCH(QString, sheet);
        QFETCH(int, height);
        QCOMPARE(tb_choose_text_height(sheet), height);
    }

    // Texts never under 2.5 mm on paper; where one is raised, its gap and arrows grow with it.
    void legible_text_height_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("arrow");
        QTest::newRow("A1") << "A1" << 6.0 << 1.0 << 3.0;
        QTest::newRow("A2") << "A2" << 4.0 << 1.0 << 3.0;
        QTest::newRow("A3") << "A3" << 3.0 << 1.0 << 3.0;
        QTest::newRow("A4: 2 raised to 2.5") << "A4" << 2.5 << 1.25 << 3.75;
        QTest::newRow("A0") << "A0" << 4.0 << 1.0 << 3.0;
    }

    void legible_text_height()
    {
        QFETCH(QString, sheet);
        QFETCH(double, height);
        QFETCH(double, gap);
        QFETCH(double, arrow);
        // Written with its namespace because this slot has the same name and would hide the
        // function.
        QCOMPARE(vm::tab2::legible_text_height(sheet), height);
        vm::cad::DimStyle style;  // as the template's: 3.5 high, gap 1, arrows 3
        style.text_height = 3.5;
        style.text_gap = 1;
        style.arrow_size = 3;
        // Gap and arrows grow by the ratio of legible to chosen height. For A4 that is 2.5/2 =
        // 1.25, so 1 becomes 1.25 and 3 becomes 3.75; the other sheets have ratio 1 and stay as
        // they are.
        follow_text_height(style, tb_choose_text_height(sheet), height);
        QCOMPARE(style.text_gap, gap);
        QCOMPARE(style.arrow_size, arrow);
        QCOMPARE(style.text_height, 3.5);  // every dimension's own height is set
    }

    // The border and the title block where the frame lands: A4 (297 × 210, the tables at 0.75)
    // at 1:8, whose frame goes to x -12.5.
    void sheet_room()
    {
        auto doc = vm::cad::Application::attach_or_start()->Documents().Open(
            QStringLiteral(VELMORA_RUN_DIR "/kovex/c-tb.dxf"));
        const TraySheet s = tray_sheet(*doc, QStringLiteral("A4"), 8);
        const auto same = [](const vm::cad::Box &b, std::array<double, 4> want) {
            return near(b.x0, want[0], 1e-9) && near(b.y0, want[1], 1e-9) &&
                   near(b.x1, want[2], 1e-9) && near(b.y1, want[3], 1e-9);
        };
        QVERIFY(same(s.border, {-123.3, -118.08, 143.7, 81.92}));
        // The title block sits in the border's lower right corner: it shares x 143.7 and y −118.08
        // and is 135 wide and 30 high.
        QVERIFY(same(s.title, {8.7, -118.08, 143.7, -88.08}));
        // A sheet the template has no frame for is an error, not an empty box.
        QVERIFY_THROWS_EXCEPTION(vm::cad::CadError, tray_sheet(*doc, QStringLiteral("A0"), 8));
        doc->Close(false);
    }

    void joint_gap_data()
    {
        QTest::addColumn<double>("D");
        QTest::addColumn<int>("gap");
        // The rows name D, but the function takes the radius. Up to and including 1500 the gap is
        // 10, up to and including 2500 it is 15, beyond that 20.
        QTest::newRow("D 1000") << 1000.0 << 10;
        QTest::newRow("D 3000: R 1500") << 3000.0 << 10;
        QTest::newRow("D 3100") << 3100.0 << 15;
        QTest::newRow("D 5000: R 2500") << 5000.0 << 15;
        QTest::newRow("D 5001") << 5001.0 << 20;
        // A NaN fails every comparison with a limit, so none of the gaps is picked and 0 remains.
        QTest::newRow("no number") << std::nan("") << 0;
    }

    void joint_gap()
    {
        QFETCH(double, D);
        QFETCH(int, gap);
        QCOMPARE(vm::tab2::joint_gap(D / 2), gap);
    }

    void scaling()
    {
        auto doc = fresh_drawing();
        Block &ms = doc->ModelSpace();
        tb_cad_scaling(ms, 50, {0, 0, 0});  // an empty model space: nothing to do
        auto *line = ms.AddLine({0, 0}, {1000, 500});
        auto *circle = ms.AddCircle({1000, 0}, 500);
        tb_cad_scaling(ms, 50, {0, 0, 0});
        // 1000/50 = 20 and 500/50 = 10. Positions shrink towards the base point together with the
        // sizes, so the circle's centre moves along with its radius.
        QCOMPARE(line->end, Point(20, 10));
        QCOMPARE(circle->center, Point(20, 0));
        QCOMPARE(circle->radius, 10.0);
        // The factor is refused before any entity is touched; the radius checked next is still the
        // 10 of the first reduction.
        QVERIFY_THROWS_EXCEPTION(vm::CalcError, tb_cad_scaling(ms, 0, {0, 0, 0}));
        QCOMPARE(circle->radius, 10.0);
        doc->Close();
    }

    // ---------------------------------------------------------------- primitives

    void primitives()
    {
        auto doc = fresh_drawing();
        doc->Layers().Add(QStringLiteral("中心线"));
        Block &ms = doc->ModelSpace();
        vm::cad::Line *line = add_line(ms, {0, -5, 0}, {0, 5, 0});
        QCOMPARE(line->Length(), 10.0);
        QCOMPARE(line->Layer(), QStringLiteral("设备轮廓线"));  // the current layer, whatever it is
        vm::cad::DimAligned *dim = add_dim_aliged(ms, {0, 0, 0}, {10, 0, 0}, {5, 5, 0});
        QCOMPARE(dim->EntityName(), QStringLiteral("AcDbAlignedDimension"));
        QCOMPARE(dim->Layer(), QStringLiteral("设备轮廓线"));
        // Centre lines go to 中心线 whatever layer is current, which is why this test adds that layer
        // to the fresh drawing.
        tb_draw_centerline(ms, {0, -5, 0}, {0, 5, 0});
        auto *centre = static_cast<vm::cad::Line *>(ms.Item(2));
        QCOMPARE(centre->start, line->start);
        QCOMPARE(centre->Layer(), QStringLiteral("中心线"));
        // The drawing has no layer "标注": the dimension stays, on the current layer.
        QVERIFY_THROWS_EXCEPTION(vm::cad::CadError, tb_draw_dimrotatedannotation(
                                                        ms, {0, 0, 0}, {0, 10, 0}, {5, 5, 0}, 90));
        auto *rotated = static_cast<vm::cad::DimRotated *>(ms.Item(3));
        QCOMPARE(rotated->Rotation(), 90.0);  // radians as given, not a right angle
        QCOMPARE(rotated->Layer(), QStringLiteral("设备轮廓线"));
        QVERIFY_THROWS_EXCEPTION(vm::cad::CadError,
                                 tb_draw_annotation(ms, {0, 0, 0}, {10, 0, 0}, {5, 5, 0}));
        // The line, the dimension, the centre line and the two dimensions whose calls threw: an
        // annotation is added before its layer is set, so it outlives the error.
        QCOMPARE(ms.Count(), 5);
        doc->Close();
    }

    // ---------------------------------------------------------------- outline

    void outline_d1000()
    {
        // D 1000, Wc 50, Wd 150, Ws1 70, Ws2 60, 3 pieces; a dimension the drawing held before.
        auto doc = fresh_drawing();
        Block &ms = doc->ModelSpace();
        vm::cad::Dimension *old = ms.AddDimAligned({0, 0}, {10, 0}, {5, 5});
        const OutlinePair pair =
            draw_tb_base(1000, 50, 150, ms, Point(0, 0, 0), *doc, 3, 70, 60, 2);
        // yy is where the Ws1 calming line meets the inner circle: x = −500 + 150 + 70 = −280, and
        // −√(450² − 280²) = −352.278. It is negative, so later joint positions derived from it
        // start on the lower side.
        QVERIFY(near(pair.yy, -352.278));
        QCOMPARE(pair.jiange, 10);

        QList<Entity *> all = entities(ms);
        // Takes the older dimension off the front, so the indexes below count the outline's own
        // entities.
        all.removeFirst();
        using K = Kind;
        const QList<K> kinds = {K::Circle,     K::Line, K::Line, K::DimAligned, K::DimAligned,
                                K::DimAligned, K::Line, K::Line, K::DimAligned, K::DimAligned,
                                K::DimAligned, K::Arc,  K::Arc,  K::Line,       K::Line,
                                K::Line,       K::Line, K::Line, K::Line};
        QCOMPARE(all.size(), kinds.size());
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i]->kind(), kinds[i]);
        const auto line = [&](int i) { return static_cast<vm::cad::Line *>(all[i]); };
        const auto same = [](const Point &p, double x, double y) {
            return near(p.x, x) && near(p.y, y);
        };
        QCOMPARE(static_cast<vm::cad::Circle *>(all[0])->radius, 500.0);
        // Downcomer lines end on the tray circle: x = 500 − 150 = 350, y = √(500² − 350²) =
        // 357.071.
        QVERIFY(same(line(1)->start, 350, -357.071) && same(line(1)->end, 350, 357.071));
        QVERIFY(same(line(2)->start, -350, -357.071) && same(line(2)->end, -350, 357.071));
        // Calming lines end on the inner circle of radius 450, not on the tray: x = 500 − 150 − 60
        // = 290, y = √(450² − 290²) = 344.093. Ws2 is used on the right, Ws1 on the left.
        QVERIFY(same(line(6)->start, 290, -344.093) && same(line(6)->end, 290, 344.093));
        QVERIFY(same(line(7)->start, -280, -352.278) && same(line(7)->end, -280, 352.278));
        // In the order chord, D, Wd, Ws1, Ws2, Wc. The three width texts sit halfway along their
        // spans: −425 between −500 and −350, −315 between −350 and −280, 320 between 290 and 350.
        const double text_points[6][2] = {{-610, 0},    {-750, 0},   {-425, -250},
                                          {-315, -250}, {320, -250}, {-50, -600}};
        const int dims[6] = {3, 4, 5, 8, 9, 10};
        for (int k = 0; k < 6; ++k) {
            auto *d = static_cast<vm::cad::Dimension *>(all[dims[k]]);
            QVERIFY2(same(d->line_point, text_points[k][0], text_points[k][1]),
                     qPrintable(QString::number(k)));
            QCOMPARE(d->TextHeight(), 2.0);
        }
        QCOMPARE(old->TextHeight(), 2.0);  // the pass reaches every aligned dimension
        auto *d6 = static_cast<vm::cad::Dimension *>(all[10]);
        QVERIFY(same(d6->ext1, 0, -450) && same(d6->ext2, 0, -500));
        auto *upper = static_cast<vm::cad::Arc *>(all[11]);
        auto *lower = static_cast<vm::cad::Arc *>(all[12]);
        QCOMPARE(upper->radius, 450.0);
        // The arcs close the zone between the calming lines' ends: atan2(344.093, 290) = 0.8705 on
        // the right and atan2(352.278, −280) = 2.2424 on the left. The lower arc is the mirror
        // image, measured from 2π so that its start stays below its end.
        QVERIFY(near(upper->start_angle, 0.8705) && near(upper->end_angle, 2.2424));
        QVERIFY(near(lower->start_angle, 2 * vm::cad::kPi - 2.2424) &&
                near(lower->end_angle, 2 * vm::cad::kPi - 0.8705));
        // Half of yy is −176.139, and the second line of the strip lies the gap of 10 further out
        // at −186.139; the other pair mirrors them.
        const double joints[] = {-176.139, -186.139, 176.139, 186.139};
        for (int k = 0; k < 4; ++k) {
            QVERIFY(same(line(13 + k)->start, 290, joints[k]));
            QVERIFY(same(line(13 + k)->end, -280, joints[k]));
        }
        QVERIFY(same(line(17)->start, -550, 0) && same(line(17)->end, 550, 0));
        QVERIFY(same(line(18)->start, 0, -550) && same(line(18)->end, 0, 550));
        // Just the two centre lines go to 点划线; the rest stays on the layer that was current.
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i]->Layer(), QString::fromUtf8(i >= 17 ? "点划线" : "设备轮廓线"));
        doc->Close();
    }

    void outline_pieces_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("entities");
        QTest::addColumn<QList<double>>("joints");  // for D 4000, Wc 100, Wd 560, Ws 120/120
        // 15 is the outline without joints. 3, 4 and 5 pieces add two lines per joint: 4, 6 and 8.
        QTest::newRow("one piece") << 1 << 15 << QList<double>{};
        QTest::newRow("2 pieces: none") << 2 << 15 << QList<double>{};
        QTest::newRow("3 pieces") << 3 << 19 << QList<double>{0.5, 0.5, -0.5, -0.5};
        // The factors of yy at which joints lie. The two zeros are the middle joint of 4 pieces,
        // whose lines stand half a gap to either side of the axis.
        QTest::newRow("4 pieces") << 4 << 21 << QList<double>{0.8, 0.8, -0.8, -0.8, 0, 0};
        QTest::newRow("5 pieces") << 5 << 23
                                  << QList<double>{0.8, 0.8, -0.8, -0.8, 0.4, 0.4, -0.4, -0.4};
        QTest::newRow("6 pieces: none") << 6 << 15 << QList<double>{};
    }

    void outline_pieces()
    {
        QFETCH(int, pieces);
        QFETCH(int, entities);
        QFETCH(QList<double>, joints);
        auto doc = fresh_drawing();
        Block &ms = doc->ModelSpace();
        const OutlinePair pair =
            draw_tb_base(4000, 100, 560, ms, Point(), *doc, pieces, 120, 120, 6);
        QCOMPARE(ms.Count(), entities);
        QCOMPARE(pair.jiange, 15);
        // outline_pair answers the same yy without drawing, for Ws1 alone, so the hole layout can
        // use it and still match the joints on the sheet.
        QCOMPARE(pair.yy, outline_pair(4000, 100, 560, 120).yy);
        // Each pair of lines bounds a strip 15 wide on the far side of its first line; with
        // 4 pieces the middle strip is ±7.5.
        const double pair_gaps[] = {0, -15, 0, 15};
        for (int k = 0; k < joints.size(); ++k) {
            // Joints start at index 13, after the circle, four lines, six dimensions and two arcs.
            auto *l = static_cast<vm::cad::Line *>(ms.Item(13 + k));
            const double gap =
                k < 4 ? pair_gaps[k] : (pieces == 4 ? (k == 4 ? 7.5 : -7.5) : pair_gaps[k - 4]);
            // For 5 pieces and k = 5: yy = −√(1900² − 1320²) ≈ −1366.6, so the line lies at
            // 0.4·(−1366.6) − 15 ≈ −561.6.
            QCOMPARE(l->start.y, joints[k] * pair.yy + gap);
        }
        doc->Close();
    }

    void outline_stops_before_an_impossible_line_data()
    {
        QTest::addColumn<double>("Wd");
        QTest::addColumn<double>("Ws1");
        QTest::addColumn<double>("Ws2");
        QTest::addColumn<int>("drawn");
        // The line would stand at 500 − 1100 = −600, off the tray, so the circle is the one entity
        // drawn.
        QTest::newRow("downcomer beyond the tray") << 1100.0 << 70.0 << 60.0 << 1;
        // 500 − 150 − 850 = −500 misses the inner circle of 450. The circle, both downcomer lines
        // and three dimensions are there by then.
        QTest::newRow("inlet-side line off the circle") << 150.0 << 70.0 << 850.0 << 6;
        // On the left −500 + 150 + 850 = 500 misses it too, but the Ws2 line is drawn first, hence
        // one entity more than in the row above.
        QTest::newRow("outlet-side line off the circle") << 150.0 << 850.0 << 60.0 << 7;
    }

    void outline_stops_before_an_impossible_line()
    {
        QFETCH(double, Wd);
        QFETCH(double, Ws1);
        QFETCH(double, Ws2);
        QFETCH(int, drawn);
        auto doc = fresh_drawing();
        Block &ms = doc->ModelSpace();
        QVERIFY_THROWS_EXCEPTION(vm::CalcError,
                                 draw_tb_base(1000, 50, Wd, ms, Point(), *doc, 3, Ws1, Ws2, 2));
        // What was drawn before the error stays in the model space; nothing is rolled back.
        QCOMPARE(ms.Count(), drawn);
        doc->Close();
    }

    // ---------------------------------------------------------------- title block

    void title_block()
    {
        auto app = vm::cad::Application::attach_or_start();
        auto doc = app->Documents().Open(QStringLiteral(VELMORA_RUN_DIR "/kovex/c-tb.dxf"));
        Block &ms = doc->ModelSpace();
        // A reference the template's model space already held goes the same way.
        ms.InsertBlock(Point(1000, 0), QStringLiteral("TBC4"), 1, 1, 1, 0);
        const int before = ms.Count();
        tb_set_tukuang_rep(*doc, ms, QStringLiteral("A4"), 8);

        QStringList texts;
        // Overwritten at each match, so the check of −12.5 further down reads the last "VM-TB-" in
        // the model space.
        Point number_at;
        std::vector<vm::cad::Box> number, tail;  // of "VM-TB-" and "26", the new frame's first
        for (Entity *e : ms) {
            // No reference may be left: frames are broken up into their parts, since the texts are
            // replaced as entities of the model space.
            QVERIFY(e->kind() != Kind::BlockReference);
            if (e->kind() == Kind::Text || e->kind() == Kind::MText)
                texts << e->TextString();
            if (e->kind() == Kind::Text && e->TextString() == QLatin1String("VM-TB-")) {
                number_at = static_cast<vm::cad::Text *>(e)->insertion;
                number.push_back(e->bbox());
            }
            if (e->kind() == Kind::Text && e->TextString() == QLatin1String("26"))
                tail.push_back(e->bbox());
        }
        // The drawing number reads as one: "26" begins where "VM-TB-" ends, on its line.
        QCOMPARE(number.size(), tail.size());
        for (size_t i = 0; i < number.size(); ++i) {
            QVERIFY2(std::fabs(tail[i].x0 - number[i].x1) < 0.2,
                     qPrintable(QString::number(tail[i].x0 - number[i].x1)));
            QVERIFY(near(tail[i].center().y, number[i].center().y, 1e-9));
        }
        // The one reference counted in before has given way to the parts of two frames.
        QVERIFY(ms.Count() > before);
        // Two of each: one from the reference inserted above, one from the frame that
        // tb_set_tukuang_rep brings in itself.
        QCOMPARE(texts.count(QStringLiteral("1:8")), 2);
        QCOMPARE(texts.count(QStringLiteral("26")), 2);
        QCOMPARE(texts.count(QStringLiteral("VM-TB-")), 2);  // "XX" is a text of its own
        QVERIFY(!texts.join('|').contains(QLatin1String("factor")));
        // The frame stands at (−100/8, 0): -12.5 from where the block holds the text.
        Point in_block;
        // The untouched block definition supplies the reference position, so the test holds no
        // coordinates of the template.
        for (Entity *e : doc->Blocks().Item(QStringLiteral("TBC4")))
            if (e->kind() == Kind::Text && e->TextString() == QLatin1String("VM-TB-"))
                in_block = static_cast<vm::cad::Text *>(e)->insertion;
        QVERIFY(near(number_at.x, in_block.x - 12.5, 1e-9) && near(number_at.y, in_block.y, 1e-9));
        doc->Close();
        auto other = app->Documents().Add();
        // A sheet without a frame fails before anything is inserted, as the count of 0 shows.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 tb_set_tukuang_rep(*other, other->ModelSpace(), "A0", 8));
        QCOMPARE(other->ModelSpace().Count(), 0);
        other->Close();
    }

    // Each text of the reduced outline reads where it ends up: where the outline put it when
    // nothing crosses it, else along its span, beyond the outline on its line run on, or with a
    // leader, outside the tray unless a wide downcomer holds it.
    void texts_read_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<double>>("tray");  // D, Wc, Wd, Ws, Ws', pieces
        // One word per aligned dimension in drawing order, using the names that remedies() gives.
        QTest::addColumn<QStringList>("where");   // of the chord, D, Wd, Ws, Ws', Wc
        QTest::addColumn<bool>("leader_outside");
        const QString k = "kept", a = "along", b = "beyond", l = "leader";
        // The tray circle strikes through "120" where the outline puts it.
        QTest::newRow("A4 D1000") << "A4" << QList<double>{1000, 50, 120, 70, 70, 1}
                                  << QStringList{k, k, b, k, k, k} << true;
        // "80" beside its extension line stood over the holes.
        QTest::newRow("A3 D2400") << "A3" << QList<double>{2400, 60, 300, 80, 80, 3}
                                  << QStringList{k, k, b, l, b, k} << true;
        // At 1:4 the Ws of 40 is 10 mm on paper, little room between its extension lines for
        // arrows and digits 6 mm high, so it gets a leader.
        QTest::newRow("A1 D1000, 6 mm texts") << "A1" << QList<double>{1000, 55, 221, 40, 90, 3}
                                              << QStringList{k, k, k, l, k, k} << true;
        // At 1:10 the downcomer is 64 mm wide on paper and Ws 1 mm: the text needs a leader, but
        // the downcomer has room for it, so it stays within the tray.
        QTest::newRow("A3 D1700, wide downcomers")
            << "A3" << QList<double>{1700, 48, 643, 10, 10, 1} << QStringList{k, k, k, l, k, k}
            << false;
        // The edge zone's "120" on the tray's diameter line below it.
        QTest::newRow("A4 D3000, Wc 120") << "A4" << QList<double>{3000, 120, 400, 100, 100, 5}
                                          << QStringList{k, k, b, l, b, b} << true;
        QTest::newRow("A2 D600") << "A2" << QList<double>{600, 30, 83, 95, 40, 1}
                                 << QStringList{k, k, a, k, k, k} << true;
    }

    void texts_read()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<double>, tray);
        QFETCH(QStringList, where);
        QFETCH(bool, leader_outside);
        int factor = 0;
        auto doc =
            reduced_tray(sheet, tray[0], tray[1], tray[2], tray[3], tray[4], int(tray[5]), &factor);
        Block &ms = doc->ModelSpace();
        // Taken before arrange_texts, which moves the dimension lines; afterwards there would be
        // nothing to compare with.
        const std::vector<Point> home = text_positions(ms);
        // The tray's sizes go in at full size together with the factor, because the drawing is
        // already reduced by then.
        const TrayZones zones = tray_zones(tray[0], tray[1], tray[2], tray[3], tray[4], factor);
        QVERIFY(arrange_texts(ms, tray_sheet(*doc, sheet, factor), zones));
        QCOMPARE(remedies(ms, home), where);
        QVERIFY(vm::cad::chain_places(ms).empty());
        // A text off its line has its leader, two lines of the drawing: from the middle of
        // its (horizontal) dimension line, into the text's near side a gap off it.
        std::vector<Point> ends;
        for (Entity *e : ms)
            if (e->kind() == Kind::Line)
                for (const Point &p :
                     {static_cast<vm::cad::Line *>(e)->start, static_cast<vm::cad::Line *>(e)->end})
                    ends.push_back(p);
        // Any line end in the drawing counts, frame and outline included; the points asked for are
        // those where a leader must begin and end.
        const auto line_ends_at = [&](const Point &p) {
            return std::any_of(ends.begin(), ends.end(),
                               [&](const Point &q) { return vm::cad::distance(p, q) < 1e-9; });
        };
        for (Entity *e : ms)
            if (e->kind() == Kind::DimAligned) {
                const auto *d = static_cast<const vm::cad::Dimension *>(e);
                QVERIFY(d->TextHeight() >= 2.5);
                if (!d->text_moved_to)
                    continue;
                // Measured from the tray's centre at the origin, where reduced_tray puts it, so
                // the length of the text's position compares directly with the reduced tray.
                QCOMPARE(vm::cad::length(*d->text_moved_to) > zones.tray, leader_outside);
                const vm::cad::Annotation a = vm::cad::layout_dimension_in_block(*d);
                const vm::cad::Box t = vm::cad::text_box({a.text}, a.text_at, a.text_height, 0, 5);
                const double gap = d->style->text_gap;
                QVERIFY(line_ends_at(Point((d->ext1.x + d->ext2.x) / 2, d->line_point.y)));
                // The leader may come from either side: it ends one gap to the right of a text on
                // its left, or one gap to the left of a text on its right.
                QVERIFY(line_ends_at(Point(t.x1 + gap, a.text_at.y)) ||
                        line_ends_at(Point(t.x0 - gap, a.text_at.y)));
            }
        doc->Close(false);
    }

    void text_replacement_data()
    {
        QTest::addColumn<bool>("mtext");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("after");
        // A text that contains the search word is replaced as a whole, so the words around it go
        // as well.
        QTest::newRow("caption lost") << false << "比例 factor"
                                      << "factor"
                                      << "1:20";
        // This row and the next show that the search respects case.
        QTest::newRow("other case kept") << false << "Factor"
                                         << "factor"
                                         << "Factor";
        QTest::newRow("capitals kept") << false << "FACTOR"
                                       << "factor"
                                       << "FACTOR";
        // For an MText the raw content with its format codes is overwritten, so the replacement
        // appears in the style's plain font.
        QTest::newRow("formatting dropped") << true << "{\\fSimSun;factor}"
                                            << "factor"
                                            << "1:20";
        // An empty search text is contained in any text, so it matches this one too.
        QTest::newRow("empty find matches all") << false << "图号"
                                                << ""
                                                << "1:20";
    }

    void text_replacement()
    {
        QFETCH(bool, mtext);
        QFETCH(QString, content);
        QFETCH(QString, find);
        QFETCH(QString, after);
        auto doc = fresh_drawing();
        Block &ms = doc->ModelSpace();
        // The casts give both branches of the conditional the common type Entity, which AddMText
        // and AddText do not share by themselves.
        Entity *e = mtext ? static_cast<Entity *>(ms.AddMText({0, 0}, 0, content))
                          : static_cast<Entity *>(ms.AddText(content, {0, 0}, 3));
        ms.AddCircle({0, 0}, 3);  // not a text: passed over
        tb_replace_text_in_cad(*doc, find, QStringLiteral("1:20"));
        QCOMPARE(e->TextString(), after);
        doc->Close();
        tb_replace_text_in_cad(*doc, find,
                               QStringLiteral("1:20"));  // a closed drawing: silently nothing
    }
};

// As a Q_OBJECT class in a .cpp, this one also needs its .moc included after the definition.
QTEST_MAIN(TestTab2Drawing)
#include "test_tab2_drawing.moc"
