#include <QtTest>
#include <atomic>
#include <thread>

#include "cad/cad.h"
#include "sample.h"

using namespace vm::cad;

Q_DECLARE_METATYPE(vm::cad::Point)

class TestCadModel : public QObject {
    Q_OBJECT
private slots:
    void sessions();
    void twoSessionsAtOnce();
    void entitiesAcrossThreads();
    void entityMemoryIsReused();
    void factories();
    void refusedInput_data();
    void refusedInput();
    void arcs_data();
    void arcs();
    void ellipseAngles();
    void scaleEntity();
    void dimensionMeasuresWithStyleFactor();
    void dimensionTextPlace_data();
    void dimensionTextPlace();
    void dimensionTextMoved_data();
    void dimensionTextMoved();
    void dimensionChain_data();
    void dimensionChain();
    void dimensionChainNeighbours_data();
    void dimensionChainNeighbours();
    void explodeNestedBlocks();
    void explodeWithUnequalScales();
    void enumerationWhileExplodingAndDeleting();
    void documentsAndCommands();
    void pacing();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<Document> fresh()
    {
        auto app = Application::attach_or_start();
        auto doc = app->Documents().Add();
        sample::add_layers(*doc);
        return doc;
    }
};

void TestCadModel::sessions()
{
    std::thread([] {
        // A thread without a session cannot attach.
        QVERIFY_THROWS_EXCEPTION(CadError, Application::attach());
        auto a = Application::attach_or_start();
        QCOMPARE(Application::attach().get(), a.get());
        QCOMPARE(Application::attach_or_start().get(), a.get());
        auto doc = a->Documents().Add();
        a->Visible(true);
        QVERIFY(a->Visible());
        a->Quit();
        QVERIFY(doc->closed());
        QVERIFY_THROWS_EXCEPTION(CadError, doc->ModelSpace());
        QVERIFY_THROWS_EXCEPTION(CadError, Application::attach());
        QVERIFY_THROWS_EXCEPTION(CadError, a->Documents());
        // Starting again gives a new session.
        QVERIFY(Application::attach_or_start().get() != a.get());
        Application::attach()->Quit();
    }).join();
}

void TestCadModel::twoSessionsAtOnce()
{
    std::atomic<int> ready{0};
    std::atomic<bool> failed{false};
    std::vector<int> counts(2, -1);
    auto job = [&](int k) {
        try {
            auto app = Application::attach_or_start();
            auto doc = app->Documents().Add();
            for (int i = 0; i < 1000 * (k + 1); ++i)
                doc->ModelSpace().AddCircle({double(i), 0}, 1);
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            counts[size_t(k)] = doc->ModelSpace().Count() * 10 + app->Documents().Count();
            app->Quit();  // ends this session only
        } catch (...) {
            failed = true;
        }
    };
    std::thread a(job, 0), b(job, 1);
    a.join();
    b.join();
    QVERIFY(!failed);
    QCOMPARE(counts[0], 10001);
    QCOMPARE(counts[1], 20001);
}

// Entities of several sizes made on four threads at once, some released there and the rest
// on this one: each keeps its own values, so no two share memory.
void TestCadModel::entitiesAcrossThreads()
{
    constexpr int kThreads = 4, kEach = 20000;
    std::vector<std::shared_ptr<Document>> kept(kThreads);
    std::atomic<bool> failed{false};
    auto job = [&](int k) {
        try {
            auto app = Application::attach_or_start();
            for (int round = 0; round < 3; ++round) {
                auto doc = app->Documents().Add();
                Block &ms = doc->ModelSpace();
                for (int i = 0; i < kEach; ++i) {
                    const double v = k * 1e6 + i;
                    if (i % 3 == 0)
                        ms.AddCircle({v, 0}, 1);
                    else if (i % 3 == 1)
                        ms.AddLine({v, 0}, {v, 1});
                    else
                        ms.AddText(QStringLiteral("t"), {v, 0}, 2);
                }
                if (round < 2)
                    doc->Close(false);  // released on this thread
                else
                    kept[size_t(k)] = doc;
            }
        } catch (...) {
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back(job, k);
    for (auto &t : threads)
        t.join();
    QVERIFY(!failed);
    for (int k = 0; k < kThreads; ++k) {
        QVERIFY(kept[size_t(k)]);
        const Block &ms = kept[size_t(k)]->model_space();
        QCOMPARE(ms.Count(), kEach);
        for (int i = 0; i < kEach; ++i) {
            const Entity *e = ms.Item(i);
            const double v = k * 1e6 + i;
            const Point at = e->kind() == Kind::Circle ? static_cast<const Circle *>(e)->center
                             : e->kind() == Kind::Line ? static_cast<const Line *>(e)->start
                                                       : static_cast<const Text *>(e)->insertion;
            if (at.x != v)
                QFAIL(qPrintable(
                    QStringLiteral("entity %1 of thread %2 holds %3").arg(i).arg(k).arg(at.x)));
        }
    }
    kept.clear();  // the rest released here, not where they were made
}

// A drawing of many holes gives its memory back when it is closed, and the next one takes
// no more.
void TestCadModel::entityMemoryIsReused()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator holds freed memory back on purpose");
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.exists())
        QSKIP("no /proc/self/statm here");
    const auto resident_mb = [&] {
        statm.open(QIODevice::ReadOnly);
        const QList<QByteArray> f = statm.readAll().split(' ');
        statm.close();
        return f.size() > 1 ? f[1].toLongLong() * 4096 / 1048576.0 : 0.0;
    };
    auto app = Application::attach_or_start();
    const double before = resident_mb();
    double after_first = 0;
    for (int round = 0; round < 5; ++round) {
        auto doc = app->Documents().Add();
        Block &ms = doc->ModelSpace();
        for (int i = 0; i < 300000; ++i)
            ms.AddCircle({i * 0.75, 0}, 0.25)->ScaleEntity(Point(), 0.05);
        doc->Close(false);
        doc.reset();
        if (round == 0)
            after_first = resident_mb();
    }
    const double after_last = resident_mb();
    const QString figures =
        QStringLiteral("%1 MB resident before, %2 after the first drawing, %3 after the fifth")
            .arg(before)
            .arg(after_first)
            .arg(after_last);
    QVERIFY2(after_first < before + 8,
             qPrintable(figures));  // a closed drawing gives its memory back
    QVERIFY2(after_last < after_first + 8, qPrintable(figures));
    app->Quit();
}

