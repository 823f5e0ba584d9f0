// The indexes of the chain rule and what they cost: a copy of a line is the line it copies
// (however many lines share its first end), a long line or a tiny box is found where it lies
// whatever the cells are, an entry costs a bounded number of cells whatever its size against
// a text's, and a chain laid out past what its searches may spend keeps every text.
#include <QtTest>

#include <cmath>
#include <set>

#include "cad/cad.h"
#include "cad/dimindex.h"

using namespace vm::cad;
using namespace vm::cad::dimlayout;

Q_DECLARE_METATYPE(vm::cad::Point)

namespace {

// The cells a segment may be linked to: eight and a few along, three across each.
constexpr size_t kMostLinks = 3 * (8 + 4);

Work plenty() { return Work{1LL << 40}; }

// The line index asked whether a segment lies in a small box around p.
bool line_near(const LineIndex &lines, const Point &p, double half)
{
    Work w = plenty();
    return lines.touches({p.x - half, p.x + half, p.y - half, p.y + half}, Point(1, 0), OwnLines{},
                         w);
}

}  // namespace

class TestCadDimIndex : public QObject {
    Q_OBJECT

private slots:
    void copiesAreOneLine_data();
    void copiesAreOneLine();
    void linesFromOnePoint();
    void copyDrawnByTwoTouchesItsOwner();
    void segmentsFoundAtAnySize_data();
    void segmentsFoundAtAnySize();
    void boxesFoundAtAnySize_data();
    void boxesFoundAtAnySize();
    void everyTextKeptPastTheWork();
};

void TestCadDimIndex::copiesAreOneLine_data()
{
    QTest::addColumn<Point>("a");
    QTest::addColumn<Point>("b");
    QTest::addColumn<Point>("c");
    QTest::addColumn<Point>("d");
    QTest::addColumn<bool>("leader");  // the second one a leader
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << Point(1, 2) << Point(3, 4) << Point(1, 2) << Point(3, 4) << false
                           << true;
    QTest::newRow("reversed") << Point(1, 2) << Point(3, 4) << Point(3, 4) << Point(1, 2) << false
                              << true;
    QTest::newRow("0 and -0") << Point(0, 0) << Point(0, 5) << Point(-0.0, -0.0) << Point(-0.0, 5)
                              << false << true;
    QTest::newRow("one end a rounding apart")
        << Point(0.1, 0) << Point(5, 0) << Point(std::nextafter(0.1, 1.0), 0) << Point(5, 0)
        << false << false;
    QTest::newRow("shorter, on it")
        << Point(0, 0) << Point(5, 0) << Point(0, 0) << Point(4, 0) << false << false;
    QTest::newRow("a leader on a line")
        << Point(0, 0) << Point(5, 5) << Point(0, 0) << Point(5, 5) << true << false;
    QTest::newRow("tiny, equal") << Point(1e-300, 0) << Point(3e-300, 0) << Point(3e-300, 0)
                                 << Point(1e-300, 0) << false << true;
}

// Copies are found by their ends exactly, whichever way round and whatever sign their zeros
// carry; a line only near another, or a leader over a line, is a line of its own.
void TestCadDimIndex::copiesAreOneLine()
{
    QFETCH(Point, a);
    QFETCH(Point, b);
    QFETCH(Point, c);
    QFETCH(Point, d);
    QFETCH(bool, leader);
    QFETCH(bool, same);
    LineIndex lines(1.0);
    const uint32_t first = lines.add(a, b);
    const uint32_t second = lines.add(c, d, leader);
    QCOMPARE(first == second, same);
    QCOMPARE(lines.size(), same ? size_t(1) : size_t(2));
}

// A baseline: thousands of lines from one datum, each a copy only of itself, each found; a
// dimension line with its arrows is a copy only with the same arrows.
void TestCadDimIndex::linesFromOnePoint()
{
    LineIndex lines(2.5);
    constexpr int n = 12000;
    std::set<uint32_t> ids;
    for (int i = 0; i < n; ++i)
        ids.insert(lines.add(Point(0, 0), Point(0, 5 + 3.0 * i)));
    for (int i = 0; i < n; ++i)
        QCOMPARE(lines.add(Point(0, 5 + 3.0 * i), Point(0, 0)), uint32_t(i));
    QCOMPARE(ids.size(), size_t(n));
    QCOMPARE(lines.size(), size_t(n));
    QVERIFY2(lines.links() <= n * kMostLinks, qPrintable(QString::number(lines.links())));
    const std::array<std::array<Point, 3>, 2> arrows{
        {{Point(0, 0), Point(1, 0.2), Point(1, -0.2)},
         {Point(9, 0), Point(8, 0.2), Point(8, -0.2)}}};
    auto other = arrows;
    other[1][0] = Point(9, 1e-9);
    const uint32_t with = lines.add(Point(0, 0), Point(9, 0), arrows, 0.2);
    QCOMPARE(lines.add(Point(0, 0), Point(9, 0), arrows, 0.2), with);
    QVERIFY(lines.add(Point(0, 0), Point(9, 0), other, 0.2) != with);
    QVERIFY(lines.add(Point(0, 0), Point(9, 0)) != with);
}

