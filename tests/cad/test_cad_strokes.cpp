// What a text must keep off: the strokes an entity puts on the sheet and the grid that finds
// those crossing a box. A crossing missed leaves a line through a text on the drawing; a
// crossing made up refuses a drawing that reads.
#include <QtTest>
#include <cmath>
#include <optional>
#include <set>

#include "cad/cad.h"
#include "cad/strokes.h"

using namespace vm::cad;

Q_DECLARE_METATYPE(vm::cad::Box)

namespace {

Box box(double x0, double y0, double x1, double y1)
{
    Box b;
    b.add(Point(x0, y0));
    b.add(Point(x1, y1));
    return b;
}

// A small box on the circle of radius r about the origin, at angle a (degrees).
Box on_rim(double r, double a)
{
    const double t = a * kPi / 180;
    return box(r * std::cos(t) - 0.5, r * std::sin(t) - 0.5, r * std::cos(t) + 0.5,
               r * std::sin(t) + 0.5);
}

bool any_crosses(const std::vector<Segment> &s, const Box &b)
{
    return std::any_of(s.begin(), s.end(),
                       [&](const Segment &g) { return segment_crosses(g.a, g.b, b); });
}

}  // namespace

class TestCadStrokes : public QObject {
    Q_OBJECT
private slots:
    void curveCrosses_data();
    void curveCrosses();
    void grid();
    void gridAsEveryPiece();
    void entities();
};

void TestCadStrokes::curveCrosses_data()
{
    QTest::addColumn<double>("a0");     // degrees
    QTest::addColumn<double>("sweep");  // degrees
    QTest::addColumn<Box>("where");
    QTest::addColumn<bool>("crosses");
    // A circle of radius 10 about the origin, or an arc of it.
    QTest::newRow("circle through the box") << 0.0 << 360.0 << on_rim(10, 200) << true;
    QTest::newRow("box inside the circle") << 0.0 << 360.0 << box(-1, -1, 1, 1) << false;
    QTest::newRow("box round the circle") << 0.0 << 360.0 << box(-11, -11, 11, 11) << true;
    QTest::newRow("box round part of the circle") << 0.0 << 360.0 << box(-11, -11, 11, 0) << true;
    QTest::newRow("rim touching an edge") << 0.0 << 360.0 << box(10, -1, 12, 1) << false;
    QTest::newRow("box far off") << 0.0 << 360.0 << box(30, 30, 31, 31) << false;
    QTest::newRow("arc through the box") << 0.0 << 90.0 << on_rim(10, 45) << true;
    QTest::newRow("arc short of the box") << 0.0 << 90.0 << on_rim(10, 135) << false;
    QTest::newRow("arc ending in the box") << 0.0 << 90.0 << on_rim(10, 90) << true;
    QTest::newRow("arc over the x axis") << 300.0 << 120.0 << on_rim(10, 0) << true;
    QTest::newRow("arc round the back") << 300.0 << 120.0 << on_rim(10, 180) << false;
    // Edges, corners and ends met exactly: what only touches the box stays out of it, what
    // runs inside it for however short a way crosses it.
    QTest::newRow("rim touching an edge inside") << 0.0 << 360.0 << box(8, -1, 10, 1) << true;
    QTest::newRow("box just holding the circle") << 0.0 << 360.0 << box(-10, -10, 10, 10) << true;
    QTest::newRow("circle through a corner") << 0.0 << 360.0 << box(6, 8, 7, 9) << false;
    QTest::newRow("flat box across the rim") << 0.0 << 360.0 << box(9.5, -5, 9.5, 5) << false;
    QTest::newRow("arc ending on an edge, going away") << 0.0 << 90.0 << box(9, -2, 11, 0) << false;
    QTest::newRow("arc ending on an edge, going in") << 0.0 << 90.0 << box(9, 0, 11, 2) << true;
    QTest::newRow("arc ending at a corner") << 0.0 << 90.0 << box(10, -1, 11, 0) << false;
    QTest::newRow("arc starting on an edge, along it")
        << 0.0 << 90.0 << box(10, -3, 12, 3) << false;
    QTest::newRow("arc from corner to corner") << 0.0 << 90.0 << box(0, 0, 10, 10) << true;
    QTest::newRow("arc touching an edge inside") << 45.0 << 90.0 << box(-1, 8, 1, 10) << true;
    QTest::newRow("arc touching an edge outside") << 45.0 << 90.0 << box(-1, 10, 1, 12) << false;
    QTest::newRow("arc wholly inside") << 0.0 << 90.0 << box(-11, -11, 11, 11) << true;
}

