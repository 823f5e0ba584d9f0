// Tab 5 solver: the Gilliland polynomial, Fenske, the q-line intersection, the chain with
// its failures, the calculation text and the Word report.
#include "widgets/seams.h"
#include "core/textnum.h"
#include "tab5_shortcut/tab5_chart.h"
#include "tab5_shortcut/tab5_job.h"
#include "tab5_shortcut/tab5_solver.h"
#include "support/docx_reader.h"
#include "support/seam_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using vm::tab5::JllSololution;
using vm::tab5::num_text;
using vm::tab5::ShortcutStepError;
using vm_test::OpenerCapture;
using vm_test::read_docx;

namespace {

// Drives the "q not a number" row of qline_data, where NaN must end in the -1.0 pair that marks no
// intersection instead of throwing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every field as its shortest text, so one comparison shows which one moved.
QStringList fields(const JllSololution &s)
{
    // The order is a contract: the expected lists of workedExamples_data and chainFailures_data
    // follow it by position, and secInit reaches jll_Y as index 6. A field inserted or moved here
    // has to be moved in those places too.
    return {num_text(s.Nmin),
            num_text(s.xq),
            num_text(s.yq),
            num_text(s.rmin),
            num_text(s.R),
            num_text(s.jll_X),
            num_text(s.jll_Y),
            num_text(s.NT_source),
            vm::tab5::int_digits(s.NT_round),
            num_text(s.Nmin_1),
            num_text(s.Nmin_2),
            num_text(s.NF_source),
            vm::tab5::int_digits(s.NF_round)};
}

// The worked example of the chain (automatic ordinate).
JllSololution solved_example()
{
    // The arguments of sec_init run xf, xd, xw, q, R/Rmin, alpha, manual Y, manual flag. With the
    // flag false, the -1 stands for "no ordinate given", so Y comes from the polynomial.
    JllSololution s;
    s.sec_init(0.5, 0.95, 0.05, 1, 1.5, 2.5, -1, false);
    // cal_jll runs Nmin, the q-line intersection, Rmin, NT and NF in that order, each step reading
    // the rounded results of the ones before. The failure tests start from this solved state, so a
    // result that a failed step left alone is recognisable by its old value.
    s.cal_jll();
    return s;
}

// Each printed number is computed from rounded predecessors: Rmin = 0.236/0.214 = 1.103, X =
// 0.552/2.655 = 0.208, NT = (5.427 + 0.451)/(1 - 0.451) = 10.707. NF then takes the whole 11 and
// not 10.707: 11×2.213/5.427 = 4.486. The comparison is exact, so blanks, full-width commas and
// the absent final line break count as well.
const QString kExampleText = QStringLiteral(
    "1.计算Nmin\n"
    "  由芬斯克方程Nmin = ln((xd/(1-xd))·((1-xw)/xw))/ln(α) - 1 = ln((0.95/(1-0.95))·((1-0.05)/0.05))/ln(2.5) - 1 = 5.427 (不包含再沸器)\n"
    "2.计算最小回流比Rmin\n"
    "  进料热状态参数q=1.0,则q线方程为x = xf = 0.5\n"
    "  平衡线方程y = αx/(1+(α-1)x) = 2.5x/(1+(2.5-1)x) = 2.5x/(1+1.5x)，联立两个方程解得xq=0.5\n"
    "  带入平衡线得yq = 2.5×0.5/(1+(2.5-1)×0.5) = 0.714 则Rmin = (xd - yq)/(yq - xq) = (0.95 - 0.714)/(0.714 - 0.5) = 1.103\n"
    "3.计算理论板数NT\n"
    "  R/Rmin = 1.5，则 R = 1.5×1.103 = 1.655，则吉利兰图横坐标X = (R - Rmin)/(R + 1) = (1.655 - 1.103)/(1.655 + 1) = 0.208，查吉利兰图得纵坐标Y = (NT - Nmin)/(NT + 1) = 0.451，解得NT = 10.707，圆整为NT = 11。\n"
    "4.确定进料板位置NF\n"
    "  精馏段最小理论板数Nmin,1 = ln((xd/(1-xd))·((1-xf)/xf))/ln(α) - 1 = ln((0.95/(1-0.95))·((1-0.5)/0.5))/ln(2.5) - 1 = 2.213，则提馏段最小理论板数Nmin,2 = Nmin- Nmin,1 = 5.427 - 2.213 = 3.214。\n"
    "  进料板位置按比例分配：NF = NT·(Nmin,1/Nmin) = 11×(2.213/5.427) = 4.486 ≈ 4");

}  // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per row,
// matching QFETCH to addColumn by name and type. Every test builds its own solver, so no row
// depends on the one before it.
class TestTab5Solver : public QObject {
    Q_OBJECT
private slots:
    void polynomial_data();
    void polynomial();
    void polynomialUnrounded();

