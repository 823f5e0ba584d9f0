/*
 * Tells how boxes, points, segments and circles lie to one another and how much room a text may
 * need, so that a place on the sheet can be tested before it is used. The geometric functions keep
 * no state and build on each other. Text widths run from wide_advance through mark_metrics to
 * mark_box, and wide_box picks the measure by the entity's kind. Only TextGrid holds state: add
 * records a text for its queries, and remove or clear takes it out of them.
 */
#include "cad/sheetkit.h"

#include <algorithm>
#include <cmath>

#include "cad/entities.h"
#include "cad/textcodes.h"

namespace vm::cad {

// A large negative d turns the box inside out (d = -3 on a width of 4 leaves x0 2 above x1), so
// strike_box goes through shrunk, which stops at the middle.
Box grown(const Box &b, double d)
{
    Box g = b;
    g.x0 -= d;
    g.y0 -= d;
    g.x1 += d;
    g.y1 += d;
    return g;
}

bool overlaps(const Box &a, const Box &b, double by)
{
    // Boxes that merely share an edge do not overlap: for spans 0–10 and 10–20, 10 < 10 - 1e-9
    // fails.
    return !a.empty() && !b.empty() && a.x0 < b.x1 - by && b.x0 < a.x1 - by && a.y0 < b.y1 - by &&
           b.y0 < a.y1 - by;
}

bool inside(const Box &a, const Box &room)
{
    return a.x0 >= room.x0 && a.x1 <= room.x1 && a.y0 >= room.y0 && a.y1 <= room.y1;
}

bool inside(const Point &p, const Box &room)
{
    return p.x >= room.x0 && p.x <= room.x1 && p.y >= room.y0 && p.y <= room.y1;
}

double distance_to(const Point &p, const Box &b)
{
    // Between the two edges both differences are zero or less, so 0.0 wins. A point 3 beyond one
    // edge and 4 beyond another gets 5.
    const double dx = std::max({b.x0 - p.x, 0.0, p.x - b.x1});
    const double dy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
    return std::hypot(dx, dy);
}

bool nearer_than(const Point &p, const Box &b, double r)
{
    const double dx = std::max({b.x0 - p.x, 0.0, p.x - b.x1});
    const double dy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
    if (dx >= r || dy >= r)
        return false;
    return distance_to(p, b) < r;
}

double farthest_corner(const Point &p, const Box &b)
{
    const double dx = std::max(std::fabs(b.x0 - p.x), std::fabs(b.x1 - p.x));
    const double dy = std::max(std::fabs(b.y0 - p.y), std::fabs(b.y1 - p.y));
    return std::hypot(dx, dy);
}

double to_segment(const Point &p, const Point &a, const Point &b)
{
    const Point v = b - a;
    const double l2 = dot(v, v);
    // The clamp keeps the foot of the perpendicular on the segment; one of no length has no
    // direction and is measured from a.
    const double t = l2 > 0 ? std::clamp(dot(p - a, v) / l2, 0.0, 1.0) : 0.0;
    return distance(p, a + v * t);
}

double segment_box_distance(const Segment &s, const Box &b)
{
    if (segment_crosses(s.a, s.b, b) || distance_to(s.a, b) == 0 || distance_to(s.b, b) == 0)
        return 0;
    double d = std::min(distance_to(s.a, b), distance_to(s.b, b));
    // Once the two are apart, the shortest gap starts at an end of the segment or at a corner of
    // the box, so these six distances suffice.
    for (const Point &c :
         {Point(b.x0, b.y0), Point(b.x1, b.y0), Point(b.x0, b.y1), Point(b.x1, b.y1)})
        d = std::min(d, to_segment(c, s.a, s.b));
    return d;
}

double circle_distance(const Box &b, const Circle &c)
{
    const double out = distance_to(c.center, b);
    if (out > 0)
        return std::max(0.0, out - c.radius);
    // The centre inside the box: the circle passes through it unless it holds the box.
    const double far =
        std::max({distance(c.center, Point(b.x0, b.y0)), distance(c.center, Point(b.x1, b.y0)),
                  distance(c.center, Point(b.x0, b.y1)), distance(c.center, Point(b.x1, b.y1))});
    return far < c.radius ? c.radius - far : 0.0;
}

bool segments_meet(const Segment &p, const Segment &q)
{
    const auto same = [](const Point &a, const Point &b) {
        return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
    };
    if (same(p.a, q.a) || same(p.a, q.b) || same(p.b, q.a) || same(p.b, q.b))
        return false;
    const Point r = p.b - p.a, s = q.b - q.a;
    const double d = cross(r, s);
    // Parallel segments have no single crossing point, and the division below needs d away from
    // zero.
    if (std::fabs(d) < 1e-12)
        return false;
    const double t = cross(q.a - p.a, s) / d, u = cross(q.a - p.a, r) / d;
    return t > 0 && t < 1 && u > 0 && u < 1;
}

Box strike_box(const Box &b, double height, double air)
{
    // With height 2.5 and air -0.2, d is -0.5 and the box loses 0.5 a side.
    const double d = air * height;
    return d < 0 ? shrunk(b, -d) : grown(b, d);
}

Box graze_box(const Box &b, double height, double margin)
{
    return shrunk(b, std::max(0.0, kGraze * height - margin));
}

Box text_of(const Annotation &a)
{
    if (a.text.isEmpty() || a.text_height <= 0)
        return Box();
    return mtext_box(a.text, a.text_at, a.text_height, a.text_rotation, a.attachment);
}

bool annotation_meets(const Annotation &a, const Box &box)
{
    return annotation_meets(a, box, text_of(a));
}

bool annotation_meets(const Annotation &a, const Box &box, const Box &text)
{
    for (const auto &l : a.lines)
        if (segment_crosses(l[0], l[1], box))
            return true;
    for (const auto &arrow : a.arrows)
        for (int i = 0; i < 3; ++i)
            if (segment_crosses(arrow[size_t(i)], arrow[size_t((i + 1) % 3)], box))
                return true;
    // An annotation without text brings an empty box, which overlaps turns down.
    return overlaps(text, box);
}

double wide_advance(const QString &line, double height)
{
    // Per character at least the advance of our font, and of a capital 1.11, a small letter
    // 0.85, a digit 0.76, a blank 0.31, another sign 0.5, a wide character 1.37 text heights.
    double w = 0;
    for (QChar c : line) {
        // The code test comes first, so an accented capital counts 1.37, not 1.11. "A1" at height
        // 2 takes at least (1.11 + 0.76) * 2 = 3.74.
        const double a = c.unicode() >= 0x7F ? 1.37
                         : c.isUpper()       ? 1.11
                         : c.isLower()       ? 0.85
                         : c.isDigit()       ? 0.76
                         : c == u' '         ? 0.31
                                             : 0.5;
        w += std::max(a * height, text_width_estimate(QString(c), height));
    }
    return w;
}

MarkMetrics mark_metrics(const MText &t)
{
    const QStringList lines = mtext_plain_lines(t.TextString());
    double ours = 0, wide = 0;
    for (const QString &line : lines) {
        wide = std::max(wide, wide_advance(line, t.height));
        ours = std::max(ours, text_width_estimate(line, t.height));
    }
    // The widest lines of the two measures may differ; their ratio widens every line alike (12
    // against 10 gives 1.2). Text without width keeps 1 and avoids dividing by zero.
    const double widen = ours > 0 ? wide / ours : 1.0;
    MarkMetrics m;
    m.lines = int(lines.size());
    for (const QString &line : lines)
        m.width = std::max(m.width, text_width_estimate(line, t.height, widen));
    return m;
}

Box mark_box(const MText &t, const MarkMetrics &m)
{
    // Place, rotation and attachment enter only here, so metrics stay good while a mark moves or
    // turns, but not when its text or height changes.
    return text_box(m.width, m.lines, t.insertion, t.height, t.rotation, t.attachment);
}

Box mark_box(const MText &t) { return mark_box(t, mark_metrics(t)); }

Box wide_box(const Entity &x)
{
    if (x.kind() == Kind::MText)
        return mark_box(static_cast<const MText &>(x));
    Box b = x.bbox();
    if (x.kind() == Kind::Text && !b.empty()) {
        const auto &t = static_cast<const Text &>(x);
        const QString line = text_plain(t.TextString());
        // Any reader narrows a text by its width factor as ours does.
        const double more =
            (wide_advance(line, t.height) - text_width_estimate(line, t.height)) * t.width_factor;
        // The whole difference goes on each side: 20 against 16 at width factor 0.5 adds 2 left
        // and 2 right.
        if (more > 0) {
            b.x0 -= more;
            b.x1 += more;
        }
    }
    return b;
}

bool is_border(const Entity &e)
{
    return e.kind() == Kind::Line && e.Layer() == u"图框" && e.Lineweight() == 70;
}

void TextGrid::clear()
{
    // Ids start again from 0, yet the query stamps may stay: each query takes a new stamp, so old
    // marks do not match it.
    m_grid = dimlayout::BoxGrid(kCell);
    m_all.clear();
    m_live.clear();
}

void TextGrid::add(const Text &t)
{
    // The id indexes m_all and m_live alike, so both grow even for an empty box, which stays out
    // of the grid and is never found.
    const auto id = uint32_t(m_all.size());
    m_all.push_back(t);
    m_live.push_back(1);
    if (!t.box.empty())
        m_grid.add(t.box, id);
}

void TextGrid::remove(size_t slot)
{
    // Only the flag drops, as the grid still holds the ids and erasing would shift them. A text
    // added later under the same slot gets a new id and is live.
    for (size_t k = 0; k < m_all.size(); ++k)
        if (m_all[k].slot == slot)
            m_live[k] = 0;
}

}  // namespace vm::cad
