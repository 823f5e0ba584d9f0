// The tab-4 input check without its window: the form's texts and the equilibrium table's
// cells in, the problem lines out in the order the display numbers them, and the points the
// table gives once its texts have passed.
#include <QtTest>

#include "core/textnum.h"
#include "support/check_lines.h"
#include "support/help_table.h"
#include "tab4_graphical/tab4_check.h"

using vm::tab4::check_tab4;
using vm::tab4::Tab4Check;
using vm::tab4::Tab4Inputs;

namespace {

// The worked column: lines 0.6x+0.38 and 1.5x-0.025 meet at xe 0.45, below the curve.
Tab4Inputs good_input()
{
    Tab4Inputs in;
    in.xd = "0.95";
    in.xw = "0.05";
    in.distill_k = "0.6";
    in.distill_b = "0.38";
    in.strip_k = "1.5";
    in.strip_b = "-0.025";
    in.table = {{"0.1", "0.3", "0.6"}, {"0.3", "0.6", "0.85"}};
    return in;
}

// "key=value" changes to the form's texts; "x=a|b|c" and "y=…" replace a table row.
void apply(Tab4Inputs &in, const QString &change)
{
    const qsizetype eq = change.indexOf('=');
    const QString key = change.left(eq), v = change.mid(eq + 1);
    const QMap<QString, QString *> texts = {{"xd", &in.xd},        {"xw", &in.xw},
                                            {"dk", &in.distill_k}, {"db", &in.distill_b},
                                            {"sk", &in.strip_k},   {"sb", &in.strip_b}};
    if (texts.contains(key))
        *texts[key] = v;
    else if (key == "x" || key == "y")
        in.table[key == "x" ? 0 : 1] = v.split('|');
    else
        qFatal("unknown key %s", qPrintable(key));
}

// The points as "(x, y)" in table order, "none" when the check gives none.
QString points_text(const Tab4Check &c)
{
    if (!c.equilibrium)
        return "none";
    QStringList l;
    for (const auto &[x, y] : *c.equilibrium)
        l << "(" + vm::float_text(x) + ", " + vm::float_text(y) + ")";
    return l.join(' ');
}

}  // namespace

class TestTab4Check : public QObject {
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void help_lists_every_line_data();
    void help_lists_every_line();
};

