// The condition diagram on its sheet, for columns chosen to crowd it: slim and fat, short and
// tall skirts, with and without davit, walls on and off, every sheet, both ends of the scale
// band. Each is drawn and saved as the drawing job saves it; one pass of the independent
// reader (tests/tab1_condition_diagram/tab1_sheet_check.py) then reads every file and reports
// what lies outside the border or over the tables, texts over texts and dimensions whose
// text is not the true length.
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

#include "cad/cad.h"
#include "cad/dxf.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"
#include "support/python.h"
#include "tab1_condition_diagram/tab1_columns.h"
#include "tab1_condition_diagram/tab1_reader.h"

using namespace vm::tab1;
using namespace tab1_test;

class TestTab1Sheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawn_data();
    void drawn();
    void readBack();
    void factor_data();
    void factor();
    void feed_opening_typed_otherwise();
    void arrangement();

private:
    // The drawings, in the folder the test starts in (its work folder under CTest), made
    // before initTestCase moves to the run folder.
    QTemporaryDir dir{QDir::currentPath() + "/tab1_sheet_XXXXXX"};
    struct Saved {
        QString tag, path;
        int first_factor;  // the factor the column's height alone gives
        int factor;        // the factor the test expects, 0 for any from first_factor on
    };
    QList<Saved> saved;
};

void TestTab1Sheet::initTestCase()
{
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    // KEEP=1 keeps the drawings, with a picture of each, and names their folder.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    if (!dir.autoRemove())
        qInfo("drawings kept in %s", qPrintable(dir.path()));
    // The drawing reads its template beside the program.
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
}

void TestTab1Sheet::drawn_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("factor");  // 0: whichever fits first
    using L = QStringList;
    QTest::newRow("slim with a 900 davit, A3") << "A3" << 800 << 16 << L{"davit=900"} << 0;
    // At the factor its height gives (30) the davit would reach past the border.
    QTest::newRow("short and slim with a 900 davit, A3, one factor up")
        << "A3" << 800 << 8 << L{"davit=900"} << 35;
    QTest::newRow("slim, handholes, no walls, A2")
        << "A2" << 400 << 30 << L{"DR=200", "HR=600", "no_walls", "HT=300"} << 0;
    QTest::newRow("fat, A3") << "A3" << 3000 << 20 << L{} << 0;
    QTest::newRow("fat, A2 at a large scale")
        << "A2" << 5000 << 40 << L{"HT=600", "HR=900", "Ha=5000"} << 0;
    // Balloons 2 and 4 land at the same height on a skirt of 4·(50 + 300).
    QTest::newRow("short skirt, balloons 2 and 4 together")
        << "A2" << 800 << 12 << L{"Ha=1400", "DR=200", "HR=600"} << 0;
    QTest::newRow("tall skirt, recessed pans, A1")
        << "A1" << 1600 << 24 << L{"Ha=6000", "recessed"} << 0;
    QTest::newRow("short column at 1:20, no davit, no walls, A1")
        << "A1" << 1000 << 8 << L{"no_davit", "no_walls", "blocks"} << 20;
    QTest::newRow("tall column at 1:100, A1") << "A1" << 2000 << 120 << L{"HD=1500"} << 100;
    QTest::newRow("tall column at 1:100, A3")
        << "A3" << 1400 << 50 << L{"blocks", "Ha=4000"} << 100;
    // The least spaces that hold the manholes and nozzles (400 put the top manhole across
    // the tangent line).
    QTest::newRow("tight top and bottom spaces, A2")
        << "A2" << 1200 << 20 << L{"HD=500", "HW=500", "no_davit"} << 0;
    QTest::newRow("handholes in tight spacings, A3")
        << "A3" << 1000 << 24
        << L{"DR=250", "HR=300", "HT=300", "openings=3,5,7,12,17,21", "feed=12"} << 0;
    // Tray spacings whose texts are wider than the spacing on the sheet: staggered in rows.
    QTest::newRow("tall and dense, A2 at 1:80") << "A2" << 1600 << 60 << L{} << 80;
    QTest::newRow("fat and dense, A2 at 1:80") << "A2" << 3000 << 60 << L{} << 80;
    // At 1:100 a spacing of 400 is 4 mm, half its text's length: three rows past the ends of
    // the extension lines hold the chain.
    QTest::newRow("fat, 120 trays at 400, A1 at 1:100")
        << "A1" << 4000 << 120 << L{"HT=400", "Ha=4000"} << 100;
    QTest::newRow("slim, spacings of 300, A2") << "A2" << 800 << 50 << L{"HT=300"} << 60;
    QTest::newRow("feed tray with an opening, A1 at the band's first")
        << "A1" << 1200 << 20 << L{"openings=2,10,18", "feed=10"} << 25;
}

