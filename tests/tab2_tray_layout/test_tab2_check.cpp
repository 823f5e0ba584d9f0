// The tray input check without its window: the form's texts in, the problem lines out, in
// the order the board numbers them.
#include <QtTest>

#include "core/textnum.h"
#include "support/check_lines.h"
#include "support/help_table.h"
#include "tab2_tray_layout/tab2_check.h"

using vm::tab2::check_tab2;
using vm::tab2::Tab2Inputs;

namespace {

// These three names serve both as the good tray's layout and after "layout=" in the rows, so the
// arrangement is spelled in one place.
const QString kStaggered = QStringLiteral("正三角叉排");
const QString kInLine = QStringLiteral("正三角顺排");
const QString kIsosceles = QStringLiteral("等腰三角叉排");

// A tray of diameter 1000 that passes, staggered holes of 5 at 15.
Tab2Inputs good_tray()
{
    Tab2Inputs in;
    in.D = "1000";
    in.d0 = "5";
    in.t = "15";
    in.Wc = "50";
    // Ws2 is the field the key "Ws'" reaches. With these values both calming lines lie inside: 50
    // < 120 + 70 < 950, and 2·120 + 70 + 70 = 380 stays under 1000.
    in.Ws = in.Ws2 = "70";
    // The chord that Wd 120 cuts off the circle: 2·√(500² − 380²) = 649.923. Rows may still change
    // one of the two alone; "just inside the bounds" expects no line for a pair that does not
    // match.
    in.lw = "649.923";
    in.Wd = "120";
    in.layout = kStaggered;
    in.cat = "A";
    in.pieces = "整块式";
    return in;
}

// "key=value" changes to the good tray; the keys are the form's symbols.
void apply(Tab2Inputs &in, const QString &change)
{
    // A change needs its '='. Without one, indexOf gives -1 and both left and mid return the whole
    // text, so "t" would be key and value at once. An empty value, as in "d0=", empties the field.
    const qsizetype eq = change.indexOf('=');
    const QString key = change.left(eq);
    // The map points into the caller's struct, so the assignment at the end changes the tray
    // itself; it is rebuilt for each call because the addresses belong to that one tray.
    const QMap<QString, QString *> texts = {
        {"D", &in.D},          {"d0", &in.d0}, {"t", &in.t},           {"t'", &in.t1},
        {"h'", &in.h1},        {"Wc", &in.Wc}, {"Ws", &in.Ws},         {"Ws'", &in.Ws2},
        {"lw", &in.lw},        {"Wd", &in.Wd}, {"layout", &in.layout}, {"cat", &in.cat},
        {"pieces", &in.pieces}};
    // Handled before the lookup because "base" sets a flag and no text. "Wd" marks lw as derived;
    // any other value marks Wd.
    if (key == "base") {  // the field typed: the other one is derived from it
        (change.mid(eq + 1) == "Wd" ? in.lw_derived : in.wd_derived) = true;
        return;
    }
    // Ends the whole run, so a mistyped key in a row cannot pass as a test of the unchanged tray.
    if (!texts.contains(key))
        qFatal("unknown key %s", qPrintable(key));
    *texts[key] = change.mid(eq + 1);
}

}  // namespace

// One table drives two tests: problems() applies a row's changes and compares the check's answer,
// and the help test looks up the same expected lines in the help page. A new message therefore
// needs both a row here and its line in the help.
class TestTab2Check : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row.
    void problems_data();
    void problems();
    void help_lists_every_line_data();
    void help_lists_every_line();
    void diameter_not_a_number();
};