    void fenske_data();
    void fenske();
    void fenskeFailures_data();
    void fenskeFailures();

    void qline_data();
    void qline();
    void qlineZeroLeadingCoefficient();

    void secInit_data();
    void secInit();

    void workedExamples_data();
    void workedExamples();
    void chainFailures_data();
    void chainFailures();
    void stageCountRounding_data();
    void stageCountRounding();
    void feedStageRounding_data();
    void feedStageRounding();

    void calculationTextExample();
    void calculationTextForms_data();
    void calculationTextForms();
    void calculationTextReplaced();

    void reportWritten();
    void reportFailures_data();
    void reportFailures();
};

// ---------------------------------------------------------------- Gilliland polynomial

void TestTab5Solver::polynomial_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("0") << 0.0 << "0.734";
    QTest::newRow("0.01") << 0.01 << "0.709";
    QTest::newRow("0.1") << 0.1 << "0.554";
    QTest::newRow("0.208") << 0.208 << "0.451";
    QTest::newRow("0.5") << 0.5 << "0.252";
    QTest::newRow("0.9") << 0.9 << "0.067";
    QTest::newRow("1") << 1.0 << "0.025";
    // The polynomial itself has no range guard: left of 0 it exceeds 1, and right of 1 it climbs
    // again, from 0.025 at 1 to 98.385 at 2. The chain relies on this, since its "NF: Nmin 0" row
    // feeds in X = -0.123 and expects 1.293.
    QTest::newRow("-0.1 above 1, not clipped") << -0.1 << "1.142";
    QTest::newRow("1.1") << 1.1 << "0.054";
    QTest::newRow("2") << 2.0 << "98.385";
}

void TestTab5Solver::polynomial()
{
    QFETCH(double, x);
    QFETCH(QString, rounded);
    // Goes through the chart widget's function, whereas polynomialUnrounded calls
    // gilliland_polynomial directly, so both entry points are held to the same curve. Rounding to
    // three decimals happens here in the test: 0.7339 at 0 becomes 0.734.
    QCOMPARE(num_text(vm::round_to(vm::tab5::JililanPlotWidget::polynomial_function(x), 3)),
             rounded);
}

void TestTab5Solver::polynomialUnrounded()
{
    // At x = 0 only the constant term is left, so exact equality is fair. At 1 the value is the
    // sum of all coefficients and needs room for rounding error, and the literal for 0.5 has just
    // six decimals.
    QVERIFY(vm::tab5::gilliland_polynomial(0.0) == 0.7339);
    QVERIFY(std::abs(vm::tab5::gilliland_polynomial(0.5) - 0.251756) < 1e-6);
    QVERIFY(std::abs(vm::tab5::gilliland_polynomial(1.0) - 0.0253) < 1e-12);
    // Falls steadily over the chart's range.
    double last = vm::tab5::gilliland_polynomial(0.0);
    for (int i = 1; i <= 1000; ++i) {
        const double y = vm::tab5::gilliland_polynomial(i / 1000.0);
        // The comparison is strict, so a flat stretch fails as well as a rise. The message gives
        // i, and the failing abscissa is i/1000.
        QVERIFY2(y < last, qPrintable(QString::number(i)));
        last = y;
    }
}

// ---------------------------------------------------------------- Fenske

void TestTab5Solver::fenske_data()
{
    QTest::addColumn<double>("xd");
    QTest::addColumn<double>("xw");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("nmin");
    QTest::newRow("0.95/0.05/2.5") << 0.95 << 0.05 << 2.5 << "5.427";
    // A row to check by hand: the product is 9 × 9 = 81, ln 81 / ln 3 = 4, and taking off 1 for
    // the reboiler gives 3.0.
    QTest::newRow("0.9/0.1/3") << 0.9 << 0.1 << 3.0 << "3.0";
    QTest::newRow("0.96/0.04/2") << 0.96 << 0.04 << 2.0 << "8.17";
    QTest::newRow("0.98/0.02/2.47") << 0.98 << 0.02 << 2.47 << "7.608";
    // Equal compositions make the product 1 and its logarithm 0, which leaves -1. This step
    // accepts such inputs without an error, and likewise xd below xw and alpha below 1.
    QTest::newRow("xd equal to xw") << 0.4 << 0.4 << 2.0 << "-1.0";
    QTest::newRow("xd below xw") << 0.3 << 0.6 << 2.0 << "-2.807";
    // The product 1.5 × 1.5 equals alpha on paper, but in doubles the quotient of the logarithms
    // lands just under 1. The tiny negative difference rounds to -0.0, and the sign survives into
    // the text; an exact 1 - 1 would show 0.0.
    QTest::newRow("p equal to alpha: negative zero") << 0.6 << 0.4 << 2.25 << "-0.0";
    QTest::newRow("alpha below 1") << 0.95 << 0.05 << 0.5 << "-9.496";
    // 1e-320 is a subnormal double, so (1 - xw)/xw exceeds the largest double and becomes
    // infinity. Infinity is passed on as the result, unlike a zero divisor, which throws.
    QTest::newRow("xw overflows b") << 0.95 << 1e-320 << 2.5 << "inf";
    // Shows that xd goes in with all its digits: 0.98765 gives 6.995, while 0.988 would give
    // 7.027.
    QTest::newRow("inputs unrounded") << 0.98765 << 0.05 << 2.5 << "6.995";
}