void TestCadModel::factories()
{
    auto doc = fresh();
    Block &ms = doc->ModelSpace();
    const QStringList names = sample::build(*doc);
    QCOMPARE(ms.Count(), int(names.size()));
    QSet<qint64> ids;
    int i = 0;
    for (Entity *e : ms) {
        QCOMPARE(e->EntityName(), names[i]);
        QVERIFY(e->ObjectID() != 0);
        ids.insert(e->ObjectID());
        QCOMPARE(ms.Item(i), e);
        ++i;
    }
    QCOMPARE(ids.size(), names.size());
    // New entities land on the current layer; Layer moves them.
    Line *l = ms.AddLine({0, 0}, {1, 1});
    QCOMPARE(l->Layer(), QStringLiteral("设备轮廓线"));
    l->Layer(QStringLiteral("中心线"));
    QCOMPARE(l->Layer(), QStringLiteral("中心线"));
    QVERIFY_THROWS_EXCEPTION(CadError, l->Layer(QStringLiteral("不存在的图层")));
    QCOMPARE(l->Layer(), QStringLiteral("中心线"));
    QCOMPARE(l->Color(), kColorByLayer);
    l->Color(2);
    QCOMPARE(l->Color(), 2);
    // Members of other kinds fail as a late-bound call would.
    QVERIFY_THROWS_EXCEPTION(CadError, l->TextString());
    QVERIFY_THROWS_EXCEPTION(CadError, l->Explode());
    QVERIFY_THROWS_EXCEPTION(CadError, l->Name());
    // Multileader, text and block reference members.
    auto *ml = static_cast<MLeader *>(ms.Item(13));
    QCOMPARE(ml->TextString(), QStringLiteral("16"));
    QCOMPARE(ml->TextHeight(), 6.0);
    auto *br = static_cast<BlockReference *>(ms.Item(14));
    QCOMPARE(br->Name(), QStringLiteral("外框"));
    QCOMPARE(br->XScaleFactor(), 2.0);
    QCOMPARE(br->YScaleFactor(), 3.0);
    auto *mt = static_cast<MText *>(ms.Item(10));
    QCOMPARE(mt->Height(), 10.0);
    mt->TextString(QStringLiteral("新内容"));
    QCOMPARE(mt->TextString(), QStringLiteral("新内容"));
    // Erased entities refuse every member.
    l->Delete();
    QVERIFY_THROWS_EXCEPTION(CadError, l->Layer());
    QVERIFY_THROWS_EXCEPTION(CadError, l->Delete());
    QCOMPARE(ms.Count(), int(names.size()));
}

void TestCadModel::refusedInput_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("unknown block") << 0;
    QTest::newRow("unknown dimension style") << 1;
    QTest::newRow("non-finite point") << 2;
    QTest::newRow("two-number point") << 3;
    QTest::newRow("zero radius") << 4;
    QTest::newRow("ellipse ratio above 1") << 5;
    QTest::newRow("polyline of one vertex") << 6;
    QTest::newRow("multileader of one vertex") << 7;
    QTest::newRow("scale factor 0") << 8;
    QTest::newRow("negative text height") << 9;
    QTest::newRow("colour 300") << 10;
}

void TestCadModel::refusedInput()
{
    QFETCH(int, what);
    auto doc = fresh();
    Block &ms = doc->ModelSpace();
    const int before = ms.Count();
    try {
        switch (what) {
        case 0:
            ms.InsertBlock({0, 0}, QStringLiteral("c9"), 1, 1, 1, 0);
            break;
        case 1:
            doc->DimStyles().Item(QStringLiteral("qz1-55"));
            break;
        case 2:
            ms.AddLine({0, 0}, {std::nan(""), 0});
            break;
        case 3:
            ms.AddLine(Point::from({1.0, 2.0}), {0, 0});
            break;
        case 4:
            ms.AddCircle({0, 0}, 0);
            break;
        case 5:
            ms.AddEllipse({0, 0}, {10, 0}, 1.5);
            break;
        case 6:
            ms.AddPolyline({0, 0, 0});
            break;
        case 7:
            ms.AddMLeader({0, 0, 0});
            break;
        case 8:
            ms.AddLine({0, 0}, {1, 1})->ScaleEntity({0, 0}, 0);
            break;
        case 9:
            ms.AddMText({0, 0}, 0, QStringLiteral("x"))->Height(-1);
            break;
        case 10:
            ms.AddLine({0, 0}, {1, 1})->Color(300);
            break;
        }
        QFAIL("no error raised");
    } catch (const CadError &e) {
        QVERIFY(!e.text().isEmpty());
    }
    // Failed factories add nothing (the entity of a failed property set stays).
    QVERIFY(ms.Count() - before <= 1);
    if (what < 8)
        QCOMPARE(ms.Count(), before);
}

void TestCadModel::arcs_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<Point>("mid");  // the point halfway along the arc (unit radius, centre 0)
    QTest::newRow("across 0") << 3 * kPi / 2 << kPi / 2 << kPi << Point(1, 0);
    QTest::newRow("ends at 2π") << kPi << 2 * kPi << kPi << Point(0, -1);
    QTest::newRow("start above end") << 7 * kPi / 4 << kPi / 4 << kPi / 2 << Point(1, 0);
    QTest::newRow("negative start")
        << -kPi / 2 << 0.0 << kPi / 2 << Point(std::sqrt(0.5), -std::sqrt(0.5));
    QTest::newRow("plain") << 0.0 << kPi << kPi << Point(0, 1);
}

void TestCadModel::arcs()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, sweep);
    QFETCH(Point, mid);
    auto doc = fresh();
    Arc *a = doc->ModelSpace().AddArc({0, 0}, 1, start, end);
    QVERIFY(std::fabs(a->TotalAngle() - sweep) < 1e-12);
    const double m = a->StartAngle() + a->TotalAngle() / 2;
    QVERIFY(distance(Point(std::cos(m), std::sin(m)), mid) < 1e-12);
    QVERIFY(distance(a->StartPoint(), Point(std::cos(start), std::sin(start))) < 1e-12);
    QVERIFY(distance(a->EndPoint(), Point(std::cos(end), std::sin(end))) < 1e-12);
    // The box covers the arc's extreme points.
    const Box b = a->bbox();
    QVERIFY(b.x0 <= mid.x + 1e-12 && b.x1 >= mid.x - 1e-12 && b.y0 <= mid.y + 1e-12 &&
            b.y1 >= mid.y - 1e-12);
}

