// Saved drawings, byte for byte: every drawing here is compared with the file an earlier
// build wrote for it (tests/cad/saved/), so that work on the writer cannot change what is
// written. The drawings cover every entity kind and table the writer knows, the corners of
// its number and text output, and a real drawing of each drawing tab. Each of them, and
// chains whose texts the chain rule moves, reopens as saved: saved again it has the same
// bytes, every dimension's text where it stood.
//
// After a deliberate change of the file format, write new reference files with
//     VELMORA_WRITE_FIXTURES=<folder> tests/test_cad_dxf_bytes
// and commit them in place of the old ones.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

#include "cad/cad.h"
#include "core/textnum.h"
#include "sample.h"
#include "support/saved_bytes.h"

#ifdef VELMORA_TAB_DRAWINGS
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_fixture.h"
#include "tab2_tray_layout/tab2_worker.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab4_graphical/tab4_drawing.h"
#include "tab4_graphical/tab4_worker.h"
#endif

using namespace vm::cad;

namespace {

// What the sample lacks: every branch of the tables and entities that the sample leaves out.
void build_corners(Document &doc)
{
    sample::add_layers(doc);
    Layer &off = doc.Layers().Add(QStringLiteral("关闭层"));
    off.color = 5;
    off.off = true;
    off.plot = false;
    Layer &frozen = doc.Layers().Add(QStringLiteral("Frozen"));
    frozen.frozen = true;
    frozen.linetype.clear();
    doc.Layers().Add(QStringLiteral("Defpoints"));  // present already: not added twice
    TextStyle &ts = doc.TextStyles().Add(QStringLiteral("仿宋"));
    ts.height = 3.5;
    ts.width_factor = 0.7;
    ts.font = QStringLiteral("simfang.ttf");
    ts.bigfont = QStringLiteral("gbcbig.shx");
    DimStyle &ds = doc.DimStyles().Add(QStringLiteral("tb1-20"));
    ds.text_style = QStringLiteral("仿宋");
    ds.decimals = 2;
    ds.suppress_trailing_zeros = false;
    ds.text_above = false;
    ds.color_line = 3;
    ds.color_text = 2;
    ds.scale = 20;
    doc.DimStyles().Add(QStringLiteral("unknown-style")).text_style = QStringLiteral("nowhere");
    doc.Linetypes().Load(QStringLiteral("DASHDOT"));
    Layout &lay = doc.ActiveLayout();
    lay.ConfigName(QStringLiteral("DWG To PDF.pc3"));
    lay.StyleSheet(QStringLiteral("monochrome.ctb"));
    lay.PlotWithLineweights(true);
    lay.PlotRotation(1);
    lay.PlotType(2);
    doc.limits_min = Point(-10, -5);
    doc.limits_max = Point(841, 594);
    doc.view_center = Point(415.5, 294.5);
    doc.view_height = 620;
    doc.ltscale = 12.5;

    Block &ms = doc.ModelSpace();
    // Numbers: negative zero, exponents both ways, whole numbers, long fractions. (One that
    // is not finite is refused: test_cad_hostile.)
    Line *l = ms.AddLine({-0.0, 1e-5}, {1e16, 123456789012.5});
    l->end.z = -2.5e-300;
    l->Color(1);
    l->Lineweight(35);
    l->Linetype(QStringLiteral("ByBlock"));
    Line *dashed = ms.AddLine({0.1, 0.2}, {0.30000000000000004, 1.0 / 3});
    dashed->Linetype(QStringLiteral("DASHDOT"));
    dashed->Layer(QStringLiteral("关闭层"));
    ms.AddCircle({5, 5}, 1);
    ms.AddCircle({1e-320, 7}, 2.5e-7)->Layer(QStringLiteral("Frozen"));
    // Erased entities leave no trace.
    ms.AddLine({1, 1}, {2, 2})->Delete();
    ms.AddCircle({3, 3}, 3)->Delete();
    Ellipse *full = ms.AddEllipse({50, 50}, {0, 30}, 0.25);
    full->Color(0);
    // Polylines: bulges, widths, elevation, closed.
    Polyline *lw = ms.AddLightWeightPolyline({0, 0, 10, 0, 10, 10, 0, 10});
    lw->Closed(true);
    lw->constant_width = 0.5;
    lw->bulges = {0, 0.41421356237309503, 0, -1};
    for (Point &p : lw->vertices)
        p.z = 3;
    Polyline *heavy = ms.AddPolyline({0, 0, 7, 5, 0, 7, 5, 5, 7});
    heavy->Closed(true);
    heavy->constant_width = 1.25;
    heavy->bulges = {0.5, 0, 0};
    heavy->Lineweight(kLineweightDefault);
    // Texts: alignments, rotation, width factor, style, line breaks and characters beyond
    // the basic plane.
    Text *t = ms.AddText(QStringLiteral("居中\r\n文字\n第三行\r"), {20, 40}, 3.5);
    t->rotation = kPi / 6;
    t->width_factor = 0.8;
    t->halign = 1;
    t->valign = 2;
    t->align_point = Point(21, 41);
    t->style = QStringLiteral("仿宋");
    Text *right = ms.AddText(QStringLiteral("右 𠀀 end"), {60, 40}, 2);
    right->halign = 2;
    Text *top = ms.AddText(QString(), {60, 45}, 2);
    top->valign = 3;
    // An MText longer than one group, broken next to a surrogate pair, with both line ends.
    QString long_text;
    for (int i = 0; i < 249; ++i)
        long_text += QChar(u'字');
    long_text +=
        QStringLiteral("𠀀\r\n第二段\n") + QString(300, QLatin1Char('x')) + QStringLiteral("\r尾");
    MText *mt = ms.AddMText({0, 200}, 150, long_text);
    mt->Rotation(kPi / 4);
    mt->AttachmentPoint(5);
    mt->style = QStringLiteral("仿宋");
    // Dimensions: overrides of text, text height and arrow size, another style, a layer.
    DimAligned *da = ms.AddDimAligned({0, 0}, {30, 40}, {10, 50});
    da->TextOverride(QStringLiteral("%%c50"));
    da->ArrowheadSize(1.5);
    da->TextHeight(4.5);
    DimRotated *dr = ms.AddDimRotated({0, 0}, {123.456, 7.5}, {60, -20}, 0);
    dr->StyleName(QStringLiteral("tb1-20"));
    dr->Layer(QStringLiteral("标注"));
    // Multileaders: without text, and with a long Chinese text on a coloured entity.
    ms.AddMLeader({0, 0, 0, 10, 10, 0});
    MLeader *ml = ms.AddMLeader({100, 100, 0, 120, 130, 0, 140, 130, 0});
    ml->TextString(QStringLiteral("N1 进料口\n第二行"));
    ml->Color(6);
    ml->ArrowheadSize(3);
    // A block with a base point, inserted turned and mirrored; a block holding a dimension.
    Block &b = doc.Blocks().Add({5, 5}, QStringLiteral("螺栓 M20"));
    b.AddCircle({5, 5}, 10);
    b.AddLine({-5, 5}, {15, 5})->Layer(QStringLiteral("中心线"));
    b.AddDimAligned({0, 0}, {10, 0}, {5, -5});
    ms.InsertBlock({300, 100}, QStringLiteral("螺栓 M20"), -1, 2, 1, kPi / 3);
    doc.ActiveLayer(QStringLiteral("0"));
}

// Several megabytes, so that the writer's buffers fill many times over and their ends fall
// inside strings of every length (Chinese text: inside a character's bytes too).
void build_large(Document &doc)
{
    sample::add_layers(doc);
    Block &ms = doc.ModelSpace();
    for (int i = 0; i < 30000; ++i)
        ms.AddCircle(Point(i % 173 * 1.5, i / 173 * 1.25), 0.5 + i % 7 * 0.125);
    QString text;
    for (int i = 0; i < 400; ++i) {
        text += i % 3 ? QStringLiteral("板式塔") : QStringLiteral("tray ");
        ms.AddText(text, Point(0, -i * 5.0), 2.5)->Layer(QStringLiteral("文本"));
        ms.AddMText(Point(300, -i * 5.0), 100, text + QStringLiteral("\\P") + vm::int_text(i))
            ->Height(3);
    }
}

// Six dimensions on the shared extension points 0, 2, 4, on two lines (spans of 2, then of
// 4), every text too wide for its span: the chain rule puts them beside their arrows and in
// rows, on both sides; laid out again from their middles, two of them flip sides.
void build_shared_points(Document &doc)
{
    sample::add_layers(doc);
    Block &ms = doc.ModelSpace();
    for (int i = 0; i < 6; ++i)
        ms.AddDimRotated(Point(i % 3 * 2.0, 0), Point(i % 3 * 2.0 + 2.0 * (1 + i / 3), 0),
                         Point(i * 2.0, -8.0 - 6 * (i / 3)), 0);
}

// Six baseline dimensions of one line from one datum, of 1 to 6.
void build_one_datum(Document &doc)
{
    sample::add_layers(doc);
    Block &ms = doc.ModelSpace();
    for (int i = 0; i < 6; ++i)
        ms.AddDimRotated(Point(0, 0), Point(i + 1.0, 0), Point(i + 0.5, -8), 0);
}

// 2 000 short dimensions at angles sweeping round, each line crossing its neighbours', a
// third of them rotated (at angles whose degrees do not give the radians back exactly).
// Laid out again from their middles, 454 texts move.
void build_crossing_sweep(Document &doc)
{
    sample::add_layers(doc);
    Block &ms = doc.ModelSpace();
    for (int i = 0; i < 2000; ++i) {
        const double a = i * 0.618;
        const Point u(std::cos(a), std::sin(a)), n(-u.y, u.x);
        const Point p1(i * 8.0, i % 7 * 2.0);
        const Point p2 = p1 + u * (3.0 + i % 5);
        if (i % 3 == 0)
            ms.AddDimRotated(p1, p2, p1 + n * 4.0, a);
        else
            ms.AddDimAligned(p1, p2, p1 + u * 1.5 + n * (2.0 + i % 3));
    }
}

// Drawings built here, one builder each.
struct Built {
    const char *name;
    std::function<void(Document &)> build;
};
const Built kBuilt[] = {
    {"every_kind", [](Document &d) { sample::build(d); }},
    {"corners", build_corners},
    {"empty", [](Document &) {}},
    {"circles",
     [](Document &d) {
         Block &ms = d.ModelSpace();
         for (int i = 0; i < 10; ++i)
             for (int j = 0; j < 10; ++j)
                 ms.AddCircle(Point(i * 15.0, j * 15.0 * 0.866), 2.5)
                     ->ScaleEntity(Point(), 1.0 / 20);
     }},
    {"large", build_large},  // kept as the hash of its bytes
};

// A reference is the file itself, or for a large drawing the SHA-256 of its bytes.
QString fixture_path(const QString &name, const char *suffix = ".dxf")
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/cad/saved/%1%2")
        .arg(name, QLatin1String(suffix));
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
}

