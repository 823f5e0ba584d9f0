// The clearance rule the input check refuses columns by, against the elevation as drawn:
// every gap it measures (nozzle to nozzle, nozzle to the vessel, opening to tray or tangent
// line, N4's flange to the top head's wall) is the gap between the drawn parts, so that the
// check and the drawing cannot disagree; and the gap between drawn lines and arcs itself.
#include <QtTest>

#include <cmath>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_clearances.h"
#include "tab1_condition_diagram/tab1_columns.h"
#include "tab1_condition_diagram/tab1_elevation.h"

using namespace vm::tab1;
using namespace vm::cad;
using tab1_test::Quiet;

namespace {

// The drawn elevation's outline entities of one part, its block references exploded.
std::vector<const Entity *> outline_of(Block &ms, const Elevation &e, const QString &name,
                                       bool starts = false)
{
    // Several parts may carry the same name, so the pieces of each match are gathered into one
    // list. The pointers refer to entities that belong to the drawing, so the list is good only
    // while the document stays open.
    std::vector<const Entity *> found;
    for (const Part &part : e.parts) {
        if (starts ? !part.name.startsWith(name) : part.name != name)
            continue;
        // A part is a half-open range of indices, first included and end excluded, into the model
        // space entries. Erased entities keep their index and are passed over below, so the ranges
        // of later parts stay right.
        for (size_t i = part.first; i < part.end; ++i) {
            Entity *x = ms.entries()[i].get();
            if (x->erased())
                continue;
            // The pieces of an exploded block are taken whatever their kind or layer; the test for
            // lines and arcs on the outline layer applies only to entities drawn directly.
            if (x->kind() == Kind::BlockReference) {
                for (Entity *y : x->Explode())
                    found.push_back(y);
                continue;
            }
            if ((x->kind() == Kind::Line || x->kind() == Kind::Arc) &&
                x->Layer() == QStringLiteral("设备轮廓线"))
                found.push_back(x);
        }
    }
    return found;
}

// Both ends must lie on the level, so a sloping line that merely touches it does not count. The
// tolerance of 1e-9 absorbs rounding in the computed level.
bool horizontal_at(const Entity *x, double y)
{
    if (x->kind() != Kind::Line)
        return false;
    const auto *l = static_cast<const Line *>(x);
    return std::fabs(l->start.y - y) < 1e-9 && std::fabs(l->end.y - y) < 1e-9;
}

// The drawn parts the rule names: a nozzle by its mark, the vessel's parts by their names.
std::vector<const Entity *> drawn(Block &ms, const Elevation &e, const QString &name, double Hc)
{
    // One letter and exactly one digit: "N4" is a nozzle mark, while a name with M in front or
    // with two digits falls through to the branches below.
    static const QRegularExpression mark(QStringLiteral("^[NTL]\\d$"));
    if (mark.match(name).hasMatch())
        return outline_of(ms, e, QStringLiteral("接管") + name);
    // Heights are measured from the upper tangent line at 0, so the lower one lies at -Hc. A name
    // that does not begin with 上 is read as belonging to the lower end.
    const bool top = name.startsWith(u'上');
    const double level = top ? 0 : -Hc;
    std::vector<const Entity *> found;
    // A tangent line may be drawn with the shell or with the head, so both parts are searched for
    // horizontal lines at that level.
    if (name.endsWith(QStringLiteral("切线"))) {
        for (const QString &part : {QStringLiteral("筒体"), QStringLiteral("封头")})
            for (const Entity *x : outline_of(ms, e, part))
                if (horizontal_at(x, level))
                    found.push_back(x);
    } else if (name.endsWith(QStringLiteral("封头"))) {
        // Only the head's straight lines are used here, without the tangent line itself; curved
        // contours are skipped, and n4_gap reads the top head's ellipse on its own.
        for (const Entity *x : outline_of(ms, e, QStringLiteral("封头"))) {
            if (x->kind() != Kind::Line || horizontal_at(x, level))
                continue;
            const auto *l = static_cast<const Line *>(x);
            // The whole line must lie on the head's side of the tangent line. For the top, a line
            // from 0 up to 25 has its lower end at 0 and is kept, and one from 0 down to -25 is
            // not.
            if (top ? std::min(l->start.y, l->end.y) >= level - 1e-9
                    : std::max(l->start.y, l->end.y) <= level + 1e-9)
                found.push_back(x);
        }
    } else {
        found = outline_of(ms, e, name);
    }
    return found;
}

// The smallest gap over the pairs of entities. If either list is empty the result stays infinite,
// so a part that was not found fails the comparison in drawnGaps instead of passing unnoticed.
double nearest(const std::vector<const Entity *> &a, const std::vector<const Entity *> &b)
{
    double gap = INFINITY;
    for (const Entity *x : a)
        for (const Entity *y : b)
            gap = std::min(gap, outline_gap(*x, *y));
    return gap;
}

// An opening's circle against a drawn tray or tangent line: centre to line, less the radius.
double opening_gap(Block &ms, const Elevation &e, const QString &opening, const QString &other,
                   double Hc)
{
    // The bottom opening shares its part with the skirt manhole ("人孔M5、M6"): the first circle.
    const Circle *circle = nullptr;
    // The separator 、 must follow the name directly, so a longer name that merely begins alike is
    // not taken. Once a circle is found, the loop condition also stops the search in later
    // matching parts.
    for (const Part &part : e.parts)
        if (part.name == opening || part.name.startsWith(opening + QStringLiteral("、")))
            for (size_t i = part.first; i < part.end && !circle; ++i)
                if (ms.entries()[i]->kind() == Kind::Circle)
                    circle = static_cast<const Circle *>(ms.entries()[i].get());
    // NAN fails every comparison, so an opening without a circle makes the check in drawnGaps
    // fail.
    if (!circle)
        return NAN;
    const auto lines =
        other.endsWith(QStringLiteral("切线")) ? drawn(ms, e, other, Hc) : outline_of(ms, e, other);
    double gap = INFINITY;
    for (const Entity *x : lines)
        if (x->kind() == Kind::Line) {
            const auto *l = static_cast<const Line *>(x);
            // A line of zero length stands for the centre point, which lets outline_gap measure
            // from a point to a line. A centre 300 from the tray with radius 250 gives 50; at 100
            // it gives -150, so an overlap comes out negative.
            Line centre(circle->center, circle->center);
            gap = std::min(gap, outline_gap(centre, *l) - circle->radius);
        }
    return gap;
}

// N4's flange against the top head's outer contour, as drawn: each level line of the flange
// over the head's wall, outside the pipe, against the contour's height there.
double n4_gap(Block &ms, const Elevation &e, const Tab1Params &p)
{
    const Ellipse *outer = nullptr;
    for (const Part &part : e.parts)
        if (part.name == u"封头")
            for (size_t i = part.first; i < part.end; ++i) {
                const Entity *x = ms.entries()[i].get();
                if (x->kind() != Kind::Ellipse)
                    continue;
                const auto *el = static_cast<const Ellipse *>(x);
                // The centre height picks out the top head's ellipses, and the longest half-axis
                // picks the outer contour among them, not the inner one.
                if (std::fabs(el->center.y - p.h1) < 1e-9 &&
                    (!outer || el->major.x > outer->major.x))
                    outer = el;
            }
    if (!outer)
        return NAN;
    // The half-axes: a is horizontal, and b is vertical as the ratio times a.
    const double a = outer->major.x, b = a * outer->ratio;
    double gap = INFINITY;
    for (const Entity *x : outline_of(ms, e, QStringLiteral("接管N4"))) {
        if (x->kind() != Kind::Line)
            continue;
        const auto *l = static_cast<const Line *>(x);
        if (std::fabs(l->start.y - l->end.y) > 1e-9)
            continue;
        const double lo = std::min(l->start.x, l->end.x), hi = std::max(l->start.x, l->end.x);
        // The distance from the vessel axis to the nearest point of the line: 0 if it spans the
        // axis, otherwise its nearer end, so a line from -300 to -200 gives 200.
        const double inner = lo <= 0 && hi >= 0 ? 0 : std::min(std::fabs(lo), std::fabs(hi));
        // The contour is highest near the axis, so the smallest height difference over the line is
        // at its innermost point. Inside the pipe's outer radius there is no wall to meet, hence
        // the larger of the two.
        const double at = std::max(inner, p.main_tube_flange.N4.DO / 2);
        // A line wholly beyond the contour has no wall below it, and the root would have a
        // negative argument. With a = 1000, b = 500 and at = 600 the contour stands 500 * 0.8 =
        // 400 above the ellipse's centre. The gap is vertical, not the shortest distance.
        if (at < a)
            gap = std::min(gap,
                           l->start.y - (outer->center.y + b * std::sqrt(1 - at * at / (a * a))));
    }
    return gap;
}

}  // namespace