void TestCadModel::ellipseAngles()
{
    auto doc = fresh();
    // The bottom head of a 2:1 head: centre (0, −10025), R 600, lower half.
    Ellipse *e = doc->ModelSpace().AddEllipse({0, -10025}, {600, 0}, 0.5);
    e->StartAngle(kPi);
    e->EndAngle(2 * kPi);
    QVERIFY(std::fabs(e->sweep() - kPi) < 1e-12);
    QVERIFY(distance(e->point_at(e->StartParameter()), Point(-600, -10025)) < 1e-9);
    QVERIFY(distance(e->point_at(e->StartParameter() + e->sweep() / 2), Point(0, -10325)) < 1e-9);
    const Box b = e->bbox();
    QVERIFY(std::fabs(b.y0 + 10325) < 1e-9 && std::fabs(b.y1 + 10025) < 1e-9);
    // An angle off the axes differs from its parameter when the ratio is below 1.
    e->StartAngle(kPi / 4);
    QVERIFY(std::fabs(e->StartAngle() - kPi / 4) < 1e-12);
    const Point p = e->point_at(e->StartParameter()) - e->center;
    QVERIFY(std::fabs(std::atan2(p.y, p.x) - kPi / 4) < 1e-12);
}

void TestCadModel::scaleEntity()
{
    auto doc = fresh();
    Block &ms = doc->ModelSpace();
    const Point base(0, 0);
    const double f = 0.02;  // 1/50
    Line *l = ms.AddLine({0, 0}, {1000, -5000});
    Circle *c = ms.AddCircle({1000, 0}, 500);
    Arc *a = ms.AddArc({100, 100}, 50, 0, kPi);
    Ellipse *e = ms.AddEllipse({0, 500}, {600, 0}, 0.5);
    Polyline *p = ms.AddPolyline({0, 0, 0, 100, 100, 0});
    Text *t = ms.AddText(QStringLiteral("t"), {50, 50}, 130);
    MText *m = ms.AddMText({50, 100}, 0, QStringLiteral("M1"));
    m->Height(130);
    MLeader *ml = ms.AddMLeader({0, 0, 0, 400, 400, 0});
    ml->TextHeight(130);
    DimAligned *d = ms.AddDimAligned({0, 0}, {1000, 0}, {500, -200});
    d->TextHeight(6);
    doc->Blocks().Add({0, 0}, QStringLiteral("b")).AddLine({0, 0}, {10, 0});
    BlockReference *br = ms.InsertBlock({500, 500}, QStringLiteral("b"), 50, 50, 1, 0);
    for (Entity *x : ms)
        if (x->ObjectID() != 0)
            x->ScaleEntity(base, f);
    QVERIFY(distance(l->EndPoint(), Point(20, -100)) < 1e-12);
    QVERIFY(distance(c->Center(), Point(20, 0)) < 1e-12 && std::fabs(c->Radius() - 10) < 1e-12);
    QVERIFY(std::fabs(a->Radius() - 1) < 1e-12 && distance(a->Center(), Point(2, 2)) < 1e-12);
    QVERIFY(std::fabs(length(e->MajorAxis()) - 12) < 1e-12 && e->RadiusRatio() == 0.5);
    QVERIFY(distance(p->vertices[1], Point(2, 2)) < 1e-12);
    QVERIFY(std::fabs(t->Height() - 2.6) < 1e-12 &&
            distance(t->InsertionPoint(), Point(1, 1)) < 1e-12);
    QVERIFY(std::fabs(m->Height() - 2.6) < 1e-12);
    QVERIFY(std::fabs(ml->TextHeight() - 2.6) < 1e-12 &&
            distance(ml->vertices[1], Point(8, 8)) < 1e-12);
    // A dimension scales its points only: the text stays in sheet millimetres and the
    // value follows from the points times the style's factor (50).
    QVERIFY(distance(d->ExtLine2Point(), Point(20, 0)) < 1e-12);
    QCOMPARE(d->TextHeight(), 6.0);
    QVERIFY(std::fabs(d->Measurement() - 1000) < 1e-9);
    QCOMPARE(d->DimensionText(), QStringLiteral("1000"));
    QVERIFY(distance(br->InsertionPoint(), Point(10, 10)) < 1e-12 &&
            std::fabs(br->XScaleFactor() - 1) < 1e-12);
}

void TestCadModel::dimensionMeasuresWithStyleFactor()
{
    auto doc = fresh();
    DimStyle &st = doc->DimStyles().Item(QStringLiteral("qz1-50"));
    Block &ms = doc->ModelSpace();
    DimRotated *v =
        ms.AddDimRotated({0, 0}, {300, 1205}, {-100, 600}, kPi / 2);  // vertical part only
    DimRotated *h = ms.AddDimRotated({0, 0}, {300, 1205}, {150, -100}, 0);
    v->ScaleEntity({0, 0}, 1.0 / 50);
    h->ScaleEntity({0, 0}, 1.0 / 50);
    QVERIFY(std::fabs(v->Measurement() - 1205) < 1e-9);
    QVERIFY(std::fabs(h->Measurement() - 300) < 1e-9);
    QCOMPARE(v->DimensionText(), QStringLiteral("1205"));
    QCOMPARE(v->TextHeight(), st.text_height);
    QCOMPARE(v->ArrowheadSize(), st.arrow_size);
    v->TextOverride(QStringLiteral("H=<>"));
    QCOMPARE(v->DimensionText(), QStringLiteral("H=1205"));
    // The laid-out text stands at the sheet height above the dimension line.
    const Annotation g = layout_dimension_in_block(*h);
    QCOMPARE(g.text_height, st.text_height);
    QCOMPARE(g.arrows.size(), size_t(2));
    QVERIFY(g.text_at.y < -2 + st.text_gap + st.text_height);
}

