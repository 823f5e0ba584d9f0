// The tab-3 input check without its window: the eight texts in, the problem lines out, in
// the order the display numbers them.
#include <QtTest>

#include "core/textnum.h"
#include "support/check_lines.h"
#include "support/help_table.h"
#include "tab3_plate_by_plate/tab3_check.h"

using vm::tab3::check_tab3;
using vm::tab3::Tab3Inputs;

namespace {

// The worked column: its lines meet at xe 0.4592, below the curve there.
Tab3Inputs good_input()
{
    return {"0.5", "0.95", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"};
}

// "key=value" changes to the good input.
void apply(Tab3Inputs &in, const QString &change)
{
    const qsizetype eq = change.indexOf('=');
    const QString key = change.left(eq);
    const QMap<QString, QString *> texts = {
        {"xf", &in.xf},        {"xd", &in.xd},        {"xw", &in.xw},      {"alpha", &in.alpha},
        {"dk", &in.distill_k}, {"db", &in.distill_b}, {"sk", &in.strip_k}, {"sb", &in.strip_b}};
    if (!texts.contains(key))
        qFatal("unknown key %s", qPrintable(key));
    *texts[key] = change.mid(eq + 1);
}

}  // namespace

class TestTab3Check : public QObject {
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void help_lists_every_line_data();
    void help_lists_every_line();
};

void TestTab3Check::problems_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;
    // Lines meeting at xe 0.5, ye 0.75.
    const L half{"dk=0.5", "db=0.5", "sk=1.5", "sb=0"};

    QTest::newRow("good") << L{} << L{};
    QTest::newRow("every field empty")
        << L{"xf=", "xd=", "xw=", "alpha=", "dk=", "db=", "sk=", "sb="}
        << L{"进料组成中含有非数字(或空)",   "塔顶组成中含有非数字(或空)",
             "塔底组成中含有非数字(或空)",   "平均相对挥发度中含有非数字(或空)",
             "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
             "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)"};
    QTest::newRow("not numbers: nan, inf, overflow, unit, inner blank, blank, -Infinity")
        << L{"xf=nan", "xd=inf", "xw=1e400", "alpha=2.5x", "dk=0. 6667", "db= ", "sk=-Infinity"}
        << L{"进料组成中含有非数字(或空)",
             "塔顶组成中含有非数字(或空)",
             "塔底组成数值过大",
             "平均相对挥发度中含有非数字(或空)",
             "精馏线斜率中含有非数字(或空)",
             "精馏线截距中含有非数字(或空)",
             "提馏线斜率中含有非数字(或空)"};
    QTest::newRow("overflowing literals: too large, not no number")
        << L{"xf=1e309", "alpha=1" + QString(309, u'0'), "db=-1e999", "sb=-1e309"}
        << L{"进料组成数值过大", "平均相对挥发度数值过大", "精馏线截距绝对值过大",
             "提馏线截距绝对值过大"};
    QTest::newRow("full-width digits, blanks around, underscores")
        << L{"xf=０.５", "xd= 0.95 ", "xw=\u30000.05", "alpha=2.5\t", "dk=0.666_7"} << L{};

    // Compositions.
    QTest::newRow("compositions 1 and 0 pass") << L{"xd=1", "xw=0"} << L{};
    QTest::newRow("compositions outside 0 to 1")
        << L{"xf=1.2", "xd=1.0001", "xw=-0.01"}
        << L{"进料组成xf必须在0到1之间", "塔顶组成xd必须在0到1之间", "塔底组成xw必须在0到1之间",
             "轻组分xf不能大于等于xd"};
    QTest::newRow("xf equals xd") << L{"xf=0.95"} << L{"轻组分xf不能大于等于xd"};
    QTest::newRow("xw above xd, xe below xw")
        << L{"xw=0.96"}
        << L{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd", "操作线交点xe必须在xw与xd之间"};

    // The operating lines.
    QTest::newRow("equal slopes written apart")
        << L{"dk=6.667e-1", "sk=0.66670"} << L{"操作线斜率不能相等"};
    // A relative volatility of 1 or less is refused, and the curve is not tested with it.
    QTest::newRow("alpha -2.5") << L{"alpha=-2.5"} << L{"相对挥发度α必须大于1"};
    QTest::newRow("alpha 0, which would read as a pinch")
        << L{"alpha=0"} << L{"相对挥发度α必须大于1"};
    QTest::newRow("alpha 1") << L{"alpha=1"} << L{"相对挥发度α必须大于1"};
    QTest::newRow("alpha -1e308") << L{"alpha=-1e308"} << L{"相对挥发度α必须大于1"};
    QTest::newRow("alpha just above 1")
        << half + L{"alpha=1.0000001"} << L{"操作线与相平衡线相交（R≤Rmin）"};
    QTest::newRow("alpha -1 at the zero denominator, the alpha rule alone")
        << half + L{"alpha=-1"} << L{"相对挥发度α必须大于1"};
    QTest::newRow("alpha 3 with a zero denominator at xe -0.5")
        << L{"dk=1", "db=0", "sk=3", "sb=1", "alpha=3"}
        << L{"相对挥发度使相平衡方程在操作线交点处分母为零", "操作线交点xe必须在xw与xd之间"};
    QTest::newRow("ye equals the curve at xe")
        << half + L{"alpha=3"} << L{"操作线与相平衡线相交（R≤Rmin）"};
    QTest::newRow("ye just below the curve") << half + L{"alpha=3.01"} << L{};
    QTest::newRow("xe below xw") << L{"xw=0.46"} << L{"操作线交点xe必须在xw与xd之间"};
    QTest::newRow("xe at xw passes") << L{"xw=0.4592"} << L{};
    // The line rules need the lines and alpha; only the xe bound needs xd and xw as well.
    QTest::newRow("xd missing: the pinch is still found")
        << L{"xd=", "alpha=1.2"}
        << L{"塔顶组成中含有非数字(或空)", "操作线与相平衡线相交（R≤Rmin）"};

    QTest::newRow("several problems, in rule order")
        << L{"xf=a", "xd=1.5", "xw=-0.1", "sk=0.6667", "alpha=0.5"}
        << L{"进料组成中含有非数字(或空)", "塔顶组成xd必须在0到1之间", "塔底组成xw必须在0到1之间",
             "相对挥发度α必须大于1", "操作线斜率不能相等"};
}

void TestTab3Check::problems()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    Tab3Inputs in = good_input();
    for (const QString &c : changes)
        apply(in, c);
    const vm::Problems got = check_tab3(in);
    QCOMPARE(got.messages(), expected);
    QCOMPARE(got.lines(), vm_test::numbered(expected));
}

// Every line of the table above stands word for word in help 5 §6, which says when it shows.
void TestTab3Check::help_lists_every_line_data() { problems_data(); }

void TestTab3Check::help_lists_every_line()
{
    QFETCH(QStringList, expected);
    vm_test::expect_listed(QStringLiteral("5逐板计算理论板/5逐板计算理论板.html"), expected);
}

QTEST_MAIN(TestTab3Check)
#include "test_tab3_check.moc"
