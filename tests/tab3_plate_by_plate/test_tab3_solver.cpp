// Tab-3 solver: equations and rounding, the stepping, its counts and texts, its limits.
#include "core/textnum.h"
#include "tab3_plate_by_plate/tab3_solver.h"
#include "tab3_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>

using vm::tab3::CalSolution;

namespace {

// The worked example: xd 0.95, xw 0.05, alpha 2.5, lines 0.6667x+0.3167 and 1.4x-0.02.
CalSolution worked(double xw = 0.05)
{
    return CalSolution(0.5, 0.95, xw, 2.5, 0.6667, 0.3167, 1.4, -0.02);
}

// cal_text cut into its plate paragraphs (each starts with "\n第").
QStringList plates(const QString &text)
{
    QStringList out;
    int from = 0;
    while (from < text.size()) {
        int next = text.indexOf(QStringLiteral("\n第"), from + 1);
        if (next < 0)
            next = text.size();
        out << text.mid(from, next - from);
        from = next;
    }
    return out;
}

bool same_bits(double a, double b)
{
    return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

}  // namespace

class TestTab3Solver : public QObject {
    Q_OBJECT
private slots:
    void workedExampleCounts();
    void workedExampleTexts();
    void plateOneText_data();
    void plateOneText();
    void intersection_data();
    void intersection();
    void equations();
    void inputsKeptUnchanged();
    void steppingEdges_data();
    void steppingEdges();
    void interceptSigns_data();
    void interceptSigns();
    void hundredPlateLimit();
    void zeroDivisionKeepsPartial();
    void subscripts();
};

void TestTab3Solver::workedExampleCounts()
{
    CalSolution s = worked();
    QCOMPARE(s.xe, 0.4592);
    QCOMPARE(s.cal(), 10);
    QCOMPARE(s.distill_stages, 5);
    QCOMPARE(s.strip_stages, 5);
    const std::vector<std::pair<double, double>> expected = {
        {0.8839, 0.9501}, {0.794, 0.906},   {0.6874, 0.8461}, {0.5794, 0.775},
        {0.4863, 0.703},  {0.4165, 0.6409}, {0.3402, 0.5631}, {0.2513, 0.4563},
        {0.1657, 0.3318}, {0.0972, 0.212},  {0.0499, 0.1161}};
    QCOMPARE(s.theoretical_steps, expected);
}

void TestTab3Solver::workedExampleTexts()
{
    CalSolution s = worked();
    s.cal();
    const QStringList p = plates(s.cal_text);
    QCOMPARE(p.size(), 11);
    QCOMPARE(p[0],
             QStringLiteral("\n第1块板，带入精馏线，y₁=0.6667xd+0.3167=0.6667×0.95+0.3167=0.9501;"
                            "代入相平衡方程求x₁:0.9501=2.5x₁/(1+(2.5-1)x₁)⇒x₁=0.8839。\n"));
    QCOMPARE(p[1],
             QStringLiteral("\n第2块板，带入精馏线，y₂=0.6667x₂+0.3167=0.6667×0.8839+0.3167=0.906;"
                            "代入相平衡方程求x₂:0.906=2.5x₂/(1+(2.5-1)x₂)⇒x₂=0.794。\n"));
    QCOMPARE(
        p[5],
        QStringLiteral(
            "\n第6块板，带入精馏线，y₆=0.6667x₆+0.3167=0.6667×0.4863+0.3167=0.6409;"
            "代入相平衡方程求x₆:0.6409=2.5x₆/(1+(2.5-1)x₆)⇒x₆=0.4165<0.4592(操作线交点x坐标)，该板为进料板。\n"));
    QCOMPARE(p[9],
             QStringLiteral("\n第10块板，带入提馏线，y₁₀=1.4x₁₀-0.02=1.4×0.1657-0.02=0.212;"
                            "代入相平衡方程求x₁₀:0.212=2.5x₁₀/(1+(2.5-1)x₁₀)⇒x₁₀=0.0972。\n"));
    QCOMPARE(p[10], QStringLiteral(
                        "\n第11块板，带入提馏线，y₁₁=1.4x₁₁-0.02=1.4×0.0972-0.02=0.1161;"
                        "代入相平衡方程求x₁₁:0.1161=2.5x₁₁/(1+(2.5-1)x₁₁)⇒x₁₁=0.0499<=0.05。\n\n"
                        "故理论板数为10块（不包括再沸器）。\n"));
    QCOMPARE(s.cal_text, tab3_test::worked_text);
    QCOMPARE(s.cal_text.count(QStringLiteral("故理论板数为")), 1);
    QCOMPARE(s.cal_text.count(QStringLiteral("该板为进料板")), 1);
}

void TestTab3Solver::plateOneText_data()
{
    QTest::addColumn<double>("xd");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("text");  // plate 1's paragraph
    QTest::addColumn<bool>("misses");
    // A line through (xd, xd) to 4 decimals keeps the form with y₁=xd.
    QTest::newRow("through, to 4 decimals")
        << 0.95 << 2.5 << 0.6234 << 0.3578
        << "\n第1块板，y₁=xd=0.95;代入相平衡方程求x₁:0.95=2.5x₁/(1+(2.5-1)x₁)⇒x₁=0.8837。\n"
        << false;
    QTest::newRow("through, exactly")
        << 0.9 << 3.0 << 0.6 << 0.36
        << "\n第1块板，y₁=xd=0.9;代入相平衡方程求x₁:0.9=3.0x₁/(1+(3.0-1)x₁)⇒x₁=0.75。\n"
        << false;
    // A line that misses it: the value the step uses, from the line at xd.
    QTest::newRow("misses") << 0.974 << 2.47 << 0.714 << 0.278
                            << "\n第1块板，带入精馏线，y₁=0.714xd+0.278=0.714×0.974+0.278=0.9734;"
                               "代入相平衡方程求x₁:0.9734=2.47x₁/(1+(2.47-1)x₁)⇒x₁=0.9368。\n"
                            << true;
    QTest::newRow("misses by the last decimal")
        << 0.95 << 2.5 << 0.6667 << 0.3167
        << "\n第1块板，带入精馏线，y₁=0.6667xd+0.3167=0.6667×0.95+0.3167=0.9501;"
           "代入相平衡方程求x₁:0.9501=2.5x₁/(1+(2.5-1)x₁)⇒x₁=0.8839。\n"
        << true;
}

// Plate 1 states an equation that holds: solved here, it gives the printed x₁.
void TestTab3Solver::plateOneText()
{
    QFETCH(double, xd);
    QFETCH(double, alpha);
    QFETCH(double, k);
    QFETCH(double, b);
    QFETCH(QString, text);
    QFETCH(bool, misses);
    CalSolution s(0.5, xd, 0.05, alpha, k, b, 1.4, -0.02);
    try {
        s.cal();
    } catch (const vm::CalcError &) {
        // Only plate 1 matters here; a stepping that runs past 100 plates keeps it.
    }
    const QString first = plates(s.cal_text).value(0);
    QCOMPARE(first, text);
    QCOMPARE(s.line_misses_top(), misses);
    static const QRegularExpression eq(
        QStringLiteral(":([-0-9.e]+)=([0-9.]+)x₁/\\(1\\+\\(([0-9.]+)-1\\)x₁\\)⇒x₁=([-0-9.e]+)"));
    const QRegularExpressionMatch m = eq.match(first);
    QVERIFY2(m.hasMatch(), qPrintable(first));
    const double y = vm::to_float(m.captured(1)), a = vm::to_float(m.captured(2));
    QCOMPARE(vm::to_float(m.captured(3)), a);
    // y = a·x / (1 + (a − 1)·x) solved for x, rounded as the text rounds it.
    QCOMPARE(vm::round_to(y / (a - (a - 1) * y), 4), vm::to_float(m.captured(4)));
    QCOMPARE(s.theoretical_steps.front(), std::make_pair(vm::to_float(m.captured(4)), y));
}

void TestTab3Solver::intersection_data()
{
    QTest::addColumn<double>("kd");
    QTest::addColumn<double>("bd");
    QTest::addColumn<double>("ks");
    QTest::addColumn<double>("bs");
    QTest::addColumn<double>("xe");
    QTest::addColumn<double>("ye");
    // ye from the rounded xe: 0.75*0.3938+0.24 lies just below 0.53535.
    QTest::newRow("ye from rounded xe") << 0.75 << 0.24 << 1.4 << -0.016 << 0.3938 << 0.5353;
    QTest::newRow("equal intercepts, falling") << 0.75 << 0.1 << 0.5 << 0.1 << -0.0 << 0.1;
    QTest::newRow("equal intercepts, rising") << 0.5 << 0.1 << 0.75 << 0.1 << 0.0 << 0.1;
    QTest::newRow("pinch case") << 0.6 << 0.4142 << 1.4 << 0.0142 << 0.5 << 0.7142;
}

void TestTab3Solver::intersection()
{
    QFETCH(double, kd);
    QFETCH(double, bd);
    QFETCH(double, ks);
    QFETCH(double, bs);
    QFETCH(double, xe);
    QFETCH(double, ye);
    const CalSolution s(0.5, 0.9, 0.1, 2.5, kd, bd, ks, bs);
    QVERIFY2(same_bits(s.xe, xe), qPrintable(vm::float_text(s.xe)));
    QVERIFY2(same_bits(s.ye, ye), qPrintable(vm::float_text(s.ye)));
    QCOMPARE(s.cal_intersection(), std::make_pair(s.xe, s.ye));
}

void TestTab3Solver::equations()
{
    const CalSolution s(0.5, 0.9, 0.1, 2.5, 0.75, 0.24, 1.4, -0.016);
    QCOMPARE(s.cal_y_from_distill_eq(0.3), 0.465);
    QCOMPARE(s.cal_y_from_strip_eq(0.04), 0.04);
    QCOMPARE(s.cal_x_from_phase_equilibrium_curve(0.96), 0.9057);
    QCOMPARE(s.cal_y_from_phase_equilibrium_curve(0.5), 0.7143);

    const CalSolution one(0.5, 0.9, 0.1, 1.0, 0.75, 0.24, 1.4, -0.016);
    QCOMPARE(one.cal_x_from_phase_equilibrium_curve(0.12345), 0.1235);
    QCOMPARE(one.cal_y_from_phase_equilibrium_curve(0.03125), 0.0312);

    // Zero denominators fail, they do not give infinities.
    const CalSolution two(0.5, 0.9, 0.1, 2.0, 0.75, 0.24, 1.4, -0.016);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, two.cal_x_from_phase_equilibrium_curve(2.0));
    const CalSolution three(0.5, 0.9, 0.1, 3.0, 0.75, 0.24, 1.4, -0.016);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, three.cal_y_from_phase_equilibrium_curve(-0.5));
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, CalSolution(0.5, 0.9, 0.1, 2.5, 0.8, 0.2, 0.8, 0.1));
}

