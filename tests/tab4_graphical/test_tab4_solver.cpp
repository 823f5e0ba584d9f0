// Tab 4's solver, colours and report: the two table lookups, the stepping of the worked
// example and its edges, the stage labels and distribution lines, the colour schemes and
// the Word report as python-docx reads it.
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

#include "core/textnum.h"
#include "tab4_graphical/tab4_colors.h"
#include "tab4_graphical/tab4_solver.h"
#include "support/docx_reader.h"
#include "support/seam_fixtures.h"
#include "tab4_fixture.h"

using vm::tab4::EquilData;
using vm::tab4::FigCalSolution;
using vm::tab4::FigColorManager;
using vm::tab4::FigParams;
using vm::tab4::FigStepError;

// QTest keeps the columns of a data table as QVariant values, so a type used as a column must be
// known to Qt's meta-type system; the lookup table uses both of these types that way.
Q_DECLARE_METATYPE(EquilData)
Q_DECLARE_METATYPE(std::optional<double>)

class TestTab4Solver : public QObject {
    Q_OBJECT
private slots:
    // QTest runs a slot ending in _data first and then the slot of the same name once per row it
    // added. A new case is therefore a new row, and the column names there must match the QFETCH
    // names in the test.
    void lookups_data();
    void lookups();
    void workedRun();
    void steppingEdges_data();
    void steppingEdges();
    void stepFailures_data();
    void stepFailures();
    void equalSlopes();
    void distribution_data();
    void distribution();
    void labels();
    void colours_data();
    void colours();
    void colourSchemes();
    void report();
};

void TestTab4Solver::lookups_data()
{
    QTest::addColumn<EquilData>("table");
    QTest::addColumn<bool>("x_at_y");  // else y at x
    QTest::addColumn<double>("value");
    QTest::addColumn<std::optional<double>>("expected");
    const EquilData t{{0, 0}, {0.5, 0.8}, {1, 1}};
    // At y = 0.8 the first two segments meet. The earlier one gives 0.8 / 0.8 * 0.5 = 0.5.
    QTest::newRow("shared point on the earlier segment")
        << t << true << 0.8 << std::optional<double>(0.5);
    // This falls on the second segment: 0.9 is halfway from 0.8 to 1, so x is halfway from 0.5 to
    // 1, which is 0.75.
    QTest::newRow("x at 0.9") << t << true << 0.9 << std::optional<double>(0.75);
    QTest::newRow("y at 0.25") << t << false << 0.25 << std::optional<double>(0.4);
    QTest::newRow("y at 0.5") << t << false << 0.5 << std::optional<double>(0.8);
    // The largest y in the table is 1. A value outside the table gives an empty optional; the
    // lookup does not extend the last segment.
    QTest::newRow("above the table") << t << true << 1.2 << std::optional<double>();
    QTest::newRow("left of the table") << t << false << -0.1 << std::optional<double>();
    // y = 0.75 is crossed three times, at x = 0.375, 0.6 and 0.85, because the table rises, falls
    // and rises again. The search goes in table order, so the first crossing is the answer.
    QTest::newRow("earliest segment wins") << EquilData{{0, 0}, {0.5, 1}, {0.7, 0.5}, {1, 1}}
                                           << true << 0.75 << std::optional<double>(0.375);
    // The same points in descending x order. 0.25 and 0.5 lie inside the table's range, yet y at x
    // finds nothing, so the caller has to supply the pairs in ascending order.
    const EquilData falling{{1, 1}, {0.5, 0.8}, {0, 0}};
    QTest::newRow("falling table, 0.25") << falling << false << 0.25 << std::optional<double>();
    QTest::newRow("falling table, 0.5") << falling << false << 0.5 << std::optional<double>();
    // One pair forms no segment, so even a value equal to that point has no answer.
    QTest::newRow("one pair") << EquilData{{0.5, 0.5}} << true << 0.5 << std::optional<double>();
    QTest::newRow("empty") << EquilData{} << false << 0.5 << std::optional<double>();
    // The unrounded quotient is one unit below the double nearest to 0.0035.
    QTest::newRow("rounded to 18 places")
        << EquilData{{0, 0}, {0.005, 1}} << true << 0.7 << std::optional<double>(0.0035);
    // A flat first match would divide zero by zero: no value, never NaN.
    QTest::newRow("flat first segment, x at y")
        << EquilData{{0, 0}, {0.2, 0}, {1, 1}} << true << 0.0 << std::optional<double>();
    // The vertical counterpart of the row before: both ends of the first segment have x = 0, so
    // the interpolation would divide by a zero difference in x.
    QTest::newRow("flat first segment, y at x")
        << EquilData{{0, 0}, {0, 0.3}, {1, 1}} << false << 0.0 << std::optional<double>();
}

