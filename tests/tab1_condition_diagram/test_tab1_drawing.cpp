// The parts of the condition diagram on their worked numbers: the parameter set, the
// working values, scale and title block, the primitives, shell and heads, skirt, bottom
// piping, anchor bolts, trays and openings, and the tray stack and lower column of a whole
// elevation drawn into the template at full size.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMutex>
#include <QSpinBox>

#include <map>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"
#include "support/log_capture.h"
#include "tab1_fixture.h"

using namespace vm::tab1;
using namespace vm::cad;

namespace {

// The bound is inclusive and absolute, so the default of 1e-6 means a millionth of a drawing unit
// at any magnitude. A NaN on either side makes the comparison false, so a broken calculation
// cannot pass as near.
bool near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol; }
// Each axis is checked on its own, so the accepted area is a square of side 2·tol around the point
// and not a circle.
bool near(const Point &a, const Point &b, double tol = 1e-6)
{
    return near(a.x, b.x, tol) && near(a.y, b.y, tol);
}
// Rounding to four places lets whole lists of lines be compared as text. Expected values written
// by hand, such as -10080.9016, therefore have to carry the same four places.
QString pt(const Point &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x, 0, 'f', 4).arg(p.y, 0, 'f', 4);
}

// A line as "(x0, y0)-(x1, y1)" to four places, for readable comparisons.
QString seg(const Point &a, const Point &b) { return pt(a) + "-" + pt(b); }

// A drawing in this thread's session; the template when tray or title blocks are needed.
struct Drawing {
    std::shared_ptr<Application> app = Application::attach_or_start();
    std::shared_ptr<Document> doc;
    // Tests that only draw lines, arcs and texts pass false and start from an empty document.
    // Tests that insert tray blocks need the template, because the blocks 奇数板 and 偶数板 come with
    // it.
    explicit Drawing(bool from_template = true)
    {
        if (from_template) {
            doc = app->Documents().Open(QStringLiteral(VELMORA_RUN_DIR "/kovex/c - COPY.dxf"));
        } else {
            doc = app->Documents().Add();
            // The drawing code puts its entities on these layers by name, so an empty document
            // gets them before anything is drawn.
            for (const char *l : {"设备轮廓线", "中心线", "标注", "文本", "虚线"})
                doc->Layers().Add(QString::fromUtf8(l));
        }
    }
    ~Drawing() { app->Quit(); }
    Block &ms() { return doc->ModelSpace(); }
    // The entities added since `from` (an earlier Count()).
    std::vector<Entity *> since(int from)
    {
        // The pointers are borrowed from the model space and valid only while this Drawing lives.
        // Entities come in the order they were added, which the tests rely on when they index the
        // result. With `from` equal to Count() the list is empty.
        std::vector<Entity *> v;
        for (int i = from; i < ms().Count(); ++i)
            v.push_back(ms().Item(i));
        return v;
    }
    // The cast is unchecked: T has to be the class that belongs to kind k, as in
    // all<Line>(Kind::Line). A wrong pair compiles and gives undefined behaviour.
    template <class T> std::vector<T *> all(Kind k, int from = 0)
    {
        std::vector<T *> v;
        for (Entity *e : since(from))
            if (e->kind() == k)
                v.push_back(static_cast<T *>(e));
        return v;
    }
    // An empty layer name means lines of every layer. The direction of a line is kept, so a line
    // drawn from right to left does not equal the same line drawn from left to right.
    QStringList lines(int from = 0, const QString &layer = QString())
    {
        QStringList l;
        for (Line *e : all<Line>(Kind::Line, from))
            if (layer.isEmpty() || e->Layer() == layer)
                l << seg(e->start, e->end);
        return l;
    }
};

// Records the pauses a piece of drawing makes.
struct Pauses {
    QMutex m;
    QList<double> got;
    Pauses()
    {
        // The pacer receives the requested seconds and only notes them here, so the pauses become
        // a list that can be compared. The lambda holds this object's address, and the lock covers
        // calls that arrive from another thread.
        set_pacer([this](double s) {
            QMutexLocker l(&m);
            got << s;
        });
    }
    // The pacer is cleared before the mutex and the list are destroyed. Without this, the next
    // pause in a later test would call a lambda that points at a dead object.
    ~Pauses() { set_pacer({}); }
};

// Stands in for the progress display and keeps the reported values in order, so a test can check
// the stages a whole elevation goes through. The timed variant is ignored and leaves no entry.
struct NoProgress : DrawProgress {
    QList<int> values;
    void drawing_started() override {}
    void progress(int v) override { values << v; }
    void progress_in_time(int, int) override {}
};

using tab1_test::fixture_params;

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once per row of
// the _data slot with the same name. The slots share no members; each builds its own form or
// drawing, so they can also run singly.
class TestTab1Drawing : public QObject {
    Q_OBJECT
private slots:
    void readParams();
    void readParamsFails();
    void workingValues_data();
    void workingValues();
    void scaleFactor_data();
    void scaleFactor();
    void titleBlockPoint_data();
    void titleBlockPoint();
    void titleBlockTexts();
    void replaceText();
    void primitives();
    void shell_data();
    void shell();
    void calOffset_data();
    void calOffset();
    void skirt();
    void bottomManholes();
    void sleeve_data();
    void sleeve();
    void bottomPipeAndSleeve();
    void anchorBolt();
    void trays_data();
    void trays();
    void topManholeAndCount();
    void trayStack_data();
    void trayStack();
    void lowerColumn_data();
    void lowerColumn();
    void outletWithoutSleeve();
};

// ------------------------------------------------------------------ the parameter set

void TestTab1Drawing::readParams()
{
    tab1_test::Form f;
    vm::tab1::Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    // An unchecked box means the sizes are present: these two lines make the reader fill p.tbcc
    // and p.bhsj, which are checked further down.
    ui.checkBox_IF_no_tbcc->setChecked(false);
    ui.checkBox_IF_no_th->setChecked(false);
    // The form holds the opening's diameter while the parameter is its radius, so 500 is read as
    // 250.
    ui.comboBox_DR->setCurrentText("500");
    ui.lineEdit_HD->setText(" 1200 ");
    // Leading and trailing commas are dropped and the full-width comma separates like the ASCII
    // one. Spaces inside the list survive, so the second piece is " 10"; opening_tray_numbers
    // deals with them later.
    ui.lineEdit_RK_FBU->setText(",2, 10，18，");
    ui.comboBox_tubeN3_PN->setCurrentText("2.5");
    Tab1Params p = read_tab1_params(ui);
    QCOMPARE(p.R_RENKONG, 250.0);
    QCOMPARE(p.HD, 1200.0);
    QCOMPARE(p.N_RENKONG, QStringList({"2", " 10", "18"}));
    // The pieces are turned into numbers and sorted, so the drawing code can rely on ascending
    // tray numbers whatever the order of typing.
    QCOMPARE(opening_tray_numbers(QStringList{"17", " 3", "10 "}),
             std::vector<long long>({3, 10, 17}));
    QCOMPARE(p.NP, 20);
    QCOMPARE(p.main_tube_flange.N1.DN, 50.0);
    QCOMPARE(p.main_tube_flange.N1.DO, 60.3);
    QCOMPARE(p.main_tube_flange.N3.PN, QString("2.5"));
    QCOMPARE(p.h1, 25.0);
    QVERIFY(p.tbcc && !p.tbcc->IF_no_tbcc);
    // Sizes are looked up by name and section. Sections "1" and "2" exist, and any other one
    // throws instead of yielding zero.
    QCOMPARE(p.tbcc->size("Wd", "2"), 150.0);
    QCOMPARE(p.tbcc->size("h0", "1"), 40.0);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, p.tbcc->size("Wd", "3"));
    QVERIFY(p.bhsj);
    QCOMPARE(p.bhsj->cylinder_th, 10.0);

    // Switched-off sizes are not read, so texts in them do no harm.
    ui.checkBox_IF_no_tbcc->setChecked(true);
    ui.checkBox_IF_no_th->setChecked(true);
    ui.lineEdit_Wd1->setText("abc");
    ui.lineEdit_cylinder_th->setText("abc");
    p = read_tab1_params(ui);
    QVERIFY(!p.tbcc);
    QVERIFY(!p.bhsj);
}