void TestTab1Sheet::drawn()
{
    QFETCH(QString, sheet);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, factor);
    Tab1Params p = column(D, NP);
    p.sheet_size = sheet;
    for (const QString &c : changes)
        apply(p, c);
    const QStringList problems = run_checks(form_of(p)).problems.messages();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));  // the form lets it through
    const WorkingValues w = working_values(p);
    const QString path = dir.filePath(QStringLiteral("%1.dxf").arg(saved.size() + 1));
    Quiet quiet;
    QString cause;
    QVERIFY2(draw_conditiondiagram(p, path, quiet, &cause), qPrintable(cause));
    if (!dir.autoRemove()) {  // kept for a look: a picture beside each drawing
        auto app = vm::cad::Application::attach_or_start();
        auto doc = app->Documents().Open(path);
        vm::cad::save_png(*doc, QString(path).replace(".dxf", ".png"), QSize(1400, 1980));
        app->Quit();
    }
    saved << Saved{QTest::currentDataTag(), path, choose_scfactor(sheet, w.H_TOTAL), factor};
}

void TestTab1Sheet::readBack()
{
    QStringList paths;
    for (const Saved &s : saved)
        paths << s.path;
    const vm_test::PythonRun run = read_sheets(paths);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();
    for (const Saved &s : saved) {
        const QJsonObject r = all.value(s.path).toObject();
        const QString tag = s.tag + ": ";
        const auto none = [&](const char *what) {
            const QJsonArray a = r.value(QLatin1String(what)).toArray();
            QVERIFY2(a.isEmpty(), qPrintable(tag + what + " " +
                                             QJsonDocument(a).toJson(QJsonDocument::Compact)));
        };
        none("audit");
        none("outside");
        none("over_tables");
        none("overlaps");
        none("far_from_span");
        none("small_texts");
        none("small_sheet_texts");
        none("wrong_values");
        const int f = r.value("factor").toInt();
        if (!dir.autoRemove())
            qInfo("%s: band %d, drawn %d", qPrintable(s.tag), s.first_factor, f);
        QVERIFY2(f >= s.first_factor, qPrintable(tag + QString::number(f)));
        if (s.factor)
            QCOMPARE(f, s.factor);
        QVERIFY2(r.value("dimensions").toInt() >= 15, qPrintable(tag + "dimensions"));
    }
}