void TestTab4Solver::lookups()
{
    QFETCH(EquilData, table);
    QFETCH(bool, x_at_y);
    QFETCH(double, value);
    QFETCH(std::optional<double>, expected);
    const std::optional<double> got =
        x_at_y ? FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(table, value)
               : FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(table, value);
    // Presence is compared first. QCOMPARE leaves the function on a mismatch, so the dereference
    // of expected below is reached only when both hold a value or got is empty and the branch is
    // skipped.
    QCOMPARE(got.has_value(), expected.has_value());
    if (got)
        QCOMPARE(*got, *expected);  // exact doubles
}

void TestTab4Solver::workedRun()
{
    // The constructor already finds the crossing of the two operating lines, (xe, ye), while the
    // steps stay empty until fig_cal() runs. fig_cal() returns the sum of both stage counts, 3 + 4
    // = 7.
    FigCalSolution s(tab4_test::worked());
    QCOMPARE(s.xe, 0.45);
    QCOMPARE(s.ye, 0.65);
    QVERIFY(s.theoretical_steps.empty());
    QCOMPARE(s.fig_cal(), 7);
    QCOMPARE(s.distill_stages, 3);
    QCOMPARE(s.strip_stages, 4);
    // Each pair is (x on the curve, y on the operating line). The first four y values follow 0.6x
    // + 0.38, for example 0.6 * 0.564 + 0.38 = 0.7184. That step lands on x = 0.4421, below xe =
    // 0.45, so the next y comes from the stripping line: 1.5 * 0.4421 - 0.025 = 0.6381. The list
    // holds one point more than there are stages.
    const double expected[][2] = {{0.8667, 0.95},   {0.7333, 0.9},    {0.564, 0.82},
                                  {0.4421, 0.7184}, {0.3457, 0.6381}, {0.2291, 0.4936},
                                  {0.1124, 0.3186}, {0.0479, 0.1436}};
    // This check must precede the loop, which indexes eight entries.
    QCOMPARE(s.theoretical_steps.size(), size_t(8));
    for (size_t i = 0; i < 8; ++i) {
        QCOMPARE(vm::round_to(s.theoretical_steps[i].first, 4), expected[i][0]);
        QCOMPARE(vm::round_to(s.theoretical_steps[i].second, 4), expected[i][1]);
    }
}

void TestTab4Solver::steppingEdges_data()
{
    QTest::addColumn<FigParams>("params");
    QTest::addColumn<int>("distill");
    QTest::addColumn<int>("strip");
    FigParams
        onXe;  // the first step lands exactly on xe = 0.5, so one more rectifying step follows
    onXe.xd = 0.9;
    onXe.xw = 0.15;
    onXe.equil_data = {{0, 0}, {0.5, 0.75}, {1, 1}};
    onXe.distill_k = 0.5;
    onXe.distill_b = 0.3;  // y(0.9) = 0.75 -> x 0.5 = xe
    onXe.strip_k = 1.5;
    onXe.strip_b = -0.2;  // meets the rectifying line at 0.5
    // The points have x = 0.5, 0.3667, 0.2333 and 0.1. The switch to the stripping line needs x
    // strictly below xe, so 0.5 counts as a rectifying stage. The next two count as stripping
    // stages, and 0.1 is below xw = 0.15 and ends the run.
    QTest::newRow("landing on xe steps on") << onXe << 1 << 2;
    FigParams feedFirst = onXe;  // the first step already falls below xe
    feedFirst.distill_b = 0.25;
    feedFirst.strip_b = -0.25;  // xe 0.5; y(0.9) = 0.7 -> x 0.4667
    // The x values are 0.4667, 0.3 and 0.1333. The first is already below xe, so there is no
    // rectifying stage, and the third passes xw and ends the run with two stripping stages.
    QTest::newRow("feed on stage 1") << feedFirst << 0 << 2;
    FigParams xeBelowXw = tab4_test::worked();
    xeBelowXw.xw = 0.6;  // the rectifying section runs past xw until x falls below xe
    // The x values are 0.8667, 0.7333, 0.564 and 0.4421. 0.564 is already below xw = 0.6, but the
    // rectifying loop compares with xe = 0.45 and takes one more step; after that nothing is left
    // to strip.
    QTest::newRow("xe below xw") << xeBelowXw << 3 << 0;
}