void TestTab5Solver::fenske()
{
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(double, alpha);
    QFETCH(QString, nmin);
    JllSololution s;
    s.sec_init(0.5, xd, xw, 1, 1.5, alpha, -1, false);
    s.cal_Nmin();
    QCOMPARE(num_text(s.Nmin), nmin);
    // The stored input must equal the argument bit for bit; rounding belongs to the results, not
    // to what sec_init keeps.
    QVERIFY(s.xd == xd);
}

void TestTab5Solver::fenskeFailures_data()
{
    QTest::addColumn<double>("xd");
    QTest::addColumn<double>("xw");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("error");
    // Two error texts are told apart. A zero divisor arises from 1 - xd, from xw or from ln(alpha)
    // at alpha 1; a domain error comes from the logarithm of 0, reached through xd 0 or alpha 0.
    QTest::newRow("xd 1") << 1.0 << 0.05 << 2.5 << "float division by zero";
    QTest::newRow("xw 0") << 0.95 << 0.0 << 2.5 << "float division by zero";
    QTest::newRow("alpha 1") << 0.95 << 0.05 << 1.0 << "float division by zero";
    QTest::newRow("xd 0") << 0.0 << 0.05 << 2.5 << "math domain error";
    QTest::newRow("alpha 0") << 0.95 << 0.05 << 0.0 << "math domain error";
    // Both faults are present, so the message reveals the order of evaluation: the logarithm of
    // the zero product fails before the division by ln(1) = 0 is reached.
    QTest::newRow("product first: xd 0 and alpha 1") << 0.0 << 0.05 << 1.0 << "math domain error";
}

