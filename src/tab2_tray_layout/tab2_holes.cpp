/*
 * Plans the hole pattern and offers each accepted hole to a HoleSink, so counting and drawing walk
 * the same positions. lay_out_holes gets counts and a start point from plan_holes and picks a
 * pattern function. That function feeds draw_lines, which lays one set of lines upward from the
 * start line and one downward. The plan reaches beyond the zone, and is_circle_invalid drops what
 * falls outside it or into a joint. A sink can stop the work by returning false or by throwing.
 */
#include "tab2_tray_layout/tab2_holes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cad/document.h"
#include "cad/pacing.h"
#include "core/textnum.h"

namespace vm::tab2 {

namespace {

// Remainder on division by 2 with the sign of the divisor, so that -3 counts as odd.
long long parity(long long v) { return ((v % 2) + 2) % 2; }

}  // namespace

// ------------------------------------------------------------------ zone test

double calculate_distance(const Triple &point1, const Triple &point2)
{
    const double dx = point1[0] - point2[0];
    const double dy = point1[1] - point2[1];
    const double dz = point1[2] - point2[2];
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// True means that the hole is dropped, and touching a limit is enough. With D 2000, Wd 200, Ws1 70
// and r_hole 5 the left limit is -725: a centre at -725 is dropped, one at -724 passes.
bool is_circle_invalid(int taban_kuaishu, double D, double r_hole, double R_small, double y,
                       double jiange, const Triple &center, double Ws1, double Ws2, double Wd,
                       const Triple &target_point)
{
    const double cx = center[0];
    const double cy = center[1];
    const auto edge = [&] { return calculate_distance(center, target_point) + r_hole >= R_small; };
    const auto left = [&] { return cx <= ((-D / 2 + Ws1) + Wd) + r_hole; };
    const auto right = [&] { return cx >= ((D / 2 - Ws2) - Wd) - r_hole; };
    // The joint gap beside position p, widened by the hole radius on both sides.
    const auto above = [&](double p) { return p - r_hole <= cy && cy <= (p + jiange) + r_hole; };
    const auto below = [&](double p) { return (p - jiange) - r_hole <= cy && cy <= p + r_hole; };
    const auto middle = [&] { return -jiange / 2 - r_hole <= cy && cy <= jiange / 2 + r_hole; };

    // y is the negative ordinate yy, so -0.5 * y lies above the axis. For y -600, jiange 10,
    // r_hole 5 and 3 pieces the dropped bands are 295 to 315 and -315 to -295. The fractions must
    // stay those of the joints in draw_tb_base.
    switch (taban_kuaishu) {
    case 1:
        return edge() || left() || right();
    case 3:
        return edge() || above(-0.5 * y) || below(0.5 * y) || left() || right();
    case 4:
        return edge() || above(-0.8 * y) || below(0.8 * y) || middle() || left() || right();
    case 5:
        return edge() || above(-0.8 * y) || below(0.8 * y) || above(-0.4 * y) || below(0.4 * y) ||
               left() || right();
    // A piece count that is not listed filters nothing, not even at the edge.
    default:
        return false;
    }
}

// ------------------------------------------------------------------ counters

CountAnswer max_circle_count(double rect_length, double circle_diameter, double spacing)
{
    if (rect_length < circle_diameter)
        return {};
    // Two positions more than fit are counted, which makes the leftover negative. For length 1460,
    // diameter 10 and spacing 52, 1450 / 52 + 1 is 28.88, so there are 28 + 2 = 30 columns and the
    // leftover is 1460 - 29 * 52 - 10 = -58. The zone test later drops the surplus at both ends.
    const double fit = vm::checked_div(rect_length - circle_diameter, spacing) + 1;
    const long long columns = vm::int_of(std::floor(fit)) + 2;
    return {columns, rect_length - double(columns - 1) * spacing - circle_diameter};
}

CountAnswer max_circle_rows(double rect_height, double circle_diameter, double row_spacing)
{
    if (rect_height < row_spacing / 2 + circle_diameter / 2)
        return {};
    // Counts the lines on one side of the axis, again with two to spare. Height 950, diameter 10
    // and spacing 50 give w = 920, then 18 + 1 + 2 = 21 lines; the last of the upper set lies at
    // 1000, beyond the zone.
    const double w = (rect_height - row_spacing / 2) - circle_diameter / 2;
    const long long n_max = vm::int_of(vm::floor_div(w, row_spacing) + 1) + 2;
    return {n_max, rect_height - double(n_max - 1) * row_spacing - circle_diameter};
}

// ------------------------------------------------------------------ drawing sink

HoleDrawer::HoleDrawer(vm::cad::Block &model_space, int SCfactor, long long limit,
                       std::function<bool()> interrupted)
    : m_model_space(model_space), m_factor(vm::checked_div(1.0, SCfactor)), m_limit(limit),
      m_interrupted(std::move(interrupted))
{}

void HoleDrawer::pause(double seconds) { vm::cad::pace(seconds); }

bool HoleDrawer::line()
{
    // Asked once per line, so a request made within a line takes effect at the next one. Throwing
    // leaves the whole layout at once, where false would end it as if it were complete. Without a
    // callback nothing interrupts.
    if (m_interrupted && m_interrupted())
        throw std::runtime_error(kDrawingInterrupted.toStdString());
    return true;
}

bool HoleDrawer::hole(const Triple &center, double diameter)
{
    // Tested before the circle is added, so the limit is never passed; holes already drawn stay.
    if (drawn >= m_limit)
        throw std::runtime_error(kTooManyHoles.toStdString());
    vm::cad::Circle *circle =
        m_model_space.AddCircle(vm::cad::Point(center[0], center[1], center[2]), diameter / 2);
    // Holes arrive full size and are reduced one by one about the origin. With an SCfactor of 10,
    // centre (500, 200) and radius 5 become (50, 20) and 0.5. Calling tb_cad_scaling afterwards
    // would shrink them a second time.
    circle->ScaleEntity(vm::cad::Point(0, 0, 0), m_factor);
    ++drawn;
    return true;
}

// ------------------------------------------------------------------ one line of holes

long long generate_single_column_holes(HoleSink &sink, const PerforationZone &zone,
                                       const Triple &start_point, double hole_diameter,
                                       double hole_spacing, long long hole_count,
                                       const QString &direction, std::optional<bool> circle_filter)
{
    long long holes_created = 0;
    const double x = start_point[0], y = start_point[1], z = start_point[2];
    // These initial steps also serve a direction text that is none of the four: the line then goes
    // up.
    double dx = 0, dy = hole_spacing;
    if (direction == QLatin1String("up")) {
        dx = 0;
        dy = hole_spacing;
    } else if (direction == QLatin1String("right")) {
        dx = hole_spacing;
        dy = 0;
    } else if (direction == QLatin1String("down")) {
        dx = 0;
        dy = -hole_spacing;
    } else if (direction == QLatin1String("left")) {
        dx = -hole_spacing;
        dy = 0;
    }
    // hole_count is a number of positions, not of holes. A dropped position still uses up its
    // index, which keeps the others on the grid.
    for (long long i = 0; i < hole_count; ++i) {
        // From the index, never accumulated, so a long line lands where it should.
        const Triple position{x + double(i) * dx, y + double(i) * dy, z};
        if (circle_filter.has_value() &&
            is_circle_invalid(zone.taban_kuaishu, zone.D, zone.r_hole, zone.R_small, zone.yy,
                              zone.jiange, position, zone.Ws1, zone.Ws2, zone.Wd))
            continue;
        // A refusal ends this line only, and the refused hole is not counted.
        if (!sink.hole(position, hole_diameter))
            break;
        ++holes_created;
    }
    return holes_created;
}

// ------------------------------------------------------------------ patterns

namespace {

// The seed: the phase value of the start line, from the hole category and the parity of
// the number of positions in a full line.
long long seed(long long fir_ord, const QString &hole_cat, long long columns)
{
    // With the starting phase 1 from lay_out_holes, this gives the start line an odd number of
    // positions for "A" and an even number for "B". For 30 columns "A" keeps phase 1, a short line
    // of 29, and "B" gets phase 2, a full line of 30. For 31 columns it is "A" that gets the full
    // line. Any other category keeps the phase as it is.
    if (hole_cat == QLatin1String("A") && parity(columns) == 1)
        fir_ord += 1;
    if (hole_cat == QLatin1String("B") && parity(columns) == 0)
        fir_ord += 1;
    return fir_ord;
}

// The lines of one pattern: the upper set from the start line up, then the lower set from
// one step below it down; odd phase values make short lines.
template <class UpperY, class LowerY>
long long draw_lines(HoleSink &sink, long long rows, long long columns, const PerforationZone &zone,
                     const Triple &start_point, long long first, double pitch, double shifted_x,
                     const QString &direction, UpperY upper_y, LowerY lower_y)
{
    long long holes_num = 0;
    const double x0 = start_point[0], z0 = start_point[2];
    const auto one_line = [&](long long column, double y) {
        // A sink that refuses a line ends both sets, and the holes accepted so far are returned.
        if (!sink.line())
            return false;
        // A short line starts half a pitch further in and has one position fewer, so both kinds
        // share the same centre.
        const bool short_line = parity(column) == 1;
        holes_num += generate_single_column_holes(
            sink, zone, {short_line ? shifted_x : x0, y, z0}, zone.r_hole * 2, pitch,
            short_line ? columns - 1 : columns, direction, true);
        return true;
    };
    long long column = first;
    for (long long i = 1; i <= rows; ++i, ++column)
        if (!one_line(column, upper_y(i)))
            return holes_num;
    // The phase moves on by one because the line just below the start line must be of the other
    // kind; otherwise two equal lines would lie next to each other and break the triangles.
    column = first + 1;
    for (long long i = 1; i <= rows; ++i, ++column)
        if (!one_line(column, lower_y(i)))
            return holes_num;
    return holes_num;
}

}  // namespace

long long draw_holes_regular_triangle(HoleSink &sink, long long rows, long long columns,
                                      const PerforationZone &zone, double hole_space,
                                      const Triple &start_point, long long fir_ord,
                                      const QString &hole_cat, int mode, double col_direction_ftr,
                                      const QString &hole_direction)
{
    sink.pause(1.0);
    const long long first = seed(fir_ord, hole_cat, columns);
    const double t = hole_space, f = col_direction_ftr;
    const double x0 = start_point[0], y0 = start_point[1];
    // Mode 1 puts holes t * √3 apart along a line and the lines t / 2 apart. A neighbour in the
    // next line is then (t√3 / 2, t / 2) away, which is exactly t.
    if (mode == 1) {
        return draw_lines(
            sink, rows, columns, zone, start_point, first, t * kSqrt3, x0 + (t * kSqrt3) / 2,
            hole_direction, [&](long long i) { return y0 + ((f * double(i - 1)) * t) / 2; },
            [&](long long i) { return (y0 - t / 2) - ((f * double(i - 1)) * t) / 2; });
    }
    // Mode 2 is the same triangle turned: t along a line, t√3 / 2 between lines, and again a
    // distance of t to the next line's holes. Any other mode lays nothing and returns 0.
    if (mode == 2) {
        return draw_lines(
            sink, rows, columns, zone, start_point, first, t, x0 + t / 2, hole_direction,
            [&](long long i) { return y0 + (((f * double(i - 1)) * t) * kSqrt3) / 2; },
            [&](long long i) {
                return (y0 - (t * kSqrt3) / 2) - ((((f * double(i - 1)) * t) * kSqrt3) / 2);
            });
    }
    return 0;
}

long long draw_holes_isosceles_triangle(HoleSink &sink, long long rows, long long columns,
                                        const PerforationZone &zone, double row_space,
                                        double col_space, const Triple &start_point,
                                        long long fir_ord, const QString &hole_cat)
{
    sink.pause(1.0);
    const long long first = seed(fir_ord, hole_cat, columns);
    const double x0 = start_point[0], y0 = start_point[1];
    return draw_lines(
        sink, rows, columns, zone, start_point, first, 2 * col_space, x0 + col_space,
        kDirectionRight, [&](long long i) { return y0 + (double(i - 1) * row_space) / 2; },
        [&](long long i) { return (y0 - row_space / 2) - (double(i - 1) * row_space) / 2; });
}

// ------------------------------------------------------------------ layout

LayoutPlan plan_holes(double D, double Wc, double Wd, double Ws1, double Ws2,
                      const HoleValues &holes)
{
    LayoutPlan plan;
    const double R = D / 2;
    // With unequal widths the smaller one is taken on both sides, and is_circle_invalid drops the
    // surplus on the wider side. For D 2000, Wd 200 and widths 70 and 100 the band is 1600 - 140 =
    // 1460.
    if (Ws1 == Ws2) {
        plan.band_length = ((D - 2 * Wd) - Ws1) - Ws2;
    } else {
        const double Ws_min = std::min(Ws1, Ws2);
        plan.band_length = (D - 2 * Wd) - 2 * Ws_min;
    }
    // These spacings must equal the pitches with which the pattern functions draw, or the counts
    // and the start point would not fit the pattern. A hole_space of 30 gives about 51.96 by 15
    // when staggered and 30 by 25.98 in line.
    if (holes.arrangement == kLayoutStaggered) {
        plan.column_spacing = holes.hole_space * kSqrt3;
        plan.row_spacing = holes.hole_space / 2;
    } else if (holes.arrangement == kLayoutInLine) {
        plan.column_spacing = holes.hole_space;
        plan.row_spacing = (holes.hole_space * kSqrt3) / 2;
    } else if (holes.arrangement == kLayoutIsosceles) {
        plan.column_spacing = 2 * holes.col_space.value();
        plan.row_spacing = holes.row_space.value() / 2;
    } else {
        return plan;
    }
    const CountAnswer columns =
        max_circle_count(plan.band_length, holes.hole_diameter, plan.column_spacing);
    if (columns.count == 0)
        return plan;
    const CountAnswer rows = max_circle_rows(R - Wc, holes.hole_diameter, plan.row_spacing);
    if (rows.count == 0)
        return plan;
    // With R 1000, Wd 200, Ws1 70, r_hole 5 and the leftover -58 of 30 columns at spacing 52, the
    // start x below is -730 - 29 + 5 = -754. The last position is then at 754, so the line is
    // centred on the tray.
    plan.max_columns = columns.count;
    plan.remaining_len = columns.leftover;
    plan.max_rows = rows.count;
    // Always from the Ws1 side, also when Ws2 is the smaller width.
    plan.start_point = {(((-R + Wd) + Ws1) + columns.leftover / 2) + holes.r_hole, 0, 0};
    // Set last, so that each earlier return leaves a plan that lay_out_holes answers with 0 holes.
    plan.holes = true;
    return plan;
}

long long lay_out_holes(HoleSink &sink, double D, double Wc, double Wd, double Ws1, double Ws2,
                        int taban_kuaishu, const HoleValues &holes, double yy, double jiange)
{
    const LayoutPlan plan = plan_holes(D, Wc, Wd, Ws1, Ws2, holes);
    if (!plan.holes)
        return 0;
    const double R = D / 2;
    // yy and jiange must be the pair that outline_pair or draw_tb_base gives for the same tray;
    // otherwise the holes would avoid joints that lie elsewhere.
    const PerforationZone zone{taban_kuaishu, D, holes.r_hole, R - Wc, yy, jiange, Ws1, Ws2, Wd};
    if (holes.arrangement == kLayoutIsosceles)
        return draw_holes_isosceles_triangle(sink, plan.max_rows, plan.max_columns, zone,
                                             holes.row_space.value(), holes.col_space.value(),
                                             plan.start_point, 1, holes.hole_cat);
    const int mode = holes.arrangement == kLayoutStaggered ? 1 : 2;
    return draw_holes_regular_triangle(sink, plan.max_rows, plan.max_columns, zone,
                                       holes.hole_space, plan.start_point, 1, holes.hole_cat, mode);
}

double isosceles_min_distance(double row_space, double col_space)
{
    const double along = 2 * col_space;
    // One col_space along and half a row_space across is the shift between neighbouring lines in
    // draw_holes_isosceles_triangle. For a row_space of 60 and a col_space of 30 it is sqrt(1800),
    // about 42.43, which is less than the 60 along the line.
    const double next_line = calculate_distance({col_space, row_space / 2, 0}, {0, 0, 0});
    return std::min(along, next_line);
}

}  // namespace vm::tab2