namespace {

// A style as the templates have it at 1:100: sheet sizes, full-size values; the dimensions
// drawn on the dimension layer at its sheet weight.
DimStyle &sheet_style(Document &doc)
{
    doc.Layers().Item(QStringLiteral("标注")).lineweight = 18;
    doc.ActiveLayer(QStringLiteral("标注"));
    DimStyle &s = doc.DimStyles().Add(QStringLiteral("qz1-100"));
    s.text_height = 3.5;
    s.arrow_size = 3;
    s.linear_factor = 100;
    s.ext_offset = 1;
    s.ext_extend = 2;
    s.text_gap = 1;
    doc.ActiveDimStyle(s);
    return s;
}

// A laid-out text's box, and where boxes and extension lines lie along a dimension.
Box text_box_of(const Annotation &a)
{
    return text_box(mtext_plain_lines(a.text), a.text_at, a.text_height, a.text_rotation,
                    a.attachment);
}

struct Along {
    double lo, hi;
};

Along along(const Box &b, const Point &u)
{
    const double xs[2] = {b.x0, b.x1}, ys[2] = {b.y0, b.y1};
    Along r{INFINITY, -INFINITY};
    for (double x : xs)
        for (double y : ys) {
            r.lo = std::min(r.lo, dot(Point(x, y), u));
            r.hi = std::max(r.hi, dot(Point(x, y), u));
        }
    return r;
}

bool overlap(const Box &a, const Box &b)
{
    const double e = 1e-9;
    return a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e;
}

// A laid-out text in its own frame: its middle, its direction, and its half sizes grown by
// what its ink reaches past them on the printed sheet: its digits' overshoot (0.04 of its
// height), half the weight of a dimension's line (0.18 mm) and a pixel at 300 dpi (0.1 mm).
struct Struck {
    Point at, u;
    double hw, hh;
};

Struck struck_box(const Annotation &a)
{
    const double w = text_width_estimate(a.text, a.text_height);
    const double m = 0.04 * a.text_height + 0.09 + 0.1;
    return {a.text_at, Point(std::cos(a.text_rotation), std::sin(a.text_rotation)), w / 2 + m,
            a.text_height / 2 + m};
}

// The part of the segment p–q inside the text's box, as parameters along it; false when
// there is none.
bool inside_part(const Struck &s, const Point &p, const Point &q, double *t0, double *t1)
{
    const Point n = perp(s.u);
    const Point a(dot(p - s.at, s.u), dot(p - s.at, n)), b(dot(q - s.at, s.u), dot(q - s.at, n));
    double lo = 0, hi = 1;
    const double d[2] = {b.x - a.x, b.y - a.y}, o[2] = {a.x, a.y}, h[2] = {s.hw, s.hh};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-15) {
            if (std::fabs(o[k]) >= h[k])
                return false;
            continue;
        }
        double e0 = (-h[k] - o[k]) / d[k], e1 = (h[k] - o[k]) / d[k];
        if (e0 > e1)
            std::swap(e0, e1);
        lo = std::max(lo, e0);
        hi = std::min(hi, e1);
    }
    *t0 = lo;
    *t1 = hi;
    return lo < hi;
}

// Where the chain rule's texts fail a reader: a text it places touched by a line of another
// dimension (extension lines, dimension line, arrows, leader; one lying on the text's own
// as well); a text further out than three rows without a leader; a leader through another
// text. Texts that found no place (clashes) stand where they fall. Empty when none.
QString chain_faults(const std::vector<Dimension *> &dims, const TextPlaces &places)
{
    std::vector<Annotation> laid;
    for (const Dimension *d : dims)
        laid.push_back(layout_dimension(*d, place_of(places, *d)));
    const auto name = [&](size_t k) { return QStringLiteral("%1 (#%2)").arg(laid[k].text).arg(k); };
    for (size_t i = 0; i < dims.size(); ++i) {
        const TextPlace p = place_of(places, *dims[i]);
        if (p.row > 2 && !p.leader)
            return name(i) + QStringLiteral(" in row %1 without a leader").arg(p.row);
        if (text_stays(*dims[i]) || p.clash)
            continue;
        const Struck s = struck_box(laid[i]);
        for (size_t j = 0; j < dims.size(); ++j) {
            if (j == i)
                continue;
            std::vector<std::array<Point, 2>> lines = laid[j].lines;
            for (const auto &t : laid[j].arrows)
                for (int k = 0; k < 3; ++k)
                    lines.push_back({t[size_t(k)], t[size_t((k + 1) % 3)]});
            for (const auto &l : lines) {
                double t0 = 0, t1 = 0;
                if (inside_part(s, l[0], l[1], &t0, &t1))
                    return name(i) + QStringLiteral(" touched by a line of ") + name(j);
            }
        }
        if (p.leader) {
            const auto &leader = laid[i].lines[laid[i].lines.size() - 2];
            for (size_t j = 0; j < dims.size(); ++j) {
                double t0 = 0, t1 = 0;
                if (j != i && inside_part(struck_box(laid[j]), leader[0], leader[1], &t0, &t1))
                    return QStringLiteral("the leader of ") + name(i) +
                           QStringLiteral(" through ") + name(j);
            }
        }
    }
    return {};
}

}  // namespace

void TestCadModel::dimensionTextPlace_data()
{
    QTest::addColumn<Point>("p1");
    QTest::addColumn<Point>("p2");
    QTest::addColumn<Point>("text");
    QTest::addColumn<double>("rotation");  // < -9: aligned
    QTest::addColumn<int>("beside");       // 0 between the extension lines, else beside that one
    QTest::addColumn<bool>("kept");        // the text stays where it was put along the line
    const double aligned = -10;
    // 2000 (10.6 wide, and a gap each side) fits in 20; 450 (8 wide) does not fit in 4.5.
    QTest::newRow("fits, centred")
        << Point(0, 0) << Point(20, 0) << Point(10, -5) << aligned << 0 << true;
    QTest::newRow("fits, off centre")
        << Point(0, 0) << Point(20, 0) << Point(13, -5) << aligned << 0 << true;
    // On a tie the text goes to the end it reads towards: right, or up.
    QTest::newRow("too narrow, horizontal")
        << Point(0, 0) << Point(4.5, 0) << Point(2.25, -5) << aligned << 2 << false;
    QTest::newRow("too narrow, measured leftwards")
        << Point(4.5, 0) << Point(0, 0) << Point(2.25, -5) << aligned << 1 << false;
    QTest::newRow("too narrow, measured downwards")
        << Point(0, 0) << Point(0, -4.5) << Point(10, -2.25) << aligned << 1 << false;
    QTest::newRow("too narrow, measured upwards")
        << Point(0, -4.5) << Point(0, 0) << Point(10, -2.25) << aligned << 2 << false;
    QTest::newRow("too narrow, nearer the first")
        << Point(0, 0) << Point(4.5, 0) << Point(1, -5) << aligned << 1 << false;
    QTest::newRow("too narrow, nearer the lower")
        << Point(0, 0) << Point(0, -4.5) << Point(10, -4) << aligned << 2 << false;
    QTest::newRow("too narrow, rotated")
        << Point(0, 0) << Point(3, -4.5) << Point(10, -2.25) << kPi / 2 << 1 << false;
    QTest::newRow("put outside already")
        << Point(0, 0) << Point(4.5, 0) << Point(15, -5) << aligned << 2 << true;
}

