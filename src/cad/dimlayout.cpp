#include "cad/dimlayout.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// text height and a gap. A lifted row begins a gap's half past the ends of the extension lines.
double text_offset(const DimFrame &f, const TextPlace &p)
{
    double o = f.gap + f.txt / 2;
    if (p.lifted)
        o = std::max(o, f.exe + f.gap / 2 + f.txt / 2);
    const double row = p.row * (f.txt + f.gap);
    if (!p.far_side)
        return f.above || p.lifted ? o + row : row;
    return f.above ? -o - row : o + row;
}

// The part of a text's height by which its box is shrunk on each side when lines are looked
// for in it: a line that only grazes its edge does not strike it through.
constexpr double kGraze = 0.12;

// The extension lines and arrows a dimension draws wherever its text stands, and the stretch
// [lo, hi] of its dimension line (along w from q1) before it runs on under a text outside.
void fixed_geometry(const Dimension &dim, const DimFrame &f, Annotation &a, double &lo, double &hi)
{
    for (const auto &[p, q] : {std::pair{dim.ext1, f.q1}, std::pair{dim.ext2, f.q2}}) {
        const Point v = q - p;
        const double l = length(v);
        if (l < 1e-9)
            continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(f.exo, l), q + d * f.exe});
    }
    lo = 0;
    hi = f.span;
    if (f.inside_arrows) {
        a.arrows.push_back(arrow(f.q1, f.w, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w * -1.0, f.asz));
    } else {
        a.arrows.push_back(arrow(f.q1, f.w * -1.0, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w, f.asz));
        lo = -2 * f.asz;
        hi = f.span + 2 * f.asz;
    }
}

