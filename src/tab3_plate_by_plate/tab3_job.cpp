/*
 * Turns a finished calculation into its two outputs. plot_curve() has draw_staircase() build the
 * operating lines, equilibrium curve and steps in an offscreen figure, saves that as a PNG, reads
 * the file back and hands it to the desktop. write_to_docx() passes on the text that cal()
 * composed. Both only read the CalSolution, so cal() must have filled theoretical_steps and
 * cal_text first.
 */
#include "tab3_plate_by_plate/tab3_job.h"

#include "stages/offscreen_figure.h"
#include "stages/reports.h"
#include "widgets/seams.h"
#include "core/textnum.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vm::tab3 {

using stages::OffscreenFigure;

namespace {

// Plotting samples: a zero denominator gives a gap in the curve, never an error.
double plot_value(double v)
{
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

std::vector<double> linspace(double a, double b, int count)
{
    // The count must be at least 1; a count of 1 gives a alone and avoids dividing by count - 1.
    std::vector<double> v(count);
    if (count == 1) {
        v[0] = a;
        return v;
    }
    const double step = (b - a) / (count - 1);
    for (int i = 0; i < count; ++i)
        v[i] = i * step + a;
    // Rounding in i * step + a can miss b slightly, so the last value is set exactly.
    v[count - 1] = b;
    return v;
}

void draw_staircase(const CalSolution &s, OffscreenFigure &figure)
{
    if (s.theoretical_steps.empty())
        throw vm::CalcError(vm::CalcError::Kind::Index, "list index out of range");

    const std::vector<double> x_values = linspace(0, 1);
    // Each operating line is sampled only over its own section, stripping from xw to xe and
    // rectifying from xe to xd, so the two meet at the intersection.
    const std::vector<double> x_0_to_feed = linspace(s.xw, s.xe);
    const std::vector<double> x_feed_to_1 = linspace(s.xe, s.xd);
    QVector<double> y_distilling, y_stripping, phase_equiblrium;
    for (double x : x_feed_to_1)
        y_distilling << plot_value(s.distill_k * x + s.distill_b);
    for (double x : x_0_to_feed)
        y_stripping << plot_value(s.strip_k * x + s.strip_b);
    for (double x : x_values)
        phase_equiblrium << plot_value((s.alpha * x) / (1 + (s.alpha - 1) * x));

    QCustomPlot *plot = figure.plot();
    const QPen line = OffscreenFigure::pen(1.5);
    auto polyline = [&](const QVector<double> &xs, const QVector<double> &ys) {
        // The plot owns the curve. QCPCurve keeps the points in the order given, which the
        // vertical lines and the staircase need because their x repeats or falls.
        auto *c = new QCPCurve(plot->xAxis, plot->yAxis);
        c->setData(xs, ys);
        c->setPen(line);
        return c;
    };
    auto vec = [](const std::vector<double> &v) { return QVector<double>(v.begin(), v.end()); };

    polyline(vec(x_feed_to_1), y_distilling);
    polyline(vec(x_0_to_feed), y_stripping);
    polyline(vec(x_values), phase_equiblrium);
    // The 100 copies of x match the default count of linspace(), as xs and ys must be equally
    // long.
    polyline(QVector<double>(100, s.xd), vec(linspace(0, s.xd)));
    polyline(QVector<double>(100, s.xw), vec(linspace(0, s.xw)));

    QVector<double> px, py;
    for (const auto &[x, y] : s.theoretical_steps) {
        px << x;
        py << y;
    }
    QCPCurve *points = polyline(px, py);
    points->setLineStyle(QCPCurve::lsNone);
    points->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::black, Qt::black, OffscreenFigure::pt(6)));

    // Corners: (xd, xd), then (x_i, y_{i+1}), then (x_n, x_n); each corner's y holds up to
    // the next corner's x (horizontal first, then vertical).
    const auto &st = s.theoretical_steps;
    // With xd = 0.95, plates (0.8837, 0.95) and (0.7894, 0.9036) give corners (0.95, 0.95),
    // (0.8837, 0.9036) and (0.7894, 0.7894); the second loop puts the two plate points between
    // them.
    QVector<double> cx{s.xd}, cy{s.xd};
    for (size_t i = 0; i + 1 < st.size(); ++i) {
        cx << st[i].first;
        cy << st[i + 1].second;
    }
    cx << st.back().first;
    cy << st.back().first;
    QVector<double> sx, sy;
    for (int k = 0; k < cx.size(); ++k) {
        if (k > 0) {
            sx << cx[k];
            sy << cy[k - 1];
        }
        sx << cx[k];
        sy << cy[k];
    }
    polyline(sx, sy);

    figure.set_axis_titles(QStringLiteral("x"), QStringLiteral("y"));
    figure.set_ranges(0, 1, 0, 1);
    figure.set_ticks(0.2, 1, 0.2, 1);

    auto *diagonal = new QCPItemStraightLine(plot);
    diagonal->point1->setCoords(0, 0);
    diagonal->point2->setCoords(1, 1);
    diagonal->setPen(OffscreenFigure::dashed_pen(1.5));
    diagonal->setClipToAxisRect(true);

    figure.set_grid(true);
}

QString CalSolution::plot_curve(const QString &file_path) const
{
    const QString filename = QDir::cleanPath(QFileInfo(file_path).absoluteFilePath());
    {
        OffscreenFigure figure(10, 8);
        draw_staircase(*this, figure);
        figure.save_png(filename, 300);
        figure.clear();
    }
    // The PNG is already written here, so from this point a failure is returned as text instead of
    // thrown.
    try {
        QImageReader reader(filename);
        if (reader.read().isNull())
            throw std::runtime_error(
                QStringLiteral("%1: '%2'").arg(reader.errorString(), filename).toStdString());
        vm::stages::open_with_desktop(filename);
    } catch (const std::exception &e) {
        return QStringLiteral("打开图片时出错: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("打开图片时出错: ");
    }
    return QStringLiteral("打开成功");
}

QString CalSolution::write_to_docx(const QString &file_path) const
{
    return vm::stages::save_docx_report(file_path, cal_text, QStringLiteral("计算过程成功保存"));
}

}  // namespace vm::tab3
