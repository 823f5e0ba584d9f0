// Tab 5 Gilliland chart: formatters, fixed and minor ticks, the curve, marking, the
// pointer read-out and the Back / Zoom / Save toolbar.
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "tab5_shortcut/tab5_chart.h"
#include "support/file_limit.h"
#include "support/seam_fixtures.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

using vm::tab5::JililanPlotWidget;
using vm_test::SaveDialog;

namespace {

// A NaN makes every ordered comparison false, so a check written as "x < low or x > high" would
// let it pass. The rows that use these values expect empty text or a refused mark.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A chart on screen, laid out at a known size.
struct ShownChart {
    // Public so that tests can call the widget directly while this struct supplies the layout and
    // the mouse input.
    JililanPlotWidget w;
    ShownChart()
    {
        w.resize(640, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Replot at once rather than queue it: coordToPixel depends on the laid-out axis
        // rectangle, so at() needs the final size to be in force.
        w.canvas->replot(QCustomPlot::rpImmediateRefresh);
    }
    // Turns chart coordinates into the nearest canvas pixel. The rounding loses up to half a
    // pixel, so values read back from a mouse position are compared with near_log and not for
    // equality.
    QPoint at(double x, double y) const
    {
        return QPoint(int(std::lround(w.canvas->xAxis->coordToPixel(x))),
                      int(std::lround(w.canvas->yAxis->coordToPixel(y))));
    }
    // Plays a left-button drag in canvas pixels. The move through the midpoint gives the canvas a
    // drag in progress before the end point arrives, and the release falls on the same pixel as
    // the last move.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(w.canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(w.canvas, (from + to) / 2);
        QTest::mouseMove(w.canvas, to);
        QTest::mouseRelease(w.canvas, Qt::LeftButton, {}, to);
    }
};

bool near_log(double a, double b, double decades = 0.01)
{
    return std::abs(std::log10(a) - std::log10(b)) < decades;
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls a slot named with _data
// first to supply the rows of its partner. Nearly all state is local to each test; the chart
// settings are global, which is why chartSettings resets them.
class TestTab5Chart : public QObject {
    Q_OBJECT
private slots:
    void formatTick_data();
    void formatTick();
    void formatCoord_data();
    void formatCoord();

    void chartSettings();
    void construction();
    void ticksInInitialView();
    void curveSamples();

    void clearNeverMarked();
    void markAndClear();
    void markBounds_data();
    void markBounds();
    void markTexts_data();
    void markTexts();
    void repeatedMarksKeepOne();
    void markedWhileHidden_data();
    void markedWhileHidden();
    void tagInsideAxes_data();
    void tagInsideAxes();

    void readout();
    void toolbarItems();
    void zoomAndBack();
    void smallDragIsNoZoom();
    void savePng();
    void failedSaveKeepsOldPng();

    void screenshot();
};

// ---------------------------------------------------------------- formatters

void TestTab5Chart::formatTick_data()
{
    // The column names and types must match the QFETCH lines in formatTick, and each row streams
    // its values in column order.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("0.01") << 0.01 << "0.01";
    QTest::newRow("0.02") << 0.02 << "0.02";
    QTest::newRow("0.04") << 0.04 << "0.04";
    QTest::newRow("0.1 one-decimal branch") << 0.1 << "0.1";
    QTest::newRow("0.2") << 0.2 << "0.2";
    QTest::newRow("0.4") << 0.4 << "0.4";
    QTest::newRow("0.6") << 0.6 << "0.6";
    QTest::newRow("1.0") << 1.0 << "1";
    QTest::newRow("0.0995 rounds up") << 0.0995 << "0.1";
    QTest::newRow("0.0999") << 0.0999 << "0.1";
    // The double nearest 0.15 is slightly less than 0.15, so one decimal gives 0.1. The same holds
    // for 0.35 and 0.95 below, which give 0.3 and 0.9.
    QTest::newRow("0.15 exact value below") << 0.15 << "0.1";
    // 0.25 is exact in binary and so a true tie; it goes to the even digit, 0.2, where rounding
    // half up would give 0.3.
    QTest::newRow("0.25 tie to even") << 0.25 << "0.2";
    QTest::newRow("0.35") << 0.35 << "0.3";
    QTest::newRow("0.95") << 0.95 << "0.9";
    // Rounds to 1.0 and then loses its trailing zero, so the label is the same as that of the tick
    // at 1.
    QTest::newRow("0.96") << 0.96 << "1";
    // Dropping zeros has to stop at the decimal point: 10 and 100 must not shrink to 1.
    QTest::newRow("10") << 10.0 << "10";
    QTest::newRow("100") << 100.0 << "100";
    // A value that rounds to nothing is written as a bare 0, with no decimals left behind.
    QTest::newRow("0.0004") << 0.0004 << "0";
}

void TestTab5Chart::formatTick()
{
    QFETCH(double, value);
    QFETCH(QString, label);
    QCOMPARE(JililanPlotWidget::format_tick(value), label);
}

void TestTab5Chart::formatCoord_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside") << 0.05 << 0.5 << "x=0.050, y=0.500";
    // The value decides whether there is text, not its rounded form: 0.0004 is positive, so it is
    // shown even though it reads 0.000.
    QTest::newRow("rounds to zero") << 0.3 << 0.0004 << "x=0.300, y=0.000";
    // 0.0625 is an exact tie at three decimals and goes to the even 0.062, while 0.9995 has to
    // carry over into 1.000.
    QTest::newRow("tie to even") << 0.0625 << 0.9995 << "x=0.062, y=1.000";
    // Zero and negative values have no place on a logarithmic axis, so one such coordinate empties
    // the whole text, even when the other is valid.
    QTest::newRow("x zero") << 0.0 << 0.5 << "";
    QTest::newRow("x negative") << -1.0 << 0.5 << "";
    QTest::newRow("y zero") << 0.5 << 0.0 << "";
    QTest::newRow("not a number") << kNaN << 0.5 << "";
}

void TestTab5Chart::formatCoord()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, text);
    QCOMPARE(JililanPlotWidget::format_coord(x, y), text);
}