void TestTab4Check::problems_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("points");
    using L = QStringList;
    const QString worked = "(0.0, 0.0) (0.1, 0.3) (0.3, 0.6) (0.6, 0.85) (1.0, 1.0)";
    const QString bad_cell = "VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列",
                  out_of_range = "VLE中存在小于0或大于1的数据，注：0~1，不是百分比",
                  too_few = "VLE数据：数据点过少",
                  duplicate = "VLE数据：x或y数据行中含有重复值，请检查数据",
                  no_value = "操作线数据或VLE数据有误，请核验",
                  pinch = "操作线与相平衡线相交（R≤Rmin）";

    // The table's reading: cut to its filled columns, the corners added where missing.
    QTest::newRow("worked example") << L{} << L{} << worked;
    QTest::newRow("blank columns around, corners typed")
        << L{"x=| |0|0.1|0.3|0.6|1|", "y=|\t|0.0|0.3|0.6|0.85|1.0| "} << L{} << worked;
    QTest::newRow("blanks around cells, full-width digits")
        << L{"x= 0.1|０.３|0.6 ", "y=0.3 |0.6|\u30000.85"} << L{} << worked;
    QTest::newRow("table 0 to 1 with its corners: the bounds pass")
        << L{"x=0|0.5|1", "y=0|0.75|1"} << L{} << "(0.0, 0.0) (0.5, 0.75) (1.0, 1.0)";
    // Falling rows get (1, 1) in front and (0, 0) behind; no segment then holds xe.
    QTest::newRow("falling table") << L{"x=0.6|0.3|0.1", "y=0.85|0.6|0.3"} << L{no_value}
                                   << "(1.0, 1.0) (0.6, 0.85) (0.3, 0.6) (0.1, 0.3) (0.0, 0.0)";
    // Neither rising nor falling: no corners; the stripping line passes the point (0.3, 0.2).
    QTest::newRow("rows not both rising, pinch")
        << L{"y=0.3|0.2|0.85"} << L{pinch} << "(0.1, 0.3) (0.3, 0.2) (0.6, 0.85)";
    QTest::newRow("pinch on the worked table") << L{"sb=0.0"} << L{pinch} << worked;

    // The form's texts.
    QTest::newRow("everything empty")
        << L{"xd=", "xw=", "dk=", "db=", "sk=", "sb=", "x=| ", "y=|"}
        << L{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
             "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
             "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)",
             "VLE数据为空白，请填入"}
        << "none";
    QTest::newRow("not numbers: nan, inf, overflow, unit, letters, -Infinity")
        << L{"xd=nan", "xw=inf", "dk=1e400", "db=0.38mm", "sk=x", "sb=-Infinity"}
        << L{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
             "精馏线斜率数值过大",           "精馏线截距中含有非数字(或空)",
             "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)"}
        << "none";
    QTest::newRow("overflowing literals: too large, not no number")
        << L{"xd=1e309", "sb=-1e309"} << L{"塔顶组成xd数值过大", "提馏线截距绝对值过大"} << "none";
    QTest::newRow("xd 1 and xw 0, written apart")
        << L{"xd=1e0", "xw=-0.0"} << L{"塔顶组成xd不能等于1", "塔顶组成xw不能等于O"} << "none";
    QTest::newRow("equal slopes written apart")
        << L{"sk=0.60"} << L{"操作线斜率不能相等"} << "none";
    QTest::newRow("xw equals xd") << L{"xw=0.95"} << L{"轻组分xw不能大于等于xd"} << "none";
    QTest::newRow("xe above xd") << L{"xd=0.4"} << L{"操作线交点xe不能大于塔顶组成xd"} << worked;
    QTest::newRow("xe at xd passes") << L{"xd=0.45"} << L{} << worked;

    // The table's cells.
    QTest::newRow("a letter and values outside 0 to 1")
        << L{"x=0.1|abc|0.6", "y=0.3|-0.1|1.5"} << L{bad_cell, out_of_range, out_of_range}
        << "none";
    QTest::newRow("an inner blank column")
        << L{"x=0.1||0.6", "y=0.3| |0.85"} << L{bad_cell, bad_cell} << "none";
    QTest::newRow("two columns: too few, for each row")
        << L{"x=0.1|0.3", "y=0.3|0.6"} << L{too_few, too_few} << "none";
    QTest::newRow("a repeated text in a row; equal values written apart are not")
        << L{"x=0.1|0.3|0.30|0.6", "y=0.3|0.6|0.6|0.85"} << L{duplicate} << "none";

    QTest::newRow("several problems, in rule order")
        << L{"xd=", "xw=0", "dk=0.5", "sk=0.5", "x=0.1|x", "y=0.3|0.6"}
        << L{"塔顶组成xd中含有非数字(或空)",
             "塔顶组成xw不能等于O",
             "操作线斜率不能相等",
             too_few,
             bad_cell,
             too_few}
        << "none";
}

void TestTab4Check::problems()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    QFETCH(QString, points);
    Tab4Inputs in = good_input();
    for (const QString &c : changes)
        apply(in, c);
    const Tab4Check got = check_tab4(in);
    QCOMPARE(got.problems.messages(), expected);
    QCOMPARE(got.problems.lines(), vm_test::numbered(expected));
    QCOMPARE(points_text(got), points);
}

// Every line of the table above stands word for word in help 6 §5, which says when it shows.
void TestTab4Check::help_lists_every_line_data() { problems_data(); }

void TestTab4Check::help_lists_every_line()
{
    QFETCH(QStringList, expected);
    vm_test::expect_listed(QStringLiteral("6图解求理论板/6图解求理论板.html"), expected);
}

QTEST_MAIN(TestTab4Check)
#include "test_tab4_check.moc"