void TestTab3Solver::inputsKeptUnchanged()
{
    const CalSolution s(0.42, 0.123456, 0.05, 2.5, 0.6667, 0.3167, 1.4, -0.02);
    QCOMPARE(s.xd, 0.123456);
    QCOMPARE(s.xf, 0.42);
    QCOMPARE(s.distill_stages, 0);
    QCOMPARE(s.strip_stages, 0);
    QVERIFY(s.theoretical_steps.empty());
    QVERIFY(s.cal_text.isEmpty());
    // xf takes no part in anything.
    const CalSolution t(0.9, 0.123456, 0.05, 2.5, 0.6667, 0.3167, 1.4, -0.02);
    QCOMPARE(t.xe, s.xe);
    QCOMPARE(t.ye, s.ye);
}

void TestTab3Solver::steppingEdges_data()
{
    QTest::addColumn<double>("xd");
    QTest::addColumn<double>("xw");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("distill");
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("ending");  // how cal_text ends

    // A new x equal to xw does not end the stepping: plate 10 (x 0.0972) is a stripping plate.
    QTest::newRow("x equal to xw")
        << 0.95 << 0.0972 << 10 << 5 << 5
        << QStringLiteral("⇒x₁₁=0.0499<=0.0972。\n\n故理论板数为10块（不包括再沸器）。\n");
    // Plate 1 already below xe: the plate-1 form, no feed remark, no rectifying plate above the feed.
    QTest::newRow("plate 1 is the feed plate")
        << 0.5 << 0.05 << 6 << 0 << 6
        << QStringLiteral("⇒x₇=0.024<=0.05。\n\n故理论板数为6块（不包括再沸器）。\n");
    // xd below xe: no rectifying plate at all, and the rectifying count is -1.
    QTest::newRow("xd below xe")
        << 0.45 << 0.05 << 5 << -1 << 6
        << QStringLiteral("⇒x₆=0.0349<=0.05。\n\n故理论板数为5块（不包括再沸器）。\n");
    // The feed plate already below xw: no stripping plate and no closing sentence.
    QTest::newRow("feed plate below xw")
        << 0.95 << 0.45 << 5 << 5 << 0
        << QStringLiteral("⇒x₆=0.4165<0.4592(操作线交点x坐标)，该板为进料板。\n");
}