// ---------------------------------------------------------------- construction and drawing

void TestTab5Chart::chartSettings()
{
    // The settings are shared by the whole process. Resetting them first makes the checks below
    // show what building a widget leaves there, not what an earlier test left.
    vm::tab5::chart_config() = vm::tab5::ChartConfig{};
    JililanPlotWidget w;
    QVERIFY(!vm::tab5::chart_config().unicode_minus);
    QCOMPARE(vm::tab5::chart_config().mathtext_fontset, QStringLiteral("dejavusans"));
    vm::tab5::setup_chart_config();  // again: the same values
    QVERIFY(!vm::tab5::chart_config().unicode_minus);
    // The axis titles are literal text and hold the true minus sign U+2212, unlike the generated
    // tick labels checked below.
    QCOMPARE(w.x_label->plain_text(), QStringLiteral("(R−Rmin)/(R+1)"));
    QCOMPARE(w.y_label->plain_text(), QStringLiteral("(N−Nmin)/(N+1)"));
    // Negative numbers the chart writes itself keep the plain hyphen-minus.
    vm::tab5::FixedLogTicker ticker({-0.5, 0.5}, &JililanPlotWidget::format_tick);
    QVector<double> ticks;
    QVector<QString> labels;
    // The range covers both ticks so that neither is filtered out, and the null pointer means that
    // no minor ticks are wanted.
    ticker.generate(QCPRange(-1, 1), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
    QCOMPARE(labels, (QVector<QString>{"-0.5", "0.5"}));
    QVERIFY(!labels[0].contains(QChar(0x2212)));
}

void TestTab5Chart::construction()
{
    JililanPlotWidget w;
    QVERIFY(w.parent() == nullptr);
    QCOMPARE(w.figsize, QSizeF(4, 4));
    // The size hint is figsize times 100 pixels, so 4 by 4 gives 400 by 400. QCustomPlot declares
    // sizeHint protected; going through QWidget, where it is public, still reaches the override.
    QCOMPARE(static_cast<QWidget *>(w.canvas)->sizeHint(), QSize(400, 400));
    QCOMPARE(w.canvas->axisRectCount(), 1);
    QVERIFY(w.ax == w.canvas->axisRect());
    QCOMPARE(w.canvas->graphCount(), 1);
    // The mark is made of one extra graph and three items, so one graph and no items is the
    // unmarked state the later tests count from.
    QCOMPARE(w.canvas->itemCount(), 0);
    QVERIFY(!w.marked_point && !w.vertical_line_x && !w.horizontal_line_y && !w.coord_text);
    QVERIFY(!w.canvas->legend->visible());
    // Toolbar above the chart.
    auto *layout = qobject_cast<QVBoxLayout *>(w.layout());
    QVERIFY(layout);
    QVERIFY(layout->itemAt(0)->widget() == w.toolbar);
    QVERIFY(layout->itemAt(1)->widget() == w.canvas);
    QCOMPARE(w.title->text(), QStringLiteral("吉利兰图（多项式拟合）"));
    QVERIFY(w.title->font().bold());

    // A second, non-square size shows that width and height are not swapped and that the default
    // is not fixed: 5 by 3 gives 500 by 300.
    JililanPlotWidget other(nullptr, QSizeF(5, 3));
    QCOMPARE(other.figsize, QSizeF(5, 3));
    QCOMPARE(static_cast<QWidget *>(other.canvas)->sizeHint(), QSize(500, 300));
}

void TestTab5Chart::ticksInInitialView()
{
    JililanPlotWidget w;
    w.resize(500, 500);
    // The axes fill their tick vectors during a replot, so without this one the vectors read below
    // might not be up to date. The widget need not be shown for it.
    w.canvas->replot(QCustomPlot::rpImmediateRefresh);
    const QVector<double> majors{0.01, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 1.0};
    const QVector<QString> labels{"0.01", "0.02", "0.04", "0.1", "0.2", "0.4", "0.6", "1"};
    // The minor ticks are the one-digit multiples of each decade that are not major ticks: six
    // from 0.03 to 0.09 and five from 0.3 to 0.9, eleven in all.
    const QVector<double> minors{0.03, 0.05, 0.06, 0.07, 0.08, 0.09, 0.3, 0.5, 0.7, 0.8, 0.9};
    for (QCPAxis *axis : {w.canvas->xAxis, w.canvas->yAxis}) {
        QCOMPARE(axis->scaleType(), QCPAxis::stLogarithmic);
        QVERIFY(axis->range().lower == 0.01 && axis->range().upper == 1.0);
        QCOMPARE(axis->tickVector(), majors);
        QCOMPARE(axis->tickVectorLabels(), labels);
        QVector<double> subs;
        QVector<double> ticks;
        // QCPAxis has getters for its major ticks and labels but none for the minor ones, so the
        // ticker is asked directly with the axis's own range.
        axis->ticker()->generate(axis->range(), QLocale::c(), 'g', 6, ticks, &subs, nullptr);
        // Checked before the loop, which indexes both vectors by the same i.
        QCOMPARE(subs.size(), minors.size());
        for (int i = 0; i < minors.size(); ++i)
            QVERIFY2(std::abs(subs[i] - minors[i]) < 1e-12, qPrintable(QString::number(subs[i])));
        QVERIFY(axis->grid()->visible());
        QVERIFY(axis->grid()->subGridVisible());
        QCOMPARE(axis->grid()->pen().color(), QColor(QStringLiteral("#666666")));
        QCOMPARE(axis->grid()->pen().style(), Qt::SolidLine);
        QCOMPARE(axis->grid()->subGridPen().color(), QColor(QStringLiteral("#bbbbbb")));
        QCOMPARE(axis->grid()->subGridPen().style(), Qt::DashLine);
    }
    // The grid lies beneath the curve.
    QVERIFY(w.canvas->layer(QStringLiteral("grid"))->index() < w.curve->layer()->index());
}

void TestTab5Chart::curveSamples()
{
    JililanPlotWidget w;
    const auto data = w.curve->data();
    QCOMPARE(data->size(), 1000);
    // Both ends must be exact, so that the curve spans the view from edge to edge; the samples
    // between them may be off by 1e-15.
    QVERIFY(data->at(0)->key == 0.01);
    QVERIFY(data->at(999)->key == 1.0);
    // A thousand samples leave 999 gaps, so the step is 0.99 / 999, about 0.000991.
    const double step = 0.99 / 999;
    int below_tenth = 0;
    for (int i = 0; i < 1000; ++i) {
        const double x = data->at(i)->key;
        if (i > 0 && i < 999)
            QVERIFY(std::abs(x - (0.01 + i * step)) < 1e-15);
        if (x < 0.1)
            ++below_tenth;
        const double y = data->at(i)->value;
        // The curve is held within the axis range of 0.01 to 1, which also keeps each value
        // positive for the logarithmic scale. Exact equality works because both sides evaluate the
        // same function at the same x.
        QVERIFY(y == std::clamp(JililanPlotWidget::polynomial_function(x), 0.01, 1.0));
    }
    // Pins the even linear spacing: sample 90 lies at 0.09919 and sample 91 at 0.10018, so indices
    // 0 to 90 fall below 0.1. Logarithmic spacing would put about half of the samples there.
    QCOMPARE(below_tenth, 91);
    QCOMPARE(w.curve->pen().color(), QColor(0, 0, 255));
    QCOMPARE(w.curve->pen().style(), Qt::SolidLine);
    QCOMPARE(w.curve->scatterStyle().shape(), QCPScatterStyle::ssNone);
    QCOMPARE(w.curve->name(), QStringLiteral("吉利兰图（多项式拟合）"));
}

// ---------------------------------------------------------------- marking

void TestTab5Chart::clearNeverMarked()
{
    JililanPlotWidget w;
    // Counted from here because building the widget may already have redrawn it.
    const int redraws = w.redraw_count();
    w.clear_marked_point();
    w.clear_marked_point();
    // Clearing redraws even when there is nothing to remove, so two calls add exactly two.
    QCOMPARE(w.redraw_count(), redraws + 2);
    QVERIFY(!w.marked_point && !w.coord_text);
    QCOMPARE(w.canvas->graphCount(), 1);
}

void TestTab5Chart::markAndClear()
{
    JililanPlotWidget w;
    QVERIFY(w.mark_point(0.3, 0.4));
    QVERIFY(w.marked_point && w.vertical_line_x && w.horizontal_line_y && w.coord_text);
    QCOMPARE(w.canvas->graphCount(), 2);
    QCOMPARE(w.marked_point->dataCount(), 1);
    QCOMPARE(w.marked_point->lineStyle(), QCPGraph::lsNone);
    QCOMPARE(w.marked_point->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    QCOMPARE(w.marked_point->scatterStyle().pen().color(), QColor(Qt::red));
    QCOMPARE(w.vertical_line_x->pen().color().alpha(), 179);  // opacity 0.7
    // The mask strips the alpha byte that rgb() returns, leaving only the colour to compare.
    QCOMPARE(w.vertical_line_x->pen().color().rgb() & 0xffffff, 0xff0000u);
    QVERIFY(w.vertical_line_x->pen().style() == Qt::CustomDashLine);
    // Lines across the whole plot area: vertical through x, horizontal through y.
    QVERIFY(w.vertical_line_x->point1->coords().x() == 0.3 &&
            w.vertical_line_x->point2->coords().x() == 0.3);
    // Each line is fixed by the one coordinate its two points share; the other coordinate only
    // sets them apart, so it is not checked.
    QVERIFY(w.horizontal_line_y->point1->coords().y() == 0.4 &&
            w.horizontal_line_y->point2->coords().y() == 0.4);
    QCOMPARE(w.coord_text->brush().color(), QColor(255, 255, 0, 179));
    // Marking never moves the view.
    QVERIFY(w.canvas->xAxis->range().lower == 0.01 && w.canvas->yAxis->range().upper == 1.0);

    // A refused point still removes the earlier mark, with exactly one redraw.
    const int redraws = w.redraw_count();
    QVERIFY(!w.mark_point(2.0, 0.4));
    QCOMPARE(w.redraw_count(), redraws + 1);
    QVERIFY(!w.marked_point && !w.vertical_line_x && !w.horizontal_line_y && !w.coord_text);
    // The counts prove that the canvas itself let go of the graph and the items, and not merely
    // that the widget's pointers were nulled.
    QCOMPARE(w.canvas->graphCount(), 1);
    QCOMPARE(w.canvas->itemCount(), 0);
}

void TestTab5Chart::markedWhileHidden_data()
{
    QTest::addColumn<bool>("shownBefore");
    // The two rows differ in what exists before the mark: a chart never shown has not been painted
    // on screen, while one hidden after showing has already painted itself unmarked and could
    // bring that picture back.
    QTest::newRow("never shown") << false;
    QTest::newRow("hidden after showing") << true;
}

// A mark set while the chart is hidden is on its picture once the chart shows, as on a
// chart marked on screen.
void TestTab5Chart::markedWhileHidden()
{
    QFETCH(bool, shownBefore);
    JililanPlotWidget w;
    w.resize(640, 560);
    if (shownBefore) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.hide();
    }
    QVERIFY(w.mark_point(0.3, 0.4));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    ShownChart on_screen;
    QVERIFY(on_screen.w.mark_point(0.3, 0.4));
    // Both windows are asked for 640 by 560. Comparing sizes first separates a layout difference
    // from a drawing difference.
    QCOMPARE(w.canvas->size(), on_screen.w.canvas->size());
    // grab() paints the widget as the screen would show it, from its current buffers, whereas
    // toPixmap() would draw afresh and hide a stale picture.
    QCOMPARE(w.canvas->grab().toImage(), on_screen.w.canvas->grab().toImage());
}

void TestTab5Chart::markBounds_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("accepted");
    // Both limits are inclusive. The lower one, 0.001, is a decade below the axis start of 0.01,
    // so a point can be accepted and still lie outside the view.
    QTest::newRow("lower corner") << 0.001 << 0.001 << true;
    QTest::newRow("upper corner") << 1.0 << 1.0 << true;
    QTest::newRow("below the axis, above 0.001") << 0.005 << 0.5 << true;
    QTest::newRow("x 0.0009") << 0.0009 << 0.5 << false;
    QTest::newRow("y 1.0001") << 0.5 << 1.0001 << false;
    QTest::newRow("x nan") << kNaN << 0.5 << false;
    QTest::newRow("y nan") << 0.5 << kNaN << false;
    QTest::newRow("y inf") << 0.5 << kInf << false;
}

