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

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "cad/cad.h"
#include "cad/dxf.h"
#include "tab1_condition_diagram/tab1_arranger.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_scene.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"
#include "support/help_table.h"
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
    void helpListsEveryLine();
    void arrangement();
    void trialNotWaitedFor();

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
    QStringList lines;  // the refusals and warnings the sheet rule gave the rows of factor()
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

namespace {

// What the sheet reads at one factor, drawn as the sheet rule draws its trials: every misfit,
// and the texts they name as a refusal names parts, in drawing order, each once.
struct Judged {
    std::vector<Misfit> misfits;
    QStringList texts;
    size_t count = 0;  // the texts named, counted by entity
    bool outside() const
    {
        return std::any_of(misfits.begin(), misfits.end(),
                           [](const Misfit &m) { return m.kind == Misfit::Kind::Outside; });
    }
};

Judged judge_at(Tab1Params p, const QString &sheet, int factor)
{
    p.sheet_size = sheet;
    vm::cad::Document doc(nullptr, kConditionTemplate);
    vm::cad::read_dxf_data(doc, condition_template(), kConditionTemplate);
    Quiet quiet;
    const SheetDrawing d = draw_on_sheet(doc, p, working_values(p), factor, quiet);
    Judged j;
    j.misfits = sheet_misfits(doc.ModelSpace(), d.elevation, d.room);
    std::set<size_t> named;
    for (const Misfit &m : j.misfits)
        for (const size_t slot : m.entities)
            for (const Label &l : d.elevation.labels)
                if (doc.ModelSpace().entries()[slot].get() == l.text)
                    named.insert(slot);
    // None of them: the first text each misfit names, as the sheet rule has it.
    if (named.empty())
        for (const Misfit &m : j.misfits) {
            const vm::cad::Entity *x = doc.ModelSpace().entries()[m.entities.front()].get();
            if (m.kind != Misfit::Kind::Outside &&
                (vm::cad::is_dimension(x->kind()) || x->kind() == vm::cad::Kind::MText))
                named.insert(m.entities.front());
        }
    j.count = named.size();
    for (const size_t slot : named)
        if (!j.texts.contains(d.elevation.part_of(slot)))
            j.texts << d.elevation.part_of(slot);
    return j;
}

// The words a refusal gives for each reading of texts.
const std::map<Misfit::Kind, QString> kCauses = {
    {Misfit::Kind::Clash, "尺寸文字无处安放"},
    {Misfit::Kind::Overlap, "文字重叠"},
    {Misfit::Kind::Span, "尺寸文字离其尺寸线过远"},
    {Misfit::Kind::OnPart, "标记压在所指部件上"},
    {Misfit::Kind::Crossed, "文字压线"},
    {Misfit::Kind::Astray, "标记离所指部件过远"},
    {Misfit::Kind::Leaders, "件号引线交叉"},
};

// The factors a refusal names in one group: "1:25", "1:25、1:30", "1:25至1:40".
QList<int> factors_named(const QString &text)
{
    QList<int> named;
    const QStringList ends = text.split(QStringLiteral("至"));
    if (ends.size() == 2) {
        const int from = ends[0].mid(2).toInt(), to = ends[1].mid(2).toInt();
        for (int f : scfactor_list())
            if (f >= from && f <= to)
                named << f;
        return named;
    }
    for (const QString &one : text.split(QStringLiteral("、")))
        named << one.mid(2).toInt();
    return named;
}

// Each factor a refusal names, drawn there: what it says keeps the drawing off the sheet at
// that factor is so (the part outside, else the first misfit with its reading's words), and
// the factors run from the band's first on, each once.
void named_factors_hold(const Tab1Params &p, const QString &refusal)
{
    static const QRegularExpression group(QStringLiteral("按([^：]+)：([^；]+?)(?=；|，请|$)"));
    static const QRegularExpression outside(QStringLiteral("^(.+)超出(A[123])图纸的绘图区域$"));
    static const QRegularExpression texts(
        QStringLiteral("^(.+)在(A[123])图纸上无法清楚标注（(.+)）$"));
    QList<int> all;
    for (auto it = group.globalMatch(refusal); it.hasNext();) {
        const auto g = it.next();
        const QString cause = g.captured(2);
        const auto o = outside.match(cause), t = texts.match(cause);
        QVERIFY2(o.hasMatch() || t.hasMatch(), qPrintable(cause));
        const QString sheet = o.hasMatch() ? o.captured(2) : t.captured(2);
        QCOMPARE(sheet, p.sheet_size);
        for (const int f : factors_named(g.captured(1))) {
            all << f;
            const Judged j = judge_at(p, sheet, f);
            const QString at = QStringLiteral("1:%1: ").arg(f);
            if (o.hasMatch()) {
                QVERIFY2(std::any_of(j.misfits.begin(), j.misfits.end(),
                                     [&](const Misfit &m) {
                                         return m.kind == Misfit::Kind::Outside &&
                                                m.what == o.captured(1);
                                     }),
                         qPrintable(at + cause));
            } else {
                QVERIFY2(!j.misfits.empty() && !j.outside(), qPrintable(at + cause));
                QCOMPARE(j.misfits.front().what, t.captured(1));
                QCOMPARE(kCauses.at(j.misfits.front().kind), t.captured(3));
            }
        }
    }
    QVERIFY2(!all.isEmpty(), qPrintable(refusal));
    QCOMPARE(all.front(), choose_scfactor(p.sheet_size, working_values(p).H_TOTAL));
    for (qsizetype i = 1; i < all.size(); ++i)
        QVERIFY(all[i] > all[i - 1]);
}

}  // namespace