// A number followed by a unit is refused as a whole. Reading "4 mm" as 4 would hide a typing
// error, so a single bad field makes the entire read throw.
void TestTab1Drawing::readParamsFails()
{
    tab1_test::Form f;
    vm::tab1::Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    ui.lineEdit_tubeN4_Th->setText("4 mm");
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, read_tab1_params(ui));
}

// ------------------------------------------------------------------ working values

void TestTab1Drawing::workingValues_data()
{
    QTest::addColumn<QStringList>("openings");
    QTest::addColumn<int>("SR1");
    QTest::addColumn<double>("H_Cylinder");
    QTest::addColumn<QList<long long>>("minus1");
    // These repeat the spacings set in workingValues; HD and HW are expected to agree with the
    // fixture. In the first row 7·450 + 9·500 + 800 + 2·900 + 1200 + 1500 gives 12950. The second
    // row moves an opening from tray 10 to 11, so one 500 becomes a 900 and the sum is 13350.
    const double HT1 = 450, HT2 = 500, HF = 800, HR = 900, HD = 1200, HW = 1500;
    // 19 spacings either way; the feed space counts once, as HF.
    QTest::newRow("feed tray carries an opening")
        << QStringList{"3", "10", "17"} << 1 << 7 * HT1 + 9 * HT2 + HF + 2 * HR + HD + HW
        << QList<long long>{2, 9, 16};
    QTest::newRow("feed tray without opening")
        << QStringList{"3", "11", "17"} << 1 << 7 * HT1 + 8 * HT2 + HF + 3 * HR + HD + HW
        << QList<long long>{2, 10, 16};
    QTest::newRow("typed in any order")
        << QStringList{"17", " 3", "10"} << 1 << 7 * HT1 + 9 * HT2 + HF + 2 * HR + HD + HW
        << QList<long long>{2, 9, 16};
}

void TestTab1Drawing::workingValues()
{
    QFETCH(QStringList, openings);
    QFETCH(int, SR1);
    QFETCH(double, H_Cylinder);
    QFETCH(QList<long long>, minus1);
    Tab1Params p = fixture_params();
    p.HT1 = 450;
    p.HT2 = 500;
    p.HF = 800;
    p.HR = 900;
    p.N_RENKONG = openings;
    const WorkingValues w = working_values(p);
    // With the feed on tray 10 of 20, nine trays lie above it, and the feed tray counts with the
    // lower section, which makes eleven. An opening at the feed tray is likewise counted in SR2,
    // so openings 3, 10, 17 split into 1 and 2.
    QCOMPARE(w.N1, 9LL);
    QCOMPARE(w.N2, 11LL);
    QCOMPARE(w.SR1, SR1);
    QCOMPARE(w.SR2, 3 - SR1);
    QCOMPARE(w.H_Cylinder, H_Cylinder);
    // The total adds the top head, 25 straight flange plus 300 crown, and the 3000 skirt to the
    // cylinder. The first row gives 12950 + 325 + 3000 = 16275.
    QCOMPARE(w.H_TOTAL, H_Cylinder + 325 + 3000);
    // The list holds opening numbers less one, sorted: opening 3 becomes 2, the tray above the
    // widened gap. The row typed as 17, 3, 10 has to give the same list as the sorted one.
    QCOMPARE(QList<long long>(w.N_RENKONG_minus1.begin(), w.N_RENKONG_minus1.end()), minus1);
}

// ------------------------------------------------------------------ scale and title block

void TestTab1Drawing::scaleFactor_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("H");
    QTest::addColumn<int>("factor");  // 0: refused
    QTest::addColumn<QString>("refusal");
    // The height divided by what the sheet holds at 1:1 is raised to the next scale on offer. A1
    // holds 65680 at 1:100, so 14000 / 656.8 = 21.3 needs 25, while 10000 needs only 15.2 and
    // still gets 20, the largest scale used.
    QTest::newRow("A1 10000") << "A1" << 10000.0 << 20 << "";
    QTest::newRow("A1 14000 needs 25") << "A1" << 14000.0 << 25 << "";
    QTest::newRow("A2 20000") << "A2" << 20000.0 << 45 << "";
    // A3 holds 328 at 1:1, so 6560 is exactly 20 times that and still fits. Together with the
    // 32800 row at 1:100 it pins the limit as inclusive.
    QTest::newRow("A3 6560 at the upper end") << "A3" << 6560.0 << 20 << "";
    QTest::newRow("A1 8210 at the lower end") << "A1" << 8210.0 << 20 << "";
    QTest::newRow("worked column on A1") << "A1" << 15625.0 << 25 << "";
    QTest::newRow("worked column on A2") << "A2" << 15625.0 << 35 << "";
    QTest::newRow("worked column on A3") << "A3" << 15625.0 << 50 << "";
    QTest::newRow("short column drawn at 1:20") << "A2" << 5000.0 << 20 << "";
    QTest::newRow("A3 fits at 1:100") << "A3" << 32800.0 << 100 << "";
    // The refusal proposes the smallest larger sheet that holds the column: 33625 goes to A2,
    // 50000 needs A1. Once even A1 is too small, the text asks to check the height and names no
    // other sheet.
    QTest::newRow("A3 too small, A2 holds it")
        << "A3" << 33625.0 << 0 << "塔总高33625.0mm，A3图纸按最小比例1:100仍放不下，请改用A2图纸";
    QTest::newRow("A3 too small, only A1 holds it")
        << "A3" << 50000.0 << 0 << "塔总高50000.0mm，A3图纸按最小比例1:100仍放不下，请改用A1图纸";
    QTest::newRow("A2 too small") << "A2" << 46400.5 << 0
                                  << "塔总高46400.5mm，A2图纸按最小比例1:100仍放不下，请改用A1图纸";
    QTest::newRow("taller than A1 holds")
        << "A1" << 70000.0 << 0
        << "塔总高70000.0mm超过A1图纸按1:100可绘的最大高度65680mm，请核对塔高";
    QTest::newRow("A3 taller than A1 holds")
        << "A3" << 65680.5 << 0
        << "塔总高65680.5mm超过A1图纸按1:100可绘的最大高度65680mm，请核对塔高";
}

void TestTab1Drawing::scaleFactor()
{
    QFETCH(QString, sheet);
    QFETCH(double, H);
    QFETCH(int, factor);
    QFETCH(QString, refusal);
    // The two functions have to agree: no refusal text means choose_scfactor returns a scale, and
    // a refusal text means it throws. The empty text in a row stands for "not refused".
    QCOMPARE(scale_refusal(sheet, H).value_or(QString()), refusal);
    if (factor)
        QCOMPARE(choose_scfactor(sheet, H), factor);
    else
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, choose_scfactor(sheet, H));
    // A sheet name outside A1 to A3 throws whatever the height, so there is no silent default
    // sheet.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, choose_scfactor("A4", H));
}

void TestTab1Drawing::titleBlockPoint_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // H_Cylinder 20000, Ha 3000, H1 325.
    QTest::newRow("A1") << "A1" << 40 << 675.0 << -11112.5;
    // The middle of the column lies at (325 - 23000) / 2 = -11337.5. The A2 point is 17400 below
    // it, which is 290 times the factor 60, and the A3 point 15200 below, 190 times 80. So these
    // offsets grow with the scale factor.
    QTest::newRow("A2") << "A2" << 60 << -6240.0 << -28737.5;
    QTest::newRow("A3") << "A3" << 80 << -5840.0 << -26537.5;
}