void TestTab3Solver::steppingEdges()
{
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(int, total);
    QFETCH(int, distill);
    QFETCH(int, strip);
    QFETCH(QString, ending);
    CalSolution s(0.5, xd, xw, 2.5, 0.6667, 0.3167, 1.4, -0.02);
    QCOMPARE(s.cal(), total);
    QCOMPARE(s.distill_stages, distill);
    QCOMPARE(s.strip_stages, strip);
    QCOMPARE(s.distill_stages + s.strip_stages, total);
    QVERIFY2(s.cal_text.endsWith(ending), qPrintable(s.cal_text.right(120)));
    QCOMPARE(int(s.theoretical_steps.size()), total + 1);
    QCOMPARE(plates(s.cal_text).size(), total + 1);
    if (distill == 0)
        QVERIFY(s.cal_text.startsWith(
            QStringLiteral("\n第1块板，带入精馏线，y₁=0.6667xd+0.3167=0.6667×0.5+0.3167=")));
    if (distill < 0)
        QVERIFY(s.cal_text.startsWith(
            QStringLiteral("\n第1块板，带入提馏线，y₁=1.4x₁-0.02=1.4×0.45-0.02=")));
}

void TestTab3Solver::interceptSigns_data()
{
    QTest::addColumn<double>("distill_b");
    QTest::addColumn<double>("strip_b");
    QTest::addColumn<QString>("rectifying");
    QTest::addColumn<QString>("stripping");
    // Rectifying texts always write "+"; stripping texts let a negative intercept carry its own sign.
    QTest::newRow("negative strip_b") << 0.3167 << -0.02 << "x₂+0.3167="
                                      << "x₇-0.02=1.4×";
    QTest::newRow("zero strip_b") << 0.3167 << 0.0 << "x₂+0.3167="
                                  << "x₇+0.0=1.4×";
    QTest::newRow("negative zero strip_b") << 0.3167 << -0.0 << "x₂+0.3167="
                                           << "x₇+-0.0=1.4×";
}

