/*
 * Works out a distillation column by the shortcut method and writes the calculation up as text.
 * sec_init stores the inputs, cal_jll runs the five steps, and create_cal_text formats what they
 * left behind. The steps pass their results on through the object's fields, so each relies on the
 * ones before it. Text built after a failed run would mix new values with those of an earlier run.
 */
#include "tab5_shortcut/tab5_solver.h"

#include <cmath>

namespace vm::tab5 {
namespace {

// Results are rounded as they are stored, so the next step computes with the same digits the
// report prints.
double r3(double v) { return vm::round_to(v, 3); }

// Natural logarithm: a NaN passes through, zero and negatives are a domain error.
double ln(double v)
{
    if (std::isnan(v))
        return v;
    return vm::checked_log(v);
}

// Ceiling and whole-number rounding: both refuse what has no integer.
void require_integral_source(double v)
{
    if (std::isnan(v))
        throw vm::CalcError(vm::CalcError::Kind::Value, "cannot convert float NaN to integer");
    if (std::isinf(v))
        throw vm::CalcError(vm::CalcError::Kind::Overflow,
                            "cannot convert float infinity to integer");
}

double ceil_whole(double v)
{
    require_integral_source(v);
    return std::ceil(v) + 0.0;  // + 0.0 turns -0.0 into 0
}

// A quotient of 4.5 becomes 4 and 5.5 becomes 6.
double round_whole(double v)
{
    require_integral_source(v);
    return std::nearbyint(v) + 0.0;  // default rounding mode: ties to even
}

// Fenske: ln((xd/(1-xd))·((1-x)/x))/ln(alpha) - 1 in these steps: the two ratios, the logarithm
// of their product, ln(alpha), the quotient. Each step rounds and the first one without a
// value names the error, so the report's digits and its error texts follow these steps.
double fenske(double xd, double x, double alpha)
{
    // xd = 1 leaves a zero divisor here, and x = 0 leaves one in the next line.
    const double a = vm::checked_div(xd, 1 - xd);
    const double b = vm::checked_div(1 - x, x);
    const double n = ln(a * b);
    const double d = ln(alpha);
    // With xd = 0.95, x = 0.05 and alpha = 2.5 both ratios are 19, so ln(361)/ln(2.5) - 1 is about
    // 5.427. The 1 taken off is the reboiler, and alpha = 1 would make d zero.
    return vm::checked_div(n, d) - 1;
}

// These names travel in ShortcutStepError, so a caller can tell where the run stopped.
const QString kStepNmin = QStringLiteral("计算Nmin");
const QString kStepQline = QStringLiteral("计算q线与平衡线交点");
const QString kStepRmin = QStringLiteral("计算最小回流比Rmin");
const QString kStepNT = QStringLiteral("计算理论板数NT");
const QString kStepNF = QStringLiteral("确定进料板位置NF");

}  // namespace

double gilliland_polynomial(double x)
{
    using vm::checked_pow;
    // Gives 0.7339 at X = 0 and about 0.0253 at X = 1.
    return 12.31 * checked_pow(x, 6) - 40.396 * checked_pow(x, 5) + 51.411 * checked_pow(x, 4) -
           32.298 * checked_pow(x, 3) + 10.881 * checked_pow(x, 2) - 2.6166 * checked_pow(x, 1) +
           0.7339;
}

// Kind and text of the cause are carried over, so code that catches vm::CalcError still gets the
// arithmetic reason.
ShortcutStepError::ShortcutStepError(const QString &step, const vm::CalcError &cause)
    : vm::CalcError(cause.kind(), cause.what()), m_step(step)
{}

ShortcutStepError::ShortcutStepError(const QString &step, Kind kind, const std::string &reason)
    : vm::CalcError(kind, reason), m_step(step)
{}

QString num_text(double v) { return vm::float_text(v); }

// Adding 0.0 turns -0.0 into 0 before it is formatted.
QString int_digits(double whole) { return vm::fixed_text(whole + 0.0, 0); }

JllSololution::JllSololution() : cal_text() {}

// Replaces the inputs only; results and cal_text of the previous run stay until their own steps
// overwrite them.
void JllSololution::sec_init(double xf_, double xd_, double xw_, double q_, double rvsrmin_,
                             double alpha_, double jll_Y_, bool man_jlly)
{
    xf = xf_;
    xd = xd_;
    xw = xw_;
    q = q_;
    rvsrmin = rvsrmin_;
    alpha = alpha_;
    // -1 means that no Y was given, and cal_NT then fills the field from the polynomial. Call
    // sec_init before every run: a Y filled in by the last run would otherwise be taken as given.
    jll_Y = man_jlly ? jll_Y_ : -1;
}

// Covers the whole column, from xw up to xd; cal_NF repeats the formula from xf to split the count
// at the feed.
void JllSololution::cal_Nmin() { Nmin = r3(fenske(xd, xw, alpha)); }

double JllSololution::cal_y_from_phase_equilibrium_curve(double current_x) const
{
    // For alpha = 2.5 and x = 0.5 this is 1.25/1.75, rounded to 0.714.
    return r3(vm::checked_div(alpha * current_x, 1 + (alpha - 1) * current_x));
}

void JllSololution::cal_xq_yq()
{
    // -1 cannot be a mole fraction, so the pair can mark a missing intersection, which cal_jll
    // tests for.
    double new_xq = -1;
    double new_yq = -1;
    if (q == 1) {
        // The q-line is vertical at x = xf here, and its slope q/(q-1) has no value.
        new_xq = xf;
        new_yq = r3(cal_y_from_phase_equilibrium_curve(new_xq));
    } else if (q == 0) {
        // The q-line is horizontal at y = xf, so the equilibrium curve is solved for x instead.
        // The quadratic below would divide by A = 0.
        new_yq = xf;
        new_xq = r3(vm::checked_div(xf, alpha - (alpha - 1) * xf));
    } else {
        // Setting the q-line equal to the equilibrium curve and clearing the fractions gives A·x²
        // + B·x + C = 0. For q = 0.5, alpha = 2.5 and xf = 0.5, A = 0.75, B = 1 and C = -0.5, so
        // delta is 2.5.
        const double A = r3((alpha - 1) * q);
        const double B = r3(alpha + q - alpha * q - xf * (alpha - 1));
        const double C = -xf;
        const double delta = vm::checked_pow(B, 2) - 4 * A * C;
        if (delta > 0) {
            const double root = vm::checked_pow(delta, 0.5);
            const double x1 = r3(vm::checked_div((-B + root) / 2, A));
            const double x2 = r3(vm::checked_div((-B - root) / 2, A));
            // In that example x1 = 0.387 and x2 = -1.721, so x1 is kept as the root between 0 and
            // 1, and yq becomes 0.612.
            new_xq = (0 <= x1 && x1 <= 1) ? x1 : x2;
            new_yq = cal_y_from_phase_equilibrium_curve(new_xq);
        } else if (delta == 0) {
            new_xq = r3(vm::checked_div(-B / 2, A));
            new_yq = cal_y_from_phase_equilibrium_curve(new_xq);
        }
        // delta < 0 or NaN: no intersection, both stay -1
    }
    // Stored together at the end, so an error above leaves both fields as they were.
    xq = new_xq;
    yq = new_yq;
}

// With xd = 0.95, xq = 0.387 and yq = 0.612 this is 0.338/0.225, rounded to 1.502.
void JllSololution::cal_Rmin() { rmin = r3(vm::checked_div(xd - yq, yq - xq)); }

void JllSololution::cal_NT()
{
    // Continuing with rvsrmin = 1.5: R = 2.253, X = 0.751/3.253 = 0.231, and the polynomial gives
    // Y = 0.434.
    R = r3(rvsrmin * rmin);
    jll_X = r3(vm::checked_div(R - rmin, R + 1));
    if (jll_Y == -1)
        jll_Y = r3(gilliland_polynomial(jll_X));
    // Y = (NT - Nmin)/(NT + 1) solved for NT; Y = 1 has no solution. With Nmin = 5.427 it gives
    // 5.861/0.566 = 10.355, which the next line raises to 11.
    NT_source = r3(vm::checked_div(Nmin + jll_Y, 1 - jll_Y));
    NT_round = ceil_whole(NT_source);
}

void JllSololution::cal_NF()
{
    Nmin_1 = r3(fenske(xd, xf, alpha));
    Nmin_2 = r3(Nmin - Nmin_1);
    NF_source = r3(vm::checked_div(NT_round * Nmin_1, Nmin));
    // Rounds the full quotient, not NF_source, to avoid rounding twice: 5.4996 gives 5, while its
    // three-decimal form 5.5 would give 6.
    NF_round = round_whole(vm::checked_div(NT_round * Nmin_1, Nmin));
}

void JllSololution::cal_jll()
{
    auto step = [](const QString &name, auto &&fn) {
        try {
            fn();
        } catch (const vm::CalcError &e) {
            // Only arithmetic errors get a step name; other exceptions pass through unchanged.
            throw ShortcutStepError(name, e);
        }
    };
    step(kStepNmin, [this] { cal_Nmin(); });
    step(kStepQline, [this] { cal_xq_yq(); });
    if (xq == -1 && yq == -1) {
        // The minimum reflux divides by yq - xq = 0 here; say why instead.
        throw ShortcutStepError(kStepRmin, vm::CalcError::Kind::ZeroDivision,
                                QStringLiteral("q线与平衡线无交点").toStdString());
    }
    step(kStepRmin, [this] { cal_Rmin(); });
    step(kStepNT, [this] { cal_NT(); });
    step(kStepNF, [this] { cal_NF(); });
}

void JllSololution::create_cal_text()
{
    const auto n = num_text;
    // Starts from empty, so a repeated call replaces the text instead of adding to it.
    cal_text.clear();

    QString s1 =
        QStringLiteral(
            "1.计算Nmin\n  由芬斯克方程Nmin = ln((xd/(1-xd))·((1-xw)/xw))/ln(α) - 1 = ln((") +
        n(xd) + QStringLiteral("/(1-") + n(xd) + QStringLiteral("))·((1-") + n(xw) +
        QStringLiteral(")/") + n(xw) + QStringLiteral("))/ln(") + n(alpha) +
        QStringLiteral(") - 1 = ") + n(Nmin) + QStringLiteral(" (不包含再沸器)\n");
    cal_text += s1;

    QString s2 = QStringLiteral("2.计算最小回流比Rmin\n  进料热状态参数q=") + n(q);
    if (q == 1) {
        s2 += QStringLiteral(",则q线方程为x = xf = ") + n(xf);
    } else if (q == 0) {
        s2 += QStringLiteral(",则q线方程为y = xf = ") + n(xf);
    } else {
        // Worked out for display only; the solver uses the quadratic instead. The q = 1 case was
        // taken above, so q - 1 is not zero.
        const double slope = r3(vm::checked_div(q, q - 1));
        const double intercept = r3(vm::checked_div(xf, q - 1));
        s2 += QStringLiteral(",则q线方程为y = q/(q-1)·x - xf/(q-1) = ") + n(q) +
              QStringLiteral("/(") + n(q) + QStringLiteral("-1)·x - ") + n(xf) +
              QStringLiteral("/(") + n(q) + QStringLiteral("-1) = ") + n(slope) +
              QStringLiteral("x - ") + n(intercept);
    }
    s2 += QStringLiteral("\n  平衡线方程y = αx/(1+(α-1)x) = ") + n(alpha) +
          QStringLiteral("x/(1+(") + n(alpha) + QStringLiteral("-1)x) = ") + n(alpha) +
          QStringLiteral("x/(1+") + n(alpha - 1) + QStringLiteral("x)，联立两个方程解得xq=") +
          n(xq) + QStringLiteral("\n  带入平衡线得yq = ") + n(alpha) + QStringLiteral("×") + n(xq) +
          QStringLiteral("/(1+(") + n(alpha) + QStringLiteral("-1)×") + n(xq) +
          QStringLiteral(") = ") + n(yq) + QStringLiteral(" 则Rmin = (xd - yq)/(yq - xq) = (") +
          n(xd) + QStringLiteral(" - ") + n(yq) + QStringLiteral(")/(") + n(yq) +
          QStringLiteral(" - ") + n(xq) + QStringLiteral(") = ") + n(rmin) + QStringLiteral("\n");
    cal_text += s2;

    QString s3 = QStringLiteral("3.计算理论板数NT\n  R/Rmin = ") + n(rvsrmin) +
                 QStringLiteral("，则 R = ") + n(rvsrmin) + QStringLiteral("×") + n(rmin) +
                 QStringLiteral(" = ") + n(R) +
                 QStringLiteral("，则吉利兰图横坐标X = (R - Rmin)/(R + 1) = (") + n(R) +
                 QStringLiteral(" - ") + n(rmin) + QStringLiteral(")/(") + n(R) +
                 QStringLiteral(" + 1) = ") + n(jll_X) +
                 QStringLiteral("，查吉利兰图得纵坐标Y = (NT - Nmin)/(NT + 1) = ") + n(jll_Y) +
                 QStringLiteral("，解得NT = ") + n(NT_source) + QStringLiteral("，圆整为NT = ") +
                 int_digits(NT_round) + QStringLiteral("。\n");
    cal_text += s3;

    // The line ends with NF_source before the ≈ sign and NF_round after it, both taken from the
    // same quotient.
    QString s4 =
        QStringLiteral(
            "4.确定进料板位置NF\n  精馏段最小理论板数Nmin,1 = ln((xd/(1-xd))·((1-xf)/xf))/ln(α) - 1 = ln((") +
        n(xd) + QStringLiteral("/(1-") + n(xd) + QStringLiteral("))·((1-") + n(xf) +
        QStringLiteral(")/") + n(xf) + QStringLiteral("))/ln(") + n(alpha) +
        QStringLiteral(") - 1 = ") + n(Nmin_1) +
        QStringLiteral("，则提馏段最小理论板数Nmin,2 = Nmin- Nmin,1 = ") + n(Nmin) +
        QStringLiteral(" - ") + n(Nmin_1) + QStringLiteral(" = ") + n(Nmin_2) +
        QStringLiteral("。\n  进料板位置按比例分配：NF = NT·(Nmin,1/Nmin) = ") +
        int_digits(NT_round) + QStringLiteral("×(") + n(Nmin_1) + QStringLiteral("/") + n(Nmin) +
        QStringLiteral(") = ") + n(NF_source) + QStringLiteral(" ≈ ") + int_digits(NF_round);
    cal_text += s4;
}

}  // namespace vm::tab5