void TestTab1Drawing::titleBlockPoint()
{
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    QFETCH(double, x);
    QFETCH(double, y);
    // Ties the row to the real choice: for a height of 23325 the scale function itself has to give
    // the factor used below. For A2, 23325 / 464 = 50.3 goes to 60, so the steps are wider than 5
    // above 1:50.
    QCOMPARE(choose_scfactor(sheet, 23325), factor);
    const Point at = title_block_point(sheet, factor, 20000, 3000, 325, 23325);
    QCOMPARE(at.x, x);
    QCOMPARE(at.y, y);
}

void TestTab1Drawing::titleBlockTexts()
{
    MainNozzles tubes;
    // The values run DN, outside diameter, wall, pressure rating, flange type and sealing face.
    // N1, N2 and N5 differ so that a text built from the wrong nozzle shows up.
    tubes.N1 = {200, 219, 6, "16", "SO", "MF(M)"};
    tubes.N2 = tubes.N3 = tubes.N4 = {50, 57, 3.5, "2.5", "PL", "RF"};
    tubes.N5 = {80, 89, 4.5, "25", "SO", "OSG(OG)"};
    auto texts = title_block_texts(50, {"2", "10"}, true, tubes, 1250.7);
    // The function returns ordered pairs, and the map makes them searchable by placeholder. A
    // placeholder listed twice would collapse here, so the number of pairs is checked on the
    // vector.
    std::map<QString, QString> m(texts.begin(), texts.end());
    QCOMPARE(texts.size(), size_t(38));
    QCOMPARE(texts.front().first, QString("jxklx"));
    QCOMPARE(texts.back().first, QString("第五个"));
    QCOMPARE(m["fllxn1"], QString("SO"));
    // The part of the sealing face in brackets is cut off: "MF(M)" becomes "MF" and "OSG(OG)"
    // becomes "OSG". A face without brackets, "RF", passes unchanged.
    QCOMPARE(m["mfmlxn1"], QString("MF"));
    QCOMPARE(m["第二十五个"], QString("PN16 DN200"));
    QCOMPARE(m["第十九个"], QString("∅219.0×6.0"));
    QCOMPARE(m["第二十个"], QString("∅57.0×3.5"));
    QCOMPARE(m["第三十个"], QString("法兰SO200-150MF"));
    QCOMPARE(m["mfmlxn2"], QString("RF"));
    QCOMPARE(m["mfmlxn5"], QString("OSG"));
    QCOMPARE(m["mfmlxt12"], QString("OSG"));
    QCOMPARE(m["fllxl1"], QString("SO"));
    QCOMPARE(m["第三十六个"], QString("PN25 DN10"));
    QCOMPARE(m["第三十七个"], QString("PN25 DN25"));
    // The marks run over the tray openings plus three fixed ones: the top space, the bottom space
    // and the skirt. Two openings give 2 + 3 = 5, hence M1-5.
    QCOMPARE(m["第三十八个"], QString("M1-5"));
    QCOMPARE(m["第三十五个"], QString("M1-5"));
    QCOMPARE(m["第五个"], QString("5"));
    // The diameter is cut to a whole number, not rounded: 1250.7 gives DN1250.
    QCOMPARE(m["第二十四个"], QString("椭圆封头DN1250"));
    QCOMPARE(m["第四个"], QString("1:50"));
    QCOMPARE(m["jxklx"], QString("人孔"));
    // The map is emptied first, so a placeholder absent from the second set cannot pass with its
    // value from the first.
    m = std::map<QString, QString>();
    for (const auto &[k, v] : title_block_texts(25, {""}, false, tubes, 1200))
        m[k] = v;
    QCOMPARE(m["jxklx"], QString("手孔"));
    QCOMPARE(m["jxkbzh"], QString("HG/T21529-2014"));
    QCOMPARE(m["第三十八个"], QString("M1-4"));  // one (empty) piece counts
}

void TestTab1Drawing::replaceText()
{
    Drawing d(false);
    Block &ms = d.ms();
    // The line comes first as an entity without text content, which the search has to step over.
    ms.AddLine({0, 0}, {1, 1});
    ms.AddMText({0, 0}, 0, "比例 第四个 ");
    ms.AddText("第四个", {0, 10}, 3);
    replace_text_in_cad(*d.doc, "第四个", "1:50");
    // The first text that contains the placeholder gets the value as its whole content.
    QCOMPARE(ms.Item(1)->TextString(), QString("1:50"));
    QCOMPARE(ms.Item(2)->TextString(), QString("第四个"));
    // A call changes one text only. Since the first text has lost its placeholder, the second call
    // reaches the next one; a placeholder used n times needs n calls.
    replace_text_in_cad(*d.doc, "第四个", "1:50");
    QCOMPARE(ms.Item(2)->TextString(), QString("1:50"));
    replace_text_in_cad(*d.doc, "没有的", "x");  // no match: nothing changes
    QCOMPARE(ms.Item(1)->TextString(), QString("1:50"));
    vm_test::LogCapture log(QStringLiteral("module"), QStringLiteral("%(message)s"));
    // The capture is already in place when the document is closed, so the failure of the next call
    // is recorded. The caller sees no exception, just one log line with the fixed prefix.
    d.doc->Close();
    replace_text_in_cad(*d.doc, "第四个", "x");  // absorbed and logged
    QCOMPARE(log.handler->lines().size(), 1);
    QVERIFY(log.handler->lines()[0].startsWith("工艺条件图-替换过程错误: "));
}

// ------------------------------------------------------------------ the primitives

void TestTab1Drawing::primitives()
{
    Drawing d(false);
    Block &ms = d.ms();
    // Another layer is made active on purpose: the primitives have to set their own layer and not
    // inherit the current one.
    d.doc->ActiveLayer(QStringLiteral("文本"));
    QCOMPARE(add_line(ms, {0, 0}, {1, 0})->Layer(), QString("设备轮廓线"));
    QCOMPARE(add_line(ms, {0, 0}, {1, 0}, "虚线")->Layer(), QString("虚线"));
    QCOMPARE(ms.Count(), 2);  // an identical line is a new one
    draw_centerline(ms, {0, 0}, {0, 1});
    QCOMPARE(ms.Item(2)->Layer(), QString("中心线"));
    draw_annotation(ms, {0, 0}, {1000, 0}, {500, -100});
    QCOMPARE(ms.Item(3)->Layer(), QString("标注"));
    draw_dimrotatedannotation(ms, {0, 0}, {0, 100}, {30, 50}, 90);  // radians, unchanged
    QCOMPARE(static_cast<DimRotated *>(ms.Item(4))->rotation, 90.0);
    QCOMPARE(ms.Item(4)->Layer(), QString("标注"));
    {
        // The inner scope limits the recording to these two calls and gives the pacer back at its
        // end. The list holds the pauses of both calls in sequence, so reordering or dropping one
        // fails the comparison.
        Pauses pauses;
        create_mleader(*d.doc, ms, {0, 0, 0}, {100, 100, 0}, "16");
        zoom_extents(*d.app, *d.doc);
        QCOMPARE(pauses.got, QList<double>({0.1, 0.05, 0.15, 0.15}));
    }
    auto *m = static_cast<MLeader *>(ms.Item(5));
    QCOMPARE(m->TextString(), QString("16"));
    QCOMPARE(m->TextHeight(), 130.0);
    // The first vertex is the arrow tip and the last one the landing. lowerColumn reads the
    // balloons by the same convention.
    QCOMPARE(m->vertices.front().x, 0.0);
    QCOMPARE(m->vertices.back().y, 100.0);

    Line *l = add_line(ms, {0, 0}, {1000, -5000});
    // Everything in the block shrinks about the origin by the factor: (1000, -5000) / 50 is (20,
    // -100), and the balloon's text height goes from 130 to 2.6. Sizes meant for paper therefore
    // have to be drawn large beforehand.
    cad_scaling(ms, 50, {0, 0, 0});
    QVERIFY(near(l->end, {20, -100}));
    QCOMPARE(m->TextHeight(), 130.0 / 50);

    // A balloon never fails its caller, not even on a closed drawing.
    d.doc->Close();
    create_mleader(*d.doc, ms, {0, 0, 0}, {1, 1, 0}, "1");
}

