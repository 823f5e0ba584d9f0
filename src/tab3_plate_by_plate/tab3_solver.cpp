#include "tab3_plate_by_plate/tab3_solver.h"

#include "stages/offscreen_figure.h"
#include "office/docx_writer.h"
#include "widgets/reports.h"
#include "widgets/seams.h"
#include "core/textnum.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vm::stages {
namespace {

double r4(double x) { return vm::round_to(x, 4); }

QString f(double x) { return vm::float_text(x); }

// Plotting samples: a zero denominator gives a gap in the curve, never an error.
double plot_value(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

QString plate_subscript(int n)
{
    if (n < 0 || n > 100)
        throw vm::CalcError(vm::CalcError::Kind::Index, "list index out of range");
    QString s = vm::int_text(n);
    for (QChar &c : s)
        c = QChar(char16_t(u'₀' + (c.unicode() - u'0')));
    return s;
}

std::vector<double> linspace(double a, double b, int count)
{
    std::vector<double> v(count);
    if (count == 1) {
        v[0] = a;
        return v;
    }
    const double step = (b - a) / (count - 1);
    for (int i = 0; i < count; ++i)
        v[i] = i * step + a;
    v[count - 1] = b;
    return v;
}

CalSolution::CalSolution(double xf_, double xd_, double xw_, double alpha_, double distill_k_,
                         double distill_b_, double strip_k_, double strip_b_)
    : xf(xf_), xd(xd_), xw(xw_), alpha(alpha_), distill_k(distill_k_), distill_b(distill_b_),
      strip_k(strip_k_), strip_b(strip_b_)
{
    std::tie(xe, ye) = cal_intersection();
}

double CalSolution::cal_y_from_distill_eq(double current_x) const
{
    return r4(distill_k * current_x + distill_b);
}

double CalSolution::cal_y_from_strip_eq(double current_x) const
{
    return r4(strip_k * current_x + strip_b);
}

double CalSolution::cal_x_from_phase_equilibrium_curve(double current_y) const
{
    const double d = alpha - (alpha - 1) * current_y;
    return r4(vm::checked_div(current_y, d));
}

double CalSolution::cal_y_from_phase_equilibrium_curve(double current_x) const
{
    const double n = alpha * current_x;
    const double d = 1 + (alpha - 1) * current_x;
    return r4(vm::checked_div(n, d));
}

std::pair<double, double> CalSolution::cal_intersection() const
{
    const double q = vm::checked_div(distill_b - strip_b, strip_k - distill_k);
    const double x = r4(q);
    const double y = r4(distill_k * x + distill_b);
    return {x, y};
}

int CalSolution::cal()
{
    double x_current = xd;
    int steps = 0;

    // The equilibrium half of every plate text, from ";代入相平衡方程求x" to "⇒x…=x_next".
    auto equilibrium = [this](const QString &s, const QString &y_text, double x_next) {
        return QStringLiteral(";代入相平衡方程求x") + s + ":" + y_text + "=" + f(alpha) + "x" + s + "/(1+(" +
               f(alpha) + "-1)x" + s + ")⇒x" + s + "=" + f(x_next);
    };

    while (x_current >= xe) {
        const double y_current = cal_y_from_distill_eq(x_current);
        const double x_next = cal_x_from_phase_equilibrium_curve(y_current);
        const int n = steps + 1;
        const QString s = plate_subscript(n);
        QString text;
        if (steps == 0) {
            text = QStringLiteral("\n第") + vm::int_text(n) + "块板，y" + s + "=xd=" + f(xd) +
                   equilibrium(s, f(xd), x_next) + "。\n";
        } else {
            text = QStringLiteral("\n第") + vm::int_text(n) + "块板，带入精馏线，y" + s + "=" + f(distill_k) + "x" +
                   s + "+" + f(distill_b) + "=" + f(distill_k) + "×" + f(x_current) + "+" + f(distill_b) + "=" +
                   f(y_current) + equilibrium(s, f(y_current), x_next);
            if (x_next < xe)
                text += QStringLiteral("<") + f(xe) + "(操作线交点x坐标)，该板为进料板。\n";
            else
                text += QStringLiteral("。\n");
        }
        cal_text += text;
        ++steps;
        x_current = x_next;
        theoretical_steps.emplace_back(x_next, y_current);
    }
    distill_stages = steps - 1;

    while (x_current >= xw) {
        const double y_current = cal_y_from_strip_eq(x_current);
        const double x_next = cal_x_from_phase_equilibrium_curve(y_current);
        const int n = steps + 1;
        const QString s = plate_subscript(n);
        // A negative intercept carries its own minus sign; zero and -0.0 take the plus form.
        const QString plus = strip_b < 0 ? QString() : QStringLiteral("+");
        QString text = QStringLiteral("\n第") + vm::int_text(n) + "块板，带入提馏线，y" + s + "=" + f(strip_k) + "x" +
                       s + plus + f(strip_b) + "=" + f(strip_k) + "×" + f(x_current) + plus + f(strip_b) + "=" +
                       f(y_current) + equilibrium(s, f(y_current), x_next);
        if (x_next < xw)
            text += QStringLiteral("<=") + f(xw) + "。\n\n故理论板数为" + vm::int_text(steps) + "块（不包括再沸器）。\n";
        else
            text += QStringLiteral("。\n");
        cal_text += text;
        ++steps;
        x_current = x_next;
        theoretical_steps.emplace_back(x_next, y_current);
    }
    strip_stages = steps - distill_stages - 1;
    return distill_stages + strip_stages;
}

void draw_staircase(const CalSolution &s, OffscreenFigure &figure)
{
    if (s.theoretical_steps.empty())
        throw vm::CalcError(vm::CalcError::Kind::Index, "list index out of range");

    const std::vector<double> x_values = linspace(0, 1);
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
        auto *c = new QCPCurve(plot->xAxis, plot->yAxis);
        c->setData(xs, ys);
        c->setPen(line);
        return c;
    };
    auto vec = [](const std::vector<double> &v) { return QVector<double>(v.begin(), v.end()); };

    polyline(vec(x_feed_to_1), y_distilling);
    polyline(vec(x_0_to_feed), y_stripping);
    polyline(vec(x_values), phase_equiblrium);
    polyline(QVector<double>(100, s.xd), vec(linspace(0, s.xd)));
    polyline(QVector<double>(100, s.xw), vec(linspace(0, s.xw)));

    QVector<double> px, py;
    for (const auto &[x, y] : s.theoretical_steps) {
        px << x;
        py << y;
    }
    QCPCurve *points = polyline(px, py);
    points->setLineStyle(QCPCurve::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::black, Qt::black, OffscreenFigure::pt(6)));

    // Corners: (xd, xd), then (x_i, y_{i+1}), then (x_n, x_n); each corner's y holds up to
    // the next corner's x (horizontal first, then vertical).
    const auto &st = s.theoretical_steps;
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
    try {
        QImageReader reader(filename);
        if (reader.read().isNull())
            throw std::runtime_error(QStringLiteral("%1: '%2'").arg(reader.errorString(), filename).toStdString());
        vm::open_with_desktop(filename);
    } catch (const std::exception &e) {
        return QStringLiteral("打开图片时出错: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("打开图片时出错: ");
    }
    return QStringLiteral("打开成功");
}

QString CalSolution::write_to_docx(const QString &file_path) const
{
    return vm::save_docx_report(file_path, cal_text, QStringLiteral("计算过程成功保存"));
}

}  // namespace vm::stages