void TestTab4Solver::steppingEdges()
{
    QFETCH(FigParams, params);
    QFETCH(int, distill);
    QFETCH(int, strip);
    FigCalSolution s(params);
    QCOMPARE(s.fig_cal(), distill + strip);
    QCOMPARE(s.distill_stages, distill);
    QCOMPARE(s.strip_stages, strip);
    // The point that ends the run is stored but not counted as a stage, hence the extra one.
    QCOMPARE(int(s.theoretical_steps.size()), distill + strip + 1);
}

void TestTab4Solver::stepFailures_data()
{
    QTest::addColumn<FigParams>("params");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("steps");
    FigParams aboveTable = tab4_test::worked();
    aboveTable.equil_data = {{0, 0}, {0.5, 0.7}, {0.9, 0.9}};  // nothing at y(0.95) = 0.95
    QTest::newRow("first step finds no segment")
        << aboveTable << int(FigStepError::Kind::NoValue) << 0;
    // The bound is reached after 1000 stored steps, which turns a run that would not reach its end
    // into an error instead of an endless loop.
    QTest::newRow("tangent line hits the bound")
        << tab4_test::tangent() << int(FigStepError::Kind::Bound) << 1000;
}

void TestTab4Solver::stepFailures()
{
    QFETCH(FigParams, params);
    QFETCH(int, kind);
    QFETCH(int, steps);
    FigCalSolution s(params);
    try {
        s.fig_cal();
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // swallow it.
        QFAIL("the stepping should have failed");
    } catch (const FigStepError &e) {
        QCOMPARE(int(e.kind()), kind);
    }
    // A failed run leaves the steps made so far in the object, 0 or 1000 here. The stripping count
    // is still zero, and the stored points must all be finite so that no half-computed value is
    // left behind.
    QCOMPARE(int(s.theoretical_steps.size()), steps);
    QCOMPARE(s.strip_stages, 0);
    for (const auto &[x, y] : s.theoretical_steps)
        QVERIFY(std::isfinite(x) && std::isfinite(y));
}

void TestTab4Solver::equalSlopes()
{
    FigParams p = tab4_test::worked();
    // Parallel operating lines have no crossing, so xe cannot be computed. The error comes from
    // the constructor, before any stepping.
    p.strip_k = p.distill_k;
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, FigCalSolution{p});
}

// A solver with chosen counts and steps, as the result report reads them.
static FigCalSolution reported(int d, int s, std::vector<vm::tab4::EquilPoint> steps)
{
    // Starts from a valid solver and overwrites the result fields, so distribution_text() can be
    // tested with counts and points that no real run has to produce. The counts are not checked
    // against the number of steps here.
    FigCalSolution f(tab4_test::worked());
    f.distill_stages = d;
    f.strip_stages = s;
    f.theoretical_steps = std::move(steps);
    return f;
}

void TestTab4Solver::distribution_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("s");
    QTest::addColumn<QList<double>>("xy");  // flat x, y pairs
    QTest::addColumn<QStringList>("lines");
    // With d = 1 the feed plate is number d + 1 = 2, and the last entry is the reboiler outlet,
    // not a plate. Values are cut to four places without padding: 0.123456 becomes 0.1235, 0.02
    // stays 0.02 and a whole number keeps one decimal, 1.0.
    QTest::newRow("feed and reboiler")
        << 1 << 1 << QList<double>{1, 0.123456, 0.41234, 0.70111, 0.02, 0.05}
        << QStringList{"理论塔板1,(x₁,y₁)=(1.0,0.1235)",
                       "理论塔板2(进料板),(x₂,y₂)=(0.4123,0.7011)",
                       "再沸器出口,(x₃,y₃)=(0.02,0.05)"};
    // 0.03125 is exactly representable and lies halfway between two four-place values; it goes to
    // the even digit, 0.0312. With s = 0 the entry after the rectifying stages is the reboiler
    // line, so no plate gets the feed mark.
    QTest::newRow("no stripping stage: no feed mark")
        << 1 << 0 << QList<double>{0.5, 0.85, 0.03125, 0.0}
        << QStringList{"理论塔板1,(x₁,y₁)=(0.5,0.85)", "再沸器出口,(x₂,y₂)=(0.0312,0.0)"};
    QTest::newRow("a single entry")
        << 0 << 0 << QList<double>{0.2, 0.3} << QStringList{"再沸器出口,(x₁,y₁)=(0.2,0.3)"};
}