// outlineGap proves the distance measure on simple shapes, and drawnGaps then relies on it to
// compare the rule with a drawn elevation. Qt Test feeds a slot from the function of the same name
// ending in _data.
class TestTab1Clearances : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outlineGap_data();
    void outlineGap();
    void drawnGaps_data();
    void drawnGaps();
};

void TestTab1Clearances::initTestCase()
{
    // drawnGaps opens its template by a relative path, so the working directory must be set first.
    // Qt Test runs this slot before the others and skips them if it fails.
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
}

void TestTab1Clearances::outlineGap_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("gap");
    // "L x0 y0 x1 y1" a line, "A cx cy r start end" an arc (degrees, anticlockwise).
    QTest::newRow("parallel lines") << "L 0 0 10 0"
                                    << "L 0 3 10 3" << 3.0;
    QTest::newRow("crossing lines") << "L 0 0 10 10"
                                    << "L 0 10 10 0" << 0.0;
    // The nearest points are the ends (10, 0) and (13, 4), a 3-4-5 triangle.
    QTest::newRow("end to end, apart") << "L 0 0 10 0"
                                       << "L 13 4 20 4" << 5.0;
    QTest::newRow("a line beside an arc's sweep") << "L -5 12 5 12"
                                                  << "A 0 0 10 0 180" << 2.0;
    // The sweep covers only the upper half, so the nearest point is not the circle's lowest one
    // but an arc end: from (5, -12) to (10, 0) is 13.
    QTest::newRow("a line beside an arc, off its sweep")
        << "L -5 -12 5 -12"
        << "A 0 0 10 0 180" << std::hypot(5.0, 12.0);
    QTest::newRow("a line through an arc") << "L -20 5 20 5"
                                           << "A 0 0 10 0 180" << 0.0;
    // The distance is also taken from inside the circle, here from (2, 0) to the arc's end at (10,
    // 0).
    QTest::newRow("a line inside an arc's circle") << "L -2 0 2 0"
                                                   << "A 0 0 10 0 180" << 8.0;
    // The arcs face each other along the diagonal, so the gap is the distance of the centres less
    // both radii, about 14.142 - 8 = 6.142.
    QTest::newRow("two arcs, centres apart") << "A 0 0 4 0 90"
                                             << "A 10 10 4 180 270" << std::hypot(10.0, 10.0) - 8;
}