void TestCadModel::dimensionTextPlace()
{
    QFETCH(Point, p1);
    QFETCH(Point, p2);
    QFETCH(Point, text);
    QFETCH(double, rotation);
    QFETCH(int, beside);
    QFETCH(bool, kept);
    auto doc = fresh();
    const DimStyle &st = sheet_style(*doc);
    Block &ms = doc->ModelSpace();
    Dimension *d = rotation < -9 ? static_cast<Dimension *>(ms.AddDimAligned(p1, p2, text))
                                 : ms.AddDimRotated(p1, p2, text, rotation);
    const Annotation a = layout_dimension_in_block(*d);
    const Point u = d->direction();
    const Along t = along(text_box_of(a), u);
    const double e1 = dot(p1, u), e2 = dot(p2, u), lo = std::min(e1, e2), hi = std::max(e1, e2);
    if (kept)
        QVERIFY(std::fabs(dot(a.text_at - text, u)) < 1e-9);
    if (beside == 0) {
        QVERIFY(t.lo >= lo && t.hi <= hi);
        return;
    }
    // Outside, beside that extension line past its arrowhead (right there unless it was put
    // farther), and the dimension line runs on under it.
    const double clear = st.arrow_size, near = st.arrow_size + 2 * st.text_gap;
    if ((beside == 1 ? e1 : e2) == hi)
        QVERIFY2(t.lo >= hi + clear && (kept || t.lo <= hi + near),
                 qPrintable(QString::number(t.lo)));
    else
        QVERIFY2(t.hi <= lo - clear && (kept || t.hi >= lo - near),
                 qPrintable(QString::number(t.hi)));
    const auto &dim_line = a.lines.back();
    const double l0 = dot(dim_line[0], u), l1 = dot(dim_line[1], u);
    QVERIFY(std::min(l0, l1) <= t.lo + 1e-9 && std::max(l0, l1) >= t.hi - 1e-9);
}

void TestCadModel::dimensionTextMoved_data()
{
    QTest::addColumn<Point>("at");    // the text's middle
    QTest::addColumn<bool>("chain");  // a dimension beside it on its line, whose rule moves texts
    // A span of 4.5 (the 450 does not fit) from (0, 0) to (4.5, 0), its line at y -5.
    QTest::newRow("below left") << Point(-12, -20) << false;
    QTest::newRow("above, on the far side of the points") << Point(-8, 10) << false;
    QTest::newRow("in a chain") << Point(-12, -20) << true;
}

// A text moved off its line stands where it was put, its dimension line kept to its arrows,
// and the chain rule leaves it there.
void TestCadModel::dimensionTextMoved()
{
    QFETCH(Point, at);
    QFETCH(bool, chain);
    auto doc = fresh();
    const DimStyle &st = sheet_style(*doc);
    Block &ms = doc->ModelSpace();
    Dimension *d = ms.AddDimAligned(Point(0, 0), Point(4.5, 0), Point(2.25, -5));
    if (chain) {
        ms.AddDimAligned(Point(4.5, 0), Point(9, 0), Point(6.75, -5));
        QVERIFY(chain_places(ms).count(d));  // on its line the rule moves it
    }
    d->text_moved_to = at;
    const Annotation a = layout_dimension_in_block(*d);
    QCOMPARE(a.text_at, at);
    QCOMPARE(a.text_rotation, 0.0);
    QVERIFY(!chain_places(ms).count(d));
    QVERIFY(text_stays(*d));
    // Extension lines and the dimension line, within its arrows (outside here).
    QCOMPARE(a.lines.size(), size_t(3));
    const auto &line = a.lines[2];
    QCOMPARE(std::min(line[0].x, line[1].x), -2 * st.arrow_size);
    QCOMPARE(std::max(line[0].x, line[1].x), 4.5 + 2 * st.arrow_size);
    // Reduced with the drawing, it keeps its place on it.
    d->ScaleEntity(Point(0, 0), 0.5);
    QCOMPARE(layout_dimension_in_block(*d).text_at, at * 0.5);
}

void TestCadModel::dimensionChain_data()
{
    QTest::addColumn<QList<double>>("spans");  // sheet millimetres, one after the other
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("reversed");  // each measured against the chain's direction
    QTest::addColumn<double>("room");    // from the measured points to the dimension line
    QTest::addColumn<int>("leaders");    // texts joined to their spans by a leader
    QTest::addColumn<int>("clashes");    // texts with no place
    // 450 at 1:100, as tab 1's tray spacings at 1:80–1:100 (the texts are wider than that).
    QTest::newRow("tray spacings") << QList<double>(12, 4.5) << true << false << 10.0 << 0 << 0;
    QTest::newRow("measured upwards") << QList<double>(12, 4.5) << true << true << 10.0 << 0 << 0;
    QTest::newRow("horizontal") << QList<double>(9, 4.5) << false << false << 10.0 << 0 << 0;
    QTest::newRow("between dimensions that fit")
        << QList<double>{20, 3.25, 12, 4.5, 4.5, 8, 4.5, 4.5, 4.5, 8, 4.5, 15, 30} << true << false
        << 10.0 << 0 << 0;
    QTest::newRow("mixed spacings")
        << QList<double>{8, 4.5, 8, 4.5, 4.5, 8, 8, 4.5} << true << false << 10.0 << 0 << 0;
    // 400 and 300 at 1:100: the texts take three rows on the side without the measured points,
    // past the ends of the extension lines (the side of the points is shut: each text is
    // wider than its spacing, so it would stand over its neighbours' extension lines there).
    QTest::newRow("three rows") << QList<double>(20, 4.0) << true << false << 10.0 << 0 << 0;
    QTest::newRow("three rows, tight") << QList<double>(20, 3.0) << true << true << 10.0 << 0 << 0;
    // 250 at 1:100 would take four rows: a text the rows have no room for finds no leader
    // past the others either (the rows over its span are full) and is marked as a clash
    // rather than put over the extension lines.
    QTest::newRow("four rows") << QList<double>(16, 2.5) << false << false << 10.0 << 0 << 3;
    // 300 at 1:100 down a column: each "300" (8 long) reaches over its neighbours' spans, the
    // rows past the ends of the extension lines hold them all.
    QTest::newRow("300 at 1:100") << QList<double>(40, 3.0) << true << false << 10.0 << 0 << 0;
    // Spacings of 200 at 1:100: a text next to the line is struck through by both
    // neighbours' far extension lines; past their ends they leave it clear.
    QTest::newRow("past the extension lines")
        << QList<double>{12, 2.0, 12, 2.0, 2.0, 12, 12} << true << false << 10.0 << 0 << 0;
    // Four spacings of 200 between wide ones that fit: the neighbours' extension lines keep
    // every text off the measured points' side, the three rows past the ends of the lines
    // (counted from there) hold three of them, the fourth is joined to its spacing by a
    // leader past the others.
    QTest::newRow("a fourth row") << QList<double>{14, 14, 2, 2, 2, 2, 14, 14} << false << false
                                  << 10.0 << 1 << 0;
    QTest::newRow("a fourth row, vertical")
        << QList<double>{14, 14, 2, 2, 2, 2, 14, 14} << true << true << 10.0 << 1 << 0;
}