// ------------------------------------------------------------------ shell and heads

void TestTab1Drawing::shell_data()
{
    QTest::addColumn<bool>("walls");
    QTest::addColumn<int>("cylinder_lines");
    QTest::addColumn<int>("head_lines");
    QTest::addColumn<int>("ellipses");
    // Without walls only the inner contour is drawn: four lines of the cylinder and one ellipse
    // per head. With walls the outer contour is added, which brings a second ellipse per head.
    QTest::newRow("no walls") << false << 4 << 6 << 2;
    QTest::newRow("walls") << true << 6 << 10 << 4;
}

void TestTab1Drawing::shell()
{
    QFETCH(bool, walls);
    QFETCH(int, cylinder_lines);
    QFETCH(int, head_lines);
    QFETCH(int, ellipses);
    Drawing d(false);
    Block &ms = d.ms();
    std::optional<WallThicknesses> bhsj;
    if (walls)
        bhsj = WallThicknesses{8, 10, 12, 6};
    draw_cylinder(ms, 600, 10000, bhsj);
    QCOMPARE(d.lines().size(), cylinder_lines);
    // Taken between the two calls, so that the counts of the heads exclude the cylinder's lines.
    const int heads = ms.Count();
    draw_head(ms, 600, 25, 10000, bhsj);
    QCOMPARE(d.lines(heads).size(), head_lines);
    const auto el = d.all<Ellipse>(Kind::Ellipse, heads);
    QCOMPARE(int(el.size()), ellipses);
    for (Entity *e : d.since(0))
        QCOMPARE(e->Layer(), QString("设备轮廓线"));
    // Inner contours: crown at (0, 325), lowest point at (0, -10325), both ratio 0.5.
    QVERIFY(near(el[0]->point_at(kPi / 2), {0, 325}));
    QVERIFY(near(el[1]->point_at(3 * kPi / 2), {0, -10325}));
    QCOMPARE(el[0]->RadiusRatio(), 0.5);
    QVERIFY(near(el[0]->point_at(el[0]->StartParameter()), {600, 25}));
    QVERIFY(d.lines(heads).contains(seg({600, -10000}, {600, -10025})));
    const QStringList all = d.lines();
    if (!walls) {
        QCOMPARE(all.count(seg({-600, 0}, {600, 0})), 2);  // shell and head draw it both
        QCOMPARE(all.count(seg({-600, -10000}, {600, -10000})), 2);
        return;
    }
    // With walls the joint lines run out to the outer faces, so none ends at 600. Shell and head
    // draw their own joint, and with different thicknesses these differ in length: 608 against 610
    // at the top.
    QVERIFY(!all.contains(seg({-600, 0}, {600, 0})));
    QVERIFY(all.contains(seg({-608, 0}, {608, 0})));
    QVERIFY(all.contains(seg({-610, 0}, {610, 0})));
    QVERIFY(all.contains(seg({-608, -10000}, {608, -10000})));
    QVERIFY(all.contains(seg({-612, -10000}, {612, -10000})));
    QVERIFY(all.contains(seg({610, 0}, {610, 25})));
    QVERIFY(all.contains(seg({-612, -10000}, {-612, -10025})));
    QVERIFY(near(el[2]->point_at(kPi / 2), {0, 25 + 300 + 10}));
    // The wall is added to both half axes, 610 and 310, so the outer contour is no longer exactly
    // 2:1.
    QVERIFY(near(el[2]->RadiusRatio(), 310.0 / 610));
    QVERIFY(near(el[3]->point_at(3 * kPi / 2), {0, -10025 - 300 - 12}));
}

void TestTab1Drawing::calOffset_data()
{
    QTest::addColumn<double>("head_th1");
    QTest::addColumn<double>("N4_Th");
    QTest::addColumn<double>("offset");
    // The offset is how far the head's outer contour drops between the pipe's inner and outer
    // wall. For radii 50 and 54 on half axes 610 and 310 it is 310/610 · (√(610² - 50²) - √(610² -
    // 54²)) = 0.1739. Without a head wall the half axes are 600 and 300, giving 0.1740; without a
    // pipe wall both radii coincide and it is zero.
    QTest::newRow("head wall 10") << 10.0 << 4.0 << 0.1739;
    QTest::newRow("no head wall") << 0.0 << 4.0 << 0.1740;
    QTest::newRow("no pipe wall") << 10.0 << 0.0 << 0.0;
}

void TestTab1Drawing::calOffset()
{
    QFETCH(double, head_th1);
    QFETCH(double, N4_Th);
    QFETCH(double, offset);
    QCOMPARE(vm::round_to(cal_offset(25, 600, head_th1, 108, N4_Th), 4), offset);
}

// ------------------------------------------------------------------ skirt

void TestTab1Drawing::skirt()
{
    // The exhaust hole by diameter: both bounds belong to the lower row.
    const struct {
        // D is the skirt diameter that selects the row, d the hole's diameter and H the depth of
        // its centre below the top of the skirt.
        double D, d, H;
    } rows[] = {{400, 80, 140},   {1200, 80, 140},  {1300, 80, 180}, {2400, 80, 180},
                {2500, 100, 220}, {8000, 100, 220}, {8200, 100, 240}};
    for (const auto &r : rows) {
        QCOMPARE(exhaust_hole_spec(r.D).d, r.d);
        QCOMPARE(exhaust_hole_spec(r.D).H, r.H);
    }
    // With walls the skirt starts where its inner face, x = 600, meets the head's outer ellipse
    // with half axes 610 and 310: 310/610 · √(610² - 600²) = 55.9016 below the straight part, so
    // -10025 - 55.9016.
    QCOMPARE(vm::round_to(skirt_top(600, 10000, 25, 10), 4), -10080.9016);

    Drawing d(false);
    Block &ms = d.ms();
    // Without walls: four lines from the bottom tangent line, the right wall opened about N1.
    draw_skirt(ms, 600, 10000, 3000, 25, std::nullopt, 219, -10900, 50);
    QCOMPARE(
        d.lines(),
        QStringList({seg({600, -10000}, {600, -10790.5}), seg({600, -11009.5}, {600, -12950}),
                     seg({-600, -10000}, {-600, -12950}), seg({600, -12950}, {-600, -12950})}));
    const int walls = ms.Count();
    draw_skirt(ms, 600, 10000, 3000, 25, WallThicknesses{10, 10, 10, 12}, 219, -10900, 50);
    const QStringList l = d.lines(walls, "设备轮廓线");
    QCOMPARE(l.size(), 13);
    QVERIFY(l.contains(seg({612, -10080.9016}, {612, -10790.5})));
    QVERIFY(l.contains(seg({612, -12950}, {-612, -12950})));
    // The hole's centre is 140 below the skirt's top, at -10220.9016, and its edges 40 to either
    // side. The centrelines checked below reach 50 past both faces of the wall, from 550 to 662.
    QVERIFY(l.contains(seg({-600, -10180.9016}, {-612, -10180.9016})));  // exhaust hole edges
    QVERIFY(l.contains(seg({600, -10260.9016}, {612, -10260.9016})));
    QCOMPARE(d.lines(walls, "中心线"), QStringList({seg({-550, -10220.9016}, {-662, -10220.9016}),
                                                    seg({550, -10220.9016}, {662, -10220.9016})}));
}

