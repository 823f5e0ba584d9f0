/*
 * Answers whether a text or line would clash with what has already been placed, without comparing
 * it with everything. BoxGrid links entry ids to the cells they cover in hash tables, one per cell
 * size; a search gathers candidates from those cells, and the text, span and line indexes apply
 * the exact test to each. Entries are indexed at their own size, so the queries are what get
 * widened by a gap or reach. Adding must come before asking, and ids are the order of adding.
 */
#include "cad/dimindex.h"

#include <cstring>

namespace vm::cad::dimlayout {

namespace {

Box as_box(const LineBox &b)
{
    Box r;
    r.x0 = b.a0;
    r.x1 = b.a1;
    r.y0 = b.p0;
    r.y1 = b.p1;
    return r;
}

// A segment passes through the inside of a box grown by m a side.
bool through(const Point &a, const Point &b, Box box, double m)
{
    // The box is a copy, so growing it leaves the stored text alone.
    box.x0 -= m;
    box.y0 -= m;
    box.x1 += m;
    box.y1 += m;
    return !box.empty() && segment_crosses(a, b, box);
}

// The box of the segment a–b grown by m a side.
Box grown_by(const Point &a, const Point &b, double m)
{
    Box q;
    q.add(Point(std::min(a.x, b.x) - m, std::min(a.y, b.y) - m));
    q.add(Point(std::max(a.x, b.x) + m, std::max(a.y, b.y) + m));
    return q;
}

// Whether the segment a–b passes through the box given in the frame along, across.
bool crosses(const Point &a, const Point &b, const LineBox &box, const Point &along)
{
    const Point across = perp(along);
    // The segment is turned into the box's frame rather than the box into the drawing's, which
    // keeps the box square to the axes and the test exact for slanted dimensions.
    return segment_crosses(Point(dot(a, along), dot(a, across)),
                           Point(dot(b, along), dot(b, across)), as_box(box));
}

}  // namespace

void BoxGrid::add(const Box &b, uint32_t id)
{
    // Without a usable grid the entry goes to m_far, which every search checks first.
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

void BoxGrid::add_segment(const Point &a, const Point &b, uint32_t id, double half)
{
    Level *l = level_for(segment_unit(a, b, half), reach(a, b));
    if (!l) {
        m_far.push_back(id);
        return;
    }
    double u0 = a.x * l->inv, v0 = a.y * l->inv, u1 = b.x * l->inv, v1 = b.y * l->inv;
    // Swapping the axes makes u the wider extent, so the slope stays within ±1 and one column
    // covers few rows. The link calls swap the indices back.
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
    // Works in cell units: a rounding allowance that grows with the coordinates, plus the half
    // width.
    const double e =
        1e-13 * std::max({1.0, std::fabs(u0), std::fabs(u1), std::fabs(v0), std::fabs(v1)}) +
        half * l->inv;
    const auto c0 = (long long)std::floor(u0 - e), c1 = (long long)std::floor(u1 + e);
    if (slope == 0) {  // along a row (most lines of a drawing run square to it)
        const auto r0 = (long long)std::floor(v0 - e), r1 = (long long)std::floor(v0 + e);
        for (long long col = c0; col <= c1; ++col)
            for (long long row = r0; row <= r1; ++row)
                steep ? link(*l, row, col, id) : link(*l, col, row, id);
        return;
    }
    for (long long col = c0; col <= c1; ++col) {
        // Column edges are clamped to the segment's ends, so a column added only by the widening
        // takes the end's own height instead of extending the slope past it.
        const double s = std::clamp(double(col), u0, u1), t = std::clamp(double(col + 1), u0, u1);
        const double va = v0 + slope * (s - u0), vb = v0 + slope * (t - u0);
        for (auto row = (long long)std::floor(std::min(va, vb) - e);
             row <= (long long)std::floor(std::max(va, vb) + e); ++row)
            steep ? link(*l, row, col, id) : link(*l, col, row, id);
    }
}

int BoxGrid::level_of(double unit, double far) const
{
    if (unit <= m_cell && far <= kLimit * m_cell)
        return 0;
    if (!std::isfinite(unit) || !std::isfinite(far))
        return -1;
    // Cells are m_cell × 8^k, hence the log2 divided by 3. With m_cell 10 and unit 100, log2(10) /
    // 3 is about 1.1, so k is 2 and the cell 640, as 80 would be too small.
    int k = 0;
    if (unit > m_cell)
        k = int(std::ceil(std::log2(unit / m_cell) / 3));
    if (far > kLimit * m_cell)
        k = std::max(k, int(std::ceil(std::log2(far / (kLimit * m_cell)) / 3)));
    // Makes up for a logarithm rounded down. It ends because ldexp finally reaches infinity, which
    // the check below turns into -1.
    while (std::ldexp(m_cell, 3 * k) < unit || far > kLimit * std::ldexp(m_cell, 3 * k))
        ++k;
    const double cell = std::ldexp(m_cell, 3 * k);
    return cell > 0 && std::isfinite(cell) ? k : -1;
}

// The pointer is good only until the next call, since adding a level may move the others.
BoxGrid::Level *BoxGrid::level_for(double unit, double far)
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

void BoxGrid::link(Level &l, long long i, long long j, uint32_t id)
{
    // Growing before the probe guarantees a free slot, without which the loop below might not end.
    // A first entry makes 64 slots, and they double once 48 are used.
    if (4 * (l.used + 1) > 3 * l.table.size())
        grow(l);
    const size_t mask = l.table.size() - 1;
    size_t s = mix(i, j) & mask;
    for (;; s = (s + 1) & mask) {
        Slot &x = l.table[s];
        if (x.head == kNone) {
            x = {int32_t(i), int32_t(j), kNone};
            ++l.used;
            break;
        }
        if (x.i == i && x.j == j)
            break;
    }
    // The new node goes in front of the cell's chain; for a fresh slot next becomes kNone and ends
    // it.
    l.nodes.push_back({id, l.table[s].head});
    l.table[s].head = uint32_t(l.nodes.size() - 1);
}

void BoxGrid::grow(Level &l)
{
    // The size stays a power of two, which the masks rely on. Slots keep their old places after
    // the resize, so they must be rehashed before any lookup.
    l.table.resize(std::max<size_t>(64, l.table.size() * 2));
    rehash(l);
}

void BoxGrid::rehash(Level &l)
{
    std::vector<Slot> old(l.table.size());
    std::swap(old, l.table);
    l.used = 0;
    const size_t mask = l.table.size() - 1;
    // Only slots move; the heads still index the same nodes. Each cell occurs once, so the probe
    // need only look for a free slot.
    for (const Slot &x : old) {
        if (x.head == kNone)
            continue;
        size_t s = mix(x.i, x.j) & mask;
        while (l.table[s].head != kNone)
            s = (s + 1) & mask;
        l.table[s] = x;
        ++l.used;
    }
}

void PlacedTexts::add(const LineBox &b, double reach, const void *owner)
{
    m_reach = std::max(m_reach, reach);
    m_texts.add({b, reach, owner}, as_box(b));
}

bool PlacedTexts::meets(const LineBox &q, double gap, Work &work) const
{
    // Takes a millionth off the gap so that rows exactly one gap apart do not meet through
    // rounding.
    gap *= 1 - 1e-6;
    const LineBox g{q.a0 - gap, q.a1 + gap, q.p0 - gap, q.p1 + gap};
    return m_texts.any(as_box(g), work, [&](uint32_t, const Text &t) {
        const LineBox &b = t.box;
        return b.a1 > g.a0 && b.a0 < g.a1 && b.p1 > g.p0 && b.p0 < g.p1;
    });
}

bool PlacedTexts::touches(const Point &a, const Point &b, const void *self, Work &work) const
{
    // The search is widened by the largest reach so no text is missed, then each candidate is
    // tested with its own reach.
    return m_texts.any(grown_by(a, b, m_reach), work, [&](uint32_t, const Text &t) {
        return t.owner != self && through(a, b, as_box(t.box), t.reach);
    });
}

Box world_box(const LineBox &b, const Point &along)
{
    const Point across = perp(along);
    Box q;
    // Takes the upright box around the four turned corners, larger than the text when slanted: 10
    // by 2 at 45° becomes about 8.49 by 8.49. along must be a unit vector.
    for (double x : {b.a0, b.a1})
        for (double y : {b.p0, b.p1})
            q.add(along * x + across * y);
    return q;
}

void SpanIndex::add(const Point &a, const Point &b) { m_spans.add_segment({a, b}, a, b); }

bool SpanIndex::within(const Point &p, double d, uint32_t self, Work &work) const
{
    Box q;
    q.add(Point(p.x - d, p.y - d));
    q.add(Point(p.x + d, p.y + d));
    const double d2 = d * d;
    return m_spans.any(q, work, [&](uint32_t id, const Span &s) {
        // Compares squares to avoid a root; a span exactly d away counts as within.
        return id != self && distance2_to(p, s) <= d2;
    });
}

double SpanIndex::distance2_to(const Point &p, const Span &s)
{
    const Point v = s.b - s.a;
    const double l2 = dot(v, v);
    // Clamping holds the nearest point on the span: for (12,3) and a span from (0,0) to (10,0), t
    // goes from 1.2 to 1 and the result is 4 + 9 = 13. A span without length is measured from its
    // point.
    const double t = l2 > 0 ? std::clamp(dot(p - s.a, v) / l2, 0.0, 1.0) : 0.0;
    const Point d = p - (s.a + v * t);
    return dot(d, d);
}

void WorldTexts::add(const Box &b, int group, double reach, const void *owner)
{
    m_reach = std::max(m_reach, reach);
    m_texts.add({b, group, reach, owner}, b);
}

bool WorldTexts::meets(const Box &q, double gap, int group, Work &work) const
{
    gap *= 1 - 1e-6;
    Box g = q;
    g.x0 -= gap;
    g.y0 -= gap;
    g.x1 += gap;
    g.y1 += gap;
    return m_texts.any(g, work, [&](uint32_t, const Text &t) {
        const Box &b = t.box;
        // Texts of the caller's own group are passed over here; PlacedTexts compares those in
        // their own frame.
        return t.group != group && b.x1 > g.x0 && b.x0 < g.x1 && b.y1 > g.y0 && b.y0 < g.y1;
    });
}

bool WorldTexts::touches(const Point &a, const Point &b, int group, Work &work) const
{
    return m_texts.any(grown_by(a, b, m_reach), work, [&](uint32_t, const Text &t) {
        return t.group != group && through(a, b, t.box, t.reach);
    });
}

bool LineIndex::touches(const LineBox &b, const Point &along, const OwnLines &own, Work &work) const
{
    const Box q = world_box(b, along);
    return m_shapes.any(q, work, [&](uint32_t id, const Shape &s) {
        // A line drawn by this dimension alone may pass its text. Once owners is above 1 the line
        // is tested even if it is among its own.
        if (s.owners == 1 && std::find(own.ids.begin(), own.ids.end(), id) != own.ids.end())
            return false;
        // Cheap rejection by upright boxes before the turned test; merely touching an edge is no
        // clash.
        if (std::max(s.a.x, s.b.x) + s.half <= q.x0 || std::min(s.a.x, s.b.x) - s.half >= q.x1 ||
            std::max(s.a.y, s.b.y) + s.half <= q.y0 || std::min(s.a.y, s.b.y) - s.half >= q.y1)
            return false;
        return meets(s, b, along);
    });
}

bool LineIndex::meets(const Shape &s, const LineBox &b, const Point &along) const
{
    if (crosses(s.a, s.b, b, along))
        return true;
    if (s.arrows == kNone)
        return false;
    // The box's middle in the drawing's coordinates, for the test inside each arrow.
    const Point m = along * ((b.a0 + b.a1) / 2) + perp(along) * ((b.p0 + b.p1) / 2);
    for (const auto &t : m_arrows[s.arrows]) {
        for (int k = 0; k < 3; ++k)
            if (crosses(t[size_t(k)], t[size_t((k + 1) % 3)], b, along))
                return true;
        // A box inside the arrow.
        const double d1 = cross(t[1] - t[0], m - t[0]), d2 = cross(t[2] - t[1], m - t[1]),
                     d3 = cross(t[0] - t[2], m - t[2]);
        // If no arrow edge crosses the box, the box may still lie wholly inside the arrow, and
        // then its middle does too. Equal signs of all three products mean inside, whichever way
        // the corners run.
        if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0))
            return true;
    }
    return false;
}