void TestCadModel::dimensionChain()
{
    QFETCH(QList<double>, spans);
    QFETCH(bool, vertical);
    QFETCH(bool, reversed);
    QFETCH(double, room);
    QFETCH(int, leaders);
    QFETCH(int, clashes);
    auto doc = fresh();
    const DimStyle &st = sheet_style(*doc);
    Block &ms = doc->ModelSpace();
    // A chain on one dimension line, each text put in the middle, as the drawings do.
    const auto at = [&](double along, double off) {
        return vertical ? Point(off, -along) : Point(along, -off);
    };
    std::vector<Dimension *> dims;
    double pos = 0;
    for (double s : spans) {
        Point a = at(pos, 0), b = at(pos + s, 0);
        if (reversed)
            std::swap(a, b);
        dims.push_back(ms.AddDimAligned(a, b, at(pos + s / 2, room)));
        pos += s;
    }
    const TextPlaces places = chain_places(ms);
    std::vector<Box> boxes;
    // A dimension's span: its dimension line between the extension lines.
    const auto span_distance = [](const Dimension &d, const Point &p) {
        const Point n = perp(d.direction());
        const Point a = d.ext1 + n * dot(d.line_point - d.ext1, n),
                    b = d.ext2 + n * dot(d.line_point - d.ext2, n);
        const double t = std::clamp(dot(p - a, b - a) / dot(b - a, b - a), 0.0, 1.0);
        return distance(p, a + (b - a) * t);
    };
    int joined = 0, clashed = 0;
    for (Dimension *d : dims) {
        const Annotation a = layout_dimension_in_block(*d);
        joined += place_of(places, *d).leader;
        // A text with no place stands where it falls.
        if (place_of(places, *d).clash) {
            ++clashed;
            continue;
        }
        boxes.push_back(text_box_of(a));
        // Every text, however much wider than its spacing, reads as its own dimension's: its
        // middle nearer its own span than any other, and off its own dimension line.
        const Point mid((boxes.back().x0 + boxes.back().x1) / 2,
                        (boxes.back().y0 + boxes.back().y1) / 2);
        for (Dimension *o : dims)
            if (o != d)
                QVERIFY2(span_distance(*o, mid) > span_distance(*d, mid),
                         qPrintable(a.text + QStringLiteral(" at ") + QString::number(mid.x) +
                                    QStringLiteral(", ") + QString::number(mid.y)));
        const Point n = perp(d->direction());
        const Along across = along(boxes.back(), n);
        const double line = dot(d->line_point, n);
        QVERIFY(across.lo >= line + st.text_gap - 1e-9 || across.hi <= line - st.text_gap + 1e-9);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!overlap(boxes[i], boxes[j]),
                     qPrintable(QStringLiteral("texts %1 and %2").arg(i).arg(j)));
    QCOMPARE(joined, leaders);
    QCOMPARE(clashed, clashes);
    const QString fault = chain_faults(dims, places);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The saved drawing, read back, places its texts where they were.
    const QString path = m_dir.filePath(QStringLiteral("%1.dxf").arg(QTest::currentDataTag()));
    doc->SaveAs(path);
    auto back = Application::attach()->Documents().Open(path);
    int k = 0;
    for (Entity *e : back->ModelSpace()) {
        if (e->kind() != Kind::DimAligned)
            continue;
        const Annotation a = layout_dimension_in_block(*static_cast<Dimension *>(e));
        QVERIFY2(distance(a.text_at, layout_dimension_in_block(*dims[size_t(k)]).text_at) < 1e-6,
                 qPrintable(QString::number(k)));
        ++k;
    }
    QCOMPARE(k, int(dims.size()));
}

// A chain of tray spacings among what stands beside it: a long dimension on a parallel line
// (tab 1's overall height), horizontal dimensions across it (an opening's diameter), the
// measured points close to the line. However crowded, every text that finds a place stays off
// every other, off every other dimension line and nearest its own span, and the rows on the
// side of the measured points stay between them and the line; a text with no such place is
// marked as a clash, never put over another dimension's lines.
void TestCadModel::dimensionChainNeighbours_data()
{
    QTest::addColumn<double>("spacing");  // of the chain, sheet millimetres
    QTest::addColumn<double>("beside");   // where the parallel line stands (0: none)
    QTest::addColumn<double>("room");     // from the measured points to the chain's line
    QTest::addColumn<bool>("across");     // horizontal dimensions reaching into the chain
    QTest::addColumn<bool>("ends");       // the parallel one measures the chain's two ends
    QTest::addColumn<int>("clashes");     // texts that find no place
    // The texts are wider than their spacings: the side of the measured points is shut (the
    // neighbours' extension lines), the rows stand on the other, past the ends of the
    // extension lines. A parallel line there leaves room as tab 1 steps it out: past the rows
    // the texts take (two for 450, three for 400 and 300 at 1:100) by as much again, so that
    // their middles stay nearer the chain.
    // Too near, it leaves them no room or too few rows: all but the last text (beyond the
    // chain's lower end), or those the one row left holds no place for.
    QTest::newRow("a line 3.5 beside, far side shut") << 4.5 << 3.5 << 10.0 << false << false << 23;
    QTest::newRow("a line 14 beside, two rows short")
        << 3.0 << 14.0 << 10.0 << false << false << 14;
    QTest::newRow("a line 22 beside") << 4.5 << 22.0 << 10.0 << false << false << 0;
    QTest::newRow("a line 31 beside") << 3.0 << 31.0 << 10.0 << false << false << 0;
    QTest::newRow("room for one row") << 4.0 << 31.0 << 6.0 << false << false << 0;
    QTest::newRow("horizontal texts reaching in") << 4.5 << 0.0 << 10.0 << true << false << 0;
    QTest::newRow("all of it") << 3.0 << 31.0 << 10.0 << true << false << 0;
    // A long one whose extension lines start where the chain's end ones do and run on past
    // the chain's line, through the rows there: the first text finds no place (over its span
    // the long one's extension line, beyond its end the span above, whose text fits).
    QTest::newRow("a long one over the chain's ends") << 4.5 << 22.0 << 10.0 << false << true << 1;
    QTest::newRow("a long one over the ends, tight") << 3.0 << 31.0 << 10.0 << false << true << 1;
}

