/*
 * Steps off theoretical stages between two straight operating lines and an equilibrium curve given
 * as a table. The constructor computes the lines' intersection first, because fig_cal switches
 * from one line to the other at its x. Each step goes from the current x up to an operating line
 * for y, then back through the table for the next x. distribution_text reads the steps and the
 * distillation count that fig_cal leaves behind, so it has to run after it.
 */
#include "tab4_graphical/tab4_solver.h"

#include "core/textnum.h"

namespace vm::tab4 {

namespace {

double r18(double v) { return vm::round_to(v, 18); }

// One lookup, searched coordinate `s`, interpolated coordinate `o`. The arithmetic keeps
// its order (product before division, start value last): other orders differ in the last bits.
template <class S, class O>
std::optional<double> interpolate(const EquilData &data, double v, S s, O o)
{
    // Written as i + 1 < size, since size() - 1 would wrap around on an empty table.
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        const EquilPoint &p0 = data[i];
        const EquilPoint &p1 = data[i + 1];
        // Only a segment that rises in the searched coordinate, or is flat exactly at v, can
        // match; a falling one is passed over. A value on a shared end point belongs to the
        // earlier segment.
        if (s(p0) <= v && v <= s(p1)) {
            const double span = s(p1) - s(p0);
            if (span == 0.0)
                return std::nullopt;  // a flat first match has no interpolation to make
            const double d = o(p1) - o(p0);
            const double e = v - s(p0);
            const double p = d * e;
            const double q = p / span;
            // For y = 0.622 between (0.2, 0.579) and (0.3, 0.665): 0.1 * 0.043 / 0.086 = 0.05, so
            // x = 0.25.
            return r18(o(p0) + q);
        }
    }
    return std::nullopt;
}

double px(const EquilPoint &p) { return p.first; }
double py(const EquilPoint &p) { return p.second; }

}  // namespace

FigCalSolution::FigCalSolution(FigParams p)
    : xd(p.xd), xw(p.xw), equil_data(std::move(p.equil_data)), distill_k(p.distill_k),
      distill_b(p.distill_b), strip_k(p.strip_k), strip_b(p.strip_b)
{
    std::tie(xe, ye) = fig_cal_intersection();
}

double FigCalSolution::intersection_x(double distill_k, double distill_b, double strip_k,
                                      double strip_b)
{
    // Setting both lines equal and solving for x gives this quotient. With y = 0.7x + 0.28 and y =
    // 1.3x - 0.02 it is 0.30 / 0.6 = 0.5, and y is 0.63.
    return r18(vm::checked_div(distill_b - strip_b, strip_k - distill_k));
}

std::pair<double, double> FigCalSolution::fig_cal_intersection() const
{
    const double x = intersection_x(distill_k, distill_b, strip_k, strip_b);
    return {x, r18(distill_k * x + distill_b)};
}

double FigCalSolution::fig_cal_y_from_distill_eq(double current_x) const
{
    return r18(distill_k * current_x + distill_b);
}

double FigCalSolution::fig_cal_y_from_strip_eq(double current_x) const
{
    return r18(strip_k * current_x + strip_b);
}

std::optional<double>
FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(const EquilData &equil_data,
                                                       double current_y)
{
    return interpolate(equil_data, current_y, py, px);
}

std::optional<double>
FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(const EquilData &equil_data,
                                                       double current_x)
{
    return interpolate(equil_data, current_x, px, py);
}

int FigCalSolution::fig_cal()
{
    double x = xd;
    int counter = 0;
    // Both loops share this step and its counter, so the bound covers the whole column. It is
    // tested before the lookup: step 1000 is still made, the next one throws.
    auto step = [&](double y) {
        if (counter >= kMaxSteps)
            throw FigStepError(FigStepError::Kind::Bound,
                               "超过1000块理论板仍未达到塔底组成xw，操作线可能与相平衡线相切");
        const std::optional<double> next = fig_cal_x_from_phase_equilibrium_curve(equil_data, y);
        if (!next)
            throw FigStepError(FigStepError::Kind::NoValue, "操作线数据或VLE数据有误，请核验");
        x = *next;
        ++counter;
        theoretical_steps.emplace_back(x, y);
    };
    while (x >= xe)
        step(fig_cal_y_from_distill_eq(x));
    // The step that carries x below xe is the feed stage and is left out of this count. With 5
    // steps here and 4 below, distill_stages is 4, strip_stages is 9 - 4 - 1 = 4, and the sum 8
    // leaves out the last step, the reboiler.
    distill_stages = counter - 1;
    while (x >= xw)
        step(fig_cal_y_from_strip_eq(x));
    strip_stages = counter - distill_stages - 1;
    return distill_stages + strip_stages;
}

QString FigCalSolution::subscript(int i)
{
    QString digits = vm::int_text(i);
    for (QChar &c : digits) {
        // The subscript digits follow each other from U+2080, so '3' becomes U+2083.
        if (c.isDigit())
            c = QChar(char16_t(0x2080 + (c.unicode() - u'0')));
    }
    return digits;
}

QString FigCalSolution::distribution_text() const
{
    auto comp = [](double v) { return vm::float_text(vm::round_to(v, 4)); };
    const int n_steps = int(theoretical_steps.size());
    QString out;
    for (int c = 1; c <= n_steps; ++c) {
        const EquilPoint &p = theoretical_steps[size_t(c - 1)];
        const QString label = subscript(c);
        const QString tail = QStringLiteral(",(x") + label + ",y" + label + ")=(" + comp(p.first) +
                             "," + comp(p.second) + ")\n";
        // Tested before the feed stage, so a final step that is both gets the reboiler label.
        if (c == n_steps)
            out += QStringLiteral("再沸器出口") + tail;
        else if (c == distill_stages + 1)
            out += QStringLiteral("理论塔板") + vm::int_text(c) + QStringLiteral("(进料板)") + tail;
        else
            out += QStringLiteral("理论塔板") + vm::int_text(c) + tail;
    }
    return out;
}

}  // namespace vm::tab4
