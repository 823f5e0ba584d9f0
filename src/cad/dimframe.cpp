/*
 * Turns a dimension into measures along its own dimension line, then into the lines and arrows it
 * draws wherever its text stands. frame_of works in a fixed order, since each step reads the last:
 * sizes, ends and span, reading direction, side of the measured points, text width, and lastly
 * whether the text must move out. fixed_geometry takes that finished frame and appends to the
 * annotation without clearing it.
 */
#include "cad/dimframe.h"

#include <algorithm>
#include <cmath>

#include "cad/document.h"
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
    // A sixth of the size to each side of the axis: size 3 gives a base 1 wide.
    const Point n = perp(back_dir) * (size / 6.0);
    return {tip, base + n, base - n};
}

double style_gap(const Dimension &dim)
{
    const DimStyle *st = dim.style;
    return st ? st->text_gap * st->scale : 0.625;
}

DimFrame frame_of(const Dimension &dim)
{
    DimFrame f;
    const DimStyle *st = dim.style;
    const double sc = st ? st->scale : 1.0;
    f.arrow_size = dim.ArrowheadSize();
    f.text_height = dim.TextHeight();
    f.ext_offset = (st ? st->ext_offset : 0.625) * sc;
    // A negative override means none is set, so 0 counts as a real value; an override is taken as
    // it is, without the style's scale.
    f.ext_beyond = dim.ext_override >= 0 ? dim.ext_override : (st ? st->ext_extend : 1.25) * sc;
    f.gap = dim.gap_override >= 0 ? dim.gap_override : style_gap(dim);
    f.above = st ? st->text_above : true;

    const Point u = dim.direction();
    const Point n = perp(u);
    // Each measured point slides square to the direction onto the line through line_point: with
    // direction (1, 0), points (0, 0) and (10, 2) and line_point (4, 8), the ends are (0, 8) and
    // (10, 8), span 10, position 4.
    f.first_end = dim.ext1 + n * dot(dim.line_point - dim.ext1, n);
    f.second_end = dim.ext2 + n * dot(dim.line_point - dim.ext2, n);
    f.span = distance(f.first_end, f.second_end);
    f.along = unit(f.second_end - f.first_end, u);
    f.position = dot(dim.line_point - f.first_end, f.along);
    f.inside_arrows = f.span >= 2.5 * f.arrow_size;

    f.text_angle = std::atan2(f.along.y, f.along.x);
    // Half a turn keeps the text from reading upside down: 135° becomes -45° and -90° becomes 90°.
    // The tolerance stops rounding from flipping vertical text.
    if (f.text_angle > kPi / 2 + 1e-9)
        f.text_angle -= kPi;
    else if (f.text_angle <= -kPi / 2 + 1e-9)
        f.text_angle += kPi;
    f.text_dir = Point(std::cos(f.text_angle), std::sin(f.text_angle));
    f.up = perp(f.text_dir);

    const double v1 = dot(dim.ext1 - f.first_end, f.up), v2 = dot(dim.ext2 - f.second_end, f.up);
    const double tiny = 1e-9 * std::max(1.0, f.span);
    // Measured points on opposite sides, or one on the line, leave object_side 0 and room
    // infinite.
    if ((v1 > tiny && v2 > tiny) || (v1 < -tiny && v2 < -tiny)) {
        f.object_side = v1 > 0 ? 1 : -1;
        f.room = std::min(std::fabs(v1), std::fabs(v2)) - f.ext_offset;
    }

    f.text = dim.DimensionText();
    const auto measure = [&f](const QString &l) {
        f.text_width = std::max(f.text_width, text_width_estimate(l, f.text_height));
        f.overshoot = std::max(f.overshoot, glyph_overshoot(l));
    };
    // A measured value holds no code: its one line measured without a list of lines.
    if (mtext_is_plain(f.text))
        measure(f.text);
    else
        for (const QString &l : mtext_plain_lines(f.text))
            measure(l);
    const double half = f.text_width / 2;
    const bool clear_outside = f.position - half > f.span || f.position + half < 0;
    const bool fits = f.text_width + 2 * f.gap <= f.span;
    f.outside = clear_outside || !fits;
    f.moved = !clear_outside && !fits;
    f.end_centre = f.other_end_centre = f.position;
    if (f.moved) {
        // With span 10, position 5, text width 8, gap 1.25 and arrows 2.5, the text needs 10.5 and
        // moves: off is 7.75, the centres 17.75 and -7.75. A centred text goes to the end it reads
        // towards.
        const bool tie = std::fabs(f.position - f.span / 2) <= 1e-9 * std::max(1.0, f.span);
        const bool second = tie ? dot(f.along, f.text_dir) > 0 : f.position > f.span / 2;
        const double off = f.arrow_size + f.gap + half;
        f.end_centre = second ? f.span + off : -off;
        f.other_end_centre = second ? -off : f.span + off;
    }
    return f;
}

double line_weight_of(const Dimension &dim)
{
    int lw = dim.Lineweight();
    if (lw == kLineweightByLayer) {
        const Document *doc = dim.document();
        const int k = dim.layer_index();
        lw = doc && k >= 0 && k < doc->layers().Count() ? doc->layers().table.at(k).lineweight
                                                        : kLineweightDefault;
    }
    // Weights are hundredths of a millimetre; one still negative after the layer lookup gives
    // 0.25.
    return (lw < 0 ? 25 : lw) / 100.0;
}

void fixed_geometry(const Dimension &dim, const DimFrame &f, Annotation &a, double &lo, double &hi)
{
    for (const auto &[p, q] :
         {std::pair{dim.ext1, f.first_end}, std::pair{dim.ext2, f.second_end}}) {
        const Point v = q - p;
        const double l = length(v);
        // A point already on the dimension line gives no direction to draw in.
        if (l < 1e-9)
            continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(f.ext_offset, l), q + d * f.ext_beyond});
    }
    lo = 0;
    hi = f.span;
    if (f.inside_arrows) {
        a.arrows.push_back(arrow(f.first_end, f.along, f.arrow_size));
        a.arrows.push_back(arrow(f.second_end, f.along * -1.0, f.arrow_size));
    } else {
        // Tips stay on the ends while the bodies lie outside: span 5 with arrows 2.5 gives lo -5
        // and hi 10.
        a.arrows.push_back(arrow(f.first_end, f.along * -1.0, f.arrow_size));
        a.arrows.push_back(arrow(f.second_end, f.along, f.arrow_size));
        lo = -2 * f.arrow_size;
        hi = f.span + 2 * f.arrow_size;
    }
}

}  // namespace vm::cad::dimlayout
