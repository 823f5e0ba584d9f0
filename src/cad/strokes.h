#pragma once
// The strokes an entity puts on the sheet, as straight pieces (arcs, circles and ellipses by
// chords, arrowheads by their edges, inserted blocks by their own entities), and a grid that
// finds the pieces crossing a box: what a text must keep off to read.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "cad/dimindex.h"
#include "cad/dimlayout.h"
#include "cad/geom.h"

namespace vm::cad {

class Entity;

struct Segment {
    Point a, b;
};
// An arc of a circle (a whole circle when sweep is 2π), from angle a0 anticlockwise.
struct Curve {
    Point c;
    double r, a0, sweep;
};

// Appends the strokes of e, in the units of its block, to out (and its circles and arcs to
// curves, when given, else by chords); other curves by chords that stay within tol of them.
// Texts draw none; a dimension is laid out at the place `places` gives it.
void strokes_of(const Entity &e, double tol, ChainPlaces &places, std::vector<Segment> &out,
                std::vector<Curve> *curves = nullptr);
// Whether the arc passes through the inside of the box (touching an edge, passing through a
// corner or ending on an edge it does not).
bool curve_crosses(const Curve &c, const Box &box);
// The strokes of an annotation (a dimension's or a leader's lines and arrowheads).
void strokes_of(const Annotation &a, std::vector<Segment> &out);

// The box shrunk by `by` on each side: a stroke that only grazes a text's edge does not cross it.
Box shrunk(const Box &b, double by);

// Segments and arcs found by where they lie, each with its owner (a caller's number): in the
// chain rule's grid of cells (dimlayout::BoxGrid), each in the cells it passes through, a run
// of short pieces added together (an ellipse's chords) in the cells of their box.
class StrokeGrid {
public:
    explicit StrokeGrid(double cell = 5.0);
    void add(const Segment &s, uint32_t owner);
    void add(const std::vector<Segment> &s, uint32_t owner);
    void add(const Curve &c, uint32_t owner);
    // Whether a piece whose owner `skip(owner)` does not pass over passes through the inside
    // of the box.
    template <class Skip> bool crosses(const Box &box, Skip &&skip) const
    {
        return crossing(box, skip) != UINT32_MAX;
    }
    // The owner of the first such piece the grid comes to, or UINT32_MAX.
    template <class Skip> uint32_t crossing(const Box &box, Skip &&skip) const
    {
        uint32_t owner = UINT32_MAX;
        visit(box, [&](const Run &r) {
            for (uint32_t id = r.first; id < r.end; ++id)
                if (item_crosses(m_items[id], box) && !skip(m_items[id].owner)) {
                    owner = m_items[id].owner;
                    return true;
                }
            return false;
        });
        return owner;
    }
    // The owner of the first piece that passes through the inside of the box its owner is
    // judged by (`box_of(owner)`: within `outer`; empty to pass it over), or UINT32_MAX.
    template <class BoxOf> uint32_t crossing_within(const Box &outer, BoxOf &&box_of) const
    {
        uint32_t owner = UINT32_MAX;
        visit(outer, [&](const Run &r) {
            for (uint32_t id = r.first; id < r.end; ++id) {
                const Box b = box_of(m_items[id].owner);
                if (!b.empty() && item_crosses(m_items[id], b)) {
                    owner = m_items[id].owner;
                    return true;
                }
            }
            return false;
        });
        return owner;
    }
    const Segment &segment(uint32_t id) const { return m_items[id].s; }
    size_t size() const { return m_items.size(); }

private:
    struct Item {
        Segment s;
        uint32_t owner;
        int curve = -1;  // into m_curves: the item is that arc, s its box's corners
    };
    // Pieces first … end − 1, in the grid as one entry; box holds their segments.
    struct Run {
        uint32_t first, end;
        Box box;
    };
    bool item_crosses(const Item &it, const Box &box) const
    {
        if (it.curve >= 0) {
            // An arc lies in many cells: asked once a query, its first answer stands.
            uint32_t &seen = m_seen[size_t(it.curve)];
            if (seen == m_stamp)
                return false;
            seen = m_stamp;
            return curve_crosses(m_curves[size_t(it.curve)], box);
        }
        return segment_crosses(it.s.a, it.s.b, box);
    }
    // Whether f holds for a run that may meet the box (a run may be asked more than once).
    template <class F> bool visit(const Box &box, F &&f) const
    {
        if (box.empty())
            return false;
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_stamp = 1;
        }
        dimlayout::Work unbounded{1LL << 62};
        return m_grid.any(box, unbounded, [&](uint32_t r) {
            // Most runs of a cell lie wholly to one side of the box.
            const Box &b = m_runs[r].box;
            if (b.x1 <= box.x0 || b.x0 >= box.x1 || b.y1 <= box.y0 || b.y0 >= box.y1)
                return false;
            return bool(f(m_runs[r]));
        });
    }
    // Takes pieces first … end − 1 into the grid as one run, over the box of their segments.
    void add_run(uint32_t first, uint32_t end, const Box &b);
    void add(const Segment *s, size_t n, uint32_t owner);
    double m_cell;
    dimlayout::BoxGrid m_grid;
    std::vector<Item> m_items;
    std::vector<Run> m_runs;
    std::vector<Curve> m_curves;
    mutable std::vector<uint32_t> m_seen;  // the query that last asked each arc
    mutable uint32_t m_stamp = 0;
};

}  // namespace vm::cad
