#include "cad/strokes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "cad/document.h"
#include "cad/entities.h"

namespace vm::cad {

namespace {

// Chords of an arc of radius r through `sweep` radians that stay within tol of it.
int chords(double r, double sweep, double tol)
{
    if (!(r > tol) || !std::isfinite(r))
        return 1;
    const double step = 2 * std::acos(1 - tol / r);
    return std::clamp(int(std::ceil(std::fabs(sweep) / step)), 1, 512);
}

void arc(const Point &c, double r, double a0, double sweep, double tol, const Affine *t,
         std::vector<Segment> &out)
{
    const int n = chords(r, sweep, tol);
    Point prev = c + Point(r * std::cos(a0), r * std::sin(a0));
    for (int k = 1; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        const Point p = c + Point(r * std::cos(a), r * std::sin(a));
        out.push_back(t ? Segment{t->map(prev), t->map(p)} : Segment{prev, p});
        prev = p;
    }
}

void put(const Point &a, const Point &b, const Affine *t, std::vector<Segment> &out)
{
    out.push_back(t ? Segment{t->map(a), t->map(b)} : Segment{a, b});
}

// An arc kept as a curve where the placement keeps circles round (no shear, equal scales).
bool as_curve(const Point &c, double r, double a0, double sweep, const Affine *t,
              std::vector<Curve> *curves)
{
    if (!curves)
        return false;
    if (!t) {
        curves->push_back({c, r, a0, sweep});
        return true;
    }
    const Point ux = t->map_vector(Point(1, 0)), uy = t->map_vector(Point(0, 1));
    const double sx = length(ux), sy = length(uy);
    if (sx <= 0 || std::fabs(sx - sy) > 1e-9 * sx || std::fabs(dot(ux, uy)) > 1e-9 * sx * sy)
        return false;
    const double turn = std::atan2(ux.y, ux.x);
    if (t->det() > 0) {
        curves->push_back({t->map(c), r * sx, a0 + turn, sweep});
    } else {  // mirrored: the arc runs the other way
        curves->push_back({t->map(c), r * sx, turn - a0 - sweep, sweep});
    }
    return true;
}

void strokes_in(const Entity &e, double tol, ChainPlaces &places, const Affine *t, int depth,
                std::vector<Segment> &out, std::vector<Curve> *curves)
{
    switch (e.kind()) {
    case Kind::Line: {
        const auto &l = static_cast<const Line &>(e);
        put(l.start, l.end, t, out);
        break;
    }
    case Kind::Circle: {
        const auto &c = static_cast<const Circle &>(e);
        if (!as_curve(c.center, c.radius, 0, kTwoPi, t, curves))
            arc(c.center, c.radius, 0, kTwoPi, tol, t, out);
        break;
    }
    case Kind::Arc: {
        const auto &a = static_cast<const Arc &>(e);
        if (!as_curve(a.center, a.radius, a.start_angle, a.TotalAngle(), t, curves))
            arc(a.center, a.radius, a.start_angle, a.TotalAngle(), tol, t, out);
        break;
    }
    case Kind::Ellipse: {
        const auto &el = static_cast<const Ellipse &>(e);
        const double r = length(el.major);
        const int n = chords(r, el.sweep(), tol * std::min(1.0, std::max(el.ratio, 1e-3)));
        Point prev = el.point_at(el.start_param);
        for (int k = 1; k <= n; ++k) {
            const Point p = el.point_at(el.start_param + el.sweep() * k / n);
            put(prev, p, t, out);
            prev = p;
        }
        break;
    }
    case Kind::Polyline: {
        const auto &pl = static_cast<const Polyline &>(e);
        const size_t n = pl.vertices.size();
        const size_t segs = pl.closed ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < segs; ++i) {
            const Point a = pl.vertices[i], c = pl.vertices[(i + 1) % n];
            const double bu = i < pl.bulges.size() ? pl.bulges[i] : 0.0;
            const double chord = distance(a, c);
            if (std::fabs(bu) <= 1e-9 || chord <= 0) {
                put(a, c, t, out);
                continue;
            }
            // An arc piece: included angle 4·atan(bulge).
            const double th = 4 * std::atan(bu);
            const double r = chord / (2 * std::sin(th / 2));
            const Point dir = (c - a) * (1.0 / chord);
            const Point ctr = (a + c) * 0.5 + perp(dir) * (r * std::cos(th / 2));
            const double a0 = std::atan2(a.y - ctr.y, a.x - ctr.x);
            if (!as_curve(ctr, std::fabs(r), th >= 0 ? a0 : a0 + th, std::fabs(th), t, curves))
                arc(ctr, std::fabs(r), a0, th, tol, t, out);
        }
        break;
    }
    case Kind::DimAligned:
    case Kind::DimRotated: {
        const auto &d = static_cast<const Dimension &>(e);
        const size_t from = out.size();
        strokes_of(layout_dimension(d, places.of(d)), out);
        if (t)
            for (size_t i = from; i < out.size(); ++i)
                out[i] = {t->map(out[i].a), t->map(out[i].b)};
        break;
    }
    case Kind::MLeader: {
        const size_t from = out.size();
        strokes_of(layout_mleader(static_cast<const MLeader &>(e)), out);
        if (t)
            for (size_t i = from; i < out.size(); ++i)
                out[i] = {t->map(out[i].a), t->map(out[i].b)};
        break;
    }
    case Kind::BlockReference: {
        const auto &r = static_cast<const BlockReference &>(e);
        if (!r.block || depth > 8)
            break;
        const Affine here = t ? *t * r.placement() : r.placement();
        // Chords of the block's curves within tol once placed.
        const double s = here.mean_scale();
        const double inner = s > 0 ? tol / s : tol;
        for (const Entity *x : *r.block)
            if (!x->erased())
                strokes_in(*x, inner, places, &here, depth + 1, out, curves);
        break;
    }
    case Kind::Text:
    case Kind::MText:
        break;
    }
}

}  // namespace

