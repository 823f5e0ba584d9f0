#pragma once
// What the sheets' arrangements (tab 1's elevation, tab 2's tray) share to judge a text on
// its sheet: boxes and their distances, a text's box taken wide enough for any reader's font,
// the border and the room the sheet's frame leaves, and the grid of the texts placed so far.
// Lengths are those of the drawing the caller gives (sheet millimetres on both sheets).
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/dimindex.h"
#include "cad/dimlayout.h"
#include "cad/entities.h"
#include "cad/geom.h"
#include "cad/strokes.h"

namespace vm::cad {

// The box grown by d on each side (shrunk for d < 0).
Box grown(const Box &b, double d);
// Boxes that share more than `by` (a rounding error by default) across both axes.
bool overlaps(const Box &a, const Box &b, double by = 1e-9);
// Whether a lies within room, edges included.
bool inside(const Box &a, const Box &room);
bool inside(const Point &p, const Box &room);
// The distance from a point to a box (0 inside it), and to its farthest corner.
double distance_to(const Point &p, const Box &b);
// Whether distance_to(p, b) < r, without the root where the box lies r or more off along
// one axis (the distance is never less than that).
bool nearer_than(const Point &p, const Box &b, double r);
double farthest_corner(const Point &p, const Box &b);
// The distance from p to the segment a–b.
double to_segment(const Point &p, const Point &a, const Point &b);
// The distance between a segment and a box (0 when they meet).
double segment_box_distance(const Segment &s, const Box &b);
// The distance from a box to a circle's line (0 when the line passes through it).
double circle_distance(const Box &b, const Circle &c);
// Whether two segments cross or touch, their shared ends aside (parallel ones never do).
bool segments_meet(const Segment &p, const Segment &q);

// The box a line must keep out of not to strike a text of that height through: its box
// `air` text heights a side beyond it, or within it for air < 0.
Box strike_box(const Box &b, double height, double air);
// The box a text shrinks to when lines are looked for in it, as the chain rule looks: its
// strike box at -kGraze (a line that only grazes its edge reads), less `margin` (what an
// arrangement keeps short of the limit), never more than the box itself.
Box graze_box(const Box &b, double height, double margin = 0);

// The box of an annotation's text; empty when it has none.
Box text_of(const Annotation &a);
// Whether any line, arrow or the text of an annotation meets the box.
bool annotation_meets(const Annotation &a, const Box &box);
// The same, the annotation's text box given (text_of, found once by the caller).
bool annotation_meets(const Annotation &a, const Box &box, const Box &text);

// The advance of a line of text taken wide enough for any font a reader may draw it in.
double wide_advance(const QString &line, double height);
// What a mark's box takes from its text alone: its widest line, that wide, and its lines.
struct MarkMetrics {
    double width = 0;
    int lines = 1;
};
MarkMetrics mark_metrics(const MText &t);
// The box of a mark (a multiline text) that wide.
Box mark_box(const MText &t, const MarkMetrics &m);
Box mark_box(const MText &t);
// The box of any entity, a text's that wide (a single-line text widened on both sides).
Box wide_box(const Entity &x);

// The sheet's border, the heavy frame (lines on layer 图框 of lineweight 70), and the box of
// what its frame holds inside it besides (title block, tables, notes), each entity's box by
// `box_of`.
bool is_border(const Entity &e);
struct SheetFrame {
    Box border, inner;
};
template <class Entities, class BoxOf> SheetFrame frame_of(const Entities &entities, BoxOf &&box_of)
{
    SheetFrame f;
    for (const Entity *e : entities)
        if (is_border(*e))
            f.border.add(e->bbox());
    for (const Entity *e : entities)
        if (!is_border(*e))
            if (const Box b = box_of(*e); !b.empty() && inside(b, f.border))
                f.inner.add(b);
    return f;
}

// The texts placed so far, found by where they lie, each with its height and the slot of its
// entity; a text taken back leaves a gap.
class TextGrid {
public:
    struct Text {
        Box box;
        double height;
        size_t slot;
    };
    TextGrid() : m_grid(kCell) {}
    void clear();
    void add(const Text &t);
    // Takes back every text of that slot.
    void remove(size_t slot);
    // Whether f holds for a text still placed whose box may meet q (each asked once at most).
    template <class F> bool any(const Box &q, F &&f) const
    {
        if (q.empty())
            return false;
        if (m_seen.size() < m_all.size())
            m_seen.resize(m_all.size(), 0);
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_stamp = 1;
        }
        dimlayout::Work unbounded{1LL << 62};
        return m_grid.any(q, unbounded, [&](uint32_t id) {
            if (m_seen[id] == m_stamp || !m_live[id])
                return false;
            m_seen[id] = m_stamp;
            return bool(f(m_all[id]));
        });
    }

private:
    static constexpr double kCell = 8;
    dimlayout::BoxGrid m_grid;
    std::vector<Text> m_all;
    std::vector<char> m_live;
    mutable std::vector<uint32_t> m_seen;  // the query that last saw each text
    mutable uint32_t m_stamp = 0;
};

}  // namespace vm::cad