// The leader of a text at p whose middle stands at c along the line and off it by off: from
// its span to the middle of the text's edge that faces the line, shifted along as p says.
std::array<Point, 2> leader_of(const DimFrame &f, const TextPlace &p, double c, double off)
{
    const double edge = off - (off > 0 ? 1 : -1) * f.txt / 2;
    return {f.q1 + f.w * p.leader_to, f.q1 + f.w * (c + p.leader_from) + f.up * edge};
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
// cells it spans at most five of a side, a segment into the finest it crosses at most a few
// hundred cells of, each in the cells it passes through; so a very large box or a long line
// costs a search what a small one does. A search larger than the cells a grid holds looks at
// those cells instead. Additions can be taken back, latest first.
class BoxGrid {
public:
    explicit BoxGrid(double cell) : m_cell(cell > 0 && std::isfinite(cell) ? cell : 1.0) {}

    static constexpr uint32_t kNone = UINT32_MAX;

    void add(const Box &b, uint32_t id)
    {
        Level *l = level_for(box_unit(b), reach(b));
        if (!l) {
            m_far.push_back(id);
            return;
        }
        const Range r = range(*l, b);
        for (long long i = r.i0; i <= r.i1; ++i)
            for (long long j = r.j0; j <= r.j1; ++j)
                link(*l, i, j, id);
    }

    // A segment, in the cells it passes through: column by column across its wider extent,
    // the cells it covers in each (widened by a rounding error, so none is missed).
    void add_segment(const Point &a, const Point &b, uint32_t id, double half = 0)
    {
        add_segment_unless(a, b, id, half, [](uint32_t) { return false; });
    }
    // The same, unless an entry in the cell of a already holds same(entry): that one then.
    template <class F>
    uint32_t add_segment_unless(const Point &a, const Point &b, uint32_t id, double half, F &&same)
    {
        Level *l = level_for(segment_unit(a, b), reach(a, b));
        if (!l) {
            for (uint32_t e : m_far)
                if (same(e))
                    return e;
            m_far.push_back(id);
            return id;
        }
        Box at;
        at.add(a);
        const Range first = range(*l, at);
        for (uint32_t n = find(*l, first.i0, first.j0); n != kNone; n = l->nodes[n].next)
            if (same(l->nodes[n].id))
                return l->nodes[n].id;
        double u0 = a.x * l->inv, v0 = a.y * l->inv, u1 = b.x * l->inv, v1 = b.y * l->inv;
        const bool steep = std::fabs(v1 - v0) > std::fabs(u1 - u0);
        if (steep) {
            std::swap(u0, v0);
            std::swap(u1, v1);
        }
        if (u0 > u1) {
            std::swap(u0, u1);
            std::swap(v0, v1);
        }
        const double slope = u1 > u0 ? (v1 - v0) / (u1 - u0) : 0.0;
        const double e =
            1e-13 * std::max({1.0, std::fabs(u0), std::fabs(u1), std::fabs(v0), std::fabs(v1)}) +
            half * l->inv;
        const auto c0 = (long long)std::floor(u0 - e), c1 = (long long)std::floor(u1 + e);
        if (slope == 0) {  // along a row (most lines of a drawing run square to it)
            const auto r0 = (long long)std::floor(v0 - e), r1 = (long long)std::floor(v0 + e);
            for (long long col = c0; col <= c1; ++col)
                for (long long row = r0; row <= r1; ++row)
                    steep ? link(*l, row, col, id) : link(*l, col, row, id);
            return id;
        }
        for (long long col = c0; col <= c1; ++col) {
            const double s = std::clamp(double(col), u0, u1),
                         t = std::clamp(double(col + 1), u0, u1);
            const double va = v0 + slope * (s - u0), vb = v0 + slope * (t - u0);
            for (auto row = (long long)std::floor(std::min(va, vb) - e);
                 row <= (long long)std::floor(std::max(va, vb) + e); ++row)
                steep ? link(*l, row, col, id) : link(*l, col, row, id);
        }
        return id;
    }

    // Room for about n entries of a cell or two each in the finest grid.
    void reserve(size_t n)
    {
        if (Level *l = level_for(0, 0))
            l->nodes.reserve(2 * n);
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

    struct Mark {
        size_t levels = 0, far = 0;
        std::vector<size_t> nodes;
    };
    Mark mark() const
    {
        Mark m{m_levels.size(), m_far.size(), {}};
        for (const Level &l : m_levels)
            m.nodes.push_back(l.nodes.size());
        return m;
    }
    // Takes back what was added since the mark.
    void rollback(const Mark &m)
    {
        m_levels.resize(m.levels);
        m_far.resize(m.far);
        for (size_t k = 0; k < m.levels; ++k) {
            Level &l = m_levels[k];
            while (l.nodes.size() > m.nodes[k]) {
                const Node &n = l.nodes.back();
                l.table[n.slot].head = n.next;
                l.nodes.pop_back();
            }
        }
    }

private:
    // Cells a box spans a side, cells a segment crosses, cells from the origin, at most.
    static constexpr double kBoxCells = 4, kSegmentCells = 256, kLimit = 1e12;
    struct Node {
        uint32_t id, next, slot;
    };
    struct Slot {
        long long i = 0, j = 0;
        uint32_t head = kNone;
        bool used = false;  // a cell has had entries (it keeps its place when they go)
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
    static double segment_unit(const Point &a, const Point &b)
    {
        return std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) / kSegmentCells;
    }
    // The finest grid whose cells are at least unit and hold coordinates as far as reach;
    // -1 for none.
    int level_of(double unit, double far) const
    {
        if (unit <= m_cell && far <= kLimit * m_cell)
            return 0;
        if (!std::isfinite(unit) || !std::isfinite(far))
            return -1;
        int k = 0;
        if (unit > m_cell)
            k = int(std::ceil(std::log2(unit / m_cell) / 3));
        if (far > kLimit * m_cell)
            k = std::max(k, int(std::ceil(std::log2(far / (kLimit * m_cell)) / 3)));
        while (std::ldexp(m_cell, 3 * k) < unit || far > kLimit * std::ldexp(m_cell, 3 * k))
            ++k;
        const double cell = std::ldexp(m_cell, 3 * k);
        return cell > 0 && std::isfinite(cell) ? k : -1;
    }
    Level *level_for(double unit, double far)
    {
        const int k = level_of(unit, far);
        if (k < 0)
            return nullptr;
        for (Level &l : m_levels)
            if (l.k == k)
                return &l;
        Level l;
        l.k = k;
        l.cell = std::ldexp(m_cell, 3 * k);
        l.inv = 1 / l.cell;
        m_levels.push_back(std::move(l));
        return &m_levels.back();
    }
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
            if (!x.used)
                return kNone;
            if (x.i == i && x.j == j)
                return x.head;
        }
    }
    // Open addressing, half full at most.
    void link(Level &l, long long i, long long j, uint32_t id)
    {
        if (2 * (l.used + 1) > l.table.size())
            grow(l);
        const size_t mask = l.table.size() - 1;
        size_t s = mix(i, j) & mask;
        for (;; s = (s + 1) & mask) {
            Slot &x = l.table[s];
            if (!x.used) {
                x = {i, j, kNone, true};
                ++l.used;
                break;
            }
            if (x.i == i && x.j == j)
                break;
        }
        l.nodes.push_back({id, l.table[s].head, uint32_t(s)});
        l.table[s].head = uint32_t(l.nodes.size() - 1);
    }
    // Twice the slots; cells without entries are left behind.
    void grow(Level &l)
    {
        l.table.resize(std::max<size_t>(64, l.table.size() * 2));
        rehash(l);
    }
    void rehash(Level &l)
    {
        std::vector<Slot> old(l.table.size());
        std::swap(old, l.table);
        l.used = 0;
        const size_t mask = l.table.size() - 1;
        for (const Slot &x : old) {
            if (x.head == kNone)
                continue;
            size_t s = mix(x.i, x.j) & mask;
            while (l.table[s].used)
                s = (s + 1) & mask;
            l.table[s] = x;
            ++l.used;
            for (uint32_t n = x.head; n != kNone; n = l.nodes[n].next)
                l.nodes[n].slot = uint32_t(s);
        }
    }
    double m_cell;
    std::vector<Level> m_levels;
    std::vector<uint32_t> m_far;
};

// Entries kept in a list and found by where they lie, with what was added since a mark
// taken back on asking.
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
    // The same unless an entry holds same(entry) (looked for where a lies): that one then.
    template <class F>
    uint32_t add_segment_unless(const T &t, const Point &a, const Point &b, double half, F &&same)
    {
        const auto id = uint32_t(m_items.size());
        const uint32_t got = m_grid.add_segment_unless(a, b, id, half, same);
        if (got == id)
            m_items.push_back(t);
        return got;
    }
    template <class F> bool any(const Box &q, Work &work, F &&hit) const
    {
        return m_grid.any(q, work, [&](uint32_t id) { return hit(id, m_items[id]); });
    }
    void reserve(size_t n)
    {
        m_items.reserve(n);
        m_grid.reserve(n);
    }
    T &operator[](uint32_t id) { return m_items[id]; }
    const T &operator[](uint32_t id) const { return m_items[id]; }
    size_t size() const { return m_items.size(); }
    struct Mark {
        size_t n;
        BoxGrid::Mark grid;
    };
    Mark mark() const { return {m_items.size(), m_grid.mark()}; }
    void rollback(const Mark &m)
    {
        m_items.resize(m.n);
        m_grid.rollback(m.grid);
    }