void TestCadStrokes::curveCrosses()
{
    QFETCH(double, a0);
    QFETCH(double, sweep);
    QFETCH(Box, where);
    QFETCH(bool, crosses);
    const Curve c{Point(0, 0), 10, a0 * kPi / 180, sweep * kPi / 180};
    QCOMPARE(curve_crosses(c, where), crosses);
}

// Each piece found in whatever cells it spans, long pieces and large boxes too, its owner
// told, and a skipped owner's pieces passed over.
void TestCadStrokes::grid()
{
    StrokeGrid g(5.0);
    g.add(Segment{Point(0, 0), Point(100, 0)}, 1);          // across many cells
    g.add(Segment{Point(50, -50), Point(50, 50)}, 2);       // crossing it
    g.add(Segment{Point(1e5, 1e5), Point(-1e5, -1e5)}, 3);  // beyond any grid
    g.add(Curve{Point(200, 0), 10, 0, kTwoPi}, 4);
    const auto none = [](uint32_t) { return false; };
    QCOMPARE(g.crossing(box(70, -1, 72, 1), none), 1u);
    QCOMPARE(g.crossing(box(49, 20, 51, 22), none), 2u);
    QCOMPARE(g.crossing(box(-501, -501, -499, -499), none), 3u);
    QCOMPARE(g.crossing(box(209, -1, 211, 1), none), 4u);
    QCOMPARE(g.crossing(box(199, -1, 201, 1), none), UINT32_MAX);  // inside the circle
    QCOMPARE(g.crossing(box(20, 5, 30, 15), none), UINT32_MAX);
    // The pieces meeting at (50, 0): the first not skipped.
    const Box middle = box(49, -1, 51, 1);
    QVERIFY(g.crosses(middle, none));
    const uint32_t first = g.crossing(middle, none);
    QVERIFY(first == 1 || first == 2);
    QCOMPARE(g.crossing(middle, [&](uint32_t o) { return o == first; }), first == 1 ? 2u : 1u);
    QVERIFY(!g.crosses(middle, [](uint32_t o) { return o <= 2; }));
    // A box over more cells than the grid walks.
    QCOMPARE(g.crossing(box(-1e4, 1, 1e4, 1e4), [](uint32_t o) { return o != 3; }), 3u);
    QVERIFY(!g.crosses(box(-1e4, 60, 1e4, 1e4), [](uint32_t o) { return o == 3; }));
}