void TestCadModel::dimensionChainNeighbours()
{
    QFETCH(double, spacing);
    QFETCH(double, beside);
    QFETCH(double, room);
    QFETCH(bool, across);
    QFETCH(bool, ends);
    QFETCH(int, clashes);
    auto doc = fresh();
    const DimStyle &st = sheet_style(*doc);
    Block &ms = doc->ModelSpace();
    // The chain's line at x 0, measured from points `room` to its left, downwards.
    std::vector<Dimension *> dims, chain;
    const int n = 24;
    for (int k = 0; k < n; ++k) {
        const double y = -k * spacing;
        chain.push_back(ms.AddDimAligned(Point(-room, y), Point(-room, y - spacing),
                                         Point(0, y - spacing / 2)));
    }
    dims = chain;
    if (beside > 0)  // its text at the top, above the chain, as the overall height's
        dims.push_back(ms.AddDimAligned(Point(-room, ends ? 0 : 20), Point(-room, -n * spacing),
                                        Point(beside, ends ? -n * spacing / 2 : 12)));
    if (ends)  // the chain goes on above with a spacing its text just fits, next to the first
        dims.push_back(ms.AddDimAligned(Point(-room, 13), Point(-room, 0), Point(0, 6.5)));
    if (across)
        for (int k = 0; k < 3; ++k) {
            // A diameter of 200 whose text does not fit and goes beside it, towards the chain.
            const double y = -(6 + 7 * k) * spacing;
            dims.push_back(
                ms.AddDimAligned(Point(-room - 8, y), Point(-room - 6, y), Point(-room - 7, y)));
        }
    const TextPlaces places = chain_places(ms);
    struct Laid {
        Box text;
        Point a, b;  // the span
        bool clash;
    };
    std::vector<Laid> laid;
    int clashed = 0;
    for (Dimension *d : dims) {
        const Annotation a = layout_dimension(*d, place_of(places, *d));
        const Point nn = perp(d->direction());
        const bool clash = place_of(places, *d).clash;
        laid.push_back({text_box_of(a), d->ext1 + nn * dot(d->line_point - d->ext1, nn),
                        d->ext2 + nn * dot(d->line_point - d->ext2, nn), clash});
        clashed += clash;
    }
    QCOMPARE(clashed, clashes);
    const auto to_span = [](const Laid &l, const Point &p) {
        const Point v = l.b - l.a;
        const double t = std::clamp(dot(p - l.a, v) / dot(v, v), 0.0, 1.0);
        return distance(p, l.a + v * t);
    };
    const auto crosses = [](const Box &b, const Laid &l) {
        return std::max(l.a.x, l.b.x) > b.x0 && std::min(l.a.x, l.b.x) < b.x1 &&
               std::max(l.a.y, l.b.y) > b.y0 && std::min(l.a.y, l.b.y) < b.y1;
    };
    for (size_t i = 0; i < laid.size(); ++i) {
        const Box &t = laid[i].text;
        const Point mid((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);
        for (size_t j = 0; j < laid.size(); ++j) {
            if (j == i || laid[i].clash || laid[j].clash)
                continue;
            QVERIFY2(!overlap(t, laid[j].text),
                     qPrintable(QStringLiteral("%1 on %2").arg(i).arg(j)));
            QVERIFY2(to_span(laid[j], mid) > to_span(laid[i], mid),
                     qPrintable(QStringLiteral("%1 nearer %2").arg(i).arg(j)));
            const bool same_line = std::fabs(laid[j].a.x - laid[i].a.x) < 1e-9 &&
                                   std::fabs(laid[j].b.x - laid[i].b.x) < 1e-9;
            if (!same_line)
                QVERIFY2(!crosses(t, laid[j]),
                         qPrintable(QStringLiteral("%1 over %2").arg(i).arg(j)));
        }
    }
    const QString fault = chain_faults(dims, places);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Rows on the side of the measured points keep between them and the line.
    for (Dimension *d : chain) {
        const Box t = text_box_of(layout_dimension(*d, place_of(places, *d)));
        QVERIFY(t.x0 >= -room + st.ext_offset - 1e-9);
    }
}

void TestCadModel::explodeNestedBlocks()
{
    auto doc = fresh();
    sample::build(*doc);
    Block &ms = doc->ModelSpace();
    auto *ref = static_cast<BlockReference *>(ms.Item(ms.Count() - 1));
    const int before = ms.Count();
    std::vector<Entity *> parts = ref->Explode();
    QCOMPARE(parts.size(), size_t(3));
    QCOMPARE(ms.Count(), before + 3);  // the reference itself stays
    QVERIFY(!ref->erased());
    QCOMPARE(parts[0]->EntityName(), QStringLiteral("AcDbLine"));
    QCOMPARE(parts[1]->EntityName(), QStringLiteral("AcDbText"));
    QCOMPARE(parts[2]->EntityName(), QStringLiteral("AcDbBlockReference"));  // one level only
    auto *line = static_cast<Line *>(parts[0]);
    QVERIFY(distance(line->EndPoint(), Point(260 + 40, 60)) < 1e-12);
    auto *text = static_cast<Text *>(parts[1]);
    QVERIFY(std::fabs(text->Height() - 9) < 1e-12);  // y scale 3
    auto *nested = static_cast<BlockReference *>(parts[2]);
    QCOMPARE(nested->Name(), QStringLiteral("内块"));
    QVERIFY(distance(nested->InsertionPoint(), Point(300, 0)) < 1e-12);
    // A later pass explodes the nested reference in turn.
    std::vector<Entity *> inner = nested->Explode();
    QCOMPARE(inner.size(), size_t(2));
    QVERIFY(distance(static_cast<Line *>(inner[0])->EndPoint(), Point(320, 0)) < 1e-12);
    QCOMPARE(inner[1]->EntityName(), QStringLiteral("AcDbEllipse"));  // circle under 2 × 3
    const Box b = inner[1]->bbox();
    QVERIFY(std::fabs(b.width() - 8) < 1e-9 && std::fabs(b.height() - 12) < 1e-9);
    QVERIFY(std::fabs(b.center().x - 310) < 1e-9 && std::fabs(b.center().y - 15) < 1e-9);
}

void TestCadModel::explodeWithUnequalScales()
{
    auto doc = fresh();
    // A tray block in a 10 × 10 box inserted as int(D/10) × int(HT/10), also mirrored.
    Block &tray = doc->Blocks().Add({0, 0}, QStringLiteral("偶数板"));
    tray.AddLine({0, 0}, {10, 0});
    tray.AddLine({10, 0}, {10, -10});
    tray.AddArc({5, 0}, 1, kPi, 2 * kPi);
    Block &ms = doc->ModelSpace();
    BlockReference *r = ms.InsertBlock({-602.5, -800}, QStringLiteral("偶数板"), 120, 45, 1, 0);
    BlockReference *m = ms.InsertBlock({602.5, -800}, QStringLiteral("偶数板"), -120, 45, 1, 0);
    const Box rb = r->bbox(), mb = m->bbox();
    QVERIFY(std::fabs(rb.x0 + 602.5) < 1e-9 && std::fabs(rb.x1 - 597.5) < 1e-9);
    QVERIFY(std::fabs(rb.y0 + 1250) < 1e-9 && std::fabs(rb.y1 + 800) < 1e-9);
    QVERIFY(std::fabs(mb.x1 - 602.5) < 1e-9 && std::fabs(mb.x0 + 597.5) < 1e-9);
    std::vector<Entity *> parts = m->Explode();
    auto *arc = static_cast<Ellipse *>(parts[2]);  // an arc under unequal scales
    QCOMPARE(arc->EntityName(), QStringLiteral("AcDbEllipse"));
    const Point low = arc->point_at(arc->StartParameter() + arc->sweep() / 2);
    QVERIFY(distance(low, Point(602.5 - 600, -845)) < 1e-9);
}

void TestCadModel::enumerationWhileExplodingAndDeleting()
{
    auto doc = fresh();
    Block &qzt = doc->Blocks().Add({0, 0}, QStringLiteral("qzt"));
    qzt.AddLine({0, 0}, {1, 0});
    qzt.AddLine({0, 0}, {0, 1});
    Block &c1 = doc->Blocks().Add({0, 0}, QStringLiteral("c1"));
    c1.AddText(QStringLiteral("jxklx"), {0, 0}, 3);
    c1.InsertBlock({10, 0}, QStringLiteral("qzt"), 1, 1, 1, 0);
    c1.InsertBlock({20, 0}, QStringLiteral("qzt"), 1, 1, 1, 0);
    QVERIFY_THROWS_EXCEPTION(CadError, qzt.InsertBlock({0, 0}, QStringLiteral("c1"), 1, 1, 1, 0));
    Block &ms = doc->ModelSpace();
    for (int i = 0; i < 3; ++i)
        ms.InsertBlock({100.0 * i, 0}, QStringLiteral("c1"), 20, 20, 1, 0);
    ms.AddLine({0, 0}, {1, 1});
    auto pass = [&](const QString &name) {
        int visited = 0;
        for (Entity *e : ms) {
            ++visited;
            if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == name)
                e->Explode();
        }
        for (Entity *e : ms)
            if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == name)
                e->Delete();
        return visited;
    };
    QCOMPARE(pass(QStringLiteral("c1")), 4 + 9);  // the walk reaches what the explosions add
    QCOMPARE(ms.Count(), 1 + 9);
    QCOMPARE(pass(QStringLiteral("qzt")), 10 + 12);
    QCOMPARE(ms.Count(), 1 + 3 + 12);
    int texts = 0;
    for (Entity *e : ms) {
        QVERIFY(e->EntityName() != QLatin1String("AcDbBlockReference"));
        if (e->EntityName() == QLatin1String("AcDbText")) {
            ++texts;
            QCOMPARE(e->Height(), 60.0);
        }
    }
    QCOMPARE(texts, 3);
    // Index access follows the live entities.
    QCOMPARE(ms.Item(0)->EntityName(), QStringLiteral("AcDbLine"));
    QVERIFY_THROWS_EXCEPTION(CadError, ms.Item(ms.Count()));
}

