#include "cad/dimlayout.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "cad/document.h"
#include "cad/entities.h"
#include "cad/tables.h"

namespace vm::cad {

namespace {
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
}  // namespace

Box Annotation::bbox() const
{
    Box b;
    for (const auto &l : lines) {
        b.add(l[0]);
        b.add(l[1]);
    }
    for (const auto &a : arrows)
        for (const auto &p : a)
            b.add(p);
    if (!text.isEmpty() && text_height > 0)
        b.add(text_box(mtext_plain_lines(text), text_at, text_height, text_rotation, attachment));
    return b;
}

namespace {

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

// Distance of the text's middle from the dimension line, towards up; rows step outward by a
// text height and a gap.
double text_offset(const DimFrame &f, const TextPlace &p)
{
    const double o = f.gap + f.txt / 2, row = p.row * (f.txt + f.gap);
    if (!p.far_side)
        return f.above ? o + row : row;
    return f.above ? -o - row : o + row;
}

bool is_dimension(const Entity &e)
{
    return e.kind() == Kind::DimAligned || e.kind() == Kind::DimRotated;
}

// The dimension line as a direction angle in [0, π) and its distance from the origin.
struct LineKey {
    double angle, offset;
};

LineKey line_key(const Dimension &d)
{
    const Point u = d.direction();
    double a = std::atan2(u.y, u.x);
    if (a < 0)
        a += kPi;
    if (a > kPi - 1e-9)
        a -= kPi;
    return {a, dot(d.line_point, perp(Point(std::cos(a), std::sin(a))))};
}

bool same_angle(double a, double b) { return std::fabs(a - b) <= 1e-9; }

bool same_offset(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A box in the frame of parallel dimension lines: along them, and across them.
struct LineBox {
    double a0, a1, p0, p1;
};

bool finite(const LineBox &b)
{
    return std::isfinite(b.a0) && std::isfinite(b.a1) && std::isfinite(b.p0) && std::isfinite(b.p1);
}

// Boxes found by where they lie: a grid of cells of about one typical text, and the few boxes
// that span many cells kept apart, so that one very large box does not make every search
// walk all the others.
class BoxGrid {
public:
    explicit BoxGrid(double cell) : m_cell(cell > 0 && std::isfinite(cell) ? cell : 1.0) {}

    void add(const Box &b, uint32_t id)
    {
        m_all.push_back(id);
        Cells c;
        if (!cells(b, c)) {
            m_large.push_back(id);
            return;
        }
        for (long long i = c.i0; i <= c.i1; ++i)
            for (long long j = c.j0; j <= c.j1; ++j) {
                uint32_t &head = slot(key(i, j));
                m_nodes.push_back({id, head});
                head = uint32_t(m_nodes.size() - 1);
            }
    }

    // Whether hit(id) holds for a box that may meet q (each box may be asked more than once).
    template <class F> bool any(const Box &q, F &&hit) const
    {
        for (uint32_t id : m_large)
            if (hit(id))
                return true;
        Cells c;
        if (!cells(q, c)) {
            for (uint32_t id : m_all)
                if (hit(id))
                    return true;
            return false;
        }
        for (long long i = c.i0; i <= c.i1; ++i)
            for (long long j = c.j0; j <= c.j1; ++j)
                for (uint32_t n = find(key(i, j)); n != kNone; n = m_nodes[n].next)
                    if (hit(m_nodes[n].id))
                        return true;
        return false;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Cells {
        long long i0, i1, j0, j1;
    };
    struct Node {
        uint32_t id, next;
    };
    struct Slot {
        unsigned long long key = 0;
        uint32_t head = kNone;  // kNone: the slot is free
    };
    static constexpr long long kMaxCells = 16;
    static unsigned long long key(long long i, long long j)
    {
        return (unsigned long long)i * 0x9E3779B97F4A7C15ULL ^ (unsigned long long)j;
    }
    static size_t mix(unsigned long long k)
    {
        k ^= k >> 31;
        k *= 0xBF58476D1CE4E5B9ULL;
        k ^= k >> 29;
        return size_t(k);
    }
    // The first node of a cell, kNone when it holds none.
    uint32_t find(unsigned long long k) const
    {
        if (m_slots.empty())
            return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = mix(k) & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.head == kNone)
                return kNone;
            if (s.key == k)
                return s.head;
        }
    }
    // The head of a cell's list, made when the cell is new (open addressing, half full at most).
    uint32_t &slot(unsigned long long k)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = mix(k) & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.head == kNone) {
                s.key = k;
                ++m_used;
                return s.head;
            }
            if (s.key == k)
                return s.head;
        }
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.head == kNone)
                continue;
            size_t i = mix(s.key) & mask;
            while (m_slots[i].head != kNone)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    bool cells(const Box &b, Cells &c) const
    {
        const double i0 = std::floor(b.x0 / m_cell), i1 = std::floor(b.x1 / m_cell),
                     j0 = std::floor(b.y0 / m_cell), j1 = std::floor(b.y1 / m_cell);
        const auto ok = [](double v) { return v >= -1e15 && v <= 1e15; };
        if (!(ok(i0) && ok(i1) && ok(j0) && ok(j1) && i1 - i0 <= kMaxCells && j1 - j0 <= kMaxCells))
            return false;
        c = {(long long)i0, (long long)i1, (long long)j0, (long long)j1};
        return true;
    }
    double m_cell;
    std::vector<uint32_t> m_all, m_large;
    std::vector<Node> m_nodes;
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// The texts of one direction placed so far, in the frame of its lines.
class PlacedTexts {
public:
    explicit PlacedTexts(double cell) : m_grid(cell) {}
    void add(const LineBox &b)
    {
        m_boxes.push_back(b);
        m_grid.add(as_box(b), uint32_t(m_boxes.size() - 1));
    }
    // Whether a placed box comes nearer than gap to q (boxes exactly gap apart, as rows are,
    // do not, whatever the rounding of their frame).
    bool meets(const LineBox &q, double gap) const
    {
        gap *= 1 - 1e-6;
        const LineBox g{q.a0 - gap, q.a1 + gap, q.p0 - gap, q.p1 + gap};
        return m_grid.any(as_box(g), [&](uint32_t id) {
            const LineBox &b = m_boxes[id];
            return b.a1 > g.a0 && b.a0 < g.a1 && b.p1 > g.p0 && b.p0 < g.p1;
        });
    }

private:
    static Box as_box(const LineBox &b)
    {
        Box r;
        r.x0 = b.a0;
        r.x1 = b.a1;
        r.y0 = b.p0;
        r.y1 = b.p1;
        return r;
    }
    std::vector<LineBox> m_boxes;
    BoxGrid m_grid;
};

