#pragma once
// The strokes an entity puts on the sheet, as straight pieces (arcs, circles and ellipses by
// chords, arrowheads by their edges, inserted blocks by their own entities), and a grid that
// finds the pieces crossing a box: what a text must keep off to read.
#include <cstdint>
#include <algorithm>
#include <unordered_map>
#include <vector>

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

// Segments found by where they lie, each with its owner (a caller's number).
class StrokeGrid {
public:
    explicit StrokeGrid(double cell = 5.0);
    void add(const Segment &s, uint32_t owner);
    void add(const std::vector<Segment> &s, uint32_t owner);
    void add(const Curve &c, uint32_t owner);
    // Whether a segment whose owner `skip(owner)` does not pass over passes through the inside
    // of the box; `hit` learns each such owner when it is given.
    template <class Skip> bool crosses(const Box &box, Skip &&skip) const
    {
        bool found = false;
        visit(box, [&](uint32_t id) {
            const Item &it = m_items[id];
            if (!skip(it.owner) && item_crosses(it, box)) {
                found = true;
                return true;
            }
            return false;
        });
        return found;
    }
    // The owner of the first crossing segment not skipped, or UINT32_MAX.
    template <class Skip> uint32_t crossing(const Box &box, Skip &&skip) const
    {
        uint32_t owner = UINT32_MAX;
        visit(box, [&](uint32_t id) {
            const Item &it = m_items[id];
            if (!skip(it.owner) && item_crosses(it, box)) {
                owner = it.owner;
                return true;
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
    bool item_crosses(const Item &it, const Box &box) const
    {
        return it.curve < 0 ? segment_crosses(it.s.a, it.s.b, box)
                            : curve_crosses(m_curves[size_t(it.curve)], box);
    }
    void index(uint32_t id, const Box &b);
    // The cells i0…i1 × j0…j1 given to item id.
    void cover(uint32_t id, long long i0, long long i1, long long j0, long long j1);
    template <class F> void visit(const Box &box, F &&f) const
    {
        const long long i0 = cell_of(box.x0), i1 = cell_of(box.x1), j0 = cell_of(box.y0),
                        j1 = cell_of(box.y1);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4096 || i1 < i0 || j1 < j0) {
            for (uint32_t id = 0; id < m_items.size(); ++id)
                if (f(id))
                    return;
            return;
        }
        sort();
        for (long long i = i0; i <= i1; ++i)
            for (long long j = j0; j <= j1; ++j) {
                const auto at = m_index.find(key(i, j));
                if (at == m_index.end())
                    continue;
                for (uint32_t c = at->second.first; c < at->second.second; ++c)
                    if (f(m_cells[c].id))
                        return;
            }
        for (uint32_t id : m_long)
            if (f(id))
                return;
    }
    struct Cell {
        long long key;
        uint32_t id;
        bool operator<(const Cell &o) const { return key != o.key ? key < o.key : id < o.id; }
        bool operator==(const Cell &o) const { return key == o.key && id == o.id; }
    };
    // The cells in order of their keys and their index, made once after the last addition.
    void sort() const;
    long long cell_of(double v) const;
    static long long key(long long i, long long j) { return i * 1000003LL ^ j; }
    double m_cell;
    std::vector<Item> m_items;
    std::vector<Curve> m_curves;
    std::vector<uint32_t> m_long;  // pieces that span too many cells
    mutable std::vector<Cell> m_cells;
    // Where each cell's pieces lie in m_cells, [first, second).
    mutable std::unordered_map<long long, std::pair<uint32_t, uint32_t>> m_index;
    mutable bool m_sorted = true;
};

}  // namespace vm::cad