void TestTab5Chart::markBounds()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, accepted);
    JililanPlotWidget w;
    // A valid mark goes in first, so that a refused row also has to remove something: graphCount
    // falls back to 1 instead of never having left it.
    w.mark_point(0.3, 0.4);
    QCOMPARE(w.mark_point(x, y), accepted);
    QCOMPARE(w.marked_point != nullptr, accepted);
    QCOMPARE(w.canvas->graphCount(), accepted ? 2 : 1);
    QVERIFY(w.canvas->xAxis->range().lower == 0.01 && w.canvas->xAxis->range().upper == 1.0);
}

void TestTab5Chart::markTexts_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("tag");
    QTest::newRow("0.25, 0.5") << 0.25 << 0.5 << "(0.250, 0.500)";
    QTest::newRow("ties and round-up") << 0.0625 << 0.9995 << "(0.062, 1.000)";
    // A true tie would go to the even 0.124. The stored double is a little smaller than 0.1235, so
    // 0.123 shows that the exact binary value is rounded.
    QTest::newRow("0.1235 lies below its tie") << 0.1235 << 1.0 << "(0.123, 1.000)";
}

void TestTab5Chart::markTexts()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, tag);
    JililanPlotWidget w;
    QVERIFY(w.mark_point(x, y));
    QCOMPARE(w.coord_text->text(), tag);
    QCOMPARE(w.marked_point->name(), QStringLiteral("标记点") + tag);
}