void TestTab5Solver::fenskeFailures()
{
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(double, alpha);
    QFETCH(QString, error);
    JllSololution s = solved_example();
    s.sec_init(0.5, xd, xw, 1, 1.5, alpha, -1, false);
    try {
        s.cal_Nmin();
        QFAIL("no failure");
    } catch (const vm::CalcError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
    // Nmin still holds the solved example's value, so cal_Nmin must assign its result only after
    // the whole calculation has succeeded.
    QCOMPARE(num_text(s.Nmin), QStringLiteral("5.427"));
}

// ---------------------------------------------------------------- q-line

void TestTab5Solver::qline_data()
{
    QTest::addColumn<double>("xf");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("xq");
    QTest::addColumn<QString>("yq");
    QTest::newRow("q 1") << 0.5 << 1.0 << 2.5 << "0.5"
                         << "0.714";
    // For q = 0 the line is horizontal: yq is xf, and xq comes from the inverted equilibrium
    // curve, 0.5/(2.5 - 1.5×0.5) = 0.286. Negative zero compares equal to zero and takes the same
    // branch.
    QTest::newRow("q 0") << 0.5 << 0.0 << 2.5 << "0.286"
                         << "0.5";
    QTest::newRow("q -0.0") << 0.5 << -0.0 << 2.5 << "0.286"
                            << "0.5";
    // The root 0.38743 is rounded to 0.387 before it goes into the equilibrium curve:
    // 0.9675/1.5805 gives 0.612, whereas the full root would give 0.613.
    QTest::newRow("q 0.5 from the rounded root") << 0.5 << 0.5 << 2.5 << "0.387"
                                                 << "0.612";
    QTest::newRow("q 2") << 0.5 << 2.0 << 2.5 << "0.667"
                         << "0.834";
    // The quadratic has the roots 0.167 and 2 here, and the one inside the composition range is
    // taken.
    QTest::newRow("q -1 takes x1") << 0.5 << -1.0 << 2.5 << "0.167"
                                   << "0.334";
    QTest::newRow("q 1.0001 general case") << 0.5 << 1.0001 << 2.5 << "0.5"
                                           << "0.714";
    QTest::newRow("q 1 keeps xf unrounded") << 0.12345 << 1.0 << 2.5 << "0.12345"
                                            << "0.26";
    QTest::newRow("q 0 keeps xf unrounded") << 0.12345 << 0.0 << 2.5 << "0.053"
                                            << "0.12345";
    // The coefficients of the quadratic are rounded to three decimals before it is solved. Here
    // 1.84×0.74 = 1.3616 becomes 1.362 and the linear one 0.0616 becomes 0.062, which gives 0.729;
    // unrounded coefficients would give 0.730.
    QTest::newRow("rounded coefficients") << 0.77 << 0.74 << 2.84 << "0.729"
                                          << "0.884";
    // The root is about 0.0000002 and rounds to 0.0. The lower bound belongs to the accepted
    // range, so the result is 0.0 and not the -1.0 of "no intersection".
    QTest::newRow("inclusive bound x1 0.0") << 0.001 << -99.99 << 50.0 << "0.0"
                                            << "0.0";
    // The coefficients are -1, 1 and -2, so the discriminant is 1 - 8 = -7. cal_xq_yq does not
    // throw for this; it stores -1.0 twice, and the Rmin step turns that into its error.
    QTest::newRow("negative discriminant") << 2.0 << -1.0 << 2.0 << "-1.0"
                                           << "-1.0";
    // Rounding makes this a true double root: the leading coefficient -0.999975 becomes -1.0, the
    // discriminant is 1 - 4×0.25 = 0, and x = 0.5 must still be accepted.
    QTest::newRow("zero discriminant") << 0.25 << 0.75 << -0.3333 << "0.5"
                                       << "-0.5";
    QTest::newRow("q not a number") << 0.5 << kNaN << 2.5 << "-1.0"
                                    << "-1.0";
}

void TestTab5Solver::qline()
{
    QFETCH(double, xf);
    QFETCH(double, q);
    QFETCH(double, alpha);
    QFETCH(QString, xq);
    QFETCH(QString, yq);
    JllSololution s;
    s.sec_init(xf, 0.95, 0.05, q, 1.5, alpha, -1, false);
    s.cal_xq_yq();
    QCOMPARE(num_text(s.xq), xq);
    QCOMPARE(num_text(s.yq), yq);
}

void TestTab5Solver::qlineZeroLeadingCoefficient()
{
    // (alpha - 1)·q rounds to 0: both root formulas divide by zero; the step fails.
    JllSololution s = solved_example();
    // The product is 1.0×0.0004, which three decimals turn into 0. A q this close to 0 is not
    // treated as q = 0, so it goes into the quadratic.
    s.sec_init(0.5, 0.95, 0.05, 0.0004, 1.5, 2.0, -1, false);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, s.cal_xq_yq());
    // The old intersection is still in place, so the step stores neither coordinate when it
    // throws.
    QCOMPARE(num_text(s.xq), QStringLiteral("0.5"));
    QCOMPARE(num_text(s.yq), QStringLiteral("0.714"));
}

// ---------------------------------------------------------------- inputs

void TestTab5Solver::secInit_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("stored");
    // Without the manual flag the ordinate passed in is ignored and replaced by -1.0, the marker
    // that makes the NT step use the polynomial.
    QTest::newRow("automatic drops the value") << 0.35 << false << "-1.0";
    QTest::newRow("manual keeps it") << 0.35 << true << "0.35";
    QTest::newRow("manual unrounded") << 0.12345 << true << "0.12345";
    QTest::newRow("manual -1 means none") << -1.0 << true << "-1.0";
}

void TestTab5Solver::secInit()
{
    QFETCH(double, y);
    QFETCH(bool, manual);
    QFETCH(QString, stored);
    JllSololution s = solved_example();
    const QStringList before = fields(s);
    const QString text = s.cal_text;
    s.sec_init(0.4, 0.9, 0.1, 0.5, 2.0, 3.0, y, manual);
    QCOMPARE(num_text(s.jll_Y), stored);
    // Nothing but the inputs changes until the next run.
    QStringList after = fields(s);
    // Index 6 is jll_Y, at once an input and a result, and the one entry of fields() that sec_init
    // may change. It is levelled out here because the line above has already checked it; every
    // other result must be untouched.
    after[6] = before[6];
    QCOMPARE(after, before);
    QCOMPARE(s.cal_text, text);
    QVERIFY(s.xf == 0.4 && s.xd == 0.9 && s.xw == 0.1 && s.q == 0.5 && s.rvsrmin == 2.0 &&
            s.alpha == 3.0);
}

