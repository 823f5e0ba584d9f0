/*
 * Shrinks a centred table text until it fits between the lines around it. fit_text_in_cell checks
 * the alignment, asks cell_around for the free room about the alignment point, hands that room's
 * size to fit_in_room and writes the resulting height and width factor back. The text is changed
 * only after the last check has passed, so a false return leaves it untouched.
 */
#include "cad/cellfit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/textcodes.h"

namespace vm::cad {

namespace {

// Width factors are written to hundredths, rounded down so that the text still fits.
double hundredths_down(double wf) { return std::floor(wf * 100 + 1e-9) / 100; }

double gap_of(const Line &l, double unit)
{
    // Weights are hundredths of a millimetre, so lw / 200 is half the line's width: 50 gives 0.25,
    // and 0.55 with the clearance.
    const int lw = l.Lineweight() >= 0 ? l.Lineweight() : 50;
    return (kCellClearance + lw / 200.0) * unit;
}

}  // namespace

CellFit fit_in_room(const QString &plain, double room_width, double room_height, double height,
                    double least_height)
{
    const double per_height = text_width_estimate(plain, 1.0);
    if (!(per_height > 0) || !(room_width > 0) || !(height > 0))
        return {height, 1};
    // A least height above the starting height is cut to it, so fitting never enlarges the text.
    const double least = std::min(least_height, height);
    double h = height;
    if (room_height > 0)
        h = std::max(least, std::min(h, room_height / (2 * kCellInkHalfHeight)));
    // At 10 wide per unit of height, height 2.5 and a room 14 wide, 25 × 0.7 = 17.5 is too much,
    // so the height drops to 14 / 7 = 2. With a least height of 2.2 it stops there and the factor
    // falls to 0.63.
    if (per_height * h * kLeastWidthFactor > room_width)
        h = std::max(least, room_width / (per_height * kLeastWidthFactor));
    const double wf = room_width / (per_height * h);
    return {h, wf >= 1 ? 1.0 : hundredths_down(wf)};
}

std::optional<Cell> cell_around(const std::vector<const Line *> &lines, const Point &at,
                                double unit)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double left = -inf, right = inf, bottom = -inf, top = inf;
    double gl = 0, gr = 0, gb = 0, gt = 0;
    for (const Line *l : lines) {
        const Point a = l->start, b = l->end;
        const double tol = 1e-9 * std::max(1.0, l->Length());
        if (std::fabs(a.x - b.x) <= tol && std::min(a.y, b.y) <= at.y &&
            at.y <= std::max(a.y, b.y)) {
            const double x = (a.x + b.x) / 2;
            if (x < at.x && x > left) {
                left = x;
                gl = gap_of(*l, unit);
            } else if (x > at.x && x < right) {
                right = x;
                gr = gap_of(*l, unit);
            }
        } else if (std::fabs(a.y - b.y) <= tol && std::min(a.x, b.x) <= at.x &&
                   at.x <= std::max(a.x, b.x)) {
            const double y = (a.y + b.y) / 2;
            if (y < at.y && y > bottom) {
                bottom = y;
                gb = gap_of(*l, unit);
            } else if (y > at.y && y < top) {
                top = y;
                gt = gap_of(*l, unit);
            }
        }
    }
    // A side still infinite had no line passing the point, so the cell is open.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !std::isfinite(top))
        return std::nullopt;
    Cell c;
    c.box.add(Point(left, bottom));
    c.box.add(Point(right, top));
    // The nearer side sets both halves, since the text stays centred on the point: with lines at 0
    // and 20, gaps of 0.55 and the point at 8, hw is 7.45.
    const double hw = std::min(at.x - left - gl, right - gr - at.x),
                 hh = std::min(at.y - bottom - gb, top - gt - at.y);
    // Otherwise room stays empty, which fit_text_in_cell takes as no fit.
    if (hw > 0 && hh > 0) {
        c.room.add(Point(at.x - hw, at.y - hh));
        c.room.add(Point(at.x + hw, at.y + hh));
    }
    return c;
}

bool fit_text_in_cell(Text &t, const std::vector<const Line *> &lines, double unit,
                      double least_height)
{
    if (t.halign != 1 || t.valign != 2 || t.rotation != 0)
        return false;
    const std::optional<Cell> cell = cell_around(lines, t.align_point, unit);
    if (!cell || cell->room.empty())
        return false;
    const CellFit f = fit_in_room(text_plain(t.TextString()), cell->room.width(),
                                  cell->room.height(), t.height, least_height);
    t.Height(f.height);
    t.width_factor = f.width_factor;
    return true;
}

}  // namespace vm::cad