void TestTab5Chart::repeatedMarksKeepOne()
{
    JililanPlotWidget w;
    // The divisor is a double, so x runs from 0.04 to 0.8 and stays within the accepted range;
    // integer division would give 0 each time.
    for (int i = 1; i <= 20; ++i)
        QVERIFY(w.mark_point(i / 25.0, 0.5));
    QCOMPARE(w.canvas->graphCount(), 2);
    QCOMPARE(w.canvas->itemCount(), 3);  // two cross lines and the tag
}

void TestTab5Chart::tagInsideAxes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // The side words are searched for separately, so "right above" checks two edges and an empty
    // string checks none, leaving only the rule that the tag stays inside.
    QTest::addColumn<QString>("side");  // where the tag stands from the point; "" when shifted in
    const QSize page(440, 380);         // about what tab 5's page gives the canvas
    QTest::newRow("middle: as placed") << page << 0.2 << 0.45 << "right above";
    QTest::newRow("left edge") << page << 0.011 << 0.3 << "right above";
    QTest::newRow("bottom edge") << page << 0.1 << 0.011 << "right above";
    QTest::newRow("bottom left corner") << page << 0.011 << 0.011 << "right above";
    QTest::newRow("x 0.6") << page << 0.6 << 0.3 << "left above";
    QTest::newRow("right edge") << page << 0.95 << 0.3 << "left above";
    QTest::newRow("top edge") << page << 0.1 << 0.97 << "right below";
    QTest::newRow("top right corner") << page << 1.0 << 1.0 << "left below";
    QTest::newRow("bottom right corner") << page << 0.99 << 0.011 << "left above";
    QTest::newRow("top left corner") << page << 0.011 << 0.99 << "right below";
    // The mark is accepted at 0.005 but lies left of the axis start, so the tag cannot keep its
    // usual distance from the point and is only required to be inside.
    QTest::newRow("left of the view") << page << 0.005 << 0.3 << "";
    // On two decades 0.37 lies at (log10(0.37) + 2) / 2, about 78 % of the axis width. The
    // remaining 22 % is too narrow for the tag on this canvas but wide enough in the 700-pixel row
    // that follows.
    QTest::newRow("x 0.37") << page << 0.37 << 0.2 << "left above";
    QTest::newRow("wide chart, x 0.37 as placed")
        << QSize(700, 400) << 0.37 << 0.5 << "right above";
    QTest::newRow("small chart, top right") << QSize(300, 250) << 0.9 << 0.9 << "left below";
}

