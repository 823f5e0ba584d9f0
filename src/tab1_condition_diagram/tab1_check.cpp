#include "tab1_condition_diagram/tab1_check.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

std::optional<SkirtRoom> skirt_room(const CheckInput &in)
{
    for (const QString *t : {&in.D, &in.DR, &in.H2, &in.h1, &in.DO[0], &in.DN[0]})
        if (!is_number(*t))
            return std::nullopt;
    const double D = to_float(in.D), R = D / 2, Ha = to_float(in.H2), h1 = to_float(in.h1);
    const double N1_DO = to_float(in.DO[0]), N1_DN = to_float(in.DN[0]);
    // Reported by their own tests; the positions would mean nothing.
    if (Ha <= 100 || N1_DO / 2 >= D / 4)
        return std::nullopt;
    double head_th2 = 0, skirt_th = 0;
    if (!in.no_wall_thickness) {
        for (const QString *t : {&in.head_th2, &in.skirt_th})
            if (!is_number(*t) || to_float(*t) <= 0 || to_float(*t) >= R)
                return std::nullopt;
        head_th2 = to_float(in.head_th2);
        skirt_th = to_float(in.skirt_th);
    }
    const auto sleeve = choose_lo_ho_r_tbe_sze(N1_DN, skirt_th);
    if (!sleeve)
        return std::nullopt;
    const double ring_top = -(Ha - kBaseRingThickness);
    SkirtRoom room;
    const double outlet_axis = outlet_axis_y(R, 0, h1, N1_DO, head_th2);
    room.outlet = outlet_axis - sleeve->first / 2 > ring_top;
    const double r = to_float(in.DR) / 2, centre = skirt_manhole_y(0, Ha);
    const double head_bottom = -h1 - R / 2 - head_th2;
    room.manhole = centre + r < head_bottom && centre - r > ring_top;
    room.both = !skirt_manhole_meets_fittings(R, h1, Ha, r, N1_DO, *sleeve, skirt_th, head_th2);
    return room;
}

QString CheckResult::body() const
{
    return problems.empty() ? QStringLiteral("       ✅数据合理\n") : problems.lines();
}