#ifdef VELMORA_TAB_DRAWINGS
struct Quiet : vm::tab1::DrawProgress {
    void drawing_started() override {}
    void progress(int) override {}
    void progress_in_time(int, int) override {}
};

// The worked column of tab 1, short: 6 trays, feed on 3, openings at 2 and 5.
bool draw_tab1(const QString &path, QString *why)
{
    using namespace vm::tab1;
    Tab1Params p = tab1_test::fixture_params();
    p.NP = 6;
    p.SR = 2;
    p.N_FEED = 3;
    p.N_RENKONG = {"2", "5"};
    Quiet quiet;
    return draw_conditiondiagram(p, path, quiet, why);
}

// The diagram of tab 4 as its job draws it: its template, the equilibrium curve, the two
// operating lines and a staircase.
bool draw_fig(const QString &path, QString *why)
{
    using vm::tab4::EquilPoint;
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(QStringLiteral(VELMORA_RUN_DIR "/kovex/fig.dxf"));
    if (!doc) {
        *why = QStringLiteral("no template of tab 4");
        return false;
    }
    vm::tab4::fig_draw_polyline(*doc, {{0, 0}, {0.1, 0.3}, {0.3, 0.6}, {0.6, 0.85}, {1, 1}});
    vm::tab4::fig_draw_line(*doc, {0.05, 0.05}, {0.45, 0.65}, 1);
    vm::tab4::fig_draw_line(*doc, {0.95, 0.95}, {0.45, 0.65}, 5);
    const EquilPoint steps[] = {{0.95, 0.95}, {0.8, 0.95}, {0.8, 0.86}, {0.55, 0.86}};
    for (size_t i = 0; i + 1 < std::size(steps); ++i)
        vm::tab4::fig_draw_line(*doc, steps[i], steps[i + 1], 3);
    doc->SaveAs(path);
    app->Quit();
    return true;
}