// ---------------------------------------------------------------- chain

void TestTab5Solver::workedExamples_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("expected");  // in the order of fields()
    QTest::newRow("correlation") << -1.0 << false
                                 << QStringList{"5.427", "0.5",   "0.714",  "1.103", "1.655",
                                                "0.208", "0.451", "10.707", "11",    "2.213",
                                                "3.214", "4.486", "4"};
    // A manual ordinate replaces the polynomial value, and everything after it follows: NT =
    // 5.927/0.5 = 11.854, rounded up to 12, and NF = 12×2.213/5.427 = 4.893, which rounds to 5.
    QTest::newRow("manual 0.5") << 0.5 << true
                                << QStringList{"5.427", "0.5",   "0.714",  "1.103", "1.655",
                                               "0.208", "0.5",   "11.854", "12",    "2.213",
                                               "3.214", "4.893", "5"};
    // The typed ordinate is used with all its digits: 5.8837/0.5433 = 10.83, while 0.457 would
    // give 10.836.
    QTest::newRow("manual unrounded 0.4567")
        << 0.4567 << true
        << QStringList{"5.427", "0.5", "0.714", "1.103", "1.655", "0.208", "0.4567",
                       "10.83", "11",  "2.213", "3.214", "4.486", "4"};
    QTest::newRow("manual -1 is the correlation")
        << -1.0 << true << QStringList{"5.427",  "0.5", "0.714", "1.103", "1.655", "0.208", "0.451",
                                       "10.707", "11",  "2.213", "3.214", "4.486", "4"};
}

void TestTab5Solver::workedExamples()
{
    QFETCH(double, y);
    QFETCH(bool, manual);
    QFETCH(QStringList, expected);
    JllSololution s;
    s.sec_init(0.5, 0.95, 0.05, 1, 1.5, 2.5, y, manual);
    s.cal_jll();
    QCOMPARE(fields(s), expected);
    QVERIFY(s.cal_text.isEmpty());  // the run never builds the text
}

void TestTab5Solver::chainFailures_data()
{
    // Each run starts on the solved worked example: the fields a failing step never
    // reached keep its values, the new inputs (a manual Y included) are in place.
    QTest::addColumn<QList<double>>(
        "inputs");  // xf, xd, xw, q, rvsrmin, alpha, manual Y (-1: none)
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("expected");  // in the order of fields()

    // The first step fails, so every result keeps its old value except jll_Y, which sec_init has
    // already reset to -1.0.
    QTest::newRow("Nmin: xd 1") << QList<double>{0.5, 1, 0.05, 1, 1.5, 2.5, -1} << "计算Nmin"
                                << "float division by zero"
                                << QStringList{"5.427", "0.5",   "0.714",  "1.103", "1.655",
                                               "0.208", "-1.0",  "10.707", "11",    "2.213",
                                               "3.214", "4.486", "4"};
    QTest::newRow("intersection: leading coefficient rounds to 0")
        << QList<double>{0.5, 0.95, 0.05, 0.0004, 1.5, 2.0, -1} << "计算q线与平衡线交点"
        << "float division by zero"
        << QStringList{"7.496",  "0.5", "0.714", "1.103", "1.655", "0.208", "-1.0",
                       "10.707", "11",  "2.213", "3.214", "4.486", "4"};
    // Both coordinates are stored as -1.0 before the Rmin step reads them. It must test for that
    // marker first: yq - xq would be 0 here, and the user would see a division error instead of
    // the message about no intersection.
    QTest::newRow("Rmin: no intersection")
        << QList<double>{2, 0.95, 0.05, -1, 1.5, 2, -1} << "计算最小回流比Rmin"
        << "q线与平衡线无交点"
        << QStringList{"7.496",  "-1.0", "-1.0",  "1.103", "1.655", "0.208", "-1.0",
                       "10.707", "11",   "2.213", "3.214", "4.486", "4"};
    // With alpha this near 1, yq is 0.50025 and rounds to 0.5, the same as xq. The divisor yq - xq
    // is therefore exactly 0, though the unrounded values differ.
    QTest::newRow("Rmin: equal coordinates")
        << QList<double>{0.5, 0.95, 0.05, 1, 1.5, 1.001, -1} << "计算最小回流比Rmin"
        << "float division by zero"
        << QStringList{"5890.822", "0.5", "0.5",   "1.103", "1.655", "0.208", "-1.0",
                       "10.707",   "11",  "2.213", "3.214", "4.486", "4"};
    // The inputs are tuned so that rounding hits the pole of X: Rmin is -0.088/0.098 = -0.898, and
    // 1.1136 times that rounds to -1.0, so R + 1 is 0. R is already stored when the step fails,
    // while X keeps its old 0.208.
    QTest::newRow("NT: R is -1") << QList<double>{0.89, 0.9, 0.1, 1, 1.1136, 10, -1}
                                 << "计算理论板数NT"
                                 << "float division by zero"
                                 << QStringList{"0.908", "0.89",  "0.988",  "-0.898", "-1.0",
                                                "0.208", "-1.0",  "10.707", "11",     "2.213",
                                                "3.214", "4.486", "4"};
    // NT is solved as (Nmin + Y)/(1 - Y), so an ordinate of 1 leaves a zero divisor.
    QTest::newRow("NT: manual Y 1")
        << QList<double>{0.5, 0.95, 0.05, 1, 1.5, 2.5, 1} << "计算理论板数NT"
        << "float division by zero"
        << QStringList{"5.427",  "0.5", "0.714", "1.103", "1.655", "0.208", "1.0",
                       "10.707", "11",  "2.213", "3.214", "4.486", "4"};
    // The product 9×9 equals alpha, so Nmin is 0 and the last step divides by it. Nmin,1 = -0.5
    // and Nmin,2 = 0 - (-0.5) = 0.5 are stored before that, and only the two NF values remain from
    // the earlier run.
    QTest::newRow("NF: Nmin 0") << QList<double>{0.5, 0.9, 0.1, 1, 1.5, 81, -1}
                                << "确定进料板位置NF"
                                << "float division by zero"
                                << QStringList{"0.0",    "0.5",   "0.988",  "-0.18", "-0.27",
                                               "-0.123", "1.293", "-4.413", "-4",    "-0.5",
                                               "0.5",    "4.486", "4"};
}

