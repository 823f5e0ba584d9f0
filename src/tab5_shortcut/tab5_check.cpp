/*
 * Turns the form's texts into a list of problems without touching a widget. Texts are first tested
 * for being numbers, and a range or order rule converts a text only once it has passed that test,
 * so one bad field adds its own message and silences just the rules that need its value. No rule
 * ends the check early, so the problems come out in rule order.
 */
#include "tab5_shortcut/tab5_check.h"

#include "core/textnum.h"

#include <utility>

namespace vm::tab5 {

vm::Problems check_tab5(const Tab5Inputs &in, bool report)
{
    vm::Problems problems;
    auto add = [&](const QString &message) { problems.add(message); };
    const auto is_number = [](const QString &t) { return vm::is_number(t); };
    const QString &xf_t = in.xf, &xd_t = in.xd, &xw_t = in.xw, &alpha_t = in.alpha, &q_t = in.q;
    const QString &r_t = in.r_vs_rmin, &x_t = in.jll_x, &y_t = in.jll_y;
    const bool manual = in.manual;

    const std::pair<QString, QString> input_fields[] = {
        {xf_t, QStringLiteral("进料组成")},  {xd_t, QStringLiteral("塔顶组成")},
        {xw_t, QStringLiteral("塔底组成")},  {alpha_t, QStringLiteral("平均相对挥发度")},
        {q_t, QStringLiteral("进料热状态")}, {r_t, QStringLiteral("R/Rmin")},
    };
    // These six rules run in both modes, because the live recompute also needs six usable numbers.
    for (const auto &[text, name] : input_fields)  // rules 1-6
        if (!is_number(text))
            add(vm::number_problem(text, name + QStringLiteral("中含有非数字(或空)")));
    if (report && manual && !is_number(y_t))  // rule 7
        add(vm::number_problem(y_t, QStringLiteral("自定义吉利兰Y值中含有非数字(或空)")));
    if (report && !is_number(x_t))  // rule 8
        add(vm::number_problem(x_t, QStringLiteral("吉利兰X值中含有非数字(或空)")));

    const bool compositions = is_number(xf_t) && is_number(xd_t) && is_number(xw_t);
    const auto value = [](const QString &t) { return vm::to_float(t); };
    // Ordering is judged only when all three compositions are numbers. Equality fails too, and the
    // rules overlap: xf 0.5, xd 0.4, xw 0.6 gives all three messages.
    if (compositions) {
        const double xf = value(xf_t), xd = value(xd_t), xw = value(xw_t);
        if (xf <= xw)  // rule 9
            add(QStringLiteral("轻组分xf不能小于等于xw"));
        if (xf >= xd)  // rule 10
            add(QStringLiteral("轻组分xf不能大于等于xd"));
        if (xw >= xd)  // rule 11
            add(QStringLiteral("轻组分xw不能大于等于xd"));
    }
    // Call only with a text that is_number accepted. The negated form also counts a NaN as
    // outside, since both of its comparisons are false.
    const auto outside_unit = [&](const QString &t) {
        const double v = value(t);
        return !(0 < v && v < 1);
    };
    if (is_number(xf_t) && outside_unit(xf_t))  // rule 12
        add(QStringLiteral("进料组成要大于0小于1"));
    if (is_number(xd_t) && outside_unit(xd_t))  // rule 13
        add(QStringLiteral("塔顶组成要大于0小于1"));
    if (is_number(xw_t) && outside_unit(xw_t))  // rule 14
        add(QStringLiteral("塔底组成要大于0小于1"));
    if (is_number(r_t) && value(r_t) <= 1)  // rule 15
        add(QStringLiteral("R/Rmin要大于1"));
    if (is_number(alpha_t) && value(alpha_t) <= 1)  // rule 16
        add(QStringLiteral("相对挥发度要大于1"));
    if (report) {
        // A manual Y of 1 would divide by 1 - Y = 0 in the stage count: refused here.
        if (manual && is_number(y_t) && !(0.01 <= value(y_t) && value(y_t) < 1))  // rule 17
            add(QStringLiteral("自定义吉利兰Y值超出范围，请检查参数设置"));
        if (!manual && is_number(y_t) && !(0.01 <= value(y_t) && value(y_t) <= 1))  // rule 18
            add(QStringLiteral("计算出的吉利兰Y值超出范围，请检查参数设置"));
        if (is_number(x_t) && !(0.01 <= value(x_t) && value(x_t) <= 1))  // rule 19
            add(QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置"));
    }
    // Both limits are themselves refused: q must lie strictly between -100 and 100.
    if (is_number(q_t) && value(q_t) >= 100)  // rule 20
        add(QStringLiteral("进料热状态q过大"));
    if (is_number(q_t) && value(q_t) <= -100)  // rule 21
        add(QStringLiteral("进料热状态q过小"));
    return problems;
}

}  // namespace vm::tab5