// Over a lattice of small boxes the grid answers as asking every piece does (a crossing one
// or none; every one once those found are skipped), for circles and arcs small and large
// against the cells (kept in the cells their rims pass through), segments along cell edges,
// long and short, and a run of short chords added together.
void TestCadStrokes::gridAsEveryPiece()
{
    std::vector<Segment> chords;  // an ellipse's rim, from a third of a cell to a cell long
    for (int k = 0; k < 90; ++k) {
        const double a = kTwoPi * k / 90, b = kTwoPi * (k + 1) / 90;
        chords.push_back({Point(-8 + 30 * std::cos(a), 4 + 9 * std::sin(a)),
                          Point(-8 + 30 * std::cos(b), 4 + 9 * std::sin(b))});
    }
    struct Entry {
        std::optional<Curve> curve;
        std::vector<Segment> pieces;
    };
    const std::vector<Entry> entries = {
        {Curve{Point(0.3, 0.2), 0.7, 0, kTwoPi}, {}},   // within a cell
        {{}, {{Point(-40, 5), Point(40, 5)}}},          // along a row of cell edges
        {Curve{Point(2.5, -2.5), 3.54, 0.4, kPi}, {}},  // bowing across cell corners
        {{}, {{Point(10, -30), Point(10, 30)}}},        // along a column of them
        {Curve{Point(12, 3), 3, 0.3, 2.0}, {}},         // a short arc
        {{}, chords},
        {Curve{Point(-20, 7), 40, 4.0, 1.5}, {}},  // a long one
        {{}, {{Point(-35, -28), Point(33, 26)}, {Point(1, 1), Point(1.2, 1.1)}}},
        {Curve{Point(-3, -14), 0.2, 1, 4.5}, {}},   // less than a cell, most of a turn
        {{}, {{Point(-1e4, 3), Point(1e4, 3.5)}}},  // across more cells than the grid keeps
        {Curve{Point(5, 5), 25, 0, kTwoPi}, {}},    // round much of the lattice
    };
    StrokeGrid g(5.0);
    for (uint32_t k = 0; k < entries.size(); ++k)
        entries[k].curve ? g.add(*entries[k].curve, k) : g.add(entries[k].pieces, k);
    const auto meets = [](const Entry &e, const Box &b) {
        return e.curve ? curve_crosses(*e.curve, b) : any_crosses(e.pieces, b);
    };
    const auto none = [](uint32_t) { return false; };
    int crossed = 0;
    for (double x = -45; x < 45; x += 0.37)
        for (double y = -35; y < 35; y += 0.41) {
            const Box b = box(x, y, x + 0.3, y + 0.25);
            std::set<uint32_t> want, got;
            for (uint32_t k = 0; k < entries.size(); ++k)
                if (meets(entries[k], b))
                    want.insert(k);
            crossed += !want.empty();
            for (;;) {
                const uint32_t k = g.crossing(b, [&](uint32_t o) { return got.count(o) > 0; });
                if (k == UINT32_MAX || !got.insert(k).second)
                    break;
            }
            if (got != want || g.crosses(b, none) != !want.empty())
                QFAIL(qPrintable(QStringLiteral("box at %1, %2: %3 crossing, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got.size())
                                     .arg(want.size())));
        }
    QVERIFY(crossed > 1000);
}

// A block's circle and arc through a mirrored, scaled insertion: as curves and as chords
// they cross the same places, the chords within the tolerance of the rim.
void TestCadStrokes::entities()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &b = doc->Blocks().Add(Point(0, 0), QStringLiteral("piece"));
    b.AddArc(Point(0, 0), 5, 0, kPi / 2);  // the first quadrant
    b.AddCircle(Point(20, 0), 2);
    b.AddLine(Point(0, 0), Point(0, -5));
    // Mirrored across the y axis and doubled: the arc now sweeps the second quadrant.
    doc->ModelSpace().InsertBlock(Point(0, 0), QStringLiteral("piece"), -2, 2, 1, 0);
    const Entity *insert = doc->ModelSpace().Item(0);
    ChainPlaces places;
    const double tol = 0.01;
    std::vector<Segment> chords, lines;
    std::vector<Curve> curves;
    strokes_of(*insert, tol, places, chords);
    strokes_of(*insert, tol, places, lines, &curves);
    QCOMPARE(curves.size(), size_t(2));
    QCOMPARE(lines.size(), size_t(1));
    for (const Segment &s : chords) {
        if (s.a.x == s.b.x && s.a.x == 0)
            continue;  // the line
        // The arc's chords: ends on the rim of 10, middles within tol of it.
        const Point m = (s.a + s.b) * 0.5;
        const Point c = s.a.x > -20 ? Point(0, 0) : Point(-40, 0);
        const double r = c.x == 0 ? 10 : 4;
        QVERIFY(std::fabs(distance(s.a, c) - r) < 1e-9);
        QVERIFY(r - distance(m, c) <= tol * 2 + 1e-9);
    }
    const auto by_curves = [&](const Box &q) {
        return any_crosses(lines, q) ||
               std::any_of(curves.begin(), curves.end(),
                           [&](const Curve &c) { return curve_crosses(c, q); });
    };
    for (const double a : {100.0, 135.0, 170.0})
        QVERIFY2(by_curves(on_rim(10, a)) && any_crosses(chords, on_rim(10, a)),
                 qPrintable(QString::number(a)));
    for (const double a : {10.0, 45.0, 80.0, 225.0})
        QVERIFY2(!by_curves(on_rim(10, a)) && !any_crosses(chords, on_rim(10, a)),
                 qPrintable(QString::number(a)));
    const Box small_rim = box(-44.5, -0.5, -43.5, 0.5);  // the circle, now at x −40, r 4
    QVERIFY(by_curves(small_rim) && any_crosses(chords, small_rim));
    app->Quit();
}

QTEST_MAIN(TestCadStrokes)
#include "test_cad_strokes.moc"