void TestTab4Solver::distribution()
{
    QFETCH(int, d);
    QFETCH(int, s);
    QFETCH(QList<double>, xy);
    QFETCH(QStringList, lines);
    std::vector<vm::tab4::EquilPoint> steps;
    for (int i = 0; i + 1 < xy.size(); i += 2)
        steps.emplace_back(xy[i], xy[i + 1]);
    // The text ends with a line break after the last entry as well, which join() does not add.
    QCOMPARE(reported(d, s, steps).distribution_text(), lines.join('\n') + '\n');
}

void TestTab4Solver::labels()
{
    QCOMPARE(FigCalSolution::subscript(0), QStringLiteral("₀"));
    QCOMPARE(FigCalSolution::subscript(10), QStringLiteral("₁₀"));
    QCOMPARE(FigCalSolution::subscript(61), QStringLiteral("₆₁"));
    // Past 61 stages the labels go on.
    std::vector<vm::tab4::EquilPoint> steps(130, {0.5, 0.5});
    // 130 points stand for 100 + 29 stages and the closing reboiler entry. Skipping empty parts
    // drops the empty piece after the final line break, so index i is entry i + 1.
    const QStringList lines =
        reported(100, 29, steps).distribution_text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 130);
    QCOMPARE(lines[61], QStringLiteral("理论塔板62,(x₆₂,y₆₂)=(0.5,0.5)"));
    QCOMPARE(lines[100], QStringLiteral("理论塔板101(进料板),(x₁₀₁,y₁₀₁)=(0.5,0.5)"));
    QCOMPARE(lines[129], QStringLiteral("再沸器出口,(x₁₃₀,y₁₃₀)=(0.5,0.5)"));
}

void TestTab4Solver::colours_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("index_after");
    QTest::newRow("default hits") << "default"
                                  << QStringList{"strip_line", "distill_line", "step_lines",
                                                 "equilibrium_curve", "step_lines"}
                                  << QList<int>{4, 3, 2, 1, 2} << 0;
    // Seven names miss the scheme, and the match is case-sensitive, so "Strip_line" is one of
    // them. A miss takes index % 6 + 1 and advances the index: 1 to 6, then 1 again, with the
    // index left at 7. The hit on "strip_line" gives 4 and does not move it.
    QTest::newRow("misses rotate, hits don't")
        << "default"
        << QStringList{"diagonal_line", "strip_line", "diagonal_line", "Strip_line", "", "x", "y",
                       "diagonal_line"}
        << QList<int>{1, 4, 2, 3, 4, 5, 6, 1} << 7;
    // This scheme has its own entry for the diagonal, so asking for it is a hit and the index
    // stays at 0, unlike in the default scheme.
    QTest::newRow("contrast") << "contrast" << QStringList{"diagonal_line", "step_lines"}
                              << QList<int>{7, 6} << 0;
    QTest::newRow("cool") << "cool" << QStringList{"strip_line"} << QList<int>{6} << 0;
}

void TestTab4Solver::colours()
{
    QFETCH(QString, scheme);
    QFETCH(QStringList, asked);
    QFETCH(QList<int>, answers);
    QFETCH(int, index_after);
    FigColorManager m;
    QVERIFY(m.set_scheme(scheme));
    for (int i = 0; i < asked.size(); ++i)
        QCOMPARE(m.get_color(asked[i]), answers[i]);
    QCOMPARE(m.color_index, index_after);
}