void TestTab3Solver::interceptSigns()
{
    QFETCH(double, distill_b);
    QFETCH(double, strip_b);
    QFETCH(QString, rectifying);
    QFETCH(QString, stripping);
    CalSolution s(0.5, 0.95, 0.05, 2.5, 0.6667, distill_b, 1.4, strip_b);
    s.cal();
    QVERIFY2(s.cal_text.contains(rectifying), qPrintable(rectifying));
    QVERIFY2(s.cal_text.contains(stripping), qPrintable(s.cal_text));
}

void TestTab3Solver::hundredPlateLimit()
{
    // alpha 1 makes x equal y: on the line y = x the stepping never moves and stops at plate 101.
    CalSolution stuck(0.5, 0.95, 0.05, 1.0, 1.0, 0.0, 2.0, -0.5);
    try {
        stuck.cal();
        QFAIL("the stepping must stop at the 101st plate");
    } catch (const vm::CalcError &e) {
        QCOMPARE(e.kind(), vm::CalcError::Kind::Index);
    }
    QCOMPARE(int(stuck.theoretical_steps.size()), 100);
    QVERIFY(stuck.cal_text.contains(QStringLiteral("\n第100块板，带入精馏线，y₁₀₀=")));
    QVERIFY(!stuck.cal_text.contains(QStringLiteral("第101块板")));
    QCOMPARE(stuck.distill_stages, 0);
    QCOMPARE(stuck.strip_stages, 0);

    // y = x - 0.0049 crawls down: exactly 100 plates, the reboiler counted, still succeed ...
    CalSolution hundred(0.5, 0.95, 0.05, 1.0, 1.0, -0.0049, 2.0, -0.5);
    QCOMPARE(hundred.cal(), 99);
    QCOMPARE(hundred.distill_stages, 92);
    QCOMPARE(hundred.strip_stages, 7);
    QVERIFY(hundred.cal_text.contains(QStringLiteral("\n第100块板，带入提馏线，y₁₀₀=")));
    QVERIFY(hundred.cal_text.endsWith(QStringLiteral("\n\n故理论板数为99块（不包括再沸器）。\n")));

    // ... one more plate (y = x - 0.0048) does not; the rectifying count is kept.
    CalSolution over(0.5, 0.95, 0.05, 1.0, 1.0, -0.0048, 2.0, -0.5);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, over.cal());
    QCOMPARE(int(over.theoretical_steps.size()), 100);
    QVERIFY(over.distill_stages > 0);
    QCOMPARE(over.strip_stages, 0);
}

void TestTab3Solver::zeroDivisionKeepsPartial()
{
    // alpha 0: the equilibrium step divides by -(−1)·y … zero at y = 0 on the first plate.
    CalSolution s(0.5, 0.95, 0.05, 0.0, 0.0, 0.0, 1.4, -0.02);
    try {
        s.cal();
        QFAIL("a zero denominator must stop the stepping");
    } catch (const vm::CalcError &e) {
        QCOMPARE(e.kind(), vm::CalcError::Kind::ZeroDivision);
    }
    QVERIFY(s.cal_text.isEmpty());
    QVERIFY(s.theoretical_steps.empty());
}

void TestTab3Solver::subscripts()
{
    QCOMPARE(vm::tab3::plate_subscript(1), QStringLiteral("₁"));
    QCOMPARE(vm::tab3::plate_subscript(10), QStringLiteral("₁₀"));
    QCOMPARE(vm::tab3::plate_subscript(100), QStringLiteral("₁₀₀"));
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, vm::tab3::plate_subscript(101));
}

QTEST_GUILESS_MAIN(TestTab3Solver)
#include "test_tab3_solver.moc"