// The factor the drawing takes and the refusal the check and the launch give, tried on
// drawings of their own.
void TestTab1Sheet::factor_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("band");    // the factor of the height alone
    QTest::addColumn<int>("factor");  // 0: refused
    QTest::addColumn<QString>("refusal");
    using L = QStringList;
    QTest::newRow("the band's factor fits") << "A1" << 1200 << 20 << L{} << 25 << 25 << "";
    QTest::newRow("the davit needs one factor more")
        << "A3" << 800 << 8 << L{"davit=900"} << 30 << 35 << "";
    // A refusal says what does not fit, one row per cause, and advice a trial drawing bore out.
    QTest::newRow("fat and tall on A3, A2 holds it")
        << "A3" << 5000 << 54 << L{"openings=2,10,18", "feed=10"} << 100 << 0
        << "塔体尺寸在A3图纸上按1:100均无法清楚标注（文字压线），请改用A2图纸";
    QTest::newRow("too tall for the band")
        << "A2" << 1200 << 120 << L{"openings=2,10,18", "feed=10", "HD=1500"} << 0 << 0
        << "塔总高60925.0mm，A2图纸按最小比例1:100仍放不下，请改用A1图纸";
    // With the top space of 1200, A1 holds the height but not the marks at the top.
    QTest::newRow("too tall for A2, crowded at the top on A1")
        << "A2" << 1200 << 120 << L{"openings=2,10,18", "feed=10"} << 0 << 0
        << "塔总高60625.0mm，A2图纸按最小比例1:100仍放不下；接管T2与件号11在A1图纸上按1:100均无法清楚标注（文字重叠），请加大塔顶空间HD";
    QTest::newRow("crowded at the top")
        << "A1" << 2000 << 120 << L{} << 100 << 0
        << "塔体尺寸与件号11在A1图纸上按1:100均无法清楚标注（文字压线），请加大塔顶空间HD";
    QTest::newRow("handholes in spacings of 400")
        << "A2" << 400 << 30 << L{"DR=200", "HR=400", "no_walls", "HT=300"} << 35 << 0
        << "第23块塔板与手孔M4在A2图纸上按1:35至1:100均无法清楚标注（文字重叠），请加大设置检修孔处的板间距HR";
    QTest::newRow("too tall for every sheet")
        << "A1" << 1200 << 135 << L{} << 0 << 0
        << "塔总高72275.0mm超过A1图纸按1:100可绘的最大高度65680mm，请核对塔高";
    // Its height fits A1 at 1:100 (65550 of 65680); its texts do not.
    QTest::newRow("height fits, texts do not")
        << "A1" << 500 << 200 << L{"HT=300", "DR=250", "HR=300", "openings=every2"} << 100 << 0
        << "第104块塔板与第105块塔板在A1图纸上按1:100均无法清楚标注（文字重叠），请核对塔板数和板间距";
    QTest::newRow("a nozzle past the border")
        << "A1" << 1200 << 20 << L{"N2_DO=100000"} << 25 << 0
        << "接管N2超出A1图纸的绘图区域（按1:25至1:100均放不下），请核对接管N2的尺寸";
    QTest::newRow("tray numbers, a larger sheet holds them")
        << "A3" << 1000 << 70 << L{"HT=300"} << 100 << 0
        << "第35块塔板与第36块塔板在A3图纸上按1:100均无法清楚标注（文字重叠），请改用A2图纸";
    QTest::newRow("tray spacings, a larger sheet holds them")
        << "A3" << 1000 << 90 << L{"HT=200"} << 100 << 0
        << "塔板间距尺寸在A3图纸上按1:100均无法清楚标注（尺寸文字无处安放），请改用A1图纸";
    QTest::newRow("tray spacings, no sheet holds them")
        << "A1" << 1000 << 200 << L{"HT1=100", "HT2=400", "HR=600", "feed=100"} << 100 << 0
        << "塔板间距尺寸在A1图纸上按1:100均无法清楚标注（尺寸文字无处安放），请核对塔板数和板间距";
    QTest::newRow("too tall for A2, A1 holds the height but not the texts")
        << "A2" << 1000 << 200 << L{"HT1=100", "HT2=400", "HR=600", "feed=100"} << 0 << 0
        << "塔总高64775.0mm，A2图纸按最小比例1:100仍放不下；塔板间距尺寸在A1图纸上按1:100均无法清楚标注（尺寸文字无处安放），请核对塔板数和板间距";
}