class TrayJob : public vm::tab2::TrayDrawingJob {
public:
    using TrayDrawingJob::TrayDrawingJob;
    bool draw() { return draw_taban().first; }
};

// A tray of three pieces with few holes.
bool draw_tray(const QString &path, QString *why)
{
    using namespace vm::tab2;
    TrayDrawParams p;
    p.taban = {1200, 60, 150, 70, 80, 3};
    p.holes.arrangement = kLayoutStaggered;
    for (const QString &a : {kLayoutStaggered, kLayoutInLine, kLayoutIsosceles})
        p.holes.records.insert(a, HoleRecord{80, 20, 80, 60, QStringLiteral("A")});
    p.sheetsize = QStringLiteral("A3");
    p.savepath = path;
    TrayJob job(p);
    const bool ok = job.draw();
    if (!ok)
        *why = QStringLiteral("the tray drawing failed");
    return ok;
}
#endif

}  // namespace

class TestCadDxfBytes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedBytes_data();
    void savedBytes();
    void reopensAsSaved_data();
    void reopensAsSaved();

private:
    QTemporaryDir m_dir;
    QString m_out;  // VELMORA_WRITE_FIXTURES: where new reference files go
};

void TestCadDxfBytes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_out = qEnvironmentVariable("VELMORA_WRITE_FIXTURES");
    if (!m_out.isEmpty())
        QVERIFY(QDir().mkpath(m_out));
