/*
 * Steps theoretical plates down a column from xd to xw. cal() alternates between an operating
 * line, which gives a plate's y from the x above it, and the equilibrium curve, which gives its x
 * from that y; once x falls below xe it changes from the rectifying to the stripping line. Each
 * plate's (x, y) and worked equation are kept for the picture and the report.
 */
#include "tab3_plate_by_plate/tab3_solver.h"

#include "core/textnum.h"

namespace vm::tab3 {
namespace {

// Results go on to the next step already rounded, so the equations in cal_text agree with the
// numbers used.
double r4(double x) { return vm::round_to(x, 4); }

QString f(double x) { return vm::float_text(x); }

}  // namespace

QString plate_subscript(int n)
{
    // Also the stop for the stepping: where a line meets the curve x may no longer fall, and this
    // throw ends the loop.
    if (n < 0 || n > 100)
        throw vm::CalcError(vm::CalcError::Kind::Index, "list index out of range");
    QString s = vm::int_text(n);
    // Shifts each digit by its distance from '0', so 12 becomes ₁₂.
    for (QChar &c : s)
        c = QChar(char16_t(u'₀' + (c.unicode() - u'0')));
    return s;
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
    // The curve y = αx/(1+(α-1)x) solved for x: α = 2.5 and y = 0.95 give 0.95/1.075 = 0.8837.
    const double d = alpha - (alpha - 1) * current_y;
    return r4(vm::checked_div(current_y, d));
}

double CalSolution::cal_y_from_phase_equilibrium_curve(double current_x) const
{
    const double n = alpha * current_x;
    const double d = 1 + (alpha - 1) * current_x;
    return r4(vm::checked_div(n, d));
}

bool CalSolution::line_misses_top() const
{
    return !theoretical_steps.empty() && theoretical_steps.front().second != r4(xd);
}

std::pair<double, double> CalSolution::cal_intersection() const
{
    // Lines y = 0.7x + 0.285 and y = 1.3x - 0.015 give x = 0.3/0.6 = 0.5; y = 0.635 then follows
    // from the rounded x.
    const double q = vm::checked_div(distill_b - strip_b, strip_k - distill_k);
    const double x = r4(q);
    const double y = r4(distill_k * x + distill_b);
    return {x, y};
}

// Appends to cal_text and theoretical_steps without clearing them, so each run needs a new object,
// as calculate() makes one.
int CalSolution::cal()
{
    double x_current = xd;
    int steps = 0;

    // The equilibrium half of every plate text, from ";代入相平衡方程求x" to "⇒x…=x_next".
    auto equilibrium = [this](const QString &s, const QString &y_text, double x_next) {
        return QStringLiteral(";代入相平衡方程求x") + s + ":" + y_text + "=" + f(alpha) + "x" + s +
               "/(1+(" + f(alpha) + "-1)x" + s + ")⇒x" + s + "=" + f(x_next);
    };

    // A plate's text and its (x, y) are stored together; the stepping goes on from its x.
    auto next_plate = [&](const QString &text, double x_next, double y_current) {
        cal_text += text;
        ++steps;
        x_current = x_next;
        theoretical_steps.emplace_back(x_next, y_current);
    };

    // The plate whose x first drops below xe still takes its y from the rectifying line and is the
    // feed plate.
    while (x_current >= xe) {
        const double y_current = cal_y_from_distill_eq(x_current);
        const double x_next = cal_x_from_phase_equilibrium_curve(y_current);
        const int n = steps + 1;
        const QString s = plate_subscript(n);
        QString text;
        if (steps == 0 && y_current == r4(xd)) {
            text = QStringLiteral("\n第") + vm::int_text(n) + "块板，y" + s + "=xd=" + f(xd) +
                   equilibrium(s, f(xd), x_next) + "。\n";
        } else if (steps == 0) {
            // A line that misses (xd, xd): the vapour of plate 1 is the line's value at xd,
            // written as the step uses it so that the equation stated holds.
            text = QStringLiteral("\n第") + vm::int_text(n) + "块板，带入精馏线，y" + s + "=" +
                   f(distill_k) + "xd+" + f(distill_b) + "=" + f(distill_k) + "×" + f(xd) + "+" +
                   f(distill_b) + "=" + f(y_current) + equilibrium(s, f(y_current), x_next) +
                   "。\n";
        } else {
            text = QStringLiteral("\n第") + vm::int_text(n) + "块板，带入精馏线，y" + s + "=" +
                   f(distill_k) + "x" + s + "+" + f(distill_b) + "=" + f(distill_k) + "×" +
                   f(x_current) + "+" + f(distill_b) + "=" + f(y_current) +
                   equilibrium(s, f(y_current), x_next);
            if (x_next < xe)
                text += QStringLiteral("<") + f(xe) + "(操作线交点x坐标)，该板为进料板。\n";
            else
                text += QStringLiteral("。\n");
        }
        next_plate(text, x_next, y_current);
    }
    // Leaves out the feed plate. check_tab3() keeps xe at or below xd, so the loop has run at
    // least once and this is not negative.
    distill_stages = steps - 1;

    while (x_current >= xw) {
        const double y_current = cal_y_from_strip_eq(x_current);
        const double x_next = cal_x_from_phase_equilibrium_curve(y_current);
        const int n = steps + 1;
        const QString s = plate_subscript(n);
        // A negative intercept carries its own minus sign; zero and -0.0 take the plus form.
        const QString plus = strip_b < 0 ? QString() : QStringLiteral("+");
        QString text = QStringLiteral("\n第") + vm::int_text(n) + "块板，带入提馏线，y" + s + "=" +
                       f(strip_k) + "x" + s + plus + f(strip_b) + "=" + f(strip_k) + "×" +
                       f(x_current) + plus + f(strip_b) + "=" + f(y_current) +
                       equilibrium(s, f(y_current), x_next);
        // At this point steps still excludes this last plate, the reboiler, so it is already the
        // final plate count.
        if (x_next < xw)
            text += QStringLiteral("<=") + f(xw) + "。\n\n故理论板数为" + vm::int_text(steps) +
                    "块（不包括再沸器）。\n";
        else
            text += QStringLiteral("。\n");
        next_plate(text, x_next, y_current);
    }
    // The 1 taken off is the reboiler: 7 steps with distill_stages 3 give 3 here and 6 in all. If
    // the feed plate is already below xw, the second loop is skipped and this is 0.
    strip_stages = steps - distill_stages - 1;
    return distill_stages + strip_stages;
}

}  // namespace vm::tab3
