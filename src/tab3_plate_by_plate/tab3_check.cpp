#include "tab3_plate_by_plate/tab3_check.h"

#include "core/textnum.h"

namespace vm::tab3 {

vm::Problems check_tab3(const Tab3Inputs &in)
{
    vm::Problems problems;
    auto record = [&](const char16_t *m) { problems.add(QString::fromUtf16(m)); };
    auto num = [](const QString &t) { return vm::is_number(t); };
    auto val = [](const QString &t) { return vm::to_float(t); };

    // A field and the message when its rule fails.
    struct Rule {
        const QString &text;
        const char16_t *message;
    };
    const Rule fields[] = {
        {in.xf, u"进料组成中含有非数字(或空)"},
        {in.xd, u"塔顶组成中含有非数字(或空)"},
        {in.xw, u"塔底组成中含有非数字(或空)"},
        {in.alpha, u"平均相对挥发度中含有非数字(或空)"},
        {in.distill_k, u"精馏线斜率中含有非数字(或空)"},
        {in.distill_b, u"精馏线截距中含有非数字(或空)"},
        {in.strip_k, u"提馏线斜率中含有非数字(或空)"},
        {in.strip_b, u"提馏线截距中含有非数字(或空)"},
    };
    for (const auto &field : fields) {
        if (!num(field.text))
            problems.add(vm::number_problem(field.text, QString::fromUtf16(field.message)));
    }

    // Mole fractions lie in 0..1; each composition that is a number is tested on its own.
    const Rule compositions[] = {
        {in.xf, u"进料组成xf必须在0到1之间"},
        {in.xd, u"塔顶组成xd必须在0到1之间"},
        {in.xw, u"塔底组成xw必须在0到1之间"},
    };
    for (const auto &c : compositions) {
        if (num(c.text) && !(val(c.text) >= 0.0 && val(c.text) <= 1.0))
            record(c.message);
    }

    // At a relative volatility of 1 or less the light component is not the lighter one: no
    // stepping between these lines and that curve answers the column (as tab 5 refuses it).
    const bool alpha_above_1 = num(in.alpha) && val(in.alpha) > 1;
    if (num(in.alpha) && !alpha_above_1)
        record(u"相对挥发度α必须大于1");

    if (num(in.xf) && num(in.xd) && num(in.xw)) {
        if (val(in.xf) <= val(in.xw))
            record(u"轻组分xf不能小于等于xw");
        if (val(in.xf) >= val(in.xd))
            record(u"轻组分xf不能大于等于xd");
        if (val(in.xw) >= val(in.xd))
            record(u"轻组分xw不能大于等于xd");
    }

    if (num(in.distill_k) && num(in.distill_b) && num(in.strip_k) && num(in.strip_b) &&
        num(in.alpha)) {
        const double k_d = val(in.distill_k);
        const double b_d = val(in.distill_b);
        const double k_s = val(in.strip_k);
        const double b_s = val(in.strip_b);
        const double alpha = val(in.alpha);
        if (k_s - k_d == 0.0) {
            record(u"操作线斜率不能相等");
        } else {
            const double xe = vm::round_to((b_d - b_s) / (k_s - k_d), 4);
            const double ye = vm::round_to(k_d * xe + b_d, 4);
            const double d = 1 + (alpha - 1) * xe;
            // The curve is only tested for a relative volatility the check accepts.
            if (alpha_above_1 && d == 0.0) {
                record(u"相对挥发度使相平衡方程在操作线交点处分母为零");
            } else if (alpha_above_1) {
                const double y_eq = vm::round_to((alpha * xe) / d, 3);
                if (ye >= y_eq)
                    record(u"操作线与相平衡线相交（R≤Rmin）");
            }
            // The stepping changes lines at xe: outside xw..xd a section would count negative.
            if (num(in.xd) && num(in.xw) && (xe < val(in.xw) || xe > val(in.xd)))
                record(u"操作线交点xe必须在xw与xd之间");
        }
    }
    return problems;
}

}  // namespace vm::tab3