void TestTab4Solver::colourSchemes()
{
    FigColorManager m;
    QCOMPARE(m.get_available_schemes(), (QStringList{"default", "warm", "cool", "contrast"}));
    // Scheme names are case-sensitive. A refused name returns false and leaves the current scheme
    // in force.
    QVERIFY(!m.set_scheme("Default"));
    QVERIFY(!m.set_scheme("custom"));
    QCOMPARE(m.current_scheme, QStringLiteral("default"));
    auto info = m.get_color_info("step_lines");
    QCOMPARE(info.code, 2);
    QCOMPARE(info.name, QStringLiteral("黄色"));
    info = m.get_color_info("diagonal_line");
    QCOMPARE(info.code, 1);
    QCOMPARE(info.name, QStringLiteral("红色"));
    // get_color_info() draws from the same rotation as get_color(): "step_lines" was a hit, the
    // diagonal a miss, so the index moved once.
    QCOMPARE(m.color_index, 1);

    // Replacing the scheme in force is read at once; an added scheme keeps its first place.
    m.add_custom_scheme("default", {{"step_lines", 8}});
    // Code 8 has no colour name of its own here, so the name is built from the number.
    QCOMPARE(m.get_color_info("step_lines").name, QStringLiteral("颜色8"));
    QCOMPARE(m.get_available_schemes().size(), 4);
    FigColorManager other;
    QCOMPARE(other.get_color("step_lines"), 2);  // each manager has its own copy

    const struct {
        const char *condition;
        const char *scheme;
    } uses[] = {{"print", "contrast"},    {"presentation", "contrast"}, {"screen", "cool"},
                {"warm_display", "warm"}, {"custom", "default"},        {"whatever", "default"}};
    for (const auto &u : uses) {
        QVERIFY(m.auto_select_scheme(u.condition));
        QCOMPARE(m.current_scheme, QString::fromLatin1(u.scheme));
    }
    // The second round checks that choosing "colorful" again rebuilds the scheme under the same
    // name instead of adding another. Its five codes must be distinct and lie within 1 to 6.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(m.auto_select_scheme("colorful"));
        QCOMPARE(m.current_scheme, QStringLiteral("auto_colorful"));
        QSet<int> codes;
        for (const char *t :
             {"equilibrium_curve", "diagonal_line", "distill_line", "strip_line", "step_lines"}) {
            const int c = m.get_color(t);
            QVERIFY(c >= 1 && c <= 6);
            codes << c;
        }
        QCOMPARE(codes.size(), 5);
    }
    QCOMPARE(m.get_available_schemes().count("auto_colorful"), 1);
    QCOMPARE(m.get_available_schemes().last(), QStringLiteral("auto_colorful"));
}

void TestTab4Solver::report()
{
    vm_test::OpenerCapture opener;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("塔板组成分布.docx"));
    FigCalSolution s(tab4_test::worked());
    s.fig_cal();
    // The text is assigned by hand because the report is built from the distribution field, which
    // the comparison with the run's text below relies on.
    s.distribution = s.distribution_text();
    QCOMPARE(s.fig_write_to_docx(path), QStringLiteral("塔板分布成功保存"));
    QCOMPARE(opener.urls.size(), 1);
    QCOMPARE(opener.urls[0].toLocalFile(), path);

    bool ok = false;
    const QJsonObject doc = vm_test::read_docx(path, &ok);
    QVERIFY(ok);
    QCOMPARE(doc["paragraphs"].toInt(), 1);
    const QJsonArray runs = doc["runs"].toArray();
    QCOMPARE(runs.size(), 1);
    const QJsonObject fonts = runs[0].toObject()["fonts"].toObject();
    for (const char *k : {"ascii", "hAnsi", "eastAsia"})
        QCOMPARE(fonts[k].toString(), QStringLiteral("宋体"));
    QCOMPARE(runs[0].toObject()["text"].toString(), s.distribution);
    int breaks = 0;
    // Adding the comparison result counts the break elements: the worked run has eight points, so
    // eight lines.
    for (const auto &c : runs[0].toObject()["content"].toArray())
        breaks += c.toObject()["tag"].toString() == QLatin1String("br");
    QCOMPARE(breaks, 8);  // one per stage line, the last line's too

    // A path that cannot be written gives the failure text and opens nothing.
    const QString bad = dir.filePath(QStringLiteral("missing/x.docx"));
    QVERIFY(s.fig_write_to_docx(bad).startsWith(QStringLiteral("保存docx文件时出错: ")));
    QCOMPARE(opener.urls.size(), 1);
}

QTEST_MAIN(TestTab4Solver)
#include "test_tab4_solver.moc"