void TestTab1Sheet::factor()
{
    QFETCH(QString, sheet);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, band);
    QFETCH(int, factor);
    QFETCH(QString, refusal);
    Tab1Params p = column(D, NP);
    p.sheet_size = sheet;
    for (const QString &c : changes)
        apply(p, c);
    const WorkingValues w = working_values(p);
    if (band)
        QCOMPARE(choose_scfactor(sheet, w.H_TOTAL), band);
    const QByteArray tmpl = condition_template();
    QCOMPARE(fitting_scfactor(tmpl, p, w).value_or(0), factor);
    QCOMPARE(layout_refusal(tmpl, p, w).value_or(QString()), refusal);
}

// The HR advice is tried with the feed spacing raised alike when the feed tray has an
// opening, however its number is typed ("015" and the full-width "１５" are tray 15).
void TestTab1Sheet::feed_opening_typed_otherwise()
{
    const auto refusal = [](const QString &openings) {
        Tab1Params p = column(400, 30);
        p.sheet_size = "A2";
        for (const QString &c :
             {QStringLiteral("DR=200"), QStringLiteral("HR=400"), QStringLiteral("no_walls"),
              QStringLiteral("HT=300"), QStringLiteral("openings=") + openings})
            apply(p, c);
        const WorkingValues w = working_values(p);
        return layout_refusal(condition_template(), p, w).value_or(QString());
    };
    const QString plain = refusal("7,15,23");
    QVERIFY2(plain.endsWith("请加大设置检修孔处的板间距HR"), qPrintable(plain));
    for (const QString &typed : {QStringLiteral("7,015,23"), QStringLiteral("7,１５,23")})
        QCOMPARE(refusal(typed), plain);
}

