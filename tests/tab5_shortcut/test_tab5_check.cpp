// The tab-5 input check without its window: the form's texts in, the problem lines out, in
// the order the display numbers them; reported, or silent as the live recompute asks.
#include <QtTest>

#include "core/textnum.h"
#include "support/check_lines.h"
#include "support/help_table.h"
#include "tab5_shortcut/tab5_check.h"

using vm::tab5::check_tab5;
using vm::tab5::Tab5Inputs;

namespace {

// A column that passes, with the Gilliland point the form computes for it.
Tab5Inputs good_input()
{
    Tab5Inputs in;
    in.xf = "0.5";
    in.xd = "0.95";
    in.xw = "0.05";
    in.alpha = "2.5";
    in.q = "1";
    in.r_vs_rmin = "1.5";
    in.jll_x = "0.2";
    in.jll_y = "0.4";
    return in;
}

// "key=value" changes to the good input; "report=0" asks for the silent check.
void apply(Tab5Inputs &in, bool &report, const QString &change)
{
    const qsizetype eq = change.indexOf('=');
    const QString key = change.left(eq), v = change.mid(eq + 1);
    const QMap<QString, QString *> texts = {{"xf", &in.xf},   {"xd", &in.xd},
                                            {"xw", &in.xw},   {"alpha", &in.alpha},
                                            {"q", &in.q},     {"R/Rmin", &in.r_vs_rmin},
                                            {"X", &in.jll_x}, {"Y", &in.jll_y}};
    if (texts.contains(key))
        *texts[key] = v;
    else if (key == "manual")
        in.manual = v == "1";
    else if (key == "report")
        report = v == "1";
    else
        qFatal("unknown key %s", qPrintable(key));
}

}  // namespace

class TestTab5Check : public QObject {
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void help_lists_every_line_data();
    void help_lists_every_line();
};