void TestTab1Drawing::bottomManholes()
{
    Drawing d(false);
    Block &ms = d.ms();
    // The last argument is the next free mark and the result the one after the two drawn here, so
    // callers can chain the numbering: 4 gives M4 and M5 and returns 6.
    QCOMPARE(draw_bottom_skirt_manhole(ms, 10000, 1500, 225, 3000, 4), 6);
    const auto circles = d.all<Circle>(Kind::Circle);
    QCOMPARE(int(circles.size()), 2);
    // The first centre is halfway up the bottom space, -10000 + 1500/2. The second is three
    // quarters down the skirt, -10000 - 0.75·3000.
    QVERIFY(near(circles[0]->center, {0, -9250}));
    QVERIFY(near(circles[1]->center, {0, -12250}));
    const auto texts = d.all<MText>(Kind::MText);
    QCOMPARE(texts[0]->TextString(), QString("M4"));
    QVERIFY(near(texts[0]->insertion, {50, -9250}));
    QCOMPARE(texts[1]->TextString(), QString("M5"));
    QCOMPARE(texts[1]->Height(), 130.0);
    QCOMPARE(texts[1]->Layer(), QString("文本"));
    QCOMPARE(d.lines(0, "中心线"),
             QStringList({seg({-300, -9250}, {300, -9250}), seg({-300, -12250}, {300, -12250})}));
    const auto dims = d.all<DimAligned>(Kind::DimAligned);
    QVERIFY(near(dims[1]->ext1, {-225, -12250}) && near(dims[1]->ext2, {225, -12250}));
}

// ------------------------------------------------------------------ bottom piping

void TestTab1Drawing::sleeve_data()
{
    QTest::addColumn<double>("DN");
    QTest::addColumn<double>("skirt_th");
    QTest::addColumn<double>("outside");  // 0: no row
    QTest::addColumn<double>("wall");
    QTest::newRow("DN 10") << 10.0 << 0.0 << 133.0 << 4.0;
    QTest::newRow("DN 16") << 16.0 << 0.0 << 133.0 << 4.0;
    QTest::newRow("DN 25") << 25.0 << 0.0 << 133.0 << 4.0;
    QTest::newRow("DN 32") << 32.0 << 0.0 << 159.0 << 4.5;
    QTest::newRow("DN 65") << 65.0 << 0.0 << 219.0 << 8.0;
    QTest::newRow("DN 200") << 200.0 << 0.0 << 377.0 << 8.0;
    QTest::newRow("DN 350") << 350.0 << 0.0 << 530.0 << 10.0;
    // Nominal sizes between two table rows get no sleeve at all; they are not rounded to a
    // neighbour. outletWithoutSleeve shows what this means for a whole drawing.
    QTest::newRow("DN 30 between rows") << 30.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("DN 175 between rows") << 175.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("DN 351.5 between rows") << 351.5 << 0.0 << 0.0 << 0.0;
    QTest::newRow("DN 400 without walls") << 400.0 << 0.0 << 574.0 << 12.0;
    // From DN 400 the sleeve is computed: its wall follows the skirt, at most 16, or 12 when no
    // walls are given. The outside diameter is DN + 150 plus two walls, here 400 + 150 + 20 = 570.
    QTest::newRow("DN 400, skirt 10") << 400.0 << 10.0 << 570.0 << 10.0;
    QTest::newRow("DN 500, skirt 20 capped") << 500.0 << 20.0 << 682.0 << 16.0;
    QTest::newRow("DN 500, skirt 16") << 500.0 << 16.0 << 682.0 << 16.0;
}

void TestTab1Drawing::sleeve()
{
    QFETCH(double, DN);
    QFETCH(double, skirt_th);
    QFETCH(double, outside);
    QFETCH(double, wall);
    const auto s = choose_lo_ho_r_tbe_sze(DN, skirt_th);
    // Zero in the outside column stands for "no sleeve", so presence is compared first and the
    // pair is opened only when it exists.
    QCOMPARE(bool(s), outside > 0);
    if (s) {
        QCOMPARE(s->first, outside);
        QCOMPARE(s->second, wall);
    }
}

void TestTab1Drawing::bottomPipeAndSleeve()
{
    Drawing d(false);
    Block &ms = d.ms();
    draw_bottom_circ_pipe(108, ms, 600, 10000, 25, 12, 10);
    // The head's inner contour at the pipe's edge, and the horizontal leg's axis.
    const double py = -10025 - 0.5 * std::sqrt(600.0 * 600 - 54.0 * 54), yc = py - 600 - 10;
    QVERIFY(near(py, -10323.78, 0.005));
    QVERIFY(near(outlet_axis_y(600, 10000, 25, 108, 10), yc));
    QVERIFY(near(yc, -10933.78, 0.005));
    const QStringList pipe = d.lines();
    QCOMPARE(pipe,
             QStringList({seg({-54, py - 10}, {-54, py - 310}), seg({54, py - 10}, {54, py - 310}),
                          seg({300, py - 556}, {612, py - 556}),
                          seg({300, py - 664}, {612, py - 664})}));
    const auto arcs = d.all<Arc>(Kind::Arc);
    // The elbow's axis has radius 300, so its two contours are 300 - 54 and 300 + 54. Both share
    // the centre at (300, py - 310).
    QCOMPARE(arcs[0]->radius, 246.0);
    QCOMPARE(arcs[1]->radius, 354.0);
    QVERIFY(near(arcs[0]->center, {300, py - 310}));
    // The tight tolerance checks that arcs and straight runs meet without a gap.
    QVERIFY(near(arcs[0]->StartPoint(), {54, py - 310}, 1e-9));  // joins the vertical run
    QVERIFY(near(arcs[0]->EndPoint(), {300, py - 556}, 1e-9));   // and the horizontal one
    for (Entity *e : d.since(0))
        QCOMPARE(e->Layer(), QString("设备轮廓线"));

    // The sleeve around it, with its support plates.
    const struct {
        double DO, Ds, ts;
        int lines;
    } sleeves[] = {{108, 273, 8, 14}, {159, 325, 8, 11}, {123.5, 273, 8, 11}};
    for (const auto &s : sleeves) {
        const int from = ms.Count();
        // The sleeve is centred on the same axis as the pipe, so the y from the outlet calculation
        // is passed on. It runs from 100 inside the skirt's inner face to 50 beyond its outer
        // face, 500 to 662.
        draw_bottom_lead_out_hole(ms, {600, yc, 0}, {s.Ds, s.ts}, s.DO, 12);
        const QStringList l = d.lines(from);
        QCOMPARE(l.size(), s.lines);
        QCOMPARE(l[0], seg({500, yc + s.Ds / 2}, {662, yc + s.Ds / 2}));
        // Entries 10 and 13 exist only for this pipe, whose sleeve gives 14 lines; the other two
        // pipes give 11, so the indices must not be read for them.
        if (s.DO == 108) {
            QCOMPARE(l[10], seg({537, yc + 123.5}, {637, yc + 123.5}));  // 69.5 above the pipe
            QCOMPARE(l[13], seg({537, yc - 54 - 7.75}, {637, yc - 54 - 7.75}));
        }
    }

    const int drain = ms.Count();
    // The sides stand on the base ring at -10000 - 3000 + 50 and rise 50; an arc of radius 25
    // closes them, with its top at -12875.
    draw_drain_port(ms, 10000, 3000, 50);
    QCOMPARE(d.lines(drain),
             QStringList({seg({-25, -12950}, {-25, -12900}), seg({25, -12950}, {25, -12900})}));
    const auto top = d.all<Arc>(Kind::Arc, drain);
    QVERIFY(near(top[0]->center, {0, -12900}) && top[0]->radius == 25);
    QVERIFY(near(top[0]->Center().y + top[0]->radius, -12875));
}

// ------------------------------------------------------------------ anchor bolts and base ring