void TestTab5Solver::chainFailures()
{
    QFETCH(QList<double>, inputs);
    QFETCH(QString, step);
    QFETCH(QString, error);
    QFETCH(QStringList, expected);
    JllSololution s = solved_example();
    s.sec_init(inputs[0], inputs[1], inputs[2], inputs[3], inputs[4], inputs[5], inputs[6],
               inputs[6] != -1);
    try {
        s.cal_jll();
        QFAIL("the run completed");
    } catch (const ShortcutStepError &e) {
        // The error carries the name of the step apart from the reason, so a caller can tell where
        // the chain stopped without parsing the message.
        QCOMPARE(e.step(), step);
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
    QCOMPARE(fields(s), expected);
}

void TestTab5Solver::stageCountRounding_data()
{
    // R = 2, Rmin = 1, manual Y 0.5: NT_source = 2·Nmin + 1.
    QTest::addColumn<double>("nmin");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("whole") << 4.5 << "10.0"
                           << "10";
    QTest::newRow("10.0004 rounds to 10.0 first") << 4.5002 << "10.0"
                                                  << "10";
    // Two roundings in a row: 10.0006 first becomes 10.001 at three decimals and is then raised to
    // 11. The row above shows the other side, where 10.0004 becomes 10.0 and stays at 10 stages.
    QTest::newRow("10.0006 becomes 10.001") << 4.5003 << "10.001"
                                            << "11";
    QTest::newRow("negative rounds up towards zero") << -2.7065 << "-4.413"
                                                     << "-4";
}

void TestTab5Solver::stageCountRounding()
{
    QFETCH(double, nmin);
    QFETCH(QString, source);
    QFETCH(QString, rounded);
    JllSololution s;
    s.sec_init(0.5, 0.95, 0.05, 1, 2.0, 2.5, 0.5, true);
    // These two assignments stand in for cal_Nmin and the Rmin step, so cal_NT can be tested alone
    // with chosen values. R is then 2×1 = 2 and X is 1/3, shown as 0.333.
    s.Nmin = nmin;
    s.rmin = 1.0;
    s.cal_NT();
    QCOMPARE(num_text(s.R), QStringLiteral("2.0"));
    QCOMPARE(num_text(s.jll_X), QStringLiteral("0.333"));
    QCOMPARE(num_text(s.NT_source), source);
    QCOMPARE(vm::tab5::int_digits(s.NT_round), rounded);
}

void TestTab5Solver::feedStageRounding_data()
{
    // xd 0.9, xf 0.5, alpha 3 give Nmin,1 = 1.0, so the quotient is NT / Nmin.
    QTest::addColumn<double>("nt");
    QTest::addColumn<double>("nmin");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("rounded");
    // Halves go to the even neighbour, not always up: 4.5 gives 4 and 2.5 gives 2, but 3.5 gives 4
    // and 5.5 gives 6.
    QTest::newRow("4.5 to even 4") << 9.0 << 2.0 << "4.5"
                                   << "4";
    QTest::newRow("3.5 to even 4") << 7.0 << 2.0 << "3.5"
                                   << "4";
    QTest::newRow("5.5 to even 6") << 11.0 << 2.0 << "5.5"
                                   << "6";
    QTest::newRow("2.5 to even 2") << 5.0 << 2.0 << "2.5"
                                   << "2";
    // The whole plate number comes from the full quotient 5.4996, which rounds to 5. Taking the
    // stored 5.5 instead would give 6.
    QTest::newRow("5.4996 from the unrounded quotient") << 54996.0 << 10000.0 << "5.5"
                                                        << "5";
}

void TestTab5Solver::feedStageRounding()
{
    QFETCH(double, nt);
    QFETCH(double, nmin);
    QFETCH(QString, source);
    QFETCH(QString, rounded);
    JllSololution s;
    s.sec_init(0.5, 0.9, 0.1, 1, 1.5, 3.0, -1, false);
    s.Nmin = nmin;
    // cal_NF multiplies the whole stage count NT_round, not NT_source, so this is the field to set
    // when the step runs alone.
    s.NT_round = nt;
    s.cal_NF();
    QCOMPARE(num_text(s.Nmin_1), QStringLiteral("1.0"));
    QCOMPARE(num_text(s.NF_source), source);
    QCOMPARE(vm::tab5::int_digits(s.NF_round), rounded);
}

// ---------------------------------------------------------------- calculation text

void TestTab5Solver::calculationTextExample()
{
    JllSololution s = solved_example();
    // The text is built on request from the fields of a finished run, so cal_jll has to come
    // first; workedExamples checks that the run itself leaves cal_text empty.
    s.create_cal_text();
    QCOMPARE(s.cal_text, kExampleText);
    QCOMPARE(s.cal_text.toUtf8(), kExampleText.toUtf8());
}

void TestTab5Solver::calculationTextForms_data()
{
    QTest::addColumn<QList<double>>(
        "inputs");  // xf, xd, xw, q, rvsrmin, alpha, manual Y (-1: none)
    QTest::addColumn<QString>("fragment");
    QTest::newRow("q 0: horizontal") << QList<double>{0.5, 0.95, 0.05, 0, 1.5, 2.5, -1}
                                     << "进料热状态参数q=0.0,则q线方程为y = xf = 0.5\n";
    QTest::newRow("q -0: horizontal, shown as -0.0")
        << QList<double>{0.5, 0.95, 0.05, -0.0, 1.5, 2.5, -1}
        << "进料热状态参数q=-0.0,则q线方程为y = xf = 0.5\n";
    // The general form prints slope and intercept worked out: 1.5/0.5 = 3.0 and 0.4/0.5 = 0.8.
    QTest::newRow("q 1.5: general")
        << QList<double>{0.4, 0.95, 0.05, 1.5, 1.5, 2.5, -1}
        << "q=1.5,则q线方程为y = q/(q-1)·x - xf/(q-1) = 1.5/(1.5-1)·x - 0.4/(1.5-1) = 3.0x - 0.8\n";
    // For q below 1 the intercept term is negative as well, and it is printed behind the fixed
    // minus sign as it is, hence "- -1.0".
    QTest::newRow("q 0.5: two minus signs") << QList<double>{0.5, 0.95, 0.05, 0.5, 1.5, 2.5, -1}
                                            << "0.5/(0.5-1)·x - 0.5/(0.5-1) = -1.0x - -1.0\n";
    // 2.2 - 1 in doubles is 1.2000000000000002, and the text shows that shortest exact form
    // instead of a rounded 1.2.
    QTest::newRow("alpha - 1 unrounded")
        << QList<double>{0.5, 0.95, 0.05, 1, 1.5, 2.2, -1} << "2.2x/(1+1.2000000000000002x)，";
    QTest::newRow("small xw in exponent form")
        << QList<double>{0.5, 0.95, 0.00001, 1, 1.5, 2.5, -1} << "((1-1e-05)/1e-05))/ln(2.5)";
    QTest::newRow("manual ordinate as typed")
        << QList<double>{0.5, 0.95, 0.05, 1, 1.5, 2.5, 0.5}
        << "(NT - Nmin)/(NT + 1) = 0.5，解得NT = 11.854，圆整为NT = 12。\n";
}

void TestTab5Solver::calculationTextForms()
{
    QFETCH(QList<double>, inputs);
    QFETCH(QString, fragment);
    JllSololution s;
    s.sec_init(inputs[0], inputs[1], inputs[2], inputs[3], inputs[4], inputs[5], inputs[6],
               inputs[6] != -1);
    s.cal_jll();
    s.create_cal_text();
    QVERIFY2(s.cal_text.contains(fragment), qPrintable(s.cal_text));
    QVERIFY(s.cal_text.startsWith(QStringLiteral("1.计算Nmin\n")));
    // The fragment covers just the part that varies, so the fixed opening and the closing plate
    // number are checked too, which shows that the text is complete for every form.
    QVERIFY(s.cal_text.endsWith(QStringLiteral(" ≈ ") + vm::tab5::int_digits(s.NF_round)));
}

void TestTab5Solver::calculationTextReplaced()
{
    JllSololution s;
    s.sec_init(0.4, 0.95, 0.05, 1.5, 1.5, 2.5, -1, false);
    s.cal_jll();
    s.create_cal_text();
    const QString first = s.cal_text;
    s.sec_init(0.5, 0.95, 0.05, 1, 1.5, 2.5, -1, false);
    s.cal_jll();
    s.create_cal_text();
    QCOMPARE(s.cal_text, kExampleText);
    s.create_cal_text();
    QCOMPARE(s.cal_text, kExampleText);  // rebuilt from empty, never grows
    // Guards the test itself: had both input sets given the same text, the comparison after the
    // second run would prove nothing about replacement.
    QVERIFY(first != kExampleText);
}

// ---------------------------------------------------------------- Word report

void TestTab5Solver::reportWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("简洁法计算过程.docx"));
    {
        // The inner block closes this file, and so flushes it, before the report is written to the
        // same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file that is replaced whole");
    }
    JllSololution s = solved_example();
    s.create_cal_text();
    // Has to exist before write_to_docx runs, because it records the addresses the report asks to
    // have opened.
    OpenerCapture opener;
    const vm::tab5::ReportResult r = s.write_to_docx(path);
    QCOMPARE(int(r.status), int(vm::tab5::ReportResult::Status::Saved));
    QCOMPARE(r.message, QStringLiteral("计算过程成功保存"));
    QCOMPARE(opener.urls.size(), 1);
    QCOMPARE(opener.urls.first().toLocalFile(), QFileInfo(path).absoluteFilePath());

    const QJsonObject doc = read_docx(path);
    // The line breaks of the text stay inside one paragraph and one run, so a single font setting
    // covers the whole report.
    QCOMPARE(doc.value("paragraphs").toInt(), 1);
    QCOMPARE(doc.value("text").toString(), kExampleText);
    const QJsonArray runs = doc.value("runs").toArray();
    QCOMPARE(runs.size(), 1);
    const QJsonObject fonts = runs.first().toObject().value("fonts").toObject();
    // Word picks the font by script: the first two entries serve Latin letters and digits, the
    // last one Chinese characters. All three must be set for the mixed text to look uniform.
    for (const char *k : {"ascii", "hAnsi", "eastAsia"})
        QCOMPARE(fonts.value(k).toString(), QStringLiteral("宋体"));
}