void TestTab5Check::problems_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;
    const QString manual_y_range = "自定义吉利兰Y值超出范围，请检查参数设置",
                  y_range = "计算出的吉利兰Y值超出范围，请检查参数设置",
                  x_range = "计算出的吉利兰X值超出范围，请检查参数设置";
    const L empty{"xf=", "xd=", "xw=", "alpha=", "q=", "R/Rmin=", "X=", "Y="};
    const L six_texts{"进料组成中含有非数字(或空)",   "塔顶组成中含有非数字(或空)",
                      "塔底组成中含有非数字(或空)",   "平均相对挥发度中含有非数字(或空)",
                      "进料热状态中含有非数字(或空)", "R/Rmin中含有非数字(或空)"};

    QTest::newRow("good") << L{} << L{};
    QTest::newRow("good, Y by hand") << L{"manual=1"} << L{};
    QTest::newRow("every field empty, Y by hand")
        << empty + L{"manual=1"}
        << six_texts + L{"自定义吉利兰Y值中含有非数字(或空)", "吉利兰X值中含有非数字(或空)"};
    // A computed Y that is no number has no line of its own.
    QTest::newRow("every field empty, Y computed")
        << empty << six_texts + L{"吉利兰X值中含有非数字(或空)"};
    QTest::newRow("silent: the Gilliland boxes are left out")
        << empty + L{"manual=1", "report=0"} << six_texts;
    QTest::newRow("silent: their ranges too") << L{"report=0", "manual=1", "X=5", "Y=1"} << L{};
    QTest::newRow("not numbers: nan, inf, overflow, unit, inner blank, -Infinity")
        << L{"xf=nan", "xd=inf", "xw=1e400", "alpha=2.5x", "q=1 0", "R/Rmin=-Infinity"}
        << L{"进料组成中含有非数字(或空)",
             "塔顶组成中含有非数字(或空)",
             "塔底组成数值过大",
             "平均相对挥发度中含有非数字(或空)",
             "进料热状态中含有非数字(或空)",
             "R/Rmin中含有非数字(或空)"};
    QTest::newRow("overflowing literals: too large, not no number")
        << L{"q=-1e309", "manual=1", "Y=1e309", "X=1e999"}
        << L{"进料热状态绝对值过大", "自定义吉利兰Y值数值过大", "吉利兰X值数值过大"};
    QTest::newRow("full-width digits, blanks around, underscores")
        << L{"xf=０.５", "xd= 0.95 ", "xw=\u30000.05", "q=1_0", "R/Rmin=1.5\t"} << L{};

    // Compositions: the three relations, then each inside the open interval 0..1.
    QTest::newRow("xf equals xw") << L{"xf=0.05"} << L{"轻组分xf不能小于等于xw"};
    QTest::newRow("xf equals xd") << L{"xf=0.95"} << L{"轻组分xf不能大于等于xd"};
    QTest::newRow("xw above xd") << L{"xw=0.96"}
                                 << L{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd"};
    QTest::newRow("compositions 0 and 1 are refused")
        << L{"xd=1", "xw=0"} << L{"塔顶组成要大于0小于1", "塔底组成要大于0小于1"};
    QTest::newRow("compositions just inside pass") << L{"xd=0.9999", "xw=0.0001"} << L{};
    QTest::newRow("xf above 1") << L{"xf=1.5"}
                                << L{"轻组分xf不能大于等于xd", "进料组成要大于0小于1"};

    // R/Rmin, alpha and q.
    QTest::newRow("R/Rmin and alpha 1 are refused")
        << L{"R/Rmin=1", "alpha=1"} << L{"R/Rmin要大于1", "相对挥发度要大于1"};
    QTest::newRow("R/Rmin and alpha just above 1") << L{"R/Rmin=1.0001", "alpha=1.0001"} << L{};
    QTest::newRow("q 100") << L{"q=100"} << L{"进料热状态q过大"};
    QTest::newRow("q -100") << L{"q=-100"} << L{"进料热状态q过小"};
    QTest::newRow("q just below 100") << L{"q=99.99"} << L{};

    // The Gilliland boxes: X and a computed Y in 0.01..1, a Y by hand below 1.
    QTest::newRow("X and Y at their bounds") << L{"X=0.01", "Y=1"} << L{};
    QTest::newRow("X and Y at the other bounds") << L{"X=1", "Y=0.01"} << L{};
    QTest::newRow("X and Y just outside") << L{"X=1.0001", "Y=0.0099"} << L{y_range, x_range};
    QTest::newRow("Y by hand 1 is refused") << L{"manual=1", "Y=1"} << L{manual_y_range};
    QTest::newRow("Y by hand at 0.01 passes") << L{"manual=1", "Y=0.01"} << L{};
    QTest::newRow("Y by hand below 0.01") << L{"manual=1", "Y=0.0099"} << L{manual_y_range};

    QTest::newRow("several problems, in rule order")
        << L{"xf=", "xd=1", "R/Rmin=1", "q=100", "X=", "manual=1", "Y=2"}
        << L{"进料组成中含有非数字(或空)",
             "吉利兰X值中含有非数字(或空)",
             "塔顶组成要大于0小于1",
             "R/Rmin要大于1",
             manual_y_range,
             "进料热状态q过大"};
}

void TestTab5Check::problems()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    Tab5Inputs in = good_input();
    bool report = true;
    for (const QString &c : changes)
        apply(in, report, c);
    const vm::Problems got = check_tab5(in, report);
    QCOMPARE(got.messages(), expected);
    QCOMPARE(got.lines(), vm_test::numbered(expected));
}

// Every line of the table above stands word for word in help 7 §8, which says when it shows.
void TestTab5Check::help_lists_every_line_data() { problems_data(); }

void TestTab5Check::help_lists_every_line()
{
    QFETCH(QStringList, expected);
    vm_test::expect_listed(QStringLiteral("7简洁计算理论板/7简洁计算理论板.html"), expected);
}

QTEST_MAIN(TestTab5Check)
#include "test_tab5_check.moc"