void TestTab1Drawing::anchorBolt()
{
    const AnchorBolt m48 = get_anchor_bolt_size("M48X5");
    QCOMPARE(m48.A, 300.0);
    QCOMPARE(m48.B, 80.0);
    QCOMPARE(m48.D, 220.0);
    QCOMPARE(m48.G, 52.5);
    QCOMPARE(get_anchor_bolt_size("M36X4").d4, 50.0);
    QCOMPARE(get_anchor_bolt_size("M42X4.5").d4, 60.0);
    // Names are compared exactly, case included. An unknown, lower-case or empty name does not
    // throw but falls back to one fixed row.
    for (const char *other : {"m48x5", "M100X6", ""})
        QCOMPARE(get_anchor_bolt_size(other).G, 102.5);  // the M90X6 row

    Drawing d(false);
    Block &ms = d.ms();
    const double y0 = -12950;
    // The base point is the skirt's outer face on top of the ring, and the side decides the
    // direction of x. The first line is (220 - 12)/2 = 104 long, because the width D = 220 is
    // centred on the skirt's wall; the bolt axis is B = 80 outside the face, at 692.
    draw_anchor_bolt(ms, {612, y0, 0}, "right", m48, 12, 50);
    const QStringList right = d.lines(0, "设备轮廓线");
    QCOMPARE(right.size(), 12);
    QCOMPARE(right[0], seg({612, y0}, {716, y0}));
    QCOMPARE(right[2], seg({716, y0}, {762, y0 + 224}));
    QCOMPARE(right[4], seg({762, y0 + 224}, {762, y0 + 250}));
    QCOMPARE(right[5], seg({659.5, y0 + 224}, {659.5, y0 + 250}));
    QCOMPARE(right[8], seg({642, y0 + 270}, {742, y0 + 270}));
    QCOMPARE(right[11], seg({717.5, y0 + 250}, {717.5, y0 + 270}));
    QCOMPARE(d.lines(0, "中心线"), QStringList({seg({692, y0 + 320}, {692, y0 - 100})}));
    const int left = ms.Count();
    draw_anchor_bolt(ms, {-612, y0, 0}, "left", m48, 12, 50);
    const QStringList mirrored = d.lines(left, "设备轮廓线");
    // The left chair is the right one with x negated: 612 to 716 becomes -612 to -716, with the
    // same heights and the same order of lines.
    QCOMPARE(mirrored[0], seg({-612, y0}, {-716, y0}));
    QCOMPARE(mirrored[8], seg({-642, y0 + 270}, {-742, y0 + 270}));

    const int ring = ms.Count();
    // The ring's outer edge at 716 is where the chairs' first lines end, so the two drawings meet.
    // The bolt hole's line at 663.5 is G = 52.5 inside that edge.
    draw_basic_ring_plate(ms, 600, 10000, 3000, m48, 12, 50);
    QCOMPARE(d.lines(ring),
             QStringList({seg({-716, y0}, {-716, y0 - 50}), seg({716, y0}, {716, y0 - 50}),
                          seg({-716, y0 - 50}, {716, y0 - 50}), seg({-484, y0}, {-484, y0 - 50}),
                          seg({484, y0}, {484, y0 - 50}), seg({-663.5, y0}, {-663.5, y0 - 50}),
                          seg({663.5, y0}, {663.5, y0 - 50})}));
}

// ------------------------------------------------------------------ trays and openings

void TestTab1Drawing::trays_data()
{
    QTest::addColumn<QString>("pan");  // "" without tray sizes
    QTest::addColumn<bool>("inlet_weir");
    QTest::addColumn<QString>("block");
    QTest::addColumn<double>("D");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("text_y");
    const double R = 600, y = -800;
    using L = QStringList;
    // Without tray sizes the template's block is inserted and scaled to a tenth of diameter and
    // spacing. The diameter 1205 shows that the x scale is a whole number, 120 and not 120.5.
    QTest::newRow("template block") << "" << false << "偶数板" << 1205.0 << L{} << y + 150;
    // The downcomer stands Wd2 = 150 inside the wall, at 450, with a weir 50 high. It ends 40
    // above the next tray: -800 - 450 + 40 = -1210. The inlet weir is at -450 + 70 = -380.
    QTest::newRow("flat pan with inlet weir")
        << "平形" << true << "偶数板" << 1200.0
        << L{seg({-380, -750}, {-380, y}), seg({-R, y}, {450, y}), seg({450, y}, {450, -750}),
             seg({450, y}, {450, -1210})}
        << y + 150;
    // Odd trays are the same figure with x negated, so the downcomers of neighbouring trays
    // alternate between the walls.
    QTest::newRow("odd tray mirrored")
        << "平形" << true << "奇数板" << 1200.0
        << L{seg({380, -750}, {380, y}), seg({R, y}, {-450, y}), seg({-450, y}, {-450, -750}),
             seg({-450, y}, {-450, -1210})}
        << y + 150;
    QTest::newRow("flat pan without inlet weir")
        << "平形" << false << "偶数板" << 1200.0
        << L{seg({-R, y}, {450, y}), seg({450, y}, {450, -750}), seg({450, y}, {450, -1210})}
        << y + 150;
    // The tray floor lies 55 above the recess, at -745, so weir and number move up with it. The
    // downcomer's lower end stays at -1210 because it depends on the next tray's level.
    QTest::newRow("recessed pan, the number raised")
        << "凹形" << true << "偶数板" << 1200.0
        << L{seg({-R, y}, {-330, y}), seg({-330, y}, {-330, -745}), seg({-330, -745}, {450, -745}),
             seg({450, -745}, {450, -695}), seg({450, -745}, {450, -1210})}
        << y + 150 + 55;
    // The inlet weir and the recess stand Ls beyond the downcomer: 50/80 up to D 1000.
    QTest::newRow("D 1000, flat") << "平形" << true << "偶数板" << 1000.0
                                  << L{seg({-300, -750}, {-300, y}), seg({-500, y}, {350, y}),
                                       seg({350, y}, {350, -750}), seg({350, y}, {350, -1210})}
                                  << y + 150;
    QTest::newRow("D 2000.5, recessed")
        << "凹形" << false << "偶数板" << 2000.5
        << L{seg({-1000.25, y}, {-710.25, y}), seg({-710.25, y}, {-710.25, -745}),
             seg({-710.25, -745}, {850.25, -745}), seg({850.25, -745}, {850.25, -695}),
             seg({850.25, -745}, {850.25, -1210})}
        << y + 150 + 55;
}

void TestTab1Drawing::trays()
{
    QFETCH(QString, pan);
    QFETCH(bool, inlet_weir);
    QFETCH(QString, block);
    QFETCH(double, D);
    QFETCH(QStringList, lines);
    QFETCH(double, text_y);
    Drawing d;
    Block &ms = d.ms();
    // The template already contains entities, so everything is counted from here.
    const int from = ms.Count();
    std::optional<TraySizes> tbcc;
    if (!pan.isEmpty()) {
        TraySizes t;
        t.syplx = pan;
        t.IF_jky = inlet_weir;
        t.Wd2 = 150;
        t.hw2 = 50;
        t.h02 = 40;
        t.Wd1 = t.hw1 = t.h01 = 1e9;  // the stripping section's sizes must be the ones read
        tbcc = t;
    }
    // An even tray is based on the left wall and an odd one on the right; this point is where the
    // block is inserted.
    const double x0 = block == u"偶数板" ? -D / 2 : D / 2;
    draw_tb_in_cond(ms, D / 2, -800, 4, 450, D, {x0, -800, 0}, block, {20, -650, 0}, tbcc, "2");
    QCOMPARE(d.lines(from), lines);
    const auto refs = d.all<BlockReference>(Kind::BlockReference, from);
    QCOMPARE(int(refs.size()), pan.isEmpty() ? 1 : 0);
    if (!refs.empty()) {
        QCOMPARE(refs[0]->Name(), block);
        QCOMPARE(refs[0]->XScaleFactor(), 120.0);
        QCOMPARE(refs[0]->YScaleFactor(), 45.0);
        QVERIFY(near(refs[0]->InsertionPoint(), {x0, -800}));
    }
    const auto texts = d.all<MText>(Kind::MText, from);
    QCOMPARE(int(texts.size()), 1);
    QCOMPARE(texts[0]->TextString(), QString("4"));
    QVERIFY(near(texts[0]->insertion, {20, text_y}));
}