// The corners of a box given in the frame of parallel lines, as a box of the drawing.
Box world_box(const LineBox &b, const Point &along)
{
    const Point across = perp(along);
    Box q;
    for (double x : {b.a0, b.a1})
        for (double y : {b.p0, b.p1})
            q.add(along * x + across * y);
    return q;
}

// The spans of a block's dimensions (each dimension line between its extension lines).
class SpanIndex {
public:
    struct Span {
        Point a, b;
        LineKey line;
    };
    explicit SpanIndex(double cell) : m_grid(cell) {}

    void add(const Point &a, const Point &b, const LineKey &line)
    {
        const auto id = uint32_t(m_spans.size());
        m_spans.push_back({a, b, line});
        Box box;
        box.add(a);
        box.add(b);
        m_grid.add(box, id);
    }

    // Whether a span other than span `self` comes within d of p.
    bool within(const Point &p, double d, uint32_t self) const
    {
        Box q;
        q.add(Point(p.x - d, p.y - d));
        q.add(Point(p.x + d, p.y + d));
        const double d2 = d * d;
        return m_grid.any(
            q, [&](uint32_t id) { return id != self && distance2_to(p, m_spans[id]) <= d2; });
    }

    // Whether a span not on the given line passes through the box, given in the frame of
    // its parallel lines (along, across).
    bool crosses(const LineBox &b, const Point &along, const LineKey &own) const
    {
        const Point across = perp(along);
        return m_grid.any(world_box(b, along), [&](uint32_t id) {
            const Span &s = m_spans[id];
            if (same_angle(s.line.angle, own.angle) && same_offset(s.line.offset, own.offset))
                return false;
            Box frame;
            frame.x0 = b.a0;
            frame.x1 = b.a1;
            frame.y0 = b.p0;
            frame.y1 = b.p1;
            return segment_crosses(Point(dot(s.a, along), dot(s.a, across)),
                                   Point(dot(s.b, along), dot(s.b, across)), frame);
        });
    }

private:
    static double distance2_to(const Point &p, const Span &s)
    {
        const Point v = s.b - s.a;
        const double l2 = dot(v, v);
        const double t = l2 > 0 ? std::clamp(dot(p - s.a, v) / l2, 0.0, 1.0) : 0.0;
        const Point d = p - (s.a + v * t);
        return dot(d, d);
    }
    std::vector<Span> m_spans;
    BoxGrid m_grid;
};