#ifdef VELMORA_TAB_DRAWINGS
    vm::set_clock([] { return QDateTime(QDate(2026, 1, 5), QTime(9, 3, 2)); });
#endif
}

void TestCadDxfBytes::savedBytes_data()
{
    QTest::addColumn<QString>("name");
    for (const Built &b : kBuilt)
        QTest::newRow(b.name) << QString::fromLatin1(b.name);
#ifdef VELMORA_TAB_DRAWINGS
    QTest::newRow("tab1") << QStringLiteral("tab1");
    QTest::newRow("tray") << QStringLiteral("tray");
#endif
}

void TestCadDxfBytes::savedBytes()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name + QStringLiteral(".dxf"));
    QString why;
    bool saved = false;
    QByteArray in_memory;
    for (const Built &b : kBuilt)
        if (name == QLatin1String(b.name)) {
            auto app = Application::attach_or_start();
            auto doc = app->Documents().Add();
            b.build(*doc);
            doc->SaveAs(path);
            QBuffer mem;
            QVERIFY(mem.open(QIODevice::WriteOnly));
            write_dxf(*doc, mem);
            in_memory = mem.data();
            app->Quit();
            saved = true;
        }
#ifdef VELMORA_TAB_DRAWINGS
    if (!saved) {
        // Both jobs read their template from the run folder.
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
        saved = name == QLatin1String("tab1") ? draw_tab1(path, &why) : draw_tray(path, &why);
        QDir::setCurrent(here);
    }
#endif
    QVERIFY2(saved, qPrintable(why));
    const QByteArray got = vm_test::file_bytes(path);
    QVERIFY(!got.isEmpty());
    const bool hashed = name == QLatin1String("large");
    if (!m_out.isEmpty()) {
        QFile f(QDir(m_out).filePath(name + QLatin1String(hashed ? ".sha256" : ".dxf")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(hashed ? sha256(got) : got) >= 0);
        return;
    }
    const QString ref = fixture_path(name, hashed ? ".sha256" : ".dxf");
    const QByteArray want = vm_test::file_bytes(ref);
    QVERIFY2(!want.isEmpty(), qPrintable(QStringLiteral("no reference file %1").arg(ref)));
    if (hashed)
        QCOMPARE(sha256(got), want);
    else
        QVERIFY2(got == want, qPrintable(vm_test::first_difference(got, want)));
    if (!in_memory.isNull())
        QVERIFY2(in_memory == got, "written to memory, the drawing has other bytes");
    // The independent reader takes the file as it is.
    const QString unclean = sample::ezdxf_unclean(path);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
}