// The sheet rule's outcome for columns the form's check accepts, tried on drawings of their
// own: the factor it draws at, clean or with texts left to place by hand (drawn there to see
// that the texts it lists are those that fail), or its refusal: the height, a larger sheet
// that reads clean (drawn there), a part outside the sheet at every factor. Each factor a
// refusal names is drawn to see that its cause is so.
void TestTab1Sheet::factor_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("band");  // the factor of the height alone, 0: none
    // "clean": drawn clean at `factor`; "drawn": drawn, clean or not; "by hand": drawn with
    // texts left to place by hand (made so); "larger": refused for a larger sheet that reads
    // clean; "refused": refused with `refusal`.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("factor");
    QTest::addColumn<QString>("refusal");
    using L = QStringList;
    QTest::newRow("the band's factor fits")
        << "A1" << 1200 << 20 << L{} << 25 << "clean" << 25 << "";
    QTest::newRow("the davit needs one factor more")
        << "A3" << 800 << 8 << L{"davit=900"} << 30 << "clean" << 35 << "";
    // Height refusals: the sheet cannot hold the column at 1:100.
    QTest::newRow("too tall for the band")
        << "A2" << 1200 << 120 << L{"openings=2,10,18", "feed=10", "HD=1500"} << 0 << "refused" << 0
        << "塔总高60925.0mm，A2图纸按最小比例1:100仍放不下，请改用A1图纸";
    QTest::newRow("too tall for A2, crowded at the top on A1")
        << "A2" << 1200 << 120 << L{"openings=2,10,18", "feed=10"} << 0 << "refused" << 0
        << "塔总高60625.0mm，A2图纸按最小比例1:100仍放不下，请改用A1图纸";
    QTest::newRow("too tall for A2, A1 holds the height but not the texts")
        << "A2" << 1000 << 200 << L{"HT1=100", "HT2=400", "HR=600", "feed=100"} << 0 << "refused"
        << 0 << "塔总高64775.0mm，A2图纸按最小比例1:100仍放不下，请改用A1图纸";
    QTest::newRow("too tall for every sheet")
        << "A1" << 1200 << 135 << L{} << 0 << "refused" << 0
        << "塔总高72275.0mm超过A1图纸按1:100可绘的最大高度65680mm，请核对塔高";
    // Spacings of 3 mm: most tray numbers go beside the shell on leaders; balloon 13 finds a
    // place clear of the spacings' chain once the texts keep off the balloons' arrows.
    QTest::newRow("tray numbers in spacings of 3 mm, A3")
        << "A3" << 1000 << 70 << L{"HT=300"} << 100 << "drawn" << 0 << "";
    // A larger sheet reads clean: spacings of 2 mm hold no dimension texts.
    QTest::newRow("tray spacings, a larger sheet holds them")
        << "A3" << 1000 << 90 << L{"HT=200"} << 100 << "larger" << 0 << "";
    // A part outside at every factor: nothing to draw at.
    QTest::newRow("a nozzle past the border")
        << "A1" << 1200 << 20 << L{"N2_DO=100000"} << 25 << "refused" << 0
        << "按1:25至1:100：接管N2超出A1图纸的绘图区域，请核对接管N2的尺寸";
    // Drawn whatever the texts: the column is the design.
    QTest::newRow("crowded at the top") << "A1" << 2000 << 120 << L{} << 100 << "drawn" << 0 << "";
    QTest::newRow("handholes in spacings of 400")
        << "A2" << 400 << 30 << L{"DR=200", "HR=400", "no_walls", "HT=300"} << 35 << "drawn" << 0
        << "";
    QTest::newRow("D600, 65 trays, handholes of 200 every 8 trays at 450, A1")
        << "A1" << 600 << 65 << L{"DR=200", "HR=450", "openings=every8"} << 60 << "drawn" << 0
        << "";
    QTest::newRow("D1200, 120 trays at 450, HD 1200, A1")
        << "A1" << 1200 << 120 << L{} << 100 << "drawn" << 0 << "";
    QTest::newRow("D2400, 175 trays at 300, HD 800, A1")
        << "A1" << 2400 << 175 << L{"HT=300", "HD=800", "HR=600"} << 100 << "drawn" << 0 << "";
    QTest::newRow("140 trays at 350, A1")
        << "A1" << 1200 << 140 << L{"HT=350"} << 100 << "drawn" << 0 << "";
    QTest::newRow("150 trays at 320, A1")
        << "A1" << 1200 << 150 << L{"HT=320"} << 100 << "drawn" << 0 << "";
    // Tray numbers in spacings of 3 mm and of 1 mm at 1:100 on the largest sheet.
    QTest::newRow("height fits, texts do not")
        << "A1" << 500 << 200 << L{"HT=300", "DR=250", "HR=300", "openings=every2"} << 100
        << "by hand" << 0 << "";
    // Every number on the tray lines' ink goes beside the shell on a leader; the value of the
    // bottom space, among the chain's lines, is named.
    QTest::newRow("a value a chain's lines cross, A1")
        << "A1" << 1300 << 118
        << L{"HT=450",   "DR=200",  "HR=450",
             "HF=550",   "HD=1400", "HW=1200",
             "Ha=4400",  "feed=69", "openings=9,17,25,33,41,49,57,65,73,81,89,97,105,113",
             "N1=200",   "N2=20",   "N3=250",
             "N4=40",    "N5=80",   "davit=1000/3000",
             "walls=16", "blocks"}
        << 100 << "by hand" << 0 << "";
    QTest::newRow("tray spacings of 100, A1")
        << "A1" << 1000 << 200 << L{"HT1=100", "HT2=400", "HR=600", "feed=100"} << 100 << "by hand"
        << 0 << "";
}