// The texts placed so far in every direction, as boxes of the drawing, each with the
// direction it belongs to: a text of one direction keeps clear of those of the others.
class WorldTexts {
public:
    explicit WorldTexts(double cell) : m_grid(cell) {}
    void add(const Box &b, int group)
    {
        m_boxes.push_back({b, group});
        m_grid.add(b, uint32_t(m_boxes.size() - 1));
    }
    bool meets(const Box &q, double gap, int group) const
    {
        gap *= 1 - 1e-6;
        Box g = q;
        g.x0 -= gap;
        g.y0 -= gap;
        g.x1 += gap;
        g.y1 += gap;
        return m_grid.any(g, [&](uint32_t id) {
            const auto &[b, k] = m_boxes[id];
            return k != group && b.x1 > g.x0 && b.x0 < g.x1 && b.y1 > g.y0 && b.y0 < g.y1;
        });
    }

private:
    std::vector<std::pair<Box, int>> m_boxes;
    BoxGrid m_grid;
};

// One dimension as the chain rule sees it.
struct Item {
    const Dimension *dim = nullptr;
    DimFrame f;
    LineKey key{0, 0};
    uint32_t span = 0;  // in the span index
    double a_lo = 0, a_hi = 0, mid = 0;
    int line = -1;
};

// The dimensions of one direction (their lines are parallel), in the frame of their lines.
// The spans of the dimensions on one dimension line, by where they begin, with the two
// farthest ends reached so far: whether a point lies inside another's span is a binary search.
class LineSpans {
public:
    void add(const Item *it) { m_spans.push_back(it); }
    void finish()
    {
        std::sort(m_spans.begin(), m_spans.end(),
                  [](const Item *x, const Item *y) { return x->a_lo < y->a_lo; });
        m_ends.resize(m_spans.size());
        End best, second;
        for (size_t i = 0; i < m_spans.size(); ++i) {
            const End e{m_spans[i]->a_hi, m_spans[i]};
            if (e.hi > best.hi) {
                second = best;
                best = e;
            } else if (e.hi > second.hi) {
                second = e;
            }
            m_ends[i] = {best, second};
        }
    }
    // Whether p lies strictly inside the span of a dimension of this line other than self.
    bool inside_other(double p, const Item *self) const
    {
        const auto k =
            size_t(std::lower_bound(m_spans.begin(), m_spans.end(), p,
                                    [](const Item *s, double v) { return s->a_lo < v; }) -
                   m_spans.begin());
        if (k == 0)
            return false;
        const auto &[best, second] = m_ends[k - 1];
        const End &e = best.item != self ? best : second;
        return e.item && e.hi > p;
    }

private:
    struct End {
        double hi = -INFINITY;
        const Item *item = nullptr;
    };
    std::vector<const Item *> m_spans;
    std::vector<std::pair<End, End>> m_ends;
};

