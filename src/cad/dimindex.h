#pragma once
// The indexes the chain rule of dimension texts finds things in by where they lie: a grid of
// cells over boxes and segments (BoxGrid, and Indexed for entries kept beside it), and on it
// the texts placed so far (of one direction in the frame of its lines, of all directions in
// the drawing), the spans of a block's dimensions and the lines they draw. Each search is
// bounded by the work a text may spend (Work).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/geom.h"

namespace vm::cad::dimlayout {

// A box in the frame of parallel dimension lines: along them, and across them.
struct LineBox {
    double a0, a1, p0, p1;
};

inline bool finite(const LineBox &b)
{
    return std::isfinite(b.a0) && std::isfinite(b.a1) && std::isfinite(b.p0) && std::isfinite(b.p1);
}

// The work one text's search for a place may take: cells and candidates looked at. Past it
// every question is answered "not clear", so the text is a clash whatever the drawing holds:
// a text for which so much looking finds no place is not one a reader would find either.
struct Work {
    long long left = 0;
    // Whether n more steps go past what was left.
    bool spend(long long n = 1)
    {
        left -= n;
        return left < 0;
    }
};

// Boxes and segments found by where they lie: grids of square cells, the finest about one
// typical text, each coarser one eight times the last. A box goes into the finest grid whose
// cells it spans at most five of a side, a segment into the finest it crosses at most eight
// cells of lengthwise, each in the cells it passes through; so what an entry costs is a few
// dozen cells at most whatever its size against a text's, and a very large box or a long line
// costs a search what a small one does. A search larger than the cells a grid holds looks at
// those cells instead.
class BoxGrid {
public:
    explicit BoxGrid(double cell) : m_cell(cell > 0 && std::isfinite(cell) ? cell : 1.0) {}

    static constexpr uint32_t kNone = UINT32_MAX;

    void add(const Box &b, uint32_t id);

    // A segment, in the cells it passes through: column by column across its wider extent,
    // the cells it covers in each (widened by a rounding error, so none is missed).
    void add_segment(const Point &a, const Point &b, uint32_t id, double half = 0);
    // The links of entries to cells, in every grid: what the entries cost.
    size_t links() const
    {
        size_t n = m_far.size();
        for (const Level &l : m_levels)
            n += l.nodes.size();
        return n;
    }

    // Whether hit(id) holds for an entry that may meet q (an entry may be asked more than
    // once); true as well once the work is spent.
    template <class F> bool any(const Box &q, Work &work, F &&hit) const
    {
        for (uint32_t id : m_far)
            if (work.spend() || hit(id))
                return true;
        for (const Level &l : m_levels) {
            if (l.used == 0)
                continue;
            const Range r = range(l, q);
            const double cells =
                (double(r.i1) - double(r.i0) + 1) * (double(r.j1) - double(r.j0) + 1);
            if (cells <= double(l.table.size())) {
                for (long long i = r.i0; i <= r.i1; ++i)
                    for (long long j = r.j0; j <= r.j1; ++j) {
                        if (work.spend())
                            return true;
                        for (uint32_t n = find(l, i, j); n != kNone; n = l.nodes[n].next)
                            if (work.spend() || hit(l.nodes[n].id))
                                return true;
                    }
                continue;
            }
            if (work.spend((long long)l.table.size()))
                return true;
            for (const Slot &s : l.table) {
                if (s.head == kNone || s.i < r.i0 || s.i > r.i1 || s.j < r.j0 || s.j > r.j1)
                    continue;
                for (uint32_t n = s.head; n != kNone; n = l.nodes[n].next)
                    if (work.spend() || hit(l.nodes[n].id))
                        return true;
            }
        }
        return false;
    }

private:
    // Cells a box spans a side, cells a segment crosses, cells from the origin, at most
    // (a cell's number fits 32 bits).
    static constexpr double kBoxCells = 4, kSegmentCells = 8, kLimit = 1e9;
    struct Node {
        uint32_t id, next;
    };
    struct Slot {  // a cell: in use when it has a head
        int32_t i = 0, j = 0;
        uint32_t head = kNone;
    };
    struct Level {
        int k = 0;
        double cell = 1, inv = 1;
        std::vector<Slot> table;
        std::vector<Node> nodes;
        size_t used = 0;
    };
    struct Range {
        long long i0, i1, j0, j1;
    };
    static double reach(const Box &b)
    {
        return std::max({std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)});
    }
    static double reach(const Point &a, const Point &b)
    {
        return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    }
    static double box_unit(const Box &b) { return std::max(b.x1 - b.x0, b.y1 - b.y0) / kBoxCells; }
    // A segment's cells hold its width too (a dimension line's arrows).
    static double segment_unit(const Point &a, const Point &b, double half)
    {
        return std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), 2 * half}) / kSegmentCells;
    }
    // The finest grid whose cells are at least unit and hold coordinates as far as reach;
    // -1 for none.
    int level_of(double unit, double far) const;
    Level *level_for(double unit, double far);
    static Range range(const Level &l, const Box &b)
    {
        const auto cell = [&](double v) {
            const double c = std::floor(v * l.inv);
            return (long long)(c != c ? 0 : std::clamp(c, -kLimit, kLimit));
        };
        return {cell(b.x0), cell(b.x1), cell(b.y0), cell(b.y1)};
    }
    static size_t mix(long long i, long long j)
    {
        unsigned long long k =
            (unsigned long long)i * 0x9E3779B97F4A7C15ULL ^ (unsigned long long)j;
        k ^= k >> 31;
        k *= 0xBF58476D1CE4E5B9ULL;
        k ^= k >> 29;
        return size_t(k);
    }
    // The first node of a cell, kNone when it holds none.
    static uint32_t find(const Level &l, long long i, long long j)
    {
        if (l.table.empty())
            return kNone;
        const size_t mask = l.table.size() - 1;
        for (size_t s = mix(i, j) & mask;; s = (s + 1) & mask) {
            const Slot &x = l.table[s];
            if (x.head == kNone)
                return kNone;
            if (x.i == i && x.j == j)
                return x.head;
        }
    }
    // Open addressing, three quarters full at most.
    void link(Level &l, long long i, long long j, uint32_t id);
    // Twice the slots; cells without entries are left behind.
    void grow(Level &l);
    void rehash(Level &l);
    double m_cell;
    std::vector<Level> m_levels;
    std::vector<uint32_t> m_far;
};