void TestTab1Sheet::factor()
{
    QFETCH(QString, sheet);
    QFETCH(int, D);
    QFETCH(int, NP);
    QFETCH(QStringList, changes);
    QFETCH(int, band);
    QFETCH(QString, outcome);
    QFETCH(int, factor);
    QFETCH(QString, refusal);
    Tab1Params p = column(D, NP);
    p.sheet_size = sheet;
    for (const QString &c : changes)
        apply(p, c);
    const QStringList problems = run_checks(form_of(p)).problems.messages();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));  // the form lets it through
    const WorkingValues w = working_values(p);
    if (band)
        QCOMPARE(choose_scfactor(sheet, w.H_TOTAL), band);
    const SheetChoice c = choose_sheet(condition_template(), p, w);
    QCOMPARE(c.SCfactor.has_value(), !c.refusal.has_value());
    if (c.refusal)
        lines << *c.refusal;
    if (!c.by_hand.empty())
        lines << by_hand_warning(c.by_hand);

    if (outcome == u"refused" || outcome == u"larger") {
        QVERIFY2(c.refusal, qPrintable(QString::number(c.SCfactor.value_or(0))));
        if (outcome == u"refused")
            QCOMPARE(*c.refusal, refusal);
        if (c.refusal->startsWith(QStringLiteral("按")))
            named_factors_hold(p, *c.refusal);
        if (outcome == u"larger") {
            // The sheet it names is larger and reads clean.
            static const QRegularExpression named(QStringLiteral("，请改用(A[123])图纸$"));
            const auto m = named.match(*c.refusal);
            QVERIFY2(m.hasMatch(), qPrintable(*c.refusal));
            const QString larger = m.captured(1);
            QVERIFY(tab1_sheets().indexOf(larger) > tab1_sheets().indexOf(sheet));
            Tab1Params on = p;
            on.sheet_size = larger;
            const SheetChoice there = choose_sheet(condition_template(), on, w);
            QVERIFY(there.SCfactor && there.by_hand.empty());
            const Judged j = judge_at(p, larger, *there.SCfactor);
            QVERIFY2(j.misfits.empty(), qPrintable(j.texts.join(u'、')));
        }
        return;
    }
    QVERIFY2(c.SCfactor, qPrintable(c.refusal.value_or(QString())));
    QVERIFY(c.arranged);  // the drawing takes the trial's arrangement over
    QVERIFY(*c.SCfactor >= choose_scfactor(sheet, w.H_TOTAL));
    if (outcome == u"clean") {
        QCOMPARE(*c.SCfactor, factor);
        QVERIFY(c.by_hand.empty());
    }
    if (outcome == u"by hand")
        QVERIFY(!c.by_hand.empty());
    // Drawn there, the sheet's misfits name exactly the texts it lists, and no part outside.
    const Judged j = judge_at(p, sheet, *c.SCfactor);
    QVERIFY(!j.outside());
    QCOMPARE(j.texts, QStringList(c.by_hand.begin(), c.by_hand.end()));
    if (c.by_hand.empty())
        QVERIFY(j.misfits.empty());
    // No smaller factor of the band reads clean, nor leaves as few texts to place by hand.
    for (const int f : scfactor_list())
        if (f >= choose_scfactor(sheet, w.H_TOTAL) && f < *c.SCfactor) {
            const Judged below = judge_at(p, sheet, f);
            QVERIFY2(!below.misfits.empty(), qPrintable(QString::number(f)));
            QVERIFY2(below.outside() || below.count > j.count, qPrintable(QString::number(f)));
        }
}