// A line its dimension draws alone is not in its text's way; the same line drawn by a second
// dimension as well is (a neighbour's extension line over the text's own).
void TestCadDimIndex::copyDrawnByTwoTouchesItsOwner()
{
    LineIndex lines(1.0);
    OwnLines own;
    own.ids.push_back(lines.add(Point(0, 0), Point(0, 10)));
    const LineBox box{-0.5, 0.5, 4, 6};
    Work w = plenty();
    QVERIFY(!lines.touches(box, Point(1, 0), own, w));
    lines.add(Point(0, 10), Point(0, 0));
    QVERIFY(lines.touches(box, Point(1, 0), own, w));
}

void TestCadDimIndex::segmentsFoundAtAnySize_data()
{
    QTest::addColumn<double>("cell");
    QTest::addColumn<Point>("a");
    QTest::addColumn<Point>("b");
    QTest::newRow("8 units, cells of 1e-3") << 1e-3 << Point(10, 0) << Point(18, 0);
    QTest::newRow("8 units, cells of 1e-200") << 1e-200 << Point(10, 0) << Point(18, 0);
    QTest::newRow("1e9 long, cells of 1") << 1.0 << Point(-5e8, 3) << Point(5e8, 3);
    QTest::newRow("1e9 long, oblique") << 1.0 << Point(0, 0) << Point(7e8, 7e8);
    QTest::newRow("1e9 long, steep, cells of 1e-9") << 1e-9 << Point(1, -5e8) << Point(2, 5e8);
    QTest::newRow("far out, 100 long") << 1e-3 << Point(1e13, 5) << Point(1e13 + 100, 5);
    QTest::newRow("1e-9 long, cells of 1e6") << 1e6 << Point(3, 4) << Point(3 + 1e-9, 4);
}

// A segment is found at its ends and its middle, and not a little beside it, whatever its
// length against the cells; it costs a bounded number of cells however long it is.
void TestCadDimIndex::segmentsFoundAtAnySize()
{
    QFETCH(double, cell);
    QFETCH(Point, a);
    QFETCH(Point, b);
    LineIndex lines(cell);
    lines.add(a, b);
    const double len = distance(a, b), half = len * 1e-4;
    const Point side = perp((b - a) * (1 / len)) * (len * 1e-2);
    for (const double t : {0.0, 0.25, 0.5, 0.999, 1.0}) {
        const Point p = a + (b - a) * t;
        QVERIFY2(line_near(lines, p, half), qPrintable(QString::number(t)));
        QVERIFY2(!line_near(lines, p + side, half), qPrintable(QString::number(t)));
    }
    QVERIFY2(lines.links() <= kMostLinks, qPrintable(QString::number(lines.links())));
}

void TestCadDimIndex::boxesFoundAtAnySize_data()
{
    QTest::addColumn<double>("cell");
    QTest::addColumn<double>("size");  // of the boxes, 2 sizes apart
    QTest::newRow("texts of 1e-3, cells of 1e-3") << 1e-3 << 1e-3;
    QTest::newRow("texts of 1e-200, cells of 1e-200") << 1e-200 << 1e-200;
    QTest::newRow("texts of 1e-200, cells of 2.5") << 2.5 << 1e-200;
    QTest::newRow("texts of 1e6, cells of 1e-3") << 1e-3 << 1e6;
}

// Placed texts meet what overlaps them and only that, however small or large they are
// against the cells; each costs a few cells.
void TestCadDimIndex::boxesFoundAtAnySize()
{
    QFETCH(double, cell);
    QFETCH(double, size);
    PlacedTexts placed(cell);
    constexpr int n = 200;
    for (int i = 0; i < n; ++i)
        placed.add({2 * size * i, 2 * size * i + size, 0, size}, 0, nullptr);
    for (int i = 0; i < n; i += 37) {
        const double x = 2 * size * i;
        Work w = plenty();
        QVERIFY(placed.meets({x + size / 4, x + size / 2, size / 4, size / 2}, 0, w));
        QVERIFY(!placed.meets({x + size * 1.25, x + size * 1.75, 0, size}, 0, w));
        QVERIFY(!placed.meets({x, x + size, 1.5 * size, 2 * size}, 0, w));
    }
}

// Spans of 1e-9 side by side: no text has a place, however much looking; each is still laid
// out, at the near end as a clash, however soon the shared work runs out.
void TestCadDimIndex::everyTextKeptPastTheWork()
{
    Document doc(nullptr, QStringLiteral("tiny.dxf"));
    Block &ms = doc.ModelSpace();
    std::vector<const Dimension *> dims;
    constexpr int n = 6000;
    for (int i = 0; i < n; ++i)
        dims.push_back(
            ms.AddDimAligned(Point(1e-9 * i, 0), Point(1e-9 * (i + 1), 0), Point(1e-9 * i, 5)));
    const TextPlaces places = chain_places(dims);
    QCOMPARE(places.size(), size_t(n));
    int clashes = 0;
    for (const auto &[dim, p] : places)
        clashes += p.clash;
    QVERIFY2(clashes >= n - 2, qPrintable(QString::number(clashes)));
    // The picture holds every text.
    for (int i = 0; i < n; i += 1000) {
        const Annotation a = layout_dimension(*dims[size_t(i)], place_of(places, *dims[size_t(i)]));
        QVERIFY(!a.text.isEmpty() && a.text_at.finite());
    }
}

QTEST_MAIN(TestCadDimIndex)
#include "test_cad_dimindex.moc"