struct Group {
    int id = 0;
    Point along, across;
    std::vector<Item *> items, outside;
    std::vector<LineSpans> lines;
    PlacedTexts placed;
    Group(int id, double angle, double cell)
        : id(id), along(std::cos(angle), std::sin(angle)), across(perp(along)), placed(cell)
    {}
    LineBox box(const Item &it, const TextPlace &p) const
    {
        const DimFrame &f = it.f;
        const double m = dot(f.q1 + f.w * f.centre(p), along), h = f.text_w / 2;
        const double q = dot(f.q1, across) + dot(f.up, across) * text_offset(f, p);
        return LineBox{m - h, m + h, q - f.txt / 2, q + f.txt / 2};
    }
};

// The texts that stay, of one direction: placed in its frame and in the drawing.
void place_fixed(Group &g, WorldTexts *world)
{
    for (Item *it : g.items) {
        const double e1 = dot(it->f.q1, g.along), e2 = dot(it->f.q2, g.along);
        it->a_lo = std::min(e1, e2);
        it->a_hi = std::max(e1, e2);
        it->mid = e1 / 2 + e2 / 2;
    }
    // The lines, by their distance from the origin.
    std::stable_sort(g.items.begin(), g.items.end(),
                     [](const Item *x, const Item *y) { return x->key.offset < y->key.offset; });
    int lines = 0;
    for (size_t k = 0; k < g.items.size(); ++k) {
        if (k > 0 && !same_offset(g.items[k - 1]->key.offset, g.items[k]->key.offset))
            ++lines;
        g.items[k]->line = lines;
    }
    g.lines.resize(size_t(lines) + 1);
    for (Item *it : g.items)
        g.lines[size_t(it->line)].add(it);
    for (LineSpans &l : g.lines)
        l.finish();
    for (Item *it : g.items) {
        if (it->f.outside) {
            if (finite(g.box(*it, {false, false})) && finite(g.box(*it, {true, true})))
                g.outside.push_back(it);
        } else if (const LineBox b = g.box(*it, {}); finite(b)) {
            g.placed.add(b);
            if (world)
                world->add(world_box(b, g.along), g.id);
        }
    }
}

// The chain rule for the texts outside, of one direction.
void place_outside(Group &g, const SpanIndex &spans, WorldTexts *world, TextPlaces &places)
{
    const Point along = g.along, across = g.across;
    // Whether the text's middle lies nearer its own span than any other dimension's.
    const auto nearest_own = [&](const Item &it, const LineBox &b) {
        const double pa = (b.a0 + b.a1) / 2, pq = (b.p0 + b.p1) / 2;
        const double own =
            std::hypot(std::max({it.a_lo - pa, 0.0, pa - it.a_hi}), pq - dot(it.f.q1, across));
        return !spans.within(along * pa + across * pq, own * (1 + 1e-9), it.span);
    };
    // Rows on the side of the measured points stay between them and the dimension line.
    const auto in_room = [&](const Item &it, const TextPlace &p) {
        const DimFrame &f = it.f;
        if (p.row == 0 || f.object_side == 0)
            return true;
        const double o = text_offset(f, p);
        if ((o > 0 ? 1 : -1) != f.object_side)
            return true;
        return std::fabs(o) + f.txt / 2 <= f.room;
    };

    // Line by line; on each, from the end the texts read towards, by the middle of each
    // dimension (not of its text: a drawing read back places its texts the same way).
    std::stable_sort(g.outside.begin(), g.outside.end(), [&](const Item *x, const Item *y) {
        if (x->line != y->line)
            return x->line < y->line;
        const bool forward = dot(x->f.tdir, along) > 0;
        return forward ? x->mid > y->mid : x->mid < y->mid;
    });
    constexpr int kRows = 8;
    std::vector<TextPlace> tries;
    bool previous_far = true;
    int previous_line = -1;
    for (Item *item : g.outside) {
        const Item &it = *item;
        const DimFrame &f = it.f;
        if (it.line != previous_line)
            previous_far = true;
        previous_line = it.line;
        tries.clear();
        tries.push_back({false, false});
        // A text put clear outside its extension lines on purpose stays where it was put.
        if (f.moved) {
            tries.push_back({true, false});
            tries.push_back({false, true});
            tries.push_back({true, true});
            for (int r = 0; r < kRows; ++r) {
                tries.push_back({false, false, true, r});
                tries.push_back({true, false, true, r});
            }
        }
        TextPlace p{!previous_far, false};
        p.clash = true;
        if (!f.moved)
            p = {};  // whoever put it there answers for it
        for (const TextPlace &t : tries) {
            if (!f.moved)
                break;
            const LineBox b = g.box(it, t);
            if (!finite(b) || !in_room(it, t))
                continue;
            // Beside an extension line inside a chain a text stands over the next span: the
            // likeliest reason to pass a place over, so asked first. A text put outside on
            // purpose stays there however far it is.
            // Over another span of its own line it is nearer that span, whichever side.
            const bool far_test = f.moved && !t.in_span;
            if (far_test && (g.lines[size_t(it.line)].inside_other((b.a0 + b.a1) / 2, &it) ||
                             !nearest_own(it, b)))
                continue;
            if (g.placed.meets(b, f.gap) ||
                (world && world->meets(world_box(b, along), f.gap, g.id)) ||
                spans.crosses(b, along, it.key))
                continue;
            if (f.moved && !far_test && !nearest_own(it, b))
                continue;
            p = t;
            break;
        }
        const LineBox b = g.box(it, p);
        g.placed.add(b);
        if (world)
            world->add(world_box(b, along), g.id);
        if (p.far_side || p.other_end || p.in_span || p.row || p.clash)
            places[it.dim] = p;
        previous_far = p.far_side;
    }
}