namespace {

// The middles of the model space's dimension texts as drawn (at their chains' places).
std::vector<Point> text_middles(Document &doc)
{
    std::vector<Point> at;
    ChainPlaces places;
    for (Entity *e : doc.ModelSpace())
        if (is_dimension(e->kind())) {
            const auto &d = static_cast<const Dimension &>(*e);
            at.push_back(layout_dimension(d, places.of(d)).text_at);
        }
    return at;
}

// The same as ezdxf reads them (group 11 of each DIMENSION, and its geometry block's text).
std::vector<Point> ezdxf_middles(const QString &path, bool block_text, QString *err)
{
    std::vector<Point> at;
    for (const QJsonValue &v : sample::ezdxf_read(path, err).value("dimensions").toArray()) {
        const QJsonObject d = v.toObject();
        const QJsonArray p =
            block_text ? d.value("block_texts").toArray().at(0).toObject().value("at").toArray()
                       : d.value("text_midpoint").toArray();
        at.push_back(Point(p.at(0).toDouble(), p.at(1).toDouble()));
    }
    return at;
}

// How many of the texts stand elsewhere than in want.
int moved(const std::vector<Point> &got, const std::vector<Point> &want)
{
    int n = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (i >= want.size() || !(distance(got[i], want[i]) <= 1e-9 * (1 + length(want[i]))))
            ++n;
    return n + int(want.size() > got.size() ? want.size() - got.size() : 0);
}

}  // namespace

void TestCadDxfBytes::reopensAsSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dimensions");  // at least
    for (const Built &b : kBuilt)
        QTest::newRow(b.name) << QString::fromLatin1(b.name) << 0;
    QTest::newRow("shared points") << QStringLiteral("shared points") << 6;
    QTest::newRow("one datum") << QStringLiteral("one datum") << 6;
    QTest::newRow("crossing sweep") << QStringLiteral("crossing sweep") << 2000;
#ifdef VELMORA_TAB_DRAWINGS
    QTest::newRow("tab1") << QStringLiteral("tab1") << 1;
    QTest::newRow("tray") << QStringLiteral("tray") << 1;
    QTest::newRow("fig") << QStringLiteral("fig") << 0;
#endif
}

void TestCadDxfBytes::reopensAsSaved()
{
    QFETCH(QString, name);
    QFETCH(int, dimensions);
    const QString first = m_dir.filePath(name + QStringLiteral("-first.dxf"));
    const QString second = m_dir.filePath(name + QStringLiteral("-second.dxf"));
    QString why;
    bool saved = false, built_here = false;
    std::vector<Point> drawn;  // the texts as the drawing that was saved drew them
    const std::function<void(Document &)> chains[] = {build_shared_points, build_one_datum,
                                                      build_crossing_sweep};
    const QString chain_names[] = {QStringLiteral("shared points"), QStringLiteral("one datum"),
                                   QStringLiteral("crossing sweep")};
    for (size_t k = 0; k < std::size(kBuilt) + std::size(chains); ++k) {
        const bool built = k < std::size(kBuilt);
        if (name !=
            (built ? QString::fromLatin1(kBuilt[k].name) : chain_names[k - std::size(kBuilt)]))
            continue;
        auto app = Application::attach_or_start();
        auto doc = app->Documents().Add();
        (built ? kBuilt[k].build : chains[k - std::size(kBuilt)])(*doc);
        drawn = text_middles(*doc);
        doc->SaveAs(first);
        app->Quit();
        saved = built_here = true;
    }
#ifdef VELMORA_TAB_DRAWINGS
    if (!saved) {
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
        saved = name == QLatin1String("tab1")   ? draw_tab1(first, &why)
                : name == QLatin1String("tray") ? draw_tray(first, &why)
                                                : draw_fig(first, &why);
        QDir::setCurrent(here);
    }
#endif
    QVERIFY2(saved, qPrintable(why));
    auto app = Application::attach_or_start();
    auto back = app->Documents().Open(first);
    const std::vector<Point> reopened = text_middles(*back);
    back->SaveAs(second);
    app->Quit();
    const QByteArray a = vm_test::file_bytes(first), b = vm_test::file_bytes(second);
    QVERIFY(!a.isEmpty());
    QVERIFY2(a == b, qPrintable(vm_test::first_difference(b, a)));
    // Every text where it stood: in the drawing saved, as ezdxf reads the file, as we do.
    QString err;
    const std::vector<Point> stored = ezdxf_middles(first, false, &err);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(int(stored.size()) >= dimensions);
    QCOMPARE(moved(ezdxf_middles(first, true, &err), stored), 0);
    QCOMPARE(moved(ezdxf_middles(second, false, &err), stored), 0);
    QCOMPARE(moved(reopened, stored), 0);
    if (built_here)  // a tab's job draws in a session of its own: its file is the reference
        QCOMPARE(moved(drawn, stored), 0);
}

QTEST_MAIN(TestCadDxfBytes)
#include "test_cad_dxf_bytes.moc"