// Entries kept in a list and found by where they lie.
template <class T> class Indexed {
public:
    explicit Indexed(double cell) : m_grid(cell) {}
    uint32_t add(const T &t, const Box &where)
    {
        m_items.push_back(t);
        m_grid.add(where, uint32_t(m_items.size() - 1));
        return uint32_t(m_items.size() - 1);
    }
    uint32_t add_segment(const T &t, const Point &a, const Point &b, double half = 0)
    {
        m_items.push_back(t);
        m_grid.add_segment(a, b, uint32_t(m_items.size() - 1), half);
        return uint32_t(m_items.size() - 1);
    }
    template <class F> bool any(const Box &q, Work &work, F &&hit) const
    {
        return m_grid.any(q, work, [&](uint32_t id) { return hit(id, m_items[id]); });
    }
    // Room for n entries (their cells grow as they come: which grid each goes to is not
    // known before).
    void reserve(size_t n) { m_items.reserve(n); }
    size_t links() const { return m_grid.links(); }
    T &operator[](uint32_t id) { return m_items[id]; }
    const T &operator[](uint32_t id) const { return m_items[id]; }
    size_t size() const { return m_items.size(); }

private:
    std::vector<T> m_items;
    BoxGrid m_grid;
};

// The texts of one direction placed so far, in the frame of its lines, each with its owner
// and the reach of its ink past its box (ink_reach): a line nearer than that touches it.
class PlacedTexts {
public:
    struct Text {
        LineBox box;
        double reach;
        const void *owner;
    };
    explicit PlacedTexts(double cell) : m_texts(cell) {}
    void reserve(size_t n) { m_texts.reserve(n); }
    void add(const LineBox &b, double reach, const void *owner);
    // Whether a placed box comes nearer than gap to q (boxes exactly gap apart, as rows are,
    // do not, whatever the rounding of their frame).
    bool meets(const LineBox &q, double gap, Work &work) const;
    // Whether the segment a–b (in the frame of the lines) comes within the reach of a text
    // other than self's.
    bool touches(const Point &a, const Point &b, const void *self, Work &work) const;

private:
    Indexed<Text> m_texts;
    double m_reach = 0;  // the widest reach of a text added
};

// The corners of a box given in the frame of parallel lines, as a box of the drawing.
Box world_box(const LineBox &b, const Point &along);