private:
    std::vector<T> m_items;
    BoxGrid m_grid;
};

Box as_box(const LineBox &b)
{
    Box r;
    r.x0 = b.a0;
    r.x1 = b.a1;
    r.y0 = b.p0;
    r.y1 = b.p1;
    return r;
}

// A segment passes through the inside of a box, shrunk by m a side when `shrunk`.
bool through(const Point &a, const Point &b, Box box, double m, bool shrunk)
{
    if (shrunk) {
        box.x0 += m;
        box.y0 += m;
        box.x1 -= m;
        box.y1 -= m;
    }
    return !box.empty() && segment_crosses(a, b, box);
}

// The texts of one direction placed so far, in the frame of its lines, each with its owner
// and the margin by which its box is shrunk when lines are looked for in it.
class PlacedTexts {
public:
    struct Text {
        LineBox box;
        double graze;
        const void *owner;
        int line;  // the texts the chain rule places, by the line they stand on; -1 the others
    };
    explicit PlacedTexts(double cell) : m_texts(cell) {}
    void reserve(size_t n) { m_texts.reserve(n); }
    void add(const LineBox &b, double txt, const void *owner, int line = -1)
    {
        m_texts.add({b, kGraze * txt, owner, line}, as_box(b));
    }
    // Whether a placed box (not one placed on line `skip`) comes nearer than gap to q (boxes
    // exactly gap apart, as rows are, do not, whatever the rounding of their frame).
    bool meets(const LineBox &q, double gap, Work &work, int skip = -2) const
    {
        gap *= 1 - 1e-6;
        const LineBox g{q.a0 - gap, q.a1 + gap, q.p0 - gap, q.p1 + gap};
        return m_texts.any(as_box(g), work, [&](uint32_t, const Text &t) {
            const LineBox &b = t.box;
            return t.line != skip && b.a1 > g.a0 && b.a0 < g.a1 && b.p1 > g.p0 && b.p0 < g.p1;
        });
    }
    // Whether the segment a–b (in the frame of the lines) strikes a text other than self's
    // through: its box shrunk by its margin, or as drawn.
    bool crossed_by(const Point &a, const Point &b, const void *self, bool shrunk, Work &work) const
    {
        Box q;
        q.add(a);
        q.add(b);
        return m_texts.any(q, work, [&](uint32_t, const Text &t) {
            return t.owner != self && through(a, b, as_box(t.box), t.graze, shrunk);
        });
    }
    using Mark = Indexed<Text>::Mark;
    Mark mark() const { return m_texts.mark(); }
    void rollback(const Mark &m) { m_texts.rollback(m); }

private:
    Indexed<Text> m_texts;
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

// The spans of a block's dimensions (each dimension line between its extension lines), a
// long one by the cells it passes through.
class SpanIndex {
public:
    struct Span {
        Point a, b;
    };
    explicit SpanIndex(double cell) : m_spans(cell) {}
    void reserve(size_t n) { m_spans.reserve(n); }

    void add(const Point &a, const Point &b) { m_spans.add_segment({a, b}, a, b); }

