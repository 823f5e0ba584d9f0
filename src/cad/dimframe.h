#pragma once
// The measures of one dimension laid out in its own frame: where its dimension line meets
// the extension lines, how large its text is and where the text's middle may stand, and the
// lines it draws wherever its text goes. The chain rule and layout_dimension both read a
// dimension through these.
#include <QString>
#include <array>
#include <cmath>

#include "cad/dimlayout.h"
#include "cad/geom.h"

namespace vm::cad {

class Dimension;

namespace dimlayout {

// v made of length one, or fallback when v has none.
Point unit(const Point &v, const Point &fallback);
// A filled arrowhead at tip, pointing away from back_dir (which runs from the tip towards
// the tail), size long.
std::array<Point, 3> arrow(const Point &tip, const Point &back_dir, double size);

// The placement of one dimension in its own frame: q1 and q2 are where the dimension line
// meets the extension lines, w points from q1 to q2, s (the given text position) and the
// text centres are distances along w from q1.
struct DimFrame {
    Point q1, q2, w, tdir, up;
    double span = 0, s = 0, ang = 0;
    double c = 0, c_other = 0;  // text centre; for a text moved out, beside the other end
    double text_w = 0, txt = 0, gap = 0, asz = 0, exo = 0, exe = 0;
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
            return s;
        return p.other_end ? c_other : c;
    }
};

DimFrame frame_of(const Dimension &dim);

// Distance of the text's middle from the dimension line, towards up; rows step outward by a
// text height and a gap. A lifted row begins a gap's half past the ends of the extension lines.
inline double text_offset(const DimFrame &f, const TextPlace &p)
{
    double o = f.gap + f.txt / 2;
    if (p.lifted)
        o = std::max(o, f.exe + f.gap / 2 + f.txt / 2);
    const double row = p.row * (f.txt + f.gap);
    if (!p.far_side)
        return f.above || p.lifted ? o + row : row;
    return f.above ? -o - row : o + row;
}

// The extension lines and arrows a dimension draws wherever its text stands, and the stretch
// [lo, hi] of its dimension line (along w from q1) before it runs on under a text outside.
void fixed_geometry(const Dimension &dim, const DimFrame &f, Annotation &a, double &lo, double &hi);

// The leader of a text at p whose middle stands at c along the line and off it by off: from
// its span to the middle of the text's edge that faces the line, shifted along as p says.
inline std::array<Point, 2> leader_of(const DimFrame &f, const TextPlace &p, double c, double off)
{
    const double edge = off - (off > 0 ? 1 : -1) * f.txt / 2;
    return {f.q1 + f.w * p.leader_to, f.q1 + f.w * (c + p.leader_from) + f.up * edge};
}

}  // namespace dimlayout
}  // namespace vm::cad