// The chain places of the dimensions of block.
TextPlaces places_in(const Block &block)
{
    std::vector<const Dimension *> dims;
    for (const auto &e : block.entries())
        if (!e->erased() && is_dimension(*e))
            dims.push_back(static_cast<const Dimension *>(e.get()));
    return chain_places(dims);
}

}  // namespace

TextPlaces chain_places(const std::vector<const Dimension *> &block_dims)
{
    TextPlaces places;
    std::vector<Item> items;
    items.reserve(block_dims.size());
    places.reserve(block_dims.size());
    std::vector<double> widths;
    for (const Dimension *d : block_dims) {
        if (d->text_moved_to)  // it stands where it was moved
            continue;
        Item it;
        it.dim = d;
        it.key = line_key(*d);
        it.f = frame_of(*d);
        // Dimensions far past any drawing (numbers that overflow) are left alone.
        const DimFrame &f = it.f;
        if (!std::isfinite(it.key.angle) || !std::isfinite(it.key.offset) ||
            !std::isfinite(f.q1.x) || !std::isfinite(f.q1.y) || !std::isfinite(f.q2.x) ||
            !std::isfinite(f.q2.y) || !std::isfinite(f.text_w) || !std::isfinite(f.txt) ||
            !std::isfinite(f.s))
            continue;
        if (f.text_w > 0)
            widths.push_back(f.text_w);
        items.push_back(std::move(it));
    }
    if (items.empty())
        return places;
    // Cells of a typical text's width.
    std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
    const double cell = widths.empty() ? 1.0 : widths[widths.size() / 2];
    SpanIndex spans(cell);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].span = uint32_t(i);
        spans.add(items[i].f.q1, items[i].f.q2, items[i].key);
    }
    // Directions one after the other, the texts that stay first in all of them.
    std::vector<Item *> order;
    for (Item &it : items)
        order.push_back(&it);
    std::stable_sort(order.begin(), order.end(),
                     [](const Item *x, const Item *y) { return x->key.angle < y->key.angle; });
    std::vector<std::unique_ptr<Group>> groups;
    for (Item *it : order) {
        if (groups.empty() || !same_angle(groups.back()->items.back()->key.angle, it->key.angle))
            groups.push_back(std::make_unique<Group>(int(groups.size()), it->key.angle, cell));
        groups.back()->items.push_back(it);
    }
    // Texts of other directions, when there are any.
    std::optional<WorldTexts> world;
    if (groups.size() > 1)
        world.emplace(cell);
    for (auto &g : groups)
        place_fixed(*g, world ? &*world : nullptr);
    for (auto &g : groups)
        place_outside(*g, spans, world ? &*world : nullptr, places);
    return places;
}