CheckResult run_checks(const CheckInput &in)
{
    CheckResult r;
    auto add = [&r](const char *message) { r.problems.add(QString::fromUtf8(message)); };

    const double D = to_float(in.D), DR = to_float(in.DR), HR = to_float(in.HR),
                 HF = to_float(in.HF);

    // A: main sizes.
    struct Spacing {
        const QString *text;
        double limit;
        const char *not_number;
        const char *too_small;
    };
    const Spacing spacings[] = {
        {&in.HT1, 90, "【主要尺寸】精馏段塔板间距HT1中含有非数字(或空)",
         "【主要尺寸】HT1过小，注：软件中长度单位均为mm"},
        {&in.HT2, 90, "【主要尺寸】提馏段塔板间距HT2中含有非数字(或空)",
         "【主要尺寸】HT2过小，注：软件中长度单位均为mm"},
        {&in.HD, 100, "【主要尺寸】塔顶空间HD中含有非数字(或空)",
         "【主要尺寸】塔顶空间HD过小，注：软件中长度单位均为mm"},
        {&in.HB, 100, "【主要尺寸】塔底空间HB中含有非数字(或空)",
         "【主要尺寸】塔底空间HB过小，注：软件中长度单位均为mm"},
        {&in.H2, 100, "【主要尺寸】裙座高度H2中含有非数字(或空)",
         "【主要尺寸】裙座高度H2过小，注：软件中长度单位均为mm"},
    };
    for (const Spacing &s : spacings) {
        if (!is_number(*s.text))
            add(s.not_number);
        else if (to_float(*s.text) <= s.limit)
            add(s.too_small);
    }
    const bool list_is_number = manhole_list_is_number(in.manholes);
    if (!list_is_number)
        add("【主要尺寸】检修孔分布中含有除','的非数字(或空)");
    if (HR <= DR)
        add("【主要尺寸】设置检修孔处的板间距HR不能小于等于检修孔直径DR");
    if (D <= DR)
        add("【主要尺寸】塔直径D小于等于检修孔直径DR，不能绘制检修孔");
    if (in.manway && HR < 600)
        add("【主要尺寸】主要检修孔类型为人孔时，设置人孔处的板间距HR不能小于600mm");

    // B: nozzle pipes.
    static const char *const kDoNotNumber[5] = {
        "【主要接管】接管N1外径中含有非数字(或空)", "【主要接管】接管N2外径中含有非数字(或空)",
        "【主要接管】接管N3外径中含有非数字(或空)", "【主要接管】接管N4外径中含有非数字(或空)",
        "【主要接管】接管N5外径中含有非数字(或空)"};
    static const char *const kThNotNumber[5] = {
        "【主要接管】接管N1壁厚中含有非数字(或空)", "【主要接管】接管N2壁厚中含有非数字(或空)",
        "【主要接管】接管N3壁厚中含有非数字(或空)", "【主要接管】接管N4壁厚中含有非数字(或空)",
        "【主要接管】接管N5壁厚中含有非数字(或空)"};
    for (int n = 0; n < 5; ++n) {
        if (!is_number(in.DO[n])) {
            add(kDoNotNumber[n]);
        } else if (n == 0 && to_float(in.DO[0]) / 2 >= D / 4) {
            add("【主要接管】接管N1的外径过大，请调小N1规格");
        } else if (n == 3 && to_float(in.DO[3]) >= D) {
            add("【主要接管】接管N4外径大于等于塔直径，请调小N4规格");
        }
        if (!is_number(in.Th[n]))
            add(kThNotNumber[n]);
    }

    // C: tray sizes. A size of 0 or less draws a nonsense tray: after its number test each
    // field has a "≤ 0" test, made besides its range test, as the wall thicknesses do.
    if (!in.no_tray_sizes) {
        struct Tray {
            const QString *text;
            double limit;            // the bound of a width or a weir length
            const QString *spacing;  // a height's bound instead, tested when it is a number
            const char *not_number;
            const char *not_positive;
            const char *too_big;
        };
        const Tray sizes[] = {
            {&in.Wd1, D / 2, nullptr, "【塔板尺寸】精馏段降液管宽度Wd1含有非数字(或空)",
             "【塔板尺寸】精馏段降液管宽度Wd1不能小于等于0",
             "【塔板尺寸】精馏段降液管宽度Wd1不能大于等于塔半径"},
            {&in.Wd2, D / 2, nullptr, "【塔板尺寸】提馏段降液管宽度Wd2含有非数字(或空)",
             "【塔板尺寸】提馏段降液管宽度Wd2不能小于等于0",
             "【塔板尺寸】提馏段降液管宽度Wd2不能大于等于塔半径"},
            {&in.lw1, D, nullptr, "【塔板尺寸】精馏段堰长lw1含有非数字(或空)",
             "【塔板尺寸】精馏段堰长lw1不能小于等于0", "【塔板尺寸】精馏段堰长lw1不能大于等于塔径"},
            {&in.lw2, D, nullptr, "【塔板尺寸】提馏段堰长lw2含有非数字(或空)",
             "【塔板尺寸】提馏段堰长lw2不能小于等于0", "【塔板尺寸】提馏段堰长lw2不能大于等于塔径"},
            {&in.hw1, 0, &in.HT1, "【塔板尺寸】精馏段堰高hw1含有非数字(或空)",
             "【塔板尺寸】精馏段堰高hw1不能小于等于0",
             "【塔板尺寸】精馏段堰高hw1不能大于等于精馏段塔板间距"},
            {&in.hw2, 0, &in.HT2, "【塔板尺寸】提馏段堰高hw2含有非数字(或空)",
             "【塔板尺寸】提馏段堰高hw2不能小于等于0",
             "【塔板尺寸】提馏段堰高hw2不能大于等于提馏段塔板间距"},
            {&in.h01, 0, &in.HT1, "【塔板尺寸】精馏段降液管底隙高度h01含有非数字(或空)",
             "【塔板尺寸】精馏段降液管底隙高度h01不能小于等于0",
             "【塔板尺寸】精馏段降液管底隙高度h01不能大于等于精馏段塔板间距"},
            {&in.h02, 0, &in.HT2, "【塔板尺寸】提馏段降液管底隙高度h02含有非数字(或空)",
             "【塔板尺寸】提馏段降液管底隙高度h02不能小于等于0",
             "【塔板尺寸】提馏段降液管底隙高度h02不能大于等于提馏段塔板间距"},
        };
        for (const Tray &t : sizes) {
            if (!is_number(*t.text)) {
                add(t.not_number);
                continue;
            }
            const double v = to_float(*t.text);
            if (v <= 0)
                add(t.not_positive);
            if (t.spacing ? is_number(*t.spacing) && v >= to_float(*t.spacing) : v >= t.limit)
                add(t.too_big);
        }
    }

    // D: wall thicknesses.
    if (!in.no_wall_thickness) {
        struct Wall {
            const QString *text;
            const char *name;
        };
        const Wall walls[] = {{&in.cylinder_th, "塔体"},
                              {&in.head_th1, "上封头"},
                              {&in.head_th2, "下封头"},
                              {&in.skirt_th, "裙座"}};
        for (const Wall &w : walls) {
            const QString tag = QStringLiteral("【壁厚设计】") + QString::fromUtf8(w.name);
            if (!is_number(*w.text)) {
                r.problems.add(tag + QStringLiteral("壁厚含有非数字(或空)"));
                continue;
            }
            const double t = to_float(*w.text);
            if (t <= 0)
                r.problems.add(tag + QStringLiteral("壁厚不能小于等于0"));
            if (t >= D / 2)
                r.problems.add(tag + QStringLiteral("壁厚不能大于等于塔的半径"));
        }
    }

    // E: the manhole list, once it passed its number test.
    if (list_is_number) {
        const QStringList items = manhole_items(in.manholes);
        std::vector<std::optional<long long>> values;
        bool all_whole = true;
        for (const QString &item : items) {
            if (is_int(item)) {
                values.emplace_back(to_int(item));
            } else {
                values.emplace_back(std::nullopt);
                all_whole = false;
            }
        }
        if (items.size() != in.NR)
            add("【主要尺寸】检修孔分布的塔板序号数与主要检修孔数量NR不一致");
        if (items.contains(int_text(in.NF)) && HF < HR)
            add("【主要尺寸】进料板上设置了检修孔(即检修孔分布中含NF)，则进料处的板间距HF不能小于设置主要检修孔处的板间距HR");
        if (items.contains(QStringLiteral("1")) && in.NP >= 2)
            add("【主要尺寸】第1块板通常不设检修孔，孔的塔板分布序号不能包含：1，建议修改到：2");
        // Equal texts, or whole numbers of equal value ("5" and "05"). A value at the end of
        // the long long range stands for any larger number too, so it is compared as text.
        bool duplicates = QSet<QString>(items.begin(), items.end()).size() < items.size();
        std::set<long long> seen;
        for (const auto &v : values)
            if (v && *v != std::numeric_limits<long long>::max() &&
                *v != std::numeric_limits<long long>::min() && !seen.insert(*v).second)
                duplicates = true;
        if (duplicates)
            add("【主要尺寸】检修孔分布的塔板序号数中含有重复值");
        if (all_whole) {
            long long largest = *values.front();
            for (const auto &v : values)
                largest = std::max(largest, *v);
            if (largest > in.NP)
                add("【主要尺寸】检修孔分布的塔板序号数中不能有大于实际板数NP的值");
        } else {
            add("【主要尺寸】检修孔分布的塔板序号必须为整数");
        }
        if (std::any_of(values.begin(), values.end(), [](const auto &v) { return v && *v < 1; }))
            add("【主要尺寸】检修孔分布的塔板序号不能小于1");
    }

    // F: spacings and tray counts.
    if (is_number(in.HT1) && is_number(in.HT2)) {
        const double HT1 = to_float(in.HT1), HT2 = to_float(in.HT2);
        if (HR < HT1 || HR < HT2)
            add("【主要尺寸】设置检修孔处的板间距HR不能小于塔板间距HT1/HT2");
        if (HF < HT1 || HF < HT2)
            add("【主要尺寸】进料口板间距HF不能小于塔板间距HT1/HT2");
    }
    if (in.NF > in.NP)
        add("【主要尺寸】进料板的位置NF不能大于实际塔板数NP");
    if (in.NP == 0)
        add("【主要尺寸】实际塔板数NP不能为0");
    if (in.NF == 0)
        add("【主要尺寸】进料板的位置NF不能为0");
    // The top tray as feed tray leaves the drawing without its feed section.
    if (in.NF == 1)
        add("【主要尺寸】进料板的位置NF不能为1");

    // The skirt must hold what the drawing puts into it: the sleeve of the bottom outlet and
    // the skirt manhole, both above the base ring, the manhole also below the bottom head.
    // Positions relative to the bottom tangent line, as the drawing places them.
    const auto skirt_fits = skirt_room(in);
    if (skirt_fits && !skirt_fits->outlet)
        add("【主要尺寸】裙座高度H2不足以引出塔釜出料管N1");
    if (skirt_fits && !skirt_fits->manhole)
        add("【主要尺寸】裙座高度H2不足以布置裙座检修孔");
    // Each may fit alone while the manhole runs into the outlet pipe, its sleeve or the drain.
    if (skirt_fits && skirt_fits->outlet && skirt_fits->manhole && !skirt_fits->both)
        add("【主要尺寸】裙座高度H2不足以同时布置裙座检修孔和塔釜出料管");

    // G: pipe walls against the outside radius.
    static const char *const kThTooBig[5] = {
        "【主要接管】接管N1的壁厚不能大于外半径", "【主要接管】接管N2的壁厚不能大于外半径",
        "【主要接管】接管N3的壁厚不能大于外半径", "【主要接管】接管N4的壁厚不能大于外半径",
        "【主要接管】接管N5的壁厚不能大于外半径"};
    for (int n = 0; n < 5; ++n)
        if (is_number(in.DO[n]) && is_number(in.Th[n]) &&
            to_float(in.Th[n]) > to_float(in.DO[n]) / 2)
            add(kThTooBig[n]);

    // H: a warning only.
    if (std::all_of(in.DN.begin(), in.DN.end(), [](const QString &t) { return t == u"10"; }))
        r.prompt = kDefaultDnPrompt;
    return r;
}

}  // namespace vm::tab1