    // Whether a span other than span `self` comes within d of p.
    bool within(const Point &p, double d, uint32_t self, Work &work) const
    {
        Box q;
        q.add(Point(p.x - d, p.y - d));
        q.add(Point(p.x + d, p.y + d));
        const double d2 = d * d;
        return m_spans.any(q, work, [&](uint32_t id, const Span &s) {
            return id != self && distance2_to(p, s) <= d2;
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
    Indexed<Span> m_spans;
};

// The texts placed so far in every direction, as boxes of the drawing, each with the
// direction it belongs to: a text of one direction keeps clear of those of the others.
class WorldTexts {
public:
    struct Text {
        Box box;
        int group;
        double graze;
        const void *owner;
    };
    explicit WorldTexts(double cell) : m_texts(cell) {}
    void add(const Box &b, int group, double txt, const void *owner)
    {
        m_texts.add({b, group, kGraze * txt, owner}, b);
    }
    bool meets(const Box &q, double gap, int group, Work &work) const
    {
        gap *= 1 - 1e-6;
        Box g = q;
        g.x0 -= gap;
        g.y0 -= gap;
        g.x1 += gap;
        g.y1 += gap;
        return m_texts.any(g, work, [&](uint32_t, const Text &t) {
            const Box &b = t.box;
            return t.group != group && b.x1 > g.x0 && b.x0 < g.x1 && b.y1 > g.y0 && b.y0 < g.y1;
        });
    }
    // Whether the segment a–b strikes through a text of another direction (its box as drawn
    // holds the text whatever its direction).
    bool crossed_by(const Point &a, const Point &b, int group, bool shrunk, Work &work) const
    {
        Box q;
        q.add(a);
        q.add(b);
        return m_texts.any(q, work, [&](uint32_t, const Text &t) {
            return t.group != group && through(a, b, t.box, t.graze, shrunk);
        });
    }
    using Mark = Indexed<Text>::Mark;
    Mark mark() const { return m_texts.mark(); }
    void rollback(const Mark &m) { m_texts.rollback(m); }

private:
    Indexed<Text> m_texts;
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

struct OwnLines {
    Point q1, w;                       // its dimension line
    Few<std::array<Point, 2>, 2> ext;  // its extension lines as drawn
    Few<uint32_t, 8> ids;              // and every other line of it
};

// Tolerance of a point lying on a line, for numbers of about this size.
double on_line_tolerance(const Point &a, const Point &b)
{
    return 1e-9 * std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
}

// Whether the segment a–b crosses the box (in the frame along, across), with the parts of it
// that lie on one of the own lines taken away when `lying_on` says so.
bool foreign_part_crosses(const Point &a, const Point &b, const OwnLines &own, const LineBox &box,
                          const Point &along, bool lying_on)
{
    const double tol = on_line_tolerance(a, b);
    if (lying_on && std::fabs(cross(a - own.q1, own.w)) <= tol &&
        std::fabs(cross(b - own.q1, own.w)) <= tol)
        return false;  // on its dimension line
    Point pieces[8][2];
    int n = 1;
    pieces[0][0] = a;
    pieces[0][1] = b;
    for (const auto &[p, q] : own.ext) {
        if (!lying_on)
            break;
        const Point d = q - p;
        const double l = length(d);
        if (!(l > 0))
            continue;
        const Point u = d * (1.0 / l);
        int m = 0;
        Point out[8][2];
        for (int k = 0; k < n; ++k) {
            const Point &s = pieces[k][0], &e = pieces[k][1];
            if (std::fabs(cross(s - p, u)) > tol || std::fabs(cross(e - p, u)) > tol) {
                out[m][0] = s;
                out[m++][1] = e;
                continue;
            }
            // On the line of this extension line: what reaches past either of its ends.
            const double ts = dot(s - p, u), te = dot(e - p, u);
            if (!(std::fabs(te - ts) > 0))
                continue;
            const auto at = [&](double t) { return s + (e - s) * ((t - ts) / (te - ts)); };
            const double lo = std::min(ts, te), hi = std::max(ts, te);
            if (lo < -tol && m < 8) {
                out[m][0] = at(lo);
                out[m++][1] = at(std::min(hi, 0.0));
            }
            if (hi > l + tol && m < 8) {
                out[m][0] = at(std::max(lo, l));
                out[m++][1] = at(hi);
            }
        }
        n = m;
        for (int k = 0; k < n; ++k) {
            pieces[k][0] = out[k][0];
            pieces[k][1] = out[k][1];
        }
    }
    const Point across = perp(along);
    Box frame;
    frame.x0 = box.a0;
    frame.x1 = box.a1;
    frame.y0 = box.p0;
    frame.y1 = box.p1;
    for (int k = 0; k < n; ++k)
        if (segment_crosses(Point(dot(pieces[k][0], along), dot(pieces[k][0], across)),
                            Point(dot(pieces[k][1], along), dot(pieces[k][1], across)), frame))
            return true;
    return false;
}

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
    void reserve(size_t n)
    {
        m_shapes.reserve(n);
        m_log.reserve(n);
    }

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

    // What strikes through the box (in the frame along, across) of a text whose own lines
    // are own.
    enum class Struck { None, OnOwn, Other };
    Struck struck(const LineBox &b, const Point &along, const OwnLines &own, Work &work) const
    {
        const Box q = world_box(b, along);
        Struck found = Struck::None;
        const bool spent = m_shapes.any(q, work, [&](uint32_t id, const Shape &s) {
            const bool mine = std::find(own.ids.begin(), own.ids.end(), id) != own.ids.end();
            if (mine && s.owners == 1)
                return false;
            if (std::max(s.a.x, s.b.x) + s.half <= q.x0 ||
                std::min(s.a.x, s.b.x) - s.half >= q.x1 ||
                std::max(s.a.y, s.b.y) + s.half <= q.y0 || std::min(s.a.y, s.b.y) - s.half >= q.y1)
                return false;
            if (!meets(s, b, along, own, false))
                return false;
            // Another dimension's line over its own (the same line, or one lying on it).
            if (mine || !meets(s, b, along, own, true)) {
                found = Struck::OnOwn;
                return false;
            }
            found = Struck::Other;
            return true;
        });
        return spent ? Struck::Other : found;
    }

    // Whether the shape passes through the box; with lying_on, not where it lies on one of
    // the own lines.
    bool meets(const Shape &s, const LineBox &b, const Point &along, const OwnLines &own,
               bool lying_on) const
    {
        if (foreign_part_crosses(s.a, s.b, own, b, along, lying_on))
            return true;
        if (s.arrows == kNone)
            return false;
        // An arrow is never its text's own (a line lying on one of its own may be).
        const OwnLines none;
        const Point m = along * ((b.a0 + b.a1) / 2) + perp(along) * ((b.p0 + b.p1) / 2);
        for (const auto &t : m_arrows[s.arrows]) {
            for (int k = 0; k < 3; ++k)
                if (foreign_part_crosses(t[size_t(k)], t[size_t((k + 1) % 3)], none, b, along,
                                         false))
                    return true;
            // A box inside the arrow.
            const double d1 = cross(t[1] - t[0], m - t[0]), d2 = cross(t[2] - t[1], m - t[1]),
                         d3 = cross(t[0] - t[2], m - t[2]);
            if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0))
                return true;
        }
        return false;
    }

    uint32_t owners(uint32_t id) const { return m_shapes[id].owners; }

    // Whether a–b crosses a leader already drawn.
    bool crosses_leader(const Point &a, const Point &b, Work &work) const
    {
        Box q;
        q.add(a);
        q.add(b);
        return m_shapes.any(q, work, [&](uint32_t, const Shape &s) {
            if (s.kind != Shape::Leader)
                return false;
            const double d1 = cross(b - a, s.a - a), d2 = cross(b - a, s.b - a),
                         d3 = cross(s.b - s.a, a - s.a), d4 = cross(s.b - s.a, b - s.a);
            return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
                   ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
        });
    }

    struct Mark {
        Indexed<Shape>::Mark shapes;
        size_t log, arrows;
    };
    Mark mark() const { return {m_shapes.mark(), m_log.size(), m_arrows.size()}; }
    // Takes back what was added since the mark.
    void rollback(const Mark &m)
    {
        for (size_t k = m_log.size(); k-- > m.log;)
            if (m_log[k] < m.shapes.n)
                --m_shapes[m_log[k]].owners;
        m_log.resize(m.log);
        m_shapes.rollback(m.shapes);
        m_arrows.resize(m.arrows);
    }

private:
    // A line the same as one added before is that one (found in the cell of its first end).
    uint32_t add_shape(Shape s, const Arrows *arrows)
    {
        if (s.b.x < s.a.x || (s.b.x == s.a.x && s.b.y < s.a.y))
            std::swap(s.a, s.b);
        const auto same = [&](uint32_t id) {
            const Shape &o = m_shapes[id];
            if (o.kind != s.kind || !(o.a == s.a) || !(o.b == s.b) || o.half != s.half ||
                (o.arrows == kNone) != !arrows)
                return false;
            if (!arrows)
                return true;
            for (size_t k = 0; k < 2; ++k)
                for (size_t j = 0; j < 3; ++j)
                    if (!(m_arrows[o.arrows][k][j] == (*arrows)[k][j]))
                        return false;
            return true;
        };
        if (arrows)
            s.arrows = uint32_t(m_arrows.size());
        const uint32_t fresh = uint32_t(m_shapes.size());
        const uint32_t id = m_shapes.add_segment_unless(s, s.a, s.b, s.half, same);
        if (id != fresh)
            ++m_shapes[id].owners;
        else if (arrows)
            m_arrows.push_back(*arrows);
        m_log.push_back(id);
        return id;
    }
    Indexed<Shape> m_shapes;
    std::vector<Arrows> m_arrows;
    std::vector<uint32_t> m_log;  // every line added, in order
};

// One dimension as the chain rule sees it.
struct Item {
    const Dimension *dim = nullptr;
    DimFrame f;
    LineKey key{0, 0};
    uint32_t span = 0;  // in the span index
    double a_lo = 0, a_hi = 0, mid = 0;
    int line = -1;
    double lo = 0, hi = 0;  // its dimension line before it runs on under a text
    OwnLines own;
    // Its extension lines that another dimension draws as well, in the frame of its lines:
    // where along, from where to where across.
    Few<std::array<double, 3>, 2> shared;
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

// What the texts of the block share while they are placed: the texts of every direction (for
// those of the others, as boxes of the drawing) and the lines of every dimension.
struct Placing {
    std::optional<WorldTexts> world;
    LineIndex lines;
    Work work;  // of the text being placed
    explicit Placing(double cell) : lines(cell) {}
};

// The cells and candidates one text's search may look at: about a hundred times what a text
// in a crowded chain of a real drawing takes.
constexpr long long kWorkPerText = 1 << 15;

// The texts that stay, of one direction: placed in its frame and in the drawing.
void place_fixed(Group &g, Placing &pl)
{
    g.placed.reserve(g.items.size());
    for (Item *it : g.items) {
        const double e1 = dot(it->f.q1, g.along), e2 = dot(it->f.q2, g.along);
        it->a_lo = std::min(e1, e2);
        it->a_hi = std::max(e1, e2);
        it->mid = e1 / 2 + e2 / 2;
        for (size_t k = 0; k < it->own.ext.size(); ++k)
            if (pl.lines.owners(it->own.ids.v[k]) > 1) {
                const auto &[p, q] = it->own.ext.v[k];
                const double c0 = dot(p, g.across), c1 = dot(q, g.across);
                it->shared.push_back({dot(p, g.along), std::min(c0, c1), std::max(c0, c1)});
            }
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
        if (const auto &at = it->dim->text_moved_to) {
            // Moved off its line by the drawing: where it was put, for the others to keep off.
            const double m = dot(*at, g.along), q = dot(*at, g.across);
            const LineBox b{m - it->f.text_w / 2, m + it->f.text_w / 2, q - it->f.txt / 2,
                            q + it->f.txt / 2};
            if (finite(b)) {
                g.placed.add(b, it->f.txt, it);
                if (pl.world)
                    pl.world->add(world_box(b, g.along), g.id, it->f.txt, it);
            }
        } else if (it->f.outside) {
            if (finite(g.box(*it, {false, false})) && finite(g.box(*it, {true, true})))
                g.outside.push_back(it);
        } else if (const LineBox b = g.box(*it, {}); finite(b)) {
            g.placed.add(b, it->f.txt, it);
            if (pl.world)
                pl.world->add(world_box(b, g.along), g.id, it->f.txt, it);
        }
    }
}

// The stretches of its dimension line that a text at p draws on under it, beyond what the
// dimension draws anyway (a text outside, in the first row).
int run_on(const Item &it, const TextPlace &p, std::array<Point, 2> out[2])
{
    const DimFrame &f = it.f;
    if (!f.outside || p.row != 0)
        return 0;
    const double c = f.centre(p), lo = c - f.text_w / 2, hi = c + f.text_w / 2;
    int n = 0;
    if (lo < it.lo)
        out[n++] = {f.q1 + f.w * lo, f.q1 + f.w * it.lo};
    if (hi > it.hi)
        out[n++] = {f.q1 + f.w * it.hi, f.q1 + f.w * hi};
    return n;
}

// The chain rule for the texts outside, of one direction.
void place_outside(Group &g, const SpanIndex &spans, Placing &pl, TextPlaces &places)
{
    constexpr int kRows = 3;  // a side, beside the dimension line
    const Point along = g.along, across = g.across;
    WorldTexts *world = pl.world ? &*pl.world : nullptr;
    Work &work = pl.work;
    // Whether the text's middle lies nearer its own span than any other dimension's.
    const auto nearest_own = [&](const Item &it, const LineBox &b) {
        const double pa = (b.a0 + b.a1) / 2, pq = (b.p0 + b.p1) / 2;
        const double own =
            std::hypot(std::max({it.a_lo - pa, 0.0, pa - it.a_hi}), pq - dot(it.f.q1, across));
        return !spans.within(along * pa + across * pq, own * (1 + 1e-9), it.span, work);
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
    // Without a leader a text keeps within three rows of the line, a lifted row too.
    const auto within_rows = [&](const Item &it, const TextPlace &p) {
        const DimFrame &f = it.f;
        return std::fabs(text_offset(f, p)) + f.txt / 2 <= kRows * (f.txt + f.gap) * (1 + 1e-9);
    };
    // A row may begin past the ends of the extension lines where they end: on a side without
    // the measured points.
    const auto may_lift = [&](const Item &it, const TextPlace &p) {
        const DimFrame &f = it.f;
        if (p.lifted || !(f.exe + f.gap / 2 > f.gap))
            return false;
        return f.object_side == 0 || (text_offset(f, p) > 0 ? 1 : -1) != f.object_side;
    };
    // Whether the segment a–b strikes a text other than self's through (their boxes shrunk by
    // the grazing margin, or as drawn).
    const auto texts_crossed = [&](const Point &a, const Point &b, const void *self, bool shrunk) {
        const Point fa(dot(a, along), dot(a, across)), fb(dot(b, along), dot(b, across));
        return g.placed.crossed_by(fa, fb, self, shrunk, work) ||
               (world && world->crossed_by(a, b, g.id, shrunk, work));
    };
    // Whether one of its own extension lines that another dimension draws as well strikes the
    // text at box b through.
    const auto on_shared_line = [&](const Item &it, const LineBox &b) {
        const double m = kGraze * it.f.txt;
        for (const auto &[e, c0, c1] : it.shared)
            if (e > b.a0 + m && e < b.a1 - m && c1 > b.p0 + m && c0 < b.p1 - m)
                return true;
        return false;
    };
    // What strikes the text at box b through, on its box shrunk by the grazing margin.
    const auto struck = [&](const Item &it, const LineBox &b) {
        const double m = kGraze * it.f.txt;
        const LineBox s{b.a0 + m, b.a1 - m, b.p0 + m, b.p1 - m};
        return s.a0 < s.a1 && s.p0 < s.p1 ? pl.lines.struck(s, along, it.own, work)
                                          : LineIndex::Struck::None;
    };
    // Whether the text can stand at t as far as all but the lines of the others go.
    const auto clear_but_lines = [&](const Item &it, const TextPlace &t, const LineBox &b,
                                     int skip = -2) {
        const DimFrame &f = it.f;
        // Beside an extension line inside a chain a text stands over the next span: the
        // likeliest reason to pass a place over, so asked first. A text put outside on
        // purpose stays there however far it is.
        // Over another span of its own line it is nearer that span, whichever side.
        const bool far_test = f.moved && !t.in_span;
        if (far_test && g.lines[size_t(it.line)].inside_other((b.a0 + b.a1) / 2, &it))
            return false;
        if (!finite(b) || !in_room(it, t) || !(t.leader || within_rows(it, t)))
            return false;
        if (far_test && !nearest_own(it, b))
            return false;
        if (g.placed.meets(b, f.gap, work, skip) ||
            (world && world->meets(world_box(b, along), f.gap, g.id, work)))
            return false;
        std::array<Point, 2> more[2];
        const int n = run_on(it, t, more);
        for (int k = 0; k < n; ++k)
            if (texts_crossed(more[k][0], more[k][1], &it, true))
                return false;
        return !(f.moved && !far_test && !nearest_own(it, b));
    };

    const auto place = [&](Item &it, const TextPlace &p) {
        const LineBox b = g.box(it, p);
        g.placed.add(b, it.f.txt, &it, it.line);
        if (world)
            world->add(world_box(b, along), g.id, it.f.txt, &it);
        std::array<Point, 2> more[2];
        const int n = run_on(it, p, more);
        for (int k = 0; k < n; ++k)
            it.own.ids.push_back(pl.lines.add(more[k][0], more[k][1]));
        if (p.leader) {
            const auto l = leader_of(it.f, p, it.f.centre(p), text_offset(it.f, p));
            it.own.ids.push_back(pl.lines.add(l[0], l[1], true));
        }
        if (p.far_side || p.other_end || p.in_span || p.row || p.clash || p.lifted || p.on_lines ||
            p.leader)
            places[it.dim] = p;
    };

    // Line by line; on each, from the end the texts read towards, by the middle of each
    // dimension (not of its text: a drawing read back places its texts the same way).
    std::stable_sort(g.outside.begin(), g.outside.end(), [&](const Item *x, const Item *y) {
        if (x->line != y->line)
            return x->line < y->line;
        const bool forward = dot(x->f.tdir, along) > 0;
        return forward ? x->mid > y->mid : x->mid < y->mid;
    });
    std::vector<TextPlace> tries;
    // Texts with no place in the rows, with the side each stands on if it finds no leader.
    std::vector<std::pair<Item *, bool>> unplaced;
    // The texts of one line, [from, to) of the sorted ones; `clean`: each at the first place
    // no other line strikes through (a neighbour's extension line drawn over its own reads as
    // a line through the text all the same), else at the first where only lines lying on its
    // own do. Whether every text found a place that would have found one without the texts
    // of its line (if not, their clean places may have taken its room).
    const auto place_line = [&](size_t from, size_t to, bool clean) {
        bool previous_far = true, all = true;
        for (size_t k = from; k < to; ++k) {
            Item &it = *g.outside[k];
            const DimFrame &f = it.f;
            if (!f.moved) {
                // A text put clear outside its extension lines on purpose stays where it was
                // put: whoever put it there answers for it.
                place(it, TextPlace{});
                previous_far = false;
                continue;
            }
            work.left = kWorkPerText;
            tries.clear();
            // Beside an extension line inside a chain a text stands over the next span (the
            // places of a text moved out are asked that once, for both sides).
            const LineSpans &on_line = g.lines[size_t(it.line)];
            const auto over_next = [&](double c) {
                return f.moved && on_line.inside_other(dot(f.q1 + f.w * c, along), &it);
            };
            if (!over_next(f.c)) {
                tries.push_back({false, false});
                tries.push_back({true, false});
            }
            if (f.moved && !over_next(f.c_other)) {
                tries.push_back({false, true});
                tries.push_back({true, true});
            }
            for (int r = f.moved ? 0 : 1; r < kRows; ++r) {
                tries.push_back({false, false, f.moved, r});
                tries.push_back({true, false, f.moved, r});
            }
            // The first place in order that no other line strikes through when `clean`, else
            // the first where only lines lying on its own do.
            std::optional<TextPlace> found;
            int skip = -2;
            const auto take = [&](const TextPlace &t, bool clean_only) {
                const LineBox b = g.box(it, t);
                // Over one of its own extension lines that a neighbour draws too it is not
                // clean, whatever else.
                if ((clean_only && on_shared_line(it, b)) || !clear_but_lines(it, t, b, skip))
                    return false;
                const LineIndex::Struck by = struck(it, b);
                if (by == LineIndex::Struck::Other || (clean_only && by != LineIndex::Struck::None))
                    return false;
                found = t;
                found->on_lines = by == LineIndex::Struck::OnOwn;
                return true;
            };
            for (int pass = clean ? 0 : 1; pass < 2 && !found; ++pass)
                for (const TextPlace &t : tries) {
                    if (work.left < 0 || take(t, pass == 0))
                        break;
                    // Struck through by other extension lines, or beside a text whose row
                    // begins past their ends: past them, if they end there.
                    TextPlace lifted = t;
                    lifted.lifted = true;
                    if (may_lift(it, t) && take(lifted, pass == 0))
                        break;
                }
            if (found) {
                place(it, *found);
                previous_far = found->far_side;
                continue;
            }
            unplaced.push_back({&it, !previous_far});
            previous_far = !previous_far;
            if (!clean || !all)
                continue;
            // Without the texts of its line.
            skip = it.line;
            work.left = kWorkPerText;
            for (const TextPlace &t : tries) {
                TextPlace lifted = t;
                lifted.lifted = true;
                if (work.left < 0 || take(t, false) || (may_lift(it, t) && take(lifted, false)))
                    break;
            }
            all = !found;
        }
        return all;
    };
    for (size_t from = 0, to = 0; from < g.outside.size(); from = to) {
        while (to < g.outside.size() && g.outside[to]->line == g.outside[from]->line)
            ++to;
        // Clean places where they leave every text of the line a place, else the rule's
        // places alone.
        const auto placed = g.placed.mark();
        const auto lines = pl.lines.mark();
        std::optional<WorldTexts::Mark> in_world;
        if (world)
            in_world = world->mark();
        const size_t left = unplaced.size();
        std::vector<size_t> own(to - from);
        for (size_t k = from; k < to; ++k)
            own[k - from] = g.outside[k]->own.ids.size();
        if (place_line(from, to, true))
            continue;
        g.placed.rollback(placed);
        pl.lines.rollback(lines);
        if (world)
            world->rollback(*in_world);
        unplaced.resize(left);
        for (size_t k = from; k < to; ++k) {
            g.outside[k]->own.ids.resize(own[k - from]);
            places.erase(g.outside[k]->dim);
        }
        place_line(from, to, false);
    }

    // The texts with no place in the rows, once every other text of the direction stands:
    // further out, over their own spans, each joined to its span by a leader that crosses no
    // other text and no other leader. The leader leaves the middle of the text's edge, or
    // nearer either end, and meets the span at its middle, or nearer either end: the most
    // upright first.
    constexpr int kLeaderRows = 3;
    std::vector<std::pair<double, double>> ends;  // from the text's middle, on the span
    for (const auto &[item, far] : unplaced) {
        Item &it = *item;
        const DimFrame &f = it.f;
        work.left = kWorkPerText;
        const double c = f.centre({false, false, f.moved, 0});
        const double w = f.text_w, m = std::min(f.span / 4, f.asz);
        ends.clear();
        for (const double from : {0.0, -w / 4, w / 4, -0.4 * w, 0.4 * w})
            for (const double to : {f.span / 2, std::clamp(c, m, f.span - m), f.span / 4,
                                    3 * f.span / 4, m, f.span - m})
                ends.push_back({from, to});
        std::sort(ends.begin(), ends.end(), [&](const auto &x, const auto &y) {
            const double sx = std::fabs(c + x.first - x.second),
                         sy = std::fabs(c + y.first - y.second);
            return sx != sy ? sx < sy : x < y;
        });
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        std::optional<TextPlace> found;
        // Clear of the other texts as they are drawn, else of their shrunk boxes.
        for (int pass = 0; pass < 2 && !found && work.left >= 0; ++pass)
            for (int r = kRows; r < kRows + kLeaderRows && !found; ++r)
                for (const int side : {0, 1, 2, 3}) {
                    TextPlace t{side % 2 == 1, false, f.moved, r};
                    t.leader = true;
                    if (side >= 2) {
                        if (!may_lift(it, t))
                            continue;
                        t.lifted = true;
                    }
                    const LineBox b = g.box(it, t);
                    const LineIndex::Struck by =
                        clear_but_lines(it, t, b) ? struck(it, b) : LineIndex::Struck::Other;
                    if (by == LineIndex::Struck::Other)
                        continue;
                    t.on_lines = by == LineIndex::Struck::OnOwn;
                    for (const auto &[from, to] : ends) {
                        t.leader_from = from;
                        t.leader_to = to;
                        const auto l = leader_of(f, t, c, text_offset(f, t));
                        if (!texts_crossed(l[0], l[1], &it, pass == 1) &&
                            !pl.lines.crosses_leader(l[0], l[1], work)) {
                            found = t;
                            break;
                        }
                    }
                    if (found)
                        break;
                }
        if (!found) {
            TextPlace p{far, false};
            p.clash = true;
            found = p;
        }
        place(it, *found);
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
    Placing pl(cell);
    spans.reserve(items.size());
    pl.lines.reserve(5 * items.size());  // two extension lines, a dimension line, two arrows
    Annotation a;
    for (size_t i = 0; i < items.size(); ++i) {
        Item &it = items[i];
        it.span = uint32_t(i);
        spans.add(it.f.q1, it.f.q2);
        // The lines it draws wherever its text goes.
        a.lines.clear();
        a.arrows.clear();
        fixed_geometry(*it.dim, it.f, a, it.lo, it.hi);
        it.own.q1 = it.f.q1;
        it.own.w = it.f.w;
        for (const auto &l : a.lines) {
            if (!l[0].finite() || !l[1].finite())
                continue;
            it.own.ext.push_back(l);
            it.own.ids.push_back(pl.lines.add(l[0], l[1]));
        }
        const Point lo = it.f.q1 + it.f.w * it.lo, hi = it.f.q1 + it.f.w * it.hi;
        bool finite_arrows = a.arrows.size() == 2;
        for (const auto &t : a.arrows)
            finite_arrows = finite_arrows && t[0].finite() && t[1].finite() && t[2].finite();
        if (lo.finite() && hi.finite() && finite_arrows)
            it.own.ids.push_back(pl.lines.add(lo, hi, {a.arrows[0], a.arrows[1]}, it.f.asz / 6));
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
    if (groups.size() > 1)
        pl.world.emplace(cell);
    for (auto &g : groups)
        place_fixed(*g, pl);
    for (auto &g : groups)
        place_outside(*g, spans, pl, places);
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
    double lo = 0, hi = 0;
    fixed_geometry(dim, f, a, lo, hi);
    a.text = f.text;
    a.text_height = f.txt;
    a.text_rotation = f.ang;
    a.attachment = 5;
    if (dim.text_moved_to) {  // the dimension line keeps to its arrows
        a.lines.push_back({f.q1 + f.w * lo, f.q1 + f.w * hi});
        a.text = f.text;
        a.text_height = f.txt;
        a.text_rotation = f.ang;
        a.attachment = 5;
        a.text_at = *dim.text_moved_to;
        return a;
    }
    // A text outside stands on the dimension line, drawn on under it; a text in a row further
    // out has the line to itself.
    const double c = f.centre(place), off = text_offset(f, place);
    if (place.leader)
        a.lines.push_back(leader_of(f, place, c, off));
    if (f.outside && place.row == 0) {
        lo = std::min(lo, c - f.text_w / 2);
        hi = std::max(hi, c + f.text_w / 2);
    }
    a.lines.push_back({f.q1 + f.w * lo, f.q1 + f.w * hi});
    a.text_at = f.q1 + f.w * c + f.up * off;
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