namespace {
std::unique_ptr<Entity> shape(const QString &text)
{
    // The first field chooses the shape and the rest are numbers: four for a line, five for an
    // arc. Anything but "L" is read as an arc, with its angles turned from degrees into radians.
    const QStringList f = text.split(' ');
    std::vector<double> v;
    for (qsizetype i = 1; i < f.size(); ++i)
        v.push_back(f[i].toDouble());
    if (f[0] == u"L")
        return std::make_unique<Line>(Point(v[0], v[1]), Point(v[2], v[3]));
    return std::make_unique<Arc>(Point(v[0], v[1]), v[2], v[3] * kPi / 180, v[4] * kPi / 180);
}
}  // namespace

void TestTab1Clearances::outlineGap()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, gap);
    const auto x = shape(a), y = shape(b);
    QVERIFY2(std::fabs(outline_gap(*x, *y) - gap) < 1e-3,
             qPrintable(QString::number(outline_gap(*x, *y))));
    // The measure must not depend on the order of its arguments, as a line and an arc may arrive
    // either way round.
    QVERIFY(std::fabs(outline_gap(*y, *x) - gap) < 1e-3);
}

void TestTab1Clearances::drawnGaps_data()
{
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("clashes");  // how many the rule finds
    using L = QStringList;
    QTest::newRow("worked column") << 1200 << 20 << L{} << 0;
    QTest::newRow("slip-on flanges, raised faces, mixed sizes")
        << 1600 << 24 << L{"flanges=SO/16/RF", "N1=100", "N2=100", "N3=150", "N4=300", "N5=200"}
        << 0;
    QTest::newRow("tight spaces on template trays")
        << 1200 << 20 << L{"blocks", "HD=420", "HW=380", "no_walls"} << 4;
    QTest::newRow("manholes over recessed pans")
        << 1400 << 30 << L{"recessed", "DR=500", "HR=600", "walls=12"} << 3;
    QTest::newRow("feed on tray 2 beside N3, large nozzles")
        << 2000 << 16
        << L{"feed=2", "openings=2,9", "HD=600", "N2=400", "N3=250", "flanges=PL/10/RF"} << 1;
    QTest::newRow("feed on the last tray beside L1")
        << 1800 << 12 << L{"feed=12", "openings=4,12", "HW=500", "HF=400", "N2=500"} << 1;
    QTest::newRow("wide downcomers, handholes")
        << 800 << 15 << L{"DR=250", "HR=400", "HT=350", "openings=every3"} << 0;
    QTest::newRow("N4 of DN 2000 on a thick head")
        << 2100 << 18 << L{"flanges=PL/16/FF", "N4=2000", "walls=10"} << 1;
    QTest::newRow("outlet on the bolt seat, short skirt")
        << 1200 << 20 << L{"DR=100", "Ha=1300"} << 1;
}