void TestTab1Drawing::topManholeAndCount()
{
    Drawing d(false);
    Block &ms = d.ms();
    // The centre is halfway between the top tangent line and the first tray, at -800/2, and the
    // returned 2 is the next free mark.
    QCOMPARE(draw_top_manhole(ms, 800, 225, 1), 2);
    QVERIFY(near(d.all<Circle>(Kind::Circle)[0]->center, {0, -400}));
    QCOMPARE(d.lines(0, "中心线"), QStringList({seg({300, -400}, {-300, -400})}));
    QCOMPARE(d.all<MText>(Kind::MText)[0]->TextString(), QString("M1"));
    // These are opening numbers less one, as in N_RENKONG_minus1. An opening at the feed tray 10
    // is stored as 9, and with nine trays above the feed it is not below the bound, so it counts
    // for the lower section.
    const std::vector<long long> openings{2, 9, 17};
    QCOMPARE(cal_SR1(openings, 9), 1);  // strictly above the feed tray
    QCOMPARE(cal_SR1(openings, 10), 2);
    QCOMPARE(cal_SR1(openings, 18), 3);
    QCOMPARE(cal_SR1({}, 10), 0);
}

// ------------------------------------------------------------------ a whole elevation

namespace {
// What the tray stack put where: "tray n: <block> at y, number at y" and the openings.
struct Stack {
    QStringList trays;       // "<n> <block> <y>"
    QStringList numbers;     // "<n> <dy above the tray>"
    QStringList openings;    // "<mark> <y>"
    QStringList spacings;    // "<from y> <to y>" of the dimensions along the right wall
    QStringList wrong_wall;  // trays not based on their wall (even on the left, odd on the right)
};

Stack read_stack(Drawing &d, int from, double R, double H_Cylinder)
{
    Stack s;
    std::map<int, double> level;
    for (BlockReference *b : d.all<BlockReference>(Kind::BlockReference, from)) {
        // Trays are numbered by the order in which their blocks were inserted. This holds only
        // while the stack is drawn from the top down and no other block is inserted after `from`.
        const int n = int(level.size()) + 1;
        level[n] = b->InsertionPoint().y;
        s.trays << QString::number(n) + ' ' + b->Name() + ' ' +
                       QString::number(b->InsertionPoint().y);
        if (b->InsertionPoint().x != (b->Name() == u"偶数板" ? -R : R))
            s.wrong_wall << b->Name();
    }
    for (MText *t : d.all<MText>(Kind::MText, from)) {
        const QString v = t->TextString();
        // Texts starting with M are opening marks. Others count as tray numbers when they match a
        // known level; any remaining text converts to zero or an unknown number and is passed
        // over.
        if (v.startsWith('M'))
            s.openings << QStringLiteral("%1 %2").arg(v).arg(t->insertion.y);
        else if (level.count(v.toInt()))
            s.numbers << QStringLiteral("%1 %2").arg(v).arg(t->insertion.y - level[v.toInt()]);
    }
    for (DimAligned *dim : d.all<DimAligned>(Kind::DimAligned, from))
        if (dim->ext1.x == R && dim->ext2.x == R && near(dim->line_point.x, R + 1000) &&
            dim->ext1.y < 0 && dim->ext1.y > -H_Cylinder)
            s.spacings << QStringLiteral("%1 %2").arg(dim->ext1.y).arg(dim->ext2.y);
    return s;
}
}  // namespace

void TestTab1Drawing::trayStack_data()
{
    QTest::addColumn<int>("NP");
    QTest::addColumn<int>("feed");
    QTest::addColumn<QStringList>("openings");
    QTest::addColumn<QStringList>("trays");   // tray levels, from tray 1
    QTest::addColumn<QStringList>("marks");   // openings with their centres
    QTest::addColumn<QStringList>("raised");  // trays whose number stands 165 above
    // HD 1000, HT1 400, HT2 500, HF 900, HR 800; the marks continue into the bottom space
    // and the skirt (HW 1500, Ha 3000).
    using L = QStringList;
    // Tray 1 is at -HD. The gap above an opening is 800 and the one above the feed tray 900, even
    // when that tray also carries an opening: 9 to 10 runs from -4600 to -5500. An opening's
    // centre is the middle of its gap, so M3 is at -5050.
    QTest::newRow("openings at 3, 10, 17, feed 10")
        << 20 << 10 << L{"3", "10", "17"}
        << L{"-1000", "-1400", "-2200", "-2600", "-3000",  "-3400", "-3800",
             "-4200", "-4600", "-5500", "-6000", "-6500",  "-7000", "-7500",
             "-8000", "-8500", "-9300", "-9800", "-10300", "-10800"}
        << L{"M1 -500", "M2 -1800", "M3 -5050", "M4 -8900", "M5 -11550", "M6 -14550"}
        << L{"1", "2", "3", "5", "7", "9", "11", "13", "15", "16", "17", "19"};
    QTest::newRow("feed tray 2") << 4 << 2 << L{"3"} << L{"-1000", "-1900", "-2700", "-3200"}
                                 << L{"M1 -500", "M2 -2300", "M3 -3950", "M4 -6950"}
                                 << L{"1", "2", "3"};
    QTest::newRow("feed on the last tray, no openings")
        << 4 << 4 << L{} << L{"-1000", "-1400", "-1800", "-2700"}
        << L{"M1 -500", "M2 -3450", "M3 -6450"} << L{"1", "3"};
    // The number of an even tray is also raised when the gap below it is widened, here tray 2
    // above the feed. Odd trays are raised in every row, so only the even ones tell the two
    // conditions apart.
    QTest::newRow("even tray above the feed")
        << 4 << 3 << L{} << L{"-1000", "-1400", "-2300", "-2800"}
        << L{"M1 -500", "M2 -3550", "M3 -6550"} << L{"1", "2", "3"};
    QTest::newRow("two openings in a row")
        << 6 << 6 << L{"3", "4"} << L{"-1000", "-1400", "-2200", "-3000", "-3400", "-4300"}
        << L{"M1 -500", "M2 -1800", "M3 -2600", "M4 -5050", "M5 -8050"} << L{"1", "2", "3", "5"};
}

void TestTab1Drawing::trayStack()
{
    QFETCH(int, NP);
    QFETCH(int, feed);
    QFETCH(QStringList, openings);
    QFETCH(QStringList, trays);
    QFETCH(QStringList, marks);
    QFETCH(QStringList, raised);
    Tab1Params p = fixture_params(false);
    p.NP = NP;
    p.N_FEED = feed;
    // The count is kept separately from the list, so both have to be changed together before the
    // working values are computed.
    p.SR = int(openings.size());
    p.N_RENKONG = openings.isEmpty() ? QStringList{""} : openings;
    p.HD = 1000;
    p.HT1 = 400;
    p.HT2 = 500;
    p.HF = 900;
    p.HR = 800;
    if (openings.isEmpty()) {  // an empty list has one empty piece; the stack counts none
        p.N_RENKONG = {};
    }
    Drawing d;
    const int from = d.ms().Count();
    NoProgress progress;
    const WorkingValues w = working_values(p);
    draw_elevation(*d.doc, p, w, 25, progress);
    // The elevation reports exactly these three values in this order; an additional or missing
    // stage fails here.
    QCOMPARE(progress.values, QList<int>({45, 50, 65}));
    const Stack s = read_stack(d, from, 600, w.H_Cylinder);
    QVERIFY(s.wrong_wall.isEmpty());
    QStringList levels;
    for (const QString &t : s.trays)
        levels << t.section(' ', 2);
    QCOMPARE(levels, trays);
    for (const QString &t : s.trays)
        QCOMPARE(t.section(' ', 1, 1),
                 t.section(' ', 0, 0).toInt() % 2 ? QString("奇数板") : QString("偶数板"));
    QCOMPARE(s.openings, marks);
    QStringList up;
    // A number is either 165 or 150 above its tray; any third distance fails at once.
    for (const QString &n : s.numbers)
        if (n.section(' ', 1) == "165")
            up << n.section(' ', 0, 0);
        else
            QCOMPARE(n.section(' ', 1), QString("150"));
    QCOMPARE(up, raised);
    // One dimension per spacing, none below the last tray; the last tray lies HW above
    // the bottom tangent line.
    QCOMPARE(s.spacings.size(), NP - 1);
    for (int i = 0; i + 1 < NP; ++i)
        QCOMPARE(s.spacings[i], trays[i] + " " + trays[i + 1]);
    // Ties the drawn levels to the separately computed cylinder height: in the first row 12300 -
    // 1500 = 10800.
    QCOMPARE(trays.last().toDouble(), -(w.H_Cylinder - p.HW));
}

