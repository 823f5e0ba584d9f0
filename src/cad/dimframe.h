#pragma once
// The measures of one dimension laid out in its own frame: where its dimension line meets
// the extension lines, how large its text is and where the text's middle may stand, and the
// lines it draws wherever its text goes. The chain rule and layout_dimension both read a
// dimension through these.
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "cad/dimlayout.h"
#include "cad/geom.h"

namespace vm::cad {

class Dimension;

namespace dimlayout {

// v scaled to length one; fallback when v is (about) none long.
Point unit(const Point &v, const Point &fallback);
// A filled arrowhead with its tip at tip and its base size back along back_dir (a unit
// vector from the tip towards the tail).
std::array<Point, 3> arrow(const Point &tip, const Point &back_dir, double size);

// The placement of one dimension in its own frame: first_end and second_end are where the
// dimension line meets the first and the second extension line, along points from the first
// to the second, and the given text position and the text centres are distances along it
// from first_end. The sizes are the dimension's own, else its style's at the style's scale.
struct DimFrame {
    Point first_end, second_end, along;
    Point text_dir, up;     // the direction the text reads in, and the text's up, square to it
    double span = 0;        // from first_end to second_end
    double position = 0;    // the given text position (the dimension's line point)
    double text_angle = 0;  // of text_dir, in (-π/2, π/2]
    // The text's centre; for a text moved out, beside the end it goes to, and beside the
    // other end.
    double end_centre = 0, other_end_centre = 0;
    double text_width = 0, text_height = 0;
    double overshoot = kOvershootPlain;  // of its glyphs past its box, in its heights
    double gap = 0;                      // DIMGAP: between the text and the dimension line
    double arrow_size = 0;               // DIMASZ
    double ext_offset = 0;  // DIMEXO: the extension lines' offset from the measured points
    double ext_beyond = 0;  // DIMEXE: how far they run past the dimension line
    // The side (along up: +1, against it: -1, 0 neither) where the measured points lie, and
    // the room the extension lines leave between them and the dimension line.
    int object_side = 0;
    double room = INFINITY;
    bool above = true, inside_arrows = true;
    bool outside = false;  // clear of the extension lines
    bool moved = false;    // moved out because it does not fit
    QString text;
    double centre(const TextPlace &p) const
    {
        if (!moved || p.in_span)
            return position;
        return p.other_end ? other_end_centre : end_centre;
    }
};

// The frame of the dimension as its style and its points give it.
DimFrame frame_of(const Dimension &dim);
// The gap between its text and its line that its style gives it (DIMGAP × DIMSCALE), what
// its own gap (Dimension::gap_override) stands in for.
double style_gap(const Dimension &dim);

// The weight its lines are drawn with, millimetres: its own, else its layer's, else the
// renderer's default of 0.25.
double line_weight_of(const Dimension &dim);

// Distance of the text's middle from the dimension line, towards up; rows step outward by a
// text height and a gap. A lifted row begins a gap's half past the ends of the extension lines.
inline double text_offset(const DimFrame &f, const TextPlace &p)
{
    double o = f.gap + f.text_height / 2;
    if (p.lifted)
        o = std::max(o, f.ext_beyond + f.gap / 2 + f.text_height / 2);
    const double row = p.row * (f.text_height + f.gap);
    if (!p.far_side)
        return f.above || p.lifted ? o + row : row;
    return f.above ? -o - row : o + row;
}

// The extension lines and arrows a dimension draws wherever its text stands, and the stretch
// [lo, hi] of its dimension line (along from first_end) before it runs on under a text outside.
void fixed_geometry(const Dimension &dim, const DimFrame &f, Annotation &a, double &lo, double &hi);

// The leader of a text at p whose middle stands at c along the line and off it by off: from
// its span to the middle of the text's edge that faces the line, shifted along as p says.
inline std::array<Point, 2> leader_of(const DimFrame &f, const TextPlace &p, double c, double off)
{
    const double edge = off - (off > 0 ? 1 : -1) * f.text_height / 2;
    return {f.first_end + f.along * p.leader_to,
            f.first_end + f.along * (c + p.leader_from) + f.up * edge};
}

}  // namespace dimlayout
}  // namespace vm::cad
