#include "cad/dimframe.h"

#include <algorithm>
#include <cmath>

#include "cad/entities.h"
#include "cad/tables.h"
#include "cad/textcodes.h"

namespace vm::cad::dimlayout {

Point unit(const Point &v, const Point &fallback)
{
    const double l = length(v);
    return l > 1e-12 ? Point(v.x / l, v.y / l) : fallback;
}

std::array<Point, 3> arrow(const Point &tip, const Point &back_dir, double size)
{
    // back_dir points from the tip towards the tail; width a third of the length.
    const Point base = tip + back_dir * size;
    const Point n = perp(back_dir) * (size / 6.0);
    return {tip, base + n, base - n};
}

DimFrame frame_of(const Dimension &dim)
{
    DimFrame f;
    const DimStyle *st = dim.style;
    const double sc = st ? st->scale : 1.0;
    f.asz = dim.ArrowheadSize();
    f.txt = dim.TextHeight();
    f.exo = (st ? st->ext_offset : 0.625) * sc;
    f.exe = (st ? st->ext_extend : 1.25) * sc;
    f.gap = (st ? st->text_gap : 0.625) * sc;
    f.above = st ? st->text_above : true;

    const Point u = dim.direction();
    const Point n = perp(u);
    f.q1 = dim.ext1 + n * dot(dim.line_point - dim.ext1, n);
    f.q2 = dim.ext2 + n * dot(dim.line_point - dim.ext2, n);
    f.span = distance(f.q1, f.q2);
    f.w = unit(f.q2 - f.q1, u);
    f.s = dot(dim.line_point - f.q1, f.w);
    f.inside_arrows = f.span >= 2.5 * f.asz;

    f.ang = std::atan2(f.w.y, f.w.x);
    if (f.ang > kPi / 2 + 1e-9)
        f.ang -= kPi;
    else if (f.ang <= -kPi / 2 + 1e-9)
        f.ang += kPi;
    f.tdir = Point(std::cos(f.ang), std::sin(f.ang));
    f.up = perp(f.tdir);

    const double v1 = dot(dim.ext1 - f.q1, f.up), v2 = dot(dim.ext2 - f.q2, f.up);
    const double tiny = 1e-9 * std::max(1.0, f.span);
    if ((v1 > tiny && v2 > tiny) || (v1 < -tiny && v2 < -tiny)) {
        f.object_side = v1 > 0 ? 1 : -1;
        f.room = std::min(std::fabs(v1), std::fabs(v2)) - f.exo;
    }

    f.text = dim.DimensionText();
    for (const QString &l : mtext_plain_lines(f.text))
        f.text_w = std::max(f.text_w, text_width_estimate(l, f.txt));
    const double half = f.text_w / 2;
    const bool clear_outside = f.s - half > f.span || f.s + half < 0;
    const bool fits = f.text_w + 2 * f.gap <= f.span;
    f.outside = clear_outside || !fits;
    f.moved = !clear_outside && !fits;
    f.c = f.c_other = f.s;
    if (f.moved) {
        const bool tie = std::fabs(f.s - f.span / 2) <= 1e-9 * std::max(1.0, f.span);
        const bool second = tie ? dot(f.w, f.tdir) > 0 : f.s > f.span / 2;
        const double off = f.asz + f.gap + half;
        f.c = second ? f.span + off : -off;
        f.c_other = second ? -off : f.span + off;
    }
    return f;
}

void fixed_geometry(const Dimension &dim, const DimFrame &f, Annotation &a, double &lo, double &hi)
{
    for (const auto &[p, q] : {std::pair{dim.ext1, f.q1}, std::pair{dim.ext2, f.q2}}) {
        const Point v = q - p;
        const double l = length(v);
        if (l < 1e-9)
            continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(f.exo, l), q + d * f.exe});
    }
    lo = 0;
    hi = f.span;
    if (f.inside_arrows) {
        a.arrows.push_back(arrow(f.q1, f.w, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w * -1.0, f.asz));
    } else {
        a.arrows.push_back(arrow(f.q1, f.w * -1.0, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w, f.asz));
        lo = -2 * f.asz;
        hi = f.span + 2 * f.asz;
    }
}

}  // namespace vm::cad::dimlayout