void TestTab1Drawing::lowerColumn_data()
{
    QTest::addColumn<bool>("walls");
    QTest::addColumn<bool>("davit");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("walls, davit, A1") << true << true << "A1";
    QTest::newRow("no walls, no davit, A3") << false << false << "A3";
}

void TestTab1Drawing::lowerColumn()
{
    QFETCH(bool, walls);
    QFETCH(bool, davit);
    QFETCH(QString, sheet);
    Tab1Params p = fixture_params(walls);
    // 340 instead of the fixture's 325 keeps positions taken from H1 apart from those computed
    // from the head's own 25 + 300.
    p.H1 = 340;
    p.HD = 1200;
    p.checkBox_IF_noDZ_isChecked = !davit;  // the davit of 500 kg, reach 800: e 250, OD 168
    p.sheet_size = sheet;
    const double t = walls ? 10 : 0, R = 600, R_RK = 225;
    Drawing d;
    const int from = d.ms().Count();
    NoProgress progress;
    WorkingValues w = working_values(p);
    // Set after working_values, which would otherwise overwrite it. The total depends on the
    // cylinder and has to be recomputed with it: 20000 + 340 + 3000 = 23340.
    w.H_Cylinder = 20000;  // as if the trays took 20 m
    w.H_TOTAL = w.H_Cylinder + p.H1 + p.Ha;
    // The scale is passed in as it is and not checked against the height. It matters here because
    // the step DY between paired balloons depends on sheet and scale: 8·25 = 200 on A1, 4.5·50 =
    // 225 on A3.
    const int f = sheet == u"A1" ? 25 : 50;
    draw_elevation(*d.doc, p, w, f, progress);
    const double Hc = 20000, G = -23000, DY = (sheet == u"A1" ? 8 : 4.5) * f;

    // The axis from 1.4·(H1 + 150) down to H1 below the foot, and the overall dimension.
    QVERIFY(d.lines(from, "中心线").contains(seg({0, 686}, {0, -23340})));
    const auto dims = d.all<DimAligned>(Kind::DimAligned, from);
    QVERIFY(std::any_of(dims.begin(), dims.end(), [](DimAligned *x) {
        return near(x->ext1, {0, 340}) && near(x->ext2, {0, -23000}) &&
               near(x->line_point, {1950, 170});
    }));
    QVERIFY(std::any_of(dims.begin(), dims.end(), [](DimAligned *x) {
        return near(x->ext1, {-600, -23000}) && near(x->line_point, {0, -23300});
    }));

    // The balloons: numbers, arrows and landings.
    std::map<QString, std::pair<Point, Point>> b;
    // Keyed by number, a balloon drawn twice would overwrite the first, so the size check counts
    // different numbers. Without a davit number 8 is simply missing and the later ones keep
    // theirs.
    for (MLeader *m : d.all<MLeader>(Kind::MLeader, from))
        b[m->TextString()] = {m->vertices.front(), m->vertices.back()};
    QCOMPARE(int(b.size()), davit ? 16 : 15);
    QCOMPARE(b.count("8"), size_t(davit ? 1 : 0));
    // Height of the head's inner contour at the edge of the top pipe: half of 60.3 is 30.15, which
    // gives about 324.62.
    const double Y4 = 25 + 0.5 * std::sqrt(R * R - 30.15 * 30.15);
    const double Y1 = outlet_axis_y(R, Hc, 25, 60.3, t);
    // Tray 1 is at -1200; seven spacings of 450 and one of 800 lead to tray 9 at -5150. The arrow
    // of balloon 13 ends 400 below it, inside the feed gap.
    const double YF = -1200 - 7 * 450 - 800;
    const struct {
        const char *n;
        Point arrow, landing;
    } want[] = {
        {"1", {25, G + 100}, {300, G + 100 + 500}},
        {"2", {R + 80 + t, G + 320}, {R + 1500, G + 50 + 300 + 680}},
        {"3",
         {-R_RK / 2, -Hc - 2250 + std::sqrt(R_RK * R_RK - R_RK * R_RK / 4)},
         {-R - 650, -Hc - 2250 + std::sqrt(R_RK * R_RK - R_RK * R_RK / 4) + 300 + 680}},
        {"4", {R + t, -Hc - 2250}, {R + 1500, -Hc - 2250 + 680}},
        {"5", {R + t, 25}, {R + 1500 + t, 2.8 * 340}},
        {"6", {-R - 150 - t, -Hc + 750}, {-R - 650 - t, -Hc + 750 + 680}},
        {"7", {-R - 650 - t, -Hc + 1430}, {-R - 650 - t, -Hc + 1430 + DY}},
        {"8", {-R - 250 + 84 - t, 2.25 * 340}, {0, 3.5 * 340}},
        {"9", {0, Y4 + 150 + t}, {R + 1500, 5 * 340 + 150 + t}},
        {"10", {R + 1500, 1850 + t}, {R + 1500, 1850 + t - DY}},
        {"11", {R + 150 + t, -600}, {R + 1500 + t, -300}},
        {"12", {R + 1500 + t, -300}, {R + 1500 + t, -300 - DY}},
        {"13", {R + 150 + t, YF - 400}, {R + 1500 + t, YF - 200}},
        {"14", {R + 1500 + t, YF - 200}, {R + 1500 + t, YF - 200 - DY}},
        {"15", {R + 150 + t, Y1}, {R + 1500 + t, -Hc - 510}},
        {"16", {R + 1500 + t, -Hc - 510}, {R + 1500 + t, -Hc - 510 - DY}},
    };
    for (const auto &x : want) {
        if (!b.count(x.n))
            continue;
        const auto [arrow, landing] = b[x.n];
        QVERIFY2(
            near(arrow, x.arrow, 1e-6) && near(landing, x.landing, 1e-6),
            qPrintable(QStringLiteral("balloon %1: %2 → %3").arg(x.n, pt(arrow), pt(landing))));
    }
    // The foot: both anchor chairs on the base ring at the skirt's outer faces.
    const QStringList outline = d.lines(from, "设备轮廓线");
    // The chairs have to start at the skirt's outer face, so the wall enters twice: it shifts the
    // start by t and shortens the line to (220 - t)/2. With t = 10 that is 610 to 715, without
    // walls 600 to 710.
    QVERIFY(outline.contains(seg({R + t, G + 50}, {R + t + (220 - t) / 2, G + 50})));
    QVERIFY(outline.contains(seg({-R - t, G + 50}, {-R - t - (220 - t) / 2, G + 50})));
}

void TestTab1Drawing::outletWithoutSleeve()
{
    Tab1Params p = fixture_params();
    // The missing sleeve stops the whole elevation with a message meant for the user, which names
    // the nozzle and prints its size with one decimal. Only the text is checked, not what had been
    // drawn by then.
    p.main_tube_flange.N1.DN = 30;  // between the sleeve rows
    Drawing d;
    NoProgress progress;
    try {
        draw_elevation(*d.doc, p, working_values(p), 25, progress);
        QFAIL("drawn without a sleeve");
    } catch (const std::exception &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("塔釜出料管N1的公称直径DN30.0没有对应的引出管规格"));
    }
}

QTEST_MAIN(TestTab1Drawing)
#include "test_tab1_drawing.moc"