// The yellow tag is always whole inside the axis rectangle: beside the point where the
// chart puts it while it fits there, else on the other side of the point.
void TestTab5Chart::tagInsideAxes()
{
    QFETCH(QSize, size);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, side);
    JililanPlotWidget w;
    // The toolbar shares the height with the canvas, so its hint and a margin of 20 are added. The
    // canvas comes out near the wanted size, and the checks below measure the real rectangles.
    w.resize(size.width(), size.height() + w.toolbar->sizeHint().height() + 20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.mark_point(x, y));
    const QRectF axes(w.ax->rect());
    const QRectF box = w.coord_text->box_rect();
    QVERIFY2(axes.contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4 outside %5,%6 %7x%8")
                                                .arg(box.x())
                                                .arg(box.y())
                                                .arg(box.width())
                                                .arg(box.height())
                                                .arg(axes.x())
                                                .arg(axes.y())
                                                .arg(axes.width())
                                                .arg(axes.height())));

    // The marked point in canvas pixels, the same system as box and axes. Y grows downwards there,
    // so a tag above the point has its bottom edge at a smaller y.
    const QPointF p = w.coord_text->position->pixelPosition();
    const double off = w.coord_text->offset;
    QCOMPARE(off, 10 * 100 / 72.0);  // 10 pt at the layout resolution of 100 dpi
    if (side.contains(QLatin1String("right")))
        QCOMPARE(box.left(), p.x() + off);
    if (side.contains(QLatin1String("left")))
        QCOMPARE(box.right(), p.x() - off);
    if (side.contains(QLatin1String("above")))
        QCOMPARE(box.bottom(), p.y() - off);
    if (side.contains(QLatin1String("below")))
        QCOMPARE(box.top(), p.y() + off);

    // The drawing agrees: every yellow pixel lies in the box, and the box is filled.
    const QImage img = w.canvas->toPixmap().toImage();
    // Starts as a null rectangle; uniting it with the first yellow pixel yields that pixel, and
    // later ones stretch the bounds.
    QRect yellow;
    for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px) {
            const QColor c = img.pixelColor(px, py);
            // The tag is yellow at alpha 179, so what lies beneath shows through. Over white it
            // gives about (255, 255, 76) and over the blue curve about (179, 179, 76), and both
            // pass these thresholds.
            if (c.red() > 170 && c.green() > 170 && c.blue() < 130)
                yellow |= QRect(px, py, 1, 1);
        }
    QVERIFY(!yellow.isEmpty());
    QVERIFY(axes.contains(QRectF(yellow)));
    // The drawn bounds may overshoot the computed box by one pixel and, on the next line, fall
    // short by three. Only bounds are compared, so the dark letters inside the tag do not matter.
    QVERIFY(box.adjusted(-1, -1, 1, 1).contains(QRectF(yellow)));
    QVERIFY(QRectF(yellow).contains(box.adjusted(3, 3, -3, -3)));
}