void strokes_of(const Entity &e, double tol, ChainPlaces &places, std::vector<Segment> &out,
                std::vector<Curve> *curves)
{
    strokes_in(e, tol, places, nullptr, 0, out, curves);
}

namespace {

bool strictly_inside(const Point &p, const Box &b)
{
    return p.x > b.x0 && p.x < b.x1 && p.y > b.y0 && p.y < b.y1;
}

}  // namespace

bool curve_crosses(const Curve &c, const Box &b)
{
    // A box without an inside holds no stroke; neither does a flat one.
    if (!(b.x0 < b.x1 && b.y0 < b.y1) || !(c.r > 0))
        return false;
    // The nearest and farthest points of the box from the centre bound the circle's reach;
    // a whole circle between them passes through the box's inside.
    const double nx = std::clamp(c.c.x, b.x0, b.x1), ny = std::clamp(c.c.y, b.y0, b.y1);
    const double near = std::hypot(nx - c.c.x, ny - c.c.y);
    const double fx = std::max(std::fabs(b.x0 - c.c.x), std::fabs(b.x1 - c.c.x)),
                 fy = std::max(std::fabs(b.y0 - c.c.y), std::fabs(b.y1 - c.c.y));
    const double far = std::hypot(fx, fy);
    if (!(near < c.r && c.r < far))
        return false;
    if (c.sweep >= kTwoPi - 1e-12)
        return true;
    // Where the arc meets the box's edges (touching or crossing), and its ends, as angles from
    // its start: between two of them it lies wholly inside the box or wholly outside, so the
    // middle of each piece tells. An end on an edge, a corner or a touching point is then no
    // crossing of itself.
    double at[10];
    int n = 0;
    at[n++] = 0;
    at[n++] = c.sweep;
    const auto meet = [&](double dx, double dy) {
        double t = std::fmod(std::atan2(dy, dx) - c.a0, kTwoPi);
        if (t < 0)
            t += kTwoPi;
        if (t < c.sweep)
            at[n++] = t;
    };
    for (const double x : {b.x0, b.x1}) {
        const double dx = x - c.c.x, h2 = c.r * c.r - dx * dx;
        if (h2 < 0)
            continue;
        const double h = std::sqrt(h2);
        for (const double dy : {-h, h})
            if (c.c.y + dy >= b.y0 && c.c.y + dy <= b.y1)
                meet(dx, dy);
    }
    for (const double y : {b.y0, b.y1}) {
        const double dy = y - c.c.y, h2 = c.r * c.r - dy * dy;
        if (h2 < 0)
            continue;
        const double h = std::sqrt(h2);
        for (const double dx : {-h, h})
            if (c.c.x + dx >= b.x0 && c.c.x + dx <= b.x1)
                meet(dx, dy);
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && at[j] < at[j - 1]; --j)
            std::swap(at[j], at[j - 1]);
    for (int i = 0; i + 1 < n; ++i) {
        if (!(at[i + 1] > at[i]))
            continue;
        const double m = c.a0 + (at[i] + at[i + 1]) / 2;
        if (strictly_inside(c.c + Point(c.r * std::cos(m), c.r * std::sin(m)), b))
            return true;
    }
    return false;
}