void TestTab2Check::problems_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;
    // Named by field and fault: _text for no number, _small and _big for the bounds. Messages that
    // just one row expects are written out in that row.
    const QString d0_text = "【开孔区】孔径d0中含有非数字(或空)",
                  t_text = "【开孔区】孔心距t中含有非数字(或空)",
                  t1_text = "【开孔区】等腰三角形底边长t'中含有非数字(或空)",
                  h1_text = "【开孔区】等腰三角形高h'中含有非数字(或空)",
                  wc_text = "【无效区】无效区宽度Wc中含有非数字(或空)",
                  wc_small = "【无效区】无效区宽度Wc过小，注：软件中长度单位均为mm",
                  wc_big = "【无效区】无效区宽度Wc不能大于等于塔板半径",
                  ws_text = "【安定区】溢流堰前安定区宽度Ws中含有非数字(或空)",
                  ws_small = "【安定区】安定区宽度Ws过小，注：软件中长度单位均为mm",
                  ws_big = "【安定区】安定区宽度Ws不能大于等于塔板半径",
                  ws2_text = "【安定区】进口堰后安定区宽度Ws'中含有非数字(或空)",
                  ws2_small = "【安定区】安定区宽度Ws'过小，注：软件中长度单位均为mm",
                  ws2_big = "【安定区】安定区宽度Ws'不能大于等于塔板半径",
                  lw_text = "【溢流区】堰长lw中含有非数字(或空)",
                  lw_big = "【溢流区】堰长lw不能大于等于塔板直径",
                  lw_small = "【溢流区】堰长lw过小，注：软件中长度单位均为mm",
                  wd_text = "【溢流区】降液管宽度Wd中含有非数字(或空)",
                  wd_big = "【溢流区】降液管宽度Wd不能大于等于塔板半径",
                  wd_small = "【溢流区】降液管宽度Wd过小，注：软件中长度单位均为mm",
                  t_le_d0 = "【开孔区】孔中心距t不能小于等于孔直径d0",
                  t1_le_d0 = "【开孔区】等腰三角形底边长t'不能小于等于孔直径d0",
                  h1_small = "【开孔区】等腰三角形高h'过小，注：软件中长度单位均为mm",
                  t1_small = "【开孔区】等腰三角形底边长t'过小，注：软件中长度单位均为mm",
                  t_small = "【开孔区】孔中心距t过小，注：软件中长度单位均为mm",
                  d0_small = "【开孔区】孔径d0过小，注：软件中长度单位均为mm",
                  outlet_off = "【安定区】溢流堰前安定区边线超出开孔区，须满足Wc<Wd+Ws<D-Wc",
                  inlet_off = "【安定区】进口堰后安定区边线超出开孔区，须满足Wc<Wd+Ws'<D-Wc",
                  cross = "【安定区】两侧安定区边线重合或交叉，须满足2Wd+Ws+Ws'<D",
                  overlap = "【开孔区】等腰三角形排列的相邻孔中心距不能小于等于孔直径d0",
                  too_many = "【开孔区】开孔数超过2000000个，请增大孔间距";
    const L empty{"d0=", "t=", "t'=", "h'=", "Wc=", "Ws=", "Ws'=", "lw=", "Wd="};
    // t is emptied to show that this arrangement does not need it. Neighbouring holes are √(10² +
    // 17²) ≈ 19.7 apart, well over d0 5.
    const L isosceles{"layout=" + kIsosceles, "t=", "t'=20", "h'=17"};

    QTest::newRow("good tray") << L{} << L{};
    QTest::newRow("in line, B at the centre, in five pieces")
        << L{"layout=" + kInLine, "cat=B", "pieces=5"} << L{};
    QTest::newRow("good isosceles tray") << isosceles << L{};

    // Which spacing must be a number follows the arrangement.
    QTest::newRow("every field empty, equilateral")
        << empty << L{d0_text, t_text, wc_text, ws_text, ws2_text, lw_text, wd_text};
    QTest::newRow("every field empty, isosceles")
        << empty + L{"layout=" + kIsosceles}
        << L{d0_text, t1_text, h1_text, wc_text, ws_text, ws2_text, lw_text, wd_text};
    // 1e400 is a well-formed number beyond the range of a double, so it gets the "too large" line;
    // nan, inf and -Infinity count as text that is no number.
    QTest::newRow("not numbers: nan, inf, blank, unit, the no-root text; an overflow")
        << L{"d0=nan", "t=inf", "Wc=1e400", "Ws= ", "Ws'=-Infinity", "lw=无实数解", "Wd=120mm"}
        << L{d0_text, t_text, "【无效区】无效区宽度Wc数值过大", ws_text, ws2_text,
             lw_text, wd_text};
    QTest::newRow("overflowing literals")
        << L{"d0=1e309", "t'=1e309",   "layout=" + kIsosceles,     "h'=17",
             "t=",       "Ws'=-1e309", "Wd=1" + QString(400, u'0')}
        << L{"【开孔区】孔径d0数值过大", "【开孔区】等腰三角形底边长t'数值过大",
             "【安定区】进口堰后安定区宽度Ws'绝对值过大", "【溢流区】降液管宽度Wd数值过大"};
    // A derived lw or Wd without a value: the fault is the typed field's, named as such.
    QTest::newRow("Wd 1e9, lw derived")
        << L{"base=Wd", "Wd=1000000000", "lw=无实数解"}
        << L{"【溢流区】降液管宽度Wd过大，无法由其算出堰长lw", wd_big};
    // The chord would need the root of 500² − 2000², which is negative. The line about the
    // derivation takes the place of lw_text, and Wd's own bound is reported after it.
    QTest::newRow("Wd below 0, lw derived")
        << L{"base=Wd", "Wd=-1500", "lw=无实数解"}
        << L{"【溢流区】由降液管宽度Wd无法算出堰长lw", wd_small};
    QTest::newRow("lw 1e9, Wd derived")
        << L{"base=lw", "lw=1000000000", "Wd=无实数解"}
        << L{lw_big, "【溢流区】堰长lw过大，无法由其算出降液管宽度Wd"};
    QTest::newRow("lw below -D, Wd derived")
        << L{"base=lw", "lw=-1500", "Wd=无实数解"}
        << L{lw_small, "【溢流区】由堰长lw无法算出降液管宽度Wd"};
    // With the typed field itself unreadable there is nothing to derive from, so both fields get
    // the plain line.
    QTest::newRow("typed field no number, lw derived")
        << L{"base=Wd", "Wd=", "lw="} << L{lw_text, wd_text};
    QTest::newRow("derivation off: the field's own message")
        << L{"Wd=1000000000", "lw=无实数解"} << L{lw_text, wd_big};
    // All five texts must read as the good tray's own numbers: 50, 70, 70, 649.923 and 120.
    QTest::newRow("full-width digits, blanks around, underscores")
        << L{"Wc=５０", "Ws= 70 ", "Ws'=\u300070", "lw=649.923\t", "Wd=1_20"} << L{};

    // Each bound is refused where it lies exactly, in each field's own order of tests.
    QTest::newRow("at the lower bounds") << L{"Wc=1", "Ws=1", "Ws'=1", "lw=1", "Wd=1"}
                                         << L{wc_small, ws_small, ws2_small, lw_small, wd_small};
    QTest::newRow("at the radius and the diameter")
        << L{"Wc=500", "Ws=500", "Ws'=500", "lw=1000", "Wd=500"}
        << L{wc_big, ws_big, ws2_big, lw_big, wd_big};
    // The drawing rules pass here too: Wd + Ws = 2.000002 is still above Wc = 1.000001.
    QTest::newRow("just inside the bounds")
        << L{"Wc=1.000001", "Ws=1.000001", "Ws'=1.000001", "lw=999.999", "Wd=1.000001"} << L{};
    QTest::newRow("a negative width is too small") << L{"Wc=-50"} << L{wc_small};

    // Holes.
    QTest::newRow("t equals d0") << L{"t=5"} << L{t_le_d0};
    // 1 is greater than 0.1, so the rule t > d0 keeps silent and the two lower bounds show alone.
    QTest::newRow("t 1 and d0 0.1, each at its bound")
        << L{"t=1", "d0=0.1"} << L{t_small, d0_small};
    QTest::newRow("t 1.001 and d0 0.11 pass") << L{"t=1.001", "d0=0.11"} << L{};
    QTest::newRow("isosceles: t' equals d0") << isosceles + L{"t'=5"} << L{t1_le_d0};
    QTest::newRow("isosceles: t' and h' 1, d0 0.1")
        << isosceles + L{"t'=1", "h'=1", "d0=0.1"} << L{h1_small, t1_small, d0_small};
    // The other arrangement's fields: their text is not required, their number is compared.
    QTest::newRow("staggered: t' letters ignored, h' number compared")
        << L{"t'=x", "h'=0.5"} << L{h1_small};
    QTest::newRow("isosceles: t compared with d0") << isosceles + L{"t=3"} << L{t_le_d0};

    // Trays the rules pass but that cannot be drawn; these rules wait for every other one.
    QTest::newRow("calming lines in the edge zone")
        << L{"Wc=200", "Wd=100"} << L{outlet_off, inlet_off};
    QTest::newRow("outlet line only") << L{"Wc=200", "Wd=100", "Ws'=150"} << L{outlet_off};
    // 2·300 + 200 + 200 is exactly 1000: lines that merely coincide are refused as well.
    QTest::newRow("calming lines meet") << L{"Wd=300", "Ws=200", "Ws'=200"} << L{cross};
    // t' 6 passes against d0 5 by itself, but the slanted neighbour is √(3² + 2²) ≈ 3.6 away.
    QTest::newRow("isosceles holes overlap") << isosceles + L{"t'=6", "h'=2"} << L{overlap};
    // The band is 4000 − 2·560 − 240 = 2640 long and at least 2·√(1900² − 1320²) ≈ 2733 high. At
    // 2²·√3/2 ≈ 3.46 mm² per hole that is already about 2.08 million.
    QTest::newRow("more than 2000000 holes")
        << L{"D=4000", "Wc=100", "Wd=560", "Ws=120", "Ws'=120", "d0=1", "t=2"} << L{too_many};
    QTest::newRow("drawing rules wait for the field rules")
        << L{"Wc=200", "Wd=100", "d0="} << L{d0_text};

    // d0 comes last although it is the form's first hole field: its lower bound is tested after
    // the widths, while an unreadable t is reported at the start.
    QTest::newRow("several problems, in rule order")
        << L{"d0=0.05", "t=", "Wc=abc", "Ws'=0", "lw=-5", "Wd=600"}
        << L{t_text, wc_text, ws2_small, lw_small, wd_big, d0_small};
}