// ---------------------------------------------------------------- toolbar

void TestTab5Chart::readout()
{
    ShownChart c;
    QLabel *loc = c.w.toolbar->locLabel();
    QTest::mouseMove(c.w.canvas, c.at(0.05, 0.5));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^x=(\\d\\.\\d{3}), y=(\\d\\.\\d{3})$"))
            .match(loc->text());
    QVERIFY2(m.hasMatch(), qPrintable(loc->text()));
    // The tolerance covers two roundings: the pointer sits on a whole pixel, and three decimals
    // can shift 0.05 by 0.0005, which alone is about 0.004 decade.
    QVERIFY(near_log(m.captured(1).toDouble(), 0.05, 0.02));
    QVERIFY(near_log(m.captured(2).toDouble(), 0.5, 0.02));
    // The pointer is still over the canvas here, so the text must clear on leaving the axis
    // rectangle and not only on leaving the widget.
    QTest::mouseMove(c.w.canvas, QPoint(2, 2));  // outside the plot area
    QVERIFY(loc->text().isEmpty());
}

void TestTab5Chart::toolbarItems()
{
    JililanPlotWidget w;
    QStringList names;
    for (QAction *a : w.toolbar->actions()) {
        QVERIFY2(!a->isSeparator(), "no separators");
        // The action that carries the read-out label has no object name, so it is left out of the
        // list and checked on its own below.
        if (!a->objectName().isEmpty())
            names << a->objectName();
    }
    QCOMPARE(names, (QStringList{"Back", "Zoom", "Save"}));
    QVERIFY(!w.toolbar->action("Back")->isEnabled());
    QVERIFY(w.toolbar->action("Zoom")->isCheckable());
    QVERIFY(!w.toolbar->action("Zoom")->isChecked());
    // The read-out is the toolbar's last widget, right of the three tools.
    QVERIFY(w.toolbar->widgetForAction(w.toolbar->actions().last()) == w.toolbar->locLabel());
}