void TestTab5Solver::reportFailures_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("fileLeft");
    // Both failures start their message with the same words, so status is what tells a caller
    // whether a file exists: WriteFailed leaves none, OpenFailed leaves the finished report on
    // disk.
    QTest::newRow("folder missing")
        << false << true << int(vm::tab5::ReportResult::Status::WriteFailed)
        << "保存docx文件时出错: " << false;
    QTest::newRow("saved, not opened")
        << true << false << int(vm::tab5::ReportResult::Status::OpenFailed)
        << "保存docx文件时出错: " << true;
}

void TestTab5Solver::reportFailures()
{
    QFETCH(bool, writable);
    QFETCH(bool, opens);
    QFETCH(int, status);
    QFETCH(QString, prefix);
    QFETCH(bool, fileLeft);
    QTemporaryDir dir;
    const QString path = writable ? dir.filePath(QStringLiteral("r.docx"))
                                  : dir.filePath(QStringLiteral("missing/r.docx"));
    JllSololution s = solved_example();
    s.create_cal_text();
    OpenerCapture opener;
    // Must be set before the write, since the answer decides between Saved and OpenFailed.
    opener.answer = opens;
    const vm::tab5::ReportResult r = s.write_to_docx(path);
    QCOMPARE(int(r.status), status);
    QVERIFY2(r.message.startsWith(prefix), qPrintable(r.message));
    QVERIFY(r.message.size() > prefix.size());  // the reason follows
    QCOMPARE(QFile::exists(path), fileLeft);
    // The opener is asked once after a successful write and not at all when the write failed.
    QCOMPARE(opener.urls.size(), writable ? 1 : 0);
}

// Supplies main and the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestTab5Solver)
#include "test_tab5_solver.moc"