void TestTab2Check::problems()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    Tab2Inputs in = good_tray();
    // Changes apply in order and a later one wins; rows such as isosceles + "t'=5" rely on that.
    for (const QString &c : changes)
        apply(in, c);
    const vm::Problems got = check_tab2(in);
    // The bare messages are compared first, then the same texts in their numbered form.
    QCOMPARE(got.messages(), expected);
    QCOMPARE(got.lines(), vm_test::numbered(expected));
}

// The diameter comes from a list of numbers; a text that is none stops the check.
void TestTab2Check::diameter_not_a_number()
{
    Tab2Inputs in = good_tray();
    in.D = "";
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, check_tab2(in));
}

// Every line of the table above stands word for word in help 4.3, which says when it shows.
void TestTab2Check::help_lists_every_line_data() { problems_data(); }

// The changes column goes unused here; rows that expect no problem have nothing to look up.
void TestTab2Check::help_lists_every_line()
{
    QFETCH(QStringList, expected);
    vm_test::expect_listed(QStringLiteral("4板式塔塔板布置图/4.3数据检查信息.html"), expected);
}

// The .moc included below must stay: the Q_OBJECT class is defined in a .cpp, and its meta-object
// code gets into the build through that include.
QTEST_MAIN(TestTab2Check)
#include "test_tab2_check.moc"
