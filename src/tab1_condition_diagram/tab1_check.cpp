#include "tab1_condition_diagram/tab1_check.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_clearances.h"
#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_elevation.h"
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

namespace {

// The drawing's parameters of a form that passed every other test.
Tab1Params clearance_params(const CheckInput &in)
{
    Tab1Params p;
    p.D = to_float(in.D);
    p.HT1 = to_float(in.HT1);
    p.HT2 = to_float(in.HT2);
    p.HD = to_float(in.HD);
    p.HW = to_float(in.HB);
    p.NP = in.NP;
    p.SR = in.NR;
    p.HF = to_float(in.HF);
    p.N_FEED = in.NF;
    p.HR = to_float(in.HR);
    p.R_RENKONG = to_float(in.DR) / 2;
    p.Ha = to_float(in.H2);
    p.h1 = to_float(in.h1);
    p.H1 = is_number(in.H1) ? to_float(in.H1) : 0;
    p.N_RENKONG = manhole_items(in.manholes);
    p.is_manhole_checked = in.manway;
    FlangedNozzle *tubes[] = {&p.main_tube_flange.N1, &p.main_tube_flange.N2,
                              &p.main_tube_flange.N3, &p.main_tube_flange.N4,
                              &p.main_tube_flange.N5};
    for (int n = 0; n < 5; ++n)
        *tubes[n] = FlangedNozzle{to_float(in.DN[n]), to_float(in.DO[n]), to_float(in.Th[n]),
                                  in.PN[n],           in.flange_type[n],  in.face[n]};
    p.anchor_bolt_spec = in.anchor_bolt_spec;
    if (!in.no_tray_sizes) {
        TraySizes t;
        t.syplx = in.pan_type;
        t.IF_jky = in.inlet_weir;
        t.Wd1 = to_float(in.Wd1);
        t.Wd2 = to_float(in.Wd2);
        t.lw1 = to_float(in.lw1);
        t.lw2 = to_float(in.lw2);
        t.hw1 = to_float(in.hw1);
        t.hw2 = to_float(in.hw2);
        t.h01 = to_float(in.h01);
        t.h02 = to_float(in.h02);
        p.tbcc = t;
    }
    if (!in.no_wall_thickness)
        p.bhsj = WallThicknesses{to_float(in.cylinder_th), to_float(in.head_th1),
                                 to_float(in.head_th2), to_float(in.skirt_th)};
    return p;
}

// A nozzle's mark: "N1" … "N5", "T1", "T2", "L1"; the main nozzles are the N ones.
bool is_nozzle(const QString &name)
{
    return name.size() == 2 && (name[0] == u'N' || name[0] == u'T' || name[0] == u'L') &&
           name[1].isDigit();
}
bool is_main_nozzle(const QString &mark) { return is_nozzle(mark) && mark[0] == u'N'; }

// What moves a nozzle or a part away: the spaces it stands in, then the main nozzles' sizes.
// The outlet N1 stays where the skirt puts it; the bottom space moves the shell's nozzles off it.
QString nozzle_advice(const QString &a, const QString &b)
{
    const bool two_nozzles = is_nozzle(b);
    QStringList spaces, sizes;
    for (const QString &m : {a, b}) {
        QString space;
        if (m == u"N3" || m == u"T2" || m == u"上切线" || m == u"上封头")
            space = QStringLiteral("塔顶空间HD");
        else if (m == u"T1" || m == u"L1" || m == u"N5" || m == u"下切线" || m == u"下封头" ||
                 m == u"裙座" || (m == u"N1" && two_nozzles))
            space = QStringLiteral("塔底空间HB");
        else if (m == u"N2")
            space = QStringLiteral("进料处的板间距HF");
        else if (m == u"地脚螺栓座" || m == u"基础环")
            space = QStringLiteral("裙座高度H2");
        if (!space.isEmpty() && !spaces.contains(space))
            spaces << space;
        if (is_main_nozzle(m))
            sizes << m;
    }
    QString advice = QStringLiteral("请加大") + spaces.join(QStringLiteral("、"));
    if (!sizes.isEmpty())
        advice +=
            QStringLiteral("或调小") + sizes.join(QStringLiteral("、")) + QStringLiteral("规格");
    return advice;
}

QString space_name(OpeningSpace s)
{
    switch (s) {
    case OpeningSpace::Top:
        return QStringLiteral("塔顶空间HD");
    case OpeningSpace::Bottom:
        return QStringLiteral("塔底空间HB");
    case OpeningSpace::Feed:
        return QStringLiteral("进料处的板间距HF");
    case OpeningSpace::Manhole:
        break;
    }
    return QStringLiteral("设置检修孔处的板间距HR");
}

// How near two parts come, as a line states it: whole millimetres, one decimal below 1 mm,
// cut down rather than rounded, so that a gap short of the clearance never reads as the
// clearance; a gap short of 0.1 mm that still parts them reads 0.1. The touching tolerance
// goes on first, so that a gap of 1 mm short by the sketches' last-place noise still reads 1.
QString gap_text(double gap)
{
    const double g = gap + kTouching;
    if (g >= 1)
        return int_text(int_of(g));
    return fixed_text(double(std::max(1LL, int_of(g * 10))) / 10, 1);
}

// What a line says of its two parts: that they meet (`meets`, "相交"), or, when they stand
// apart, how near they come against the clearance; a count of like places goes with either.
QString relation(const Clash &k, const QString &meets, int count)
{
    const QString times =
        count > 1 ? QStringLiteral("共") + int_text(count) + QStringLiteral("处") : QString();
    if (k.touches())
        return times.isEmpty() ? meets
                               : meets + QStringLiteral("（") + times + QStringLiteral("）");
    return QStringLiteral("距离过近（间距") + gap_text(k.gap) + QStringLiteral("mm，应不小于") +
           int_text(int_of(kClearance)) + QStringLiteral("mm") +
           (times.isEmpty() ? QString() : QStringLiteral("，") + times) + QStringLiteral("）");
}

// One line per kind of opening clash and spacing, naming the first opening it finds.
QString opening_line(const Clash &k, bool tray_sizes, int count)
{
    const QString space = space_name(k.space);
    const QString tray =
        k.first + QStringLiteral("与第") + int_text(k.tray) + QStringLiteral("块塔板");
    switch (k.kind) {
    case Clash::Kind::OpeningTangent:
        return QStringLiteral("【主要尺寸】") + k.first +
               (k.touches() ? QStringLiteral("越过") : QStringLiteral("与")) + k.second +
               relation(k, QString(), count) + QStringLiteral("，请加大") + space +
               QStringLiteral("或调小检修孔直径DR");
    case Clash::Kind::OpeningPan:
        return QStringLiteral("【主要尺寸】") + tray + QStringLiteral("的凹形受液盘") +
               relation(k, QStringLiteral("相交"), count) + QStringLiteral("，请加大") + space +
               QStringLiteral("、调小检修孔直径DR或改用平形受液盘");
    case Clash::Kind::OpeningDowncomer:
        return QStringLiteral("【主要尺寸】") + tray + QStringLiteral("的降液管") +
               relation(k, QStringLiteral("相交"), count) +
               (tray_sizes  // the template's trays take their downcomer from D
                    ? QStringLiteral("，请调小降液管宽度Wd") + k.section +
                          QStringLiteral("或检修孔直径DR")
                    : QStringLiteral("，请调小检修孔直径DR或加大塔直径D"));
    default:
        break;
    }
    return QStringLiteral("【主要尺寸】") + tray + relation(k, QStringLiteral("相交"), count) +
           QStringLiteral("，请加大") + space + QStringLiteral("或调小检修孔直径DR");
}

QString nozzle_line(const Clash &k)
{
    const QString tag = QStringLiteral("【主要接管】接管");
    if (k.kind == Clash::Kind::N4InHead)
        return tag +
               (k.touches() ? QStringLiteral("N4的法兰伸入上封头")
                            : QStringLiteral("N4的法兰与上封头") + relation(k, QString(), 1)) +
               QStringLiteral("，请调小N4规格或上封头壁厚");
    const QString advice = QStringLiteral("，") + nozzle_advice(k.first, k.second);
    if (k.kind == Clash::Kind::NozzleOnVessel && k.second.endsWith(QStringLiteral("切线")) &&
        k.touches())
        return tag + k.first + QStringLiteral("越过") + k.second + advice;
    const bool flanges = k.kind == Clash::Kind::Nozzles && k.flanges;
    return tag + k.first + QStringLiteral("与") + k.second +
           (flanges ? QStringLiteral("的法兰") : QString()) +
           relation(k, QStringLiteral("相互重叠"), 1) + advice;
}

void add_clearance_problems(const CheckInput &in, vm::Problems &problems)
{
    Tab1Params p;
    WorkingValues w;
    try {
        p = clearance_params(in);
        w = working_values(p);
    } catch (const std::exception &) {
        return;  // no whole tray numbers: their own lines said so
    }
    // The sums of a huge column run past the largest number: no true height to draw from.
    if (!std::isfinite(w.H_Cylinder + p.H1 + p.Ha)) {
        problems.add(QStringLiteral(
            "【主要尺寸】塔总高超出可计算的范围（各段高度之和溢出），请核对板间距和各段高度"));
        return;
    }
    Clearances c;
    try {
        c = vessel_clearances(p);
    } catch (const std::exception &) {
        return;  // a flange the table lacks: the drawing reports it
    }
    struct Group {
        Clash first;
        int count;
    };
    std::vector<Group> openings;
    QStringList nozzles;
    for (const Clash &k : c.clashes) {
        switch (k.kind) {
        case Clash::Kind::Nozzles:
        case Clash::Kind::NozzleOnVessel:
        case Clash::Kind::N4InHead:
            nozzles << nozzle_line(k);
            continue;
        default:
            break;
        }
        const auto same = std::find_if(openings.begin(), openings.end(), [&k, &in](const Group &g) {
            // A line says the same of every place it counts: that the parts meet, or the gap.
            if (g.first.touches() != k.touches() ||
                (!k.touches() && gap_text(g.first.gap) != gap_text(k.gap)))
                return false;
            // A downcomer's line names its width (the template's trays have none), the
            // others the spacing.
            if (k.kind == Clash::Kind::OpeningDowncomer)
                return g.first.kind == k.kind && (in.no_tray_sizes || g.first.section == k.section);
            return g.first.kind == k.kind && g.first.space == k.space;
        });
        if (same == openings.end())
            openings.push_back({k, 1});
        else
            ++same->count;
    }
    for (const Group &g : openings)
        problems.add(opening_line(g.first, !in.no_tray_sizes, g.count));
    for (const QString &line : nozzles)
        problems.add(line);
}

}  // namespace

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
            r.problems.add(number_problem(*s.text, QString::fromUtf8(s.not_number)));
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
            r.problems.add(number_problem(in.DO[n], QString::fromUtf8(kDoNotNumber[n])));
        } else if (n == 0 && to_float(in.DO[0]) / 2 >= D / 4) {
            add("【主要接管】接管N1的外径过大，请调小N1规格");
        } else if (n == 3 && to_float(in.DO[3]) >= D) {
            add("【主要接管】接管N4外径大于等于塔直径，请调小N4规格");
        }
        if (!is_number(in.Th[n]))
            r.problems.add(number_problem(in.Th[n], QString::fromUtf8(kThNotNumber[n])));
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
        // A derived chord field holds no number when the circle has no chord for the typed
        // value ("无实数解"): the fault is the typed field's, named as such.
        struct Chord {
            const QString *derived;
            const QString *typed;
            bool active;
            bool typed_wd;  // Wd typed: no chord below 0 or past D; lw typed: past ±D
            const char *too_big;
            const char *no_chord;
        };
        const Chord chords[] = {
            {&in.lw1, &in.Wd1, in.lw_derived, true,
             "【塔板尺寸】精馏段降液管宽度Wd1过大，无法由其算出堰长lw1",
             "【塔板尺寸】由精馏段降液管宽度Wd1无法算出堰长lw1"},
            {&in.lw2, &in.Wd2, in.lw_derived, true,
             "【塔板尺寸】提馏段降液管宽度Wd2过大，无法由其算出堰长lw2",
             "【塔板尺寸】由提馏段降液管宽度Wd2无法算出堰长lw2"},
            {&in.Wd1, &in.lw1, in.wd_derived, false,
             "【塔板尺寸】精馏段堰长lw1过大，无法由其算出降液管宽度Wd1",
             "【塔板尺寸】由精馏段堰长lw1无法算出降液管宽度Wd1"},
            {&in.Wd2, &in.lw2, in.wd_derived, false,
             "【塔板尺寸】提馏段堰长lw2过大，无法由其算出降液管宽度Wd2",
             "【塔板尺寸】由提馏段堰长lw2无法算出降液管宽度Wd2"},
        };
        auto chord_problem = [&](const QString *text) -> const char * {
            for (const Chord &c : chords) {
                if (c.derived != text || !c.active || !is_number(*c.typed))
                    continue;
                const double v = to_float(*c.typed);
                if (v > D)
                    return c.too_big;
                if (c.typed_wd ? v < 0 : v < -D)
                    return c.no_chord;
            }
            return nullptr;
        };
        for (const Tray &t : sizes) {
            if (!is_number(*t.text)) {
                if (const char *m = chord_problem(t.text))
                    add(m);
                else
                    r.problems.add(number_problem(*t.text, QString::fromUtf8(t.not_number)));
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
                r.problems.add(
                    number_problem(*w.text, tag + QStringLiteral("壁厚含有非数字(或空)")));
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
        // Tray numbers compared as the drawing reads them: "１０", "010" and "1_0" are tray 10.
        const auto has_tray = [&values](long long tray) {
            return std::any_of(values.begin(), values.end(),
                               [tray](const auto &v) { return v && *v == tray; });
        };
        if (has_tray(in.NF) && HF < HR)
            add("【主要尺寸】进料板上设置了检修孔(即检修孔分布中含NF)，则进料处的板间距HF不能小于设置主要检修孔处的板间距HR");
        if (has_tray(1) && in.NP >= 2)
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

    // A pipe of no size draws nonsense ("∅-60.0×-40.0"): after its number test each outside
    // diameter and wall has a "≤ 0" test, as the tray sizes and walls have.
    for (int n = 0; n < 5; ++n) {
        const QString tube = QStringLiteral("【主要接管】接管N") + int_text(n + 1);
        if (is_number(in.DO[n]) && to_float(in.DO[n]) <= 0)
            r.problems.add(tube + QStringLiteral("外径不能小于等于0"));
        if (is_number(in.Th[n]) && to_float(in.Th[n]) <= 0)
            r.problems.add(tube + QStringLiteral("壁厚不能小于等于0"));
    }

    // Parts of the column on one another, where the drawing puts them: on a form that passed
    // every test above, so that the geometry is the drawing's.
    if (r.problems.empty())
        add_clearance_problems(in, r.problems);

    // H: a warning only.
    if (std::all_of(in.DN.begin(), in.DN.end(), [](const QString &t) { return t == u"10"; }))
        r.prompt = kDefaultDnPrompt;
    return r;
}

}  // namespace vm::tab1
