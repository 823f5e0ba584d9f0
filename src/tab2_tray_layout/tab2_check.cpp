/*
 * Checks the tray form in three passes: first whether the fields are numbers, with the ranges of
 * the zone and weir widths, then the hole sizes and spacings, and last the geometry of the whole
 * tray. The geometry pass runs only when the first two found nothing. Problems are collected
 * rather than stopping at the first, so one call can report several fields, and one field more
 * than once.
 */
#include "tab2_tray_layout/tab2_check.h"

#include <cmath>

#include "core/textnum.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_params.h"

namespace vm::tab2 {

vm::Problems check_tab2(const Tab2Inputs &in)
{
    const QString &d0 = in.d0, &t = in.t, &t1 = in.t1, &h1 = in.h1;
    const QString &wc = in.Wc, &ws = in.Ws, &ws2 = in.Ws2, &lw = in.lw, &wd = in.Wd;
    const QString &layout = in.layout;
    const double D = vm::to_float(in.D);
    const double R = D / 2;
    // The layout decides which spacing must be filled in: t for the staggered and in-line layouts,
    // t1 and h1 for the isosceles one. A blank in a spacing the layout does not use is not
    // reported.
    const bool equilateral = layout == kLayoutStaggered || layout == kLayoutInLine;
    const bool isosceles = layout == kLayoutIsosceles;

    vm::Problems problems;
    auto add = [&](const char *message) { problems.add(QString::fromUtf8(message)); };
    // A field that is no number: too large a literal is told apart from one that is no number.
    auto not_number = [&](const QString &text, const char *message) {
        problems.add(vm::number_problem(text, QString::fromUtf8(message)));
    };
    const auto num = [](const QString &s) { return vm::is_number(s); };
    const auto val = [](const QString &s) { return vm::to_float(s); };

    if (!num(d0))
        not_number(d0, "【开孔区】孔径d0中含有非数字(或空)");
    if (!num(t) && equilateral)
        not_number(t, "【开孔区】孔心距t中含有非数字(或空)");
    if (!num(t1) && isosceles)
        not_number(t1, "【开孔区】等腰三角形底边长t'中含有非数字(或空)");
    if (!num(h1) && isosceles)
        not_number(h1, "【开孔区】等腰三角形高h'中含有非数字(或空)");

    if (!num(wc))
        not_number(wc, "【无效区】无效区宽度Wc中含有非数字(或空)");
    else {
        // The limits themselves are refused: with D = 2000, Wc has to be above 1 and below 1000.
        // Ws, Ws2 and Wd follow the same bounds, while lw may go up to just below D.
        if (val(wc) <= 1)
            add("【无效区】无效区宽度Wc过小，注：软件中长度单位均为mm");
        if (val(wc) >= R)
            add("【无效区】无效区宽度Wc不能大于等于塔板半径");
    }

    if (!num(ws))
        not_number(ws, "【安定区】溢流堰前安定区宽度Ws中含有非数字(或空)");
    else {
        if (val(ws) <= 1)
            add("【安定区】安定区宽度Ws过小，注：软件中长度单位均为mm");
        if (val(ws) >= R)
            add("【安定区】安定区宽度Ws不能大于等于塔板半径");
    }

    if (!num(ws2))
        not_number(ws2, "【安定区】进口堰后安定区宽度Ws'中含有非数字(或空)");
    else {
        if (val(ws2) <= 1)
            add("【安定区】安定区宽度Ws'过小，注：软件中长度单位均为mm");
        if (val(ws2) >= R)
            add("【安定区】安定区宽度Ws'不能大于等于塔板半径");
    }

    // A chord at depth Wd exists only for Wd from 0 to D. With D = 2000, Wd = 2100 gets the "too
    // large" message and Wd = -5 the other one. If Wd is no number either, the report falls back
    // to lw itself.
    if (!num(lw)) {
        // Derived from Wd, lw has no value only where the circle has no such chord.
        if (in.lw_derived && num(wd) && (val(wd) < 0 || val(wd) > D))
            add(val(wd) > D ? "【溢流区】降液管宽度Wd过大，无法由其算出堰长lw"
                            : "【溢流区】由降液管宽度Wd无法算出堰长lw");
        else
            not_number(lw, "【溢流区】堰长lw中含有非数字(或空)");
    } else {
        if (val(lw) >= D)
            add("【溢流区】堰长lw不能大于等于塔板直径");
        if (val(lw) <= 1)
            add("【溢流区】堰长lw过小，注：软件中长度单位均为mm");
    }

    if (!num(wd)) {
        // No chord is longer than the diameter, hence the test on the absolute value: with D =
        // 2000, lw = 2100 gets the "too large" message and lw = -2100 the other one.
        if (in.wd_derived && num(lw) && std::abs(val(lw)) > D)
            add(val(lw) > D ? "【溢流区】堰长lw过大，无法由其算出降液管宽度Wd"
                            : "【溢流区】由堰长lw无法算出降液管宽度Wd");
        else
            not_number(wd, "【溢流区】降液管宽度Wd中含有非数字(或空)");
    } else {
        if (val(wd) >= R)
            add("【溢流区】降液管宽度Wd不能大于等于塔板半径");
        if (val(wd) <= 1)
            add("【溢流区】降液管宽度Wd过小，注：软件中长度单位均为mm");
    }

    // From here on the layout is not consulted, so a number left in t is checked under the
    // isosceles layout too. Equality is refused as well, since holes of 10 spaced at 10 would
    // touch.
    if (num(d0) && num(t) && val(t) <= val(d0))
        add("【开孔区】孔中心距t不能小于等于孔直径d0");
    if (num(d0) && num(t1) && val(t1) <= val(d0))
        add("【开孔区】等腰三角形底边长t'不能小于等于孔直径d0");
    if (num(h1) && val(h1) <= 1)
        add("【开孔区】等腰三角形高h'过小，注：软件中长度单位均为mm");
    if (num(t1) && val(t1) <= 1)
        add("【开孔区】等腰三角形底边长t'过小，注：软件中长度单位均为mm");
    if (num(t) && val(t) <= 1)
        add("【开孔区】孔中心距t过小，注：软件中长度单位均为mm");
    if (num(d0) && val(d0) <= 0.1)
        add("【开孔区】孔径d0过小，注：软件中长度单位均为mm");

    // Numbers that pass every rule above can still make a tray that cannot be drawn.
    if (problems.empty()) {
        // With no problem found, the fields converted below are known to be numbers, so val needs
        // no guard here.
        HoleValues holes;
        holes.arrangement = layout;
        holes.hole_diameter = val(d0);
        holes.r_hole = holes.hole_diameter / 2;
        holes.hole_cat = in.cat;
        if (equilateral)
            holes.hole_space = val(t);
        if (isosceles) {
            // The base t' becomes the row spacing and the height h' the column spacing; hole_space
            // keeps its default in this layout.
            holes.row_space = val(t1);
            holes.col_space = val(h1);
        }
        for (const QString &p : tray_drawing_problems(D, val(wc), val(wd), val(ws), val(ws2),
                                                      piece_count(in.pieces), holes, true))
            problems.add(p);
    }
    return problems;
}

}  // namespace vm::tab2