bool LineIndex::crosses_leader(const Point &a, const Point &b, Work &work) const
{
    Box q;
    q.add(a);
    q.add(b);
    return m_shapes.any(q, work, [&](uint32_t, const Shape &s) {
        if (s.kind != Shape::Leader)
            return false;
        const double d1 = cross(b - a, s.a - a), d2 = cross(b - a, s.b - a),
                     d3 = cross(s.b - s.a, a - s.a), d4 = cross(s.b - s.a, b - s.a);
        // Each segment must have its ends strictly on opposite sides of the other, so leaders that
        // share an end or lie on one line do not cross.
        return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
               ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
    });
}

bool LineIndex::same(const Shape &o, const Shape &s, const Arrows *arrows) const
{
    // Coordinates are compared exactly, so lines that differ by a rounding error remain separate
    // shapes.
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
}

size_t LineIndex::hash_of(const Shape &s)
{
    // Equal numbers hash alike (0 and -0 as well): adding 0 makes -0 0.
    uint64_t h = s.kind;
    for (const double v : {s.a.x, s.a.y, s.b.x, s.b.y, s.half}) {
        const double w = v + 0.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &w, sizeof bits);
        h = (h ^ bits) * 0x100000001B3ULL;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
    return size_t(h);
}

uint32_t LineIndex::add_shape(Shape s, const Arrows *arrows)
{
    // Orders the ends so that a line drawn in either direction hashes and compares the same.
    if (s.b.x < s.a.x || (s.b.x == s.a.x && s.b.y < s.a.y))
        std::swap(s.a, s.b);
    // With an empty table this wraps round, but it is not used until the rebuild below has set it
    // again.
    size_t mask = m_copies.size() - 1;
    if (!m_copies.empty())
        for (size_t k = hash_of(s) & mask; m_copies[k] != kNone; k = (k + 1) & mask)
            if (same(m_shapes[m_copies[k]], s, arrows)) {
                // A copy adds no shape, only an owner, which is how touches knows that a neighbour
                // draws the line too.
                ++m_shapes[m_copies[k]].owners;
                return m_copies[k];
            }
    if (arrows) {
        s.arrows = uint32_t(m_arrows.size());
        m_arrows.push_back(*arrows);
    }
    const uint32_t id = m_shapes.add_segment(s, s.a, s.b, s.half);
    // Keeps the table at most half full, so probes always meet a free slot. The 33rd shape
    // outgrows 64 slots, and the rebuild takes the first power of two from 4 × 33 = 132 up, 256.
    if (2 * m_shapes.size() > m_copies.size()) {
        size_t room = 64;
        while (room < 4 * m_shapes.size())
            room *= 2;
        m_copies.assign(room, kNone);
        mask = m_copies.size() - 1;
        for (uint32_t n = 0; n < m_shapes.size(); ++n) {
            size_t k = hash_of(m_shapes[n]) & mask;
            while (m_copies[k] != kNone)
                k = (k + 1) & mask;
            m_copies[k] = n;
        }
        // The rebuild has already entered the new shape, so inserting it again below would list it
        // twice.
        return id;
    }
    size_t k = hash_of(s) & mask;
    while (m_copies[k] != kNone)
        k = (k + 1) & mask;
    m_copies[k] = id;
    return id;
}

}  // namespace vm::cad::dimlayout