void TestTab5Chart::zoomAndBack()
{
    ShownChart c;
    vm::tab5::CustomNavigationToolbar *tb = c.w.toolbar;
    tb->action("Zoom")->trigger();
    QVERIFY(tb->zoom_mode());
    // The corners avoid the fixed ticks by more than the 2.3 % tolerance: 0.019 stays below 0.02,
    // 0.21 above 0.2, 0.048 above 0.04 and 0.52 between 0.4 and 0.6. A pixel of rounding therefore
    // cannot change the labels expected below.
    c.drag(c.at(0.019, 0.52), c.at(0.21, 0.048));
    // Kept exactly as the zoom left them, to be compared for equality after the first Back.
    const QCPRange x = c.w.canvas->xAxis->range();
    const QCPRange y = c.w.canvas->yAxis->range();
    QVERIFY2(near_log(x.lower, 0.019) && near_log(x.upper, 0.21),
             qPrintable(QStringLiteral("%1 %2").arg(x.lower).arg(x.upper)));
    QVERIFY2(near_log(y.lower, 0.048) && near_log(y.upper, 0.52),
             qPrintable(QStringLiteral("%1 %2").arg(y.lower).arg(y.upper)));
    QVERIFY(tb->action("Back")->isEnabled());
    // Only the fixed ticks inside the view remain, with the same labels.
    c.w.canvas->replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(c.w.canvas->xAxis->tickVectorLabels(),
             (QVector<QString>{"0.02", "0.04", "0.1", "0.2"}));
    QCOMPARE(c.w.canvas->yAxis->tickVectorLabels(), (QVector<QString>{"0.1", "0.2", "0.4"}));

    // A second zoom, then back twice: each step returns to the view before it.
    c.drag(c.at(0.04, 0.4), c.at(0.1, 0.1));
    QVERIFY(near_log(c.w.canvas->xAxis->range().lower, 0.04));
    tb->action("Back")->trigger();
    // Exact equality requires Back to restore the stored ranges; recomputing them from pixels
    // could miss by a fraction.
    QVERIFY(c.w.canvas->xAxis->range() == x && c.w.canvas->yAxis->range() == y);
    tb->action("Back")->trigger();
    QVERIFY(c.w.canvas->xAxis->range().lower == 0.01 && c.w.canvas->xAxis->range().upper == 1.0);
    QVERIFY(c.w.canvas->yAxis->range().lower == 0.01 && c.w.canvas->yAxis->range().upper == 1.0);
    // The first view has been reached again and no earlier one is left, so the button turns itself
    // off.
    QVERIFY(!tb->action("Back")->isEnabled());

    // Zoom off: a drag changes nothing.
    tb->action("Zoom")->trigger();
    QVERIFY(!tb->zoom_mode());
    c.drag(c.at(0.02, 0.5), c.at(0.2, 0.05));
    QVERIFY(c.w.canvas->xAxis->range().lower == 0.01);
}

void TestTab5Chart::smallDragIsNoZoom()
{
    ShownChart c;
    c.w.toolbar->action("Zoom")->trigger();
    const QPoint p = c.at(0.1, 0.1);
    // Only 3 pixels wide but 60 high: being too small in one direction is enough to reject the
    // zoom. No view may be stored either, or Back would become enabled.
    c.drag(p, p + QPoint(3, 60));
    QVERIFY(c.w.canvas->xAxis->range().lower == 0.01 && c.w.canvas->yAxis->range().upper == 1.0);
    QVERIFY(!c.w.toolbar->action("Back")->isEnabled());
}