// Every gap the rule measures is the gap between the parts the drawing draws.
void TestTab1Clearances::drawnGaps()
{
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, clashes);
    Tab1Params p = tab1_test::column(D, NP);
    p.sheet_size = QStringLiteral("A1");
    for (const QString &c : changes)
        tab1_test::apply(p, c);
    // A failure recorded inside the fixture's helpers does not leave this function by itself, so
    // it is looked for here before a half-changed column is measured.
    if (QTest::currentTestFailed())
        return;
    const Clearances c = vessel_clearances(p);
    QStringList found;
    for (const Clash &k : c.clashes)
        found << k.first + '/' + k.second;
    // The count is checked before anything is drawn, and the message lists the clashing pairs so
    // that a wrong count shows which ones were found.
    QVERIFY2(int(c.clashes.size()) == clashes, qPrintable(found.join(", ")));

    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(QStringLiteral("kovex/c - COPY.dxf"));
    const WorkingValues w = working_values(p);
    Quiet quiet;
    // The drawing is made from the same parameters as the rule, so a difference below comes from
    // the geometry and not from the input.
    const Elevation e = draw_elevation(*doc, p, w, 50, quiet);
    Block &ms = doc->ModelSpace();
    int compared = 0;
    for (const Approach &a : c.approaches) {
        double on_drawing;
        // N4 has to be tested first: its name holds no M, so the next branch would otherwise
        // measure it with outline_gap instead of against the head's contour.
        if (a.first == u"N4")
            on_drawing = n4_gap(ms, e, p);
        else if (!a.first.contains(u'M'))
            on_drawing =
                nearest(drawn(ms, e, a.first, w.H_Cylinder), drawn(ms, e, a.second, w.H_Cylinder));
        else
            on_drawing = opening_gap(ms, e, a.first, a.second, w.H_Cylinder);
        // The tolerance is 1e-6 for gaps up to 1 and relative above that, so a gap of 400 may
        // differ by 0.0004. An infinite or NAN result from the helpers fails here.
        QVERIFY2(std::fabs(on_drawing - a.gap) <= 1e-6 * std::max(1.0, std::fabs(a.gap)),
                 qPrintable(QStringLiteral("%1 and %2: the rule measures %3, the drawing %4")
                                .arg(a.first, a.second, vm::float_text(a.gap),
                                     vm::float_text(on_drawing))));
        ++compared;
    }
    // Without this, a rule that returned few approaches or none would pass the loop untested.
    QVERIFY(compared > 20);
    app->Quit();
}

QTEST_MAIN(TestTab1Clearances)
#include "test_tab1_clearances.moc"