// The spans of a block's dimensions (each dimension line between its extension lines), a
// long one by the cells it passes through.
class SpanIndex {
public:
    struct Span {
        Point a, b;
    };
    explicit SpanIndex(double cell) : m_spans(cell) {}
    void reserve(size_t n) { m_spans.reserve(n); }

    void add(const Point &a, const Point &b);

    // Whether a span other than span `self` comes within d of p.
    bool within(const Point &p, double d, uint32_t self, Work &work) const;

private:
    static double distance2_to(const Point &p, const Span &s);
    Indexed<Span> m_spans;
};

// The texts placed so far in every direction, as boxes of the drawing, each with the
// direction it belongs to: a text of one direction keeps clear of those of the others.
class WorldTexts {
public:
    struct Text {
        Box box;
        int group;
        double reach;
        const void *owner;
    };
    explicit WorldTexts(double cell) : m_texts(cell) {}
    void reserve(size_t n) { m_texts.reserve(n); }
    void add(const Box &b, int group, double reach, const void *owner);
    bool meets(const Box &q, double gap, int group, Work &work) const;
    // Whether the segment a–b comes within the reach of a text of another direction (its box
    // as drawn holds the text whatever its direction).
    bool touches(const Point &a, const Point &b, int group, Work &work) const;

private:
    Indexed<Text> m_texts;
    double m_reach = 0;
};

// A few values kept in place (no allocation for each of many dimensions).
template <class T, size_t N> struct Few {
    std::array<T, N> v{};
    size_t n = 0;
    void push_back(const T &x)
    {
        if (n < N)
            v[n++] = x;
    }
    size_t size() const { return n; }
    void resize(size_t m) { n = std::min(m, n); }
    const T *begin() const { return v.data(); }
    const T *end() const { return v.data() + n; }
};

// The lines of one dimension in the index: its extension lines, its dimension line, and
// those it draws on under its text or as a leader.
struct OwnLines {
    Few<uint32_t, 8> ids;
};

// The lines the block's dimensions draw, each once (copies of a line are one line, with the
// number of dimensions drawing it): their extension lines, dimension lines and arrows from
// the start, a leader or a dimension line run on under its text as each text is placed.
class LineIndex {
    static constexpr uint32_t kNone = BoxGrid::kNone;
    struct Shape {
        Point a, b;
        enum Kind : uint8_t { Line, Leader } kind;
        uint32_t owners = 1;      // the dimensions that draw it
        uint32_t arrows = kNone;  // a dimension line's two arrows, in m_arrows
        double half = 0;          // and their half width
    };
    using Arrows = std::array<std::array<Point, 3>, 2>;

public:
    explicit LineIndex(double cell) : m_shapes(cell) {}
    void reserve(size_t n) { m_shapes.reserve(n); }

    // The place of the line in the index (of the line it copies, when it does).
    uint32_t add(const Point &a, const Point &b, bool leader = false)
    {
        return add_shape({a, b, leader ? Shape::Leader : Shape::Line}, nullptr);
    }
    // A dimension line with its two arrows (which lie along it, within `half` of it).
    uint32_t add(const Point &a, const Point &b, const Arrows &arrows, double half)
    {
        Shape s{a, b, Shape::Line};
        s.half = half;
        return add_shape(s, &arrows);
    }

    // Whether a line passes through the box (in the frame along, across; a text's box grown
    // by its reach) that is not the text's own alone: another dimension's, or one of its own
    // that another dimension draws as well (a neighbour's extension line over its own).
    bool touches(const LineBox &b, const Point &along, const OwnLines &own, Work &work) const;

    // Whether a–b crosses a leader already drawn.
    bool crosses_leader(const Point &a, const Point &b, Work &work) const;

    size_t size() const { return m_shapes.size(); }
    size_t links() const { return m_shapes.links(); }

private:
    // Whether the shape passes through the box.
    bool meets(const Shape &s, const LineBox &b, const Point &along) const;
    // A line the same as one added before is that one, found by a hash of its ends (lines
    // from one point, as a baseline's, would make a search of the cell there quadratic).
    uint32_t add_shape(Shape s, const Arrows *arrows);
    bool same(const Shape &o, const Shape &s, const Arrows *arrows) const;
    static size_t hash_of(const Shape &s);
    Indexed<Shape> m_shapes;
    std::vector<Arrows> m_arrows;
    // The lines by hash_of, open addressing, half full at most.
    std::vector<uint32_t> m_copies;
};

}  // namespace vm::cad::dimlayout