// What gives way on a short skirt where balloons 2 and 4 land together: both move apart, every text with room keeps the place the drawing gave it, the opening marks
// stand beside their openings, the feed tray's number steps off the mark above it, the nozzle
// marks keep off their nozzles, a dimension moves its text along its own line only.
void TestTab1Sheet::arrangement()
{
    Tab1Params p = column(800, 12);
    p.sheet_size = "A2";
    for (const char *c : {"Ha=1400", "DR=200", "HR=600"})
        apply(p, QString::fromLatin1(c));
    const WorkingValues w = working_values(p);
    const int f = 25;
    vm::cad::Document doc(nullptr, kConditionTemplate);
    vm::cad::read_dxf_data(doc, condition_template(), kConditionTemplate);
    doc.ActiveDimStyle(doc.DimStyles().Item("qz1-25"));
    set_tukuang_rep(f, w.H_Cylinder, p.Ha, p.H1, doc.ModelSpace(), doc, p.sheet_size, w.H_TOTAL,
                    p.N_RENKONG, p.is_manhole_checked, p.main_tube_flange, p.D);
    Quiet quiet;
    const Elevation e = draw_elevation(doc, p, w, f, quiet);
    cad_scaling(doc.ModelSpace(), f, vm::cad::Point(0, 0, 0));
    using vm::cad::MLeader;
    using vm::cad::MText;
    std::vector<std::vector<vm::cad::Point>> before;
    for (const Label &l : e.labels) {
        if (l.role == Label::Role::Dimension)
            before.push_back({static_cast<vm::cad::Dimension *>(l.text)->line_point});
        else if (l.text->kind() == vm::cad::Kind::MLeader)
            before.push_back(static_cast<MLeader *>(l.text)->vertices);
        else
            before.push_back({static_cast<MText *>(l.text)->insertion});
    }
    QVERIFY(arrange_labels(doc.ModelSpace(), e, sheet_room(doc.ModelSpace(), e)));

    int openings = 0;
    std::optional<vm::cad::Point> landing_2, landing_4;
    for (size_t i = 0; i < e.labels.size(); ++i) {
        const Label &l = e.labels[i];
        if (l.role == Label::Role::Dimension) {
            // A dimension alone on its line may only slide its text along that line.
            const auto *dim = static_cast<vm::cad::Dimension *>(l.text);
            QVERIFY(std::fabs(vm::cad::cross(dim->line_point - before[i][0], dim->direction())) <
                    1e-9);
        } else if (l.role == Label::Role::OpeningMark) {
            const auto *t = static_cast<MText *>(l.text);
            QCOMPARE(t->insertion.x,
                     l.opening->center.x + l.opening->radius + 1);  // 1 mm right of the rim
            // Beside its circle: the mark may step down it, never past it.
            const vm::cad::Box b = t->bbox();
            QVERIFY(b.y0 < l.opening->center.y + l.opening->radius &&
                    b.y1 > l.opening->center.y - l.opening->radius);
            ++openings;
        } else if (l.role == Label::Role::TrayNumber || l.role == Label::Role::NozzleMark) {
            const auto *t = static_cast<MText *>(l.text);
            if (t->TextString() == u"6") {
                // The feed tray's number, under the mark of the opening above it, steps off
                // the mark and keeps to its tray.
                QVERIFY(t->insertion != before[i][0]);
                QVERIFY(std::fabs(t->insertion.y - before[i][0].y) <= 0.5);
                const vm::cad::Box b = t->bbox();
                for (const Label &o : e.labels)
                    if (o.role == Label::Role::OpeningMark) {
                        const vm::cad::Box m = o.text->bbox();
                        QVERIFY(b.x1 <= m.x0 || b.x0 >= m.x1 || b.y1 <= m.y0 || b.y0 >= m.y1);
                    }
                continue;
            }
            if (l.role == Label::Role::NozzleMark) {
                // A nozzle's mark keeps off its nozzle: the mark of the one on the left, which
                // reads towards its flange, steps off it; N4's, on the top head, steps off
                // its centre line. Each moves across its nozzle only.
                const bool top = t->TextString() == u"N4";
                const bool moves = top || t->TextString() == u"N5";
                QVERIFY2((t->insertion != before[i][0]) == moves, qPrintable(t->TextString()));
                if (top)
                    QCOMPARE(t->insertion.y, before[i][0].y);
                else
                    QCOMPARE(t->insertion.x, before[i][0].x);
                vm::cad::Box nozzle;
                for (size_t k = l.avoid_first; k < l.avoid_end; ++k)
                    if (doc.ModelSpace().entries()[k].get() != l.text)
                        nozzle.add(doc.ModelSpace().entries()[k]->bbox());
                const vm::cad::Box b = t->bbox();
                QVERIFY(!nozzle.empty());
                QVERIFY(b.x1 <= nozzle.x0 || b.x0 >= nozzle.x1 || b.y1 <= nozzle.y0 ||
                        b.y0 >= nozzle.y1);
                continue;
            }
            QVERIFY2(t->insertion == before[i][0],
                     qPrintable(QStringLiteral("%1 at (%2, %3), was (%4, %5)")
                                    .arg(t->TextString())
                                    .arg(t->insertion.x)
                                    .arg(t->insertion.y)
                                    .arg(before[i][0].x)
                                    .arg(before[i][0].y)));
        } else {
            const auto *m = static_cast<MLeader *>(l.text);
            const vm::cad::Point arrow = m->vertices.front(), was = before[i].back(),
                                 now = m->vertices.back();
            if (m->TextString() == u"2" || m->TextString() == u"4") {
                // They part, each landing moved, 2 still above 4.
                QVERIFY(vm::cad::distance(now, was) > 1);
                (m->TextString() == u"2" ? landing_2 : landing_4) = now;
            }
            if (l.role == Label::Role::Balloon)
                QCOMPARE(arrow, before[i].front());
        }
    }
    QCOMPARE(openings, p.SR + 3);
    QVERIFY(landing_2 && landing_4);
    QVERIFY(landing_2->y - landing_4->y > kTextHeight / f);  // a text height apart at least
}

QTEST_MAIN(TestTab1Sheet)
#include "test_tab1_sheet.moc"