void TestTab5Chart::savePng()
{
    QTemporaryDir dir;
    // Stands in for the file dialog: answer is the path handed back to the save action, and asked
    // records each request with its caption and filter.
    SaveDialog dialog;
    ShownChart c;
    c.w.mark_point(0.208, 0.451);

    dialog.answer = dir.filePath(QStringLiteral("chart.png"));
    c.w.toolbar->action("Save")->trigger();
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.last().caption, QStringLiteral("选择文件保存位置"));
    QCOMPARE(dialog.last().filter, QStringLiteral("图形文件 (*.png)"));
    QImage img(dialog.answer);
    QVERIFY(!img.isNull());
    // Picture and canvas have the same size in pixels, so a position from at() can be looked up in
    // the saved image without scaling.
    QCOMPARE(img.size(), c.w.canvas->size());
    // PNG stores its resolution per metre: 100 dpi over 0.0254 m is 3937 dots per metre.
    QCOMPARE(img.dotsPerMeterX(), qRound(100 / 0.0254));
    // The marker's red shows at the point.
    const QPoint p = c.at(0.208, 0.451);
    const QColor px = img.pixelColor(p);
    QVERIFY2(px.red() > 200 && px.green() < 80 && px.blue() < 80, qPrintable(px.name()));

    // A name without a suffix gets .png appended, so the file to look for differs from the answer
    // given.
    dialog.answer = dir.filePath(QStringLiteral("no_suffix"));
    c.w.toolbar->action("Save")->trigger();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("no_suffix.png"))));

    dialog.answer.clear();  // cancelled: nothing written
    // Counted just before the cancelled save, as the two earlier saves have already left files in
    // the directory.
    const int files = int(QDir(dir.path()).entryList(QDir::Files).size());
    c.w.toolbar->action("Save")->trigger();
    QCOMPARE(int(QDir(dir.path()).entryList(QDir::Files).size()), files);
}

void TestTab5Chart::failedSaveKeepsOldPng()
{
    // The disk fills half-way through the picture: the old one stays, the reason is told.
    QTemporaryDir dir;
    SaveDialog dialog;
    vm_test::MessageBoxCapture boxes;
    ShownChart c;
    dialog.answer = dir.filePath(QStringLiteral("chart.png"));
    {
        // The inner scope closes the file, so the old content is on disk before the save tries to
        // replace it.
        QFile old(dialog.answer);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    {
        // The limit holds only within this block, so it hits the save alone and is lifted before
        // the results are read. The picture must be larger than 2048 bytes for the write to fail.
        vm_test::FileSizeLimit limit(2048);
        c.w.toolbar->action("Save")->trigger();
    }
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("保存图片出错"));
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("无法写入文件: %1: '%2'")
                                      .arg(vm_test::FileSizeLimit::reason(), dialog.answer));
    QFile f(dialog.answer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old picture"));
    // Hidden files are listed too, so a half-written temporary file left beside the picture would
    // fail the test even if its name began with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chart.png"});
}

void TestTab5Chart::screenshot()
{
    // Set up before the chart is built, so that the theme is in place when the toolbar creates its
    // actions.
    vm::setup_icon_theme();
    ShownChart c;
    QVERIFY(!c.w.toolbar->action("Zoom")->icon().isNull());
    c.w.mark_point(0.208, 0.451);
    // Fills the read-out, so that the first picture shows it together with the mark. Both pictures
    // go to the working directory.
    QTest::mouseMove(c.w.canvas, c.at(0.3, 0.2));
    QVERIFY(c.w.grab().save(QStringLiteral("chart_marked.png")));
    c.w.toolbar->action("Zoom")->trigger();
    // The zoomed view, 0.05 to 0.5 by 0.1 to 0.8, still contains the mark at (0.208, 0.451), so
    // the second picture shows it as well.
    c.drag(c.at(0.05, 0.8), c.at(0.5, 0.1));
    QVERIFY(c.w.grab().save(QStringLiteral("chart_zoomed.png")));
}

// Supplies main() with an application object, which widgets need. As the class with Q_OBJECT is
// defined in this source file, its moc output has to be included after it.
QTEST_MAIN(TestTab5Chart)
#include "test_tab5_chart.moc"