// Help page 3.4 lists every refusal of the sheet rule and its warning of texts left to place
// by hand, as the rows above gave them.
void TestTab1Sheet::helpListsEveryLine()
{
    QVERIFY(lines.size() >= 8);
    vm_test::expect_listed(QStringLiteral("3板式塔工艺条件图/3.4数据检查信息.html"), lines);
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
    Elevation e = draw_elevation(doc, p, w, f, quiet);
    cad_scaling(doc.ModelSpace(), f, vm::cad::Point(0, 0, 0));
    layout::start_chain_past_nozzles(doc.ModelSpace(), e);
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

    int openings = 0, over = 0, closer = 0;
    std::optional<vm::cad::Point> landing_2, landing_4;
    for (size_t i = 0; i < e.labels.size(); ++i) {
        const Label &l = e.labels[i];
        if (l.role == Label::Role::Dimension) {
            // A dimension alone on its line may only slide its text along that line; an
            // opening's diameter may instead have its line just above or below the circle,
            // its value over the middle of the span.
            const auto *dim = static_cast<vm::cad::Dimension *>(l.text);
            if (l.opening && dim->text_moved_to) {
                const vm::cad::Point c = l.opening->center, at = *dim->text_moved_to;
                const double r = l.opening->radius, off = dim->line_point.y - c.y;
                QVERIFY(std::fabs(at.x - c.x) <= r / 2);
                QVERIFY(std::fabs(off) > r && std::fabs(off) < r + 2 * dim->TextHeight());
                QVERIFY((at.y - dim->line_point.y) * off > 0);  // beyond its line, off the circle
                ++over;
            } else {
                QVERIFY(std::fabs(vm::cad::cross(dim->line_point - before[i][0],
                                                 dim->direction())) < 1e-9);
            }
            // Or its value on its line half its gap nearer it, in a space too close for more.
            if (dim->gap_override >= 0) {
                QVERIFY(l.opening && !dim->text_moved_to);
                QCOMPARE(dim->gap_override, layout::kCloseGap * dim->style->text_gap);
                ++closer;
            }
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
                // its centre line. Each moves across its nozzle only. Another that a line's
                // ink reaches takes a small step clear of it, no more.
                const bool top = t->TextString() == u"N4";
                const bool moves = top || t->TextString() == u"N5";
                const bool moved = t->insertion != before[i][0];
                if (moved && !moves)
                    QVERIFY2(vm::cad::distance(t->insertion, before[i][0]) <=
                                 layout::kInkNear * t->height + 1e-9,
                             qPrintable(t->TextString()));
                else
                    QVERIFY2(moved == moves, qPrintable(t->TextString()));
                if (top)
                    QCOMPARE(t->insertion.y, before[i][0].y);
                else if (moves)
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
    // M2's value beside its circle, over it or nearer its line: one of them at most.
    QVERIFY(over + closer <= 1);
    QVERIFY(landing_2 && landing_4);
    QVERIFY(landing_2->y - landing_4->y > kTextHeight / f);  // a text height apart at least
}

// A trial drawing whose thread is told it is no longer wanted stops at its next look for a
// line; while the flag stays down, the same drawing is made to the end.
void TestTab1Sheet::trialNotWaitedFor()
{
    Tab1Params p = column(1200, 20);
    p.sheet_size = "A1";
    const WorkingValues w = working_values(p);
    const auto draw = [&] {
        vm::cad::Document doc(nullptr, kConditionTemplate);
        vm::cad::read_dxf_data(doc, condition_template(), kConditionTemplate);
        Quiet quiet;
        draw_on_sheet(doc, p, w, 25, quiet);
    };
    std::atomic<bool> unwanted{false};
    {
        layout::watch_for_abandon(&unwanted);
        // Not watched any more however this block is left.
        const std::unique_ptr<void, void (*)(void *)> unwatch(
            &unwanted, [](void *) { layout::watch_for_abandon(nullptr); });
        draw();
        unwanted = true;
        QVERIFY_THROWS_EXCEPTION(layout::Abandoned, draw());
    }
    draw();  // no flag watched: the drawing is made
}

QTEST_MAIN(TestTab1Sheet)
#include "test_tab1_sheet.moc"