TextPlaces chain_places(const Block &block) { return places_in(block); }

TextPlace place_of(const TextPlaces &places, const Dimension &dim)
{
    const auto it = places.find(&dim);
    return it == places.end() ? TextPlace{} : it->second;
}

const TextPlaces &ChainPlaces::of(const Block &block)
{
    auto it = m_places.find(&block);
    if (it == m_places.end())
        it = m_places.emplace(&block, chain_places(block)).first;
    return it->second;
}

TextPlace ChainPlaces::of(const Dimension &dim)
{
    const Block *b = dim.owner();
    return b ? place_of(of(*b), dim) : TextPlace{};
}

bool text_stays(const Dimension &dim) { return dim.text_moved_to || !frame_of(dim).outside; }

Annotation layout_dimension(const Dimension &dim)
{
    TextPlace p;
    if (const Block *b = dim.owner(); b && !text_stays(dim))
        p = place_of(places_in(*b), dim);
    return layout_dimension(dim, p);
}

Annotation layout_dimension(const Dimension &dim, TextPlace place)
{
    const DimFrame f = frame_of(dim);
    Annotation a;
    for (const auto &[p, q] : {std::pair{dim.ext1, f.q1}, std::pair{dim.ext2, f.q2}}) {
        const Point v = q - p;
        const double l = length(v);
        if (l < 1e-9)
            continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(f.exo, l), q + d * f.exe});
    }

    double lo = 0, hi = f.span;
    if (f.inside_arrows) {
        a.arrows.push_back(arrow(f.q1, f.w, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w * -1.0, f.asz));
    } else {
        a.arrows.push_back(arrow(f.q1, f.w * -1.0, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w, f.asz));
        lo = -2 * f.asz;
        hi = f.span + 2 * f.asz;
    }
    a.text = f.text;
    a.text_height = f.txt;
    a.text_rotation = f.ang;
    a.attachment = 5;
    if (dim.text_moved_to) {  // the dimension line keeps to its arrows
        a.lines.push_back({f.q1 + f.w * lo, f.q1 + f.w * hi});
        a.text_at = *dim.text_moved_to;
        return a;
    }
    // A text outside stands on the dimension line, drawn on under it; a text in a row further
    // out has the line to itself.
    const double c = f.centre(place);
    if (f.outside && place.row == 0) {
        lo = std::min(lo, c - f.text_w / 2);
        hi = std::max(hi, c + f.text_w / 2);
    }
    a.lines.push_back({f.q1 + f.w * lo, f.q1 + f.w * hi});
    a.text_at = f.q1 + f.w * c + f.up * text_offset(f, place);
    return a;
}

Annotation layout_mleader(const MLeader &m)
{
    Annotation a;
    const auto &v = m.vertices;
    if (v.empty())
        return a;
    const double h = m.text_height;
    const double asz = m.ArrowheadSize();
    for (size_t i = 1; i < v.size(); ++i)
        a.lines.push_back({v[i - 1], v[i]});
    if (v.size() >= 2)
        a.arrows.push_back(arrow(v[0], unit(v[1] - v[0], Point(1, 0)), asz));
    const Point last = v.back();
    double side = 1.0;
    if (v.size() >= 2 && v[v.size() - 1].x < v[v.size() - 2].x)
        side = -1.0;
    const double dogleg = m.landing_gap >= 0 ? m.landing_gap : h;
    const Point land = last + Point(side * dogleg, 0);
    if (dogleg > 0)
        a.lines.push_back({last, land});
    a.text = m.text;
    a.text_height = h;
    a.text_rotation = 0;
    a.attachment = side > 0 ? 4 : 6;  // middle left / middle right
    a.text_at = land + Point(side * h * 0.25, 0);
    return a;
}

}  // namespace vm::cad