void strokes_of(const Annotation &a, std::vector<Segment> &out)
{
    if (out.empty())  // one annotation's strokes in one go; appends keep their growth
        out.reserve(a.lines.size() + 3 * a.arrows.size());
    for (const auto &l : a.lines)
        out.push_back({l[0], l[1]});
    for (const auto &tri : a.arrows)
        for (size_t i = 0; i < 3; ++i)
            out.push_back({tri[i], tri[(i + 1) % 3]});
}

Box shrunk(const Box &b, double by)
{
    if (b.empty())
        return b;
    Box s = b;
    s.x0 += by;
    s.y0 += by;
    s.x1 -= by;
    s.y1 -= by;
    if (s.x0 > s.x1)
        s.x0 = s.x1 = (b.x0 + b.x1) / 2;
    if (s.y0 > s.y1)
        s.y0 = s.y1 = (b.y0 + b.y1) / 2;
    return s;
}

StrokeGrid::StrokeGrid(double cell)
    : m_cell(cell > 0 && std::isfinite(cell) ? cell : 5.0), m_grid(m_cell)
{}

namespace {

bool finite(const Segment &s)
{
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) &&
           std::isfinite(s.b.y);
}

Box box_of(const Segment &s)
{
    Box b;
    b.add(s.a);
    b.add(s.b);
    return b;
}

}  // namespace

void StrokeGrid::add_run(uint32_t first, uint32_t end, const Box &b)
{
    m_runs.push_back({first, end, b});
    m_grid.add(b, uint32_t(m_runs.size() - 1));
}

void StrokeGrid::add(const Segment &s, uint32_t owner) { add(&s, 1, owner); }

void StrokeGrid::add(const std::vector<Segment> &s, uint32_t owner)
{
    add(s.data(), s.size(), owner);
}

void StrokeGrid::add(const Segment *s, size_t n, uint32_t owner)
{
    // Pieces one after the other go together while their box stays within a cell; a longer
    // piece goes alone, in the cells it passes through.
    const auto fits = [&](const Box &b) { return b.width() <= m_cell && b.height() <= m_cell; };
    uint32_t from = uint32_t(m_items.size());
    Box run;  // of the pieces from `from` on
    const auto close = [&] {
        if (!run.empty())
            add_run(from, uint32_t(m_items.size()), run);
        from = uint32_t(m_items.size());
        run = Box();
    };
    for (const Segment &x : std::span(s, n)) {
        if (!finite(x))
            continue;
        const Box b = box_of(x);
        if (!fits(b)) {
            close();
            m_items.push_back({x, owner});
            m_runs.push_back({from, from + 1, b});
            m_grid.add_segment(x.a, x.b, uint32_t(m_runs.size() - 1));
            from = uint32_t(m_items.size());
            continue;
        }
        Box with = run;
        with.add(b);
        if (!fits(with)) {
            close();
            with = b;
        }
        m_items.push_back({x, owner});
        run = with;
    }
    close();
}

void StrokeGrid::add(const Curve &c, uint32_t owner)
{
    if (!std::isfinite(c.c.x) || !std::isfinite(c.c.y) || !std::isfinite(c.r))
        return;
    const auto id = uint32_t(m_items.size());
    const Point lo = c.c - Point(c.r, c.r), hi = c.c + Point(c.r, c.r);
    m_items.push_back({{lo, hi}, owner, int(m_curves.size())});
    m_curves.push_back(c);
    m_seen.push_back(0);
    // The arc is a run of its own, its box no bar (the arc tells its own crossing).
    m_runs.push_back({id, id + 1, Box{-INFINITY, -INFINITY, INFINITY, INFINITY}});
    const auto run = uint32_t(m_runs.size() - 1);
    // Only its rim crosses a box: it goes in the cells the rim passes through, by chords a
    // cell long or less and of half a turn at most, each widened by 1.5 times the most the rim
    // bows away from it (more than the √2 times needed, as the grid widens a line along its
    // rows or columns, not square to it).
    const double sweep = std::min(std::fabs(c.sweep), kTwoPi);
    const double n = std::max(std::ceil(sweep * c.r / m_cell), std::ceil(sweep / kPi));
    if (!(c.r > 0) || !(n <= 4096)) {
        m_grid.add({lo.x, lo.y, hi.x, hi.y}, run);
        return;
    }
    const int k = std::max(1, int(n));
    const double step = sweep / k, bow = c.r * (1 - std::cos(step / 2));
    const double half = 1.5 * bow + 1e-9 * c.r;
    Point prev = c.c + Point(c.r * std::cos(c.a0), c.r * std::sin(c.a0));
    for (int i = 1; i <= k; ++i) {
        const double a = c.a0 + step * i;
        const Point p = c.c + Point(c.r * std::cos(a), c.r * std::sin(a));
        m_grid.add_segment(prev, p, run, half);
        prev = p;
    }
}

}  // namespace vm::cad