void TestCadModel::documentsAndCommands()
{
    std::thread([] {
        auto app = Application::attach_or_start();
        auto d1 = app->Documents().Add();
        auto d2 = app->Documents().Add();
        QCOMPARE(app->Documents().Count(), 2);
        QCOMPARE(app->ActiveDocument().get(), d2.get());
        d2->ModelSpace().AddLine({0, 0}, {1000, 500});
        app->ZoomExtents();
        QVERIFY(std::fabs(d2->view_center.x - 500) < 1e-9);
        d2->SendCommand(QStringLiteral("ZOOM\nE\n"));
        d2->Regen(1);
        d2->Regen(0);
        QVERIFY_THROWS_EXCEPTION(CadError, d2->SendCommand(QStringLiteral("ERASE\nALL\n")));
        // Closing in a loop over the collection closes every document.
        for (const auto &d : app->Documents().all())
            d->Close(false);
        QCOMPARE(app->Documents().Count(), 0);
        QVERIFY(d1->closed() && d2->closed());
        QVERIFY_THROWS_EXCEPTION(CadError, d1->Close());
        QVERIFY_THROWS_EXCEPTION(CadError, app->ZoomExtents());
        QVERIFY_THROWS_EXCEPTION(CadError,
                                 app->Documents().Open(QStringLiteral("kovex//nothing.dxf")));
        // Plot settings refuse what the plotter does not offer.
        auto d3 = app->Documents().Add();
        Layout &l = d3->ActiveLayout();
        l.ConfigName(QStringLiteral("DWG To PDF.pc3"));
        l.StyleSheet(QStringLiteral("monochrome.ctb"));
        l.PlotType(1);
        l.CenterPlot(true);
        QVERIFY_THROWS_EXCEPTION(CadError, l.ConfigName(QStringLiteral("HP LaserJet.pc3")));
        QCOMPARE(l.ConfigName(), QStringLiteral("DWG To PDF.pc3"));
        app->Quit();
    }).join();
}

void TestCadModel::pacing()
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i)
        pace(8.0);
    QVERIFY(t.elapsed() < 1000);
    std::vector<double> seen;
    Pacer old = set_pacer([&](double s) { seen.push_back(s); });
    pace(0.5);
    pace(0.15);
    set_pacer(old);
    pace(1.0);
    QCOMPARE(seen, (std::vector<double>{0.5, 0.15}));
}

QTEST_MAIN(TestCadModel)
#include "test_cad_model.moc"
