/*
 * Holds the longer arithmetic of the drawing layer. Wide gives a number an exponent of its own, so
 * products and differences keep their size until value() folds them into one double. Affine builds
 * and composes the transforms that Box::mapped applies to corners. Nothing here keeps state
 * between calls.
 */
#include "cad/geom.h"

#include <algorithm>

#include "cad/errors.h"

namespace vm::cad {

Point Point::from(const std::vector<double> &xyz)
{
    if (xyz.size() != 3)
        throw CadError(QStringLiteral("a point needs exactly three coordinates (x, y, z), got %1")
                           .arg(xyz.size()));
    Point p(xyz[0], xyz[1], xyz[2]);
    if (!p.finite())
        throw CadError(QStringLiteral("a point coordinate is not a finite number"));
    return p;
}

Wide::Wide(double mantissa, long exponent)
{
    // Zero, infinities and NaN have no normal form, so they keep exponent 0 and the other methods
    // test m for them. Any other number is normalized: 12 becomes 0.75 · 2^4.
    if (mantissa == 0 || !std::isfinite(mantissa)) {
        m = mantissa;
        e = 0;
        return;
    }
    int k = 0;
    m = std::frexp(mantissa, &k);
    e = exponent + k;
}

Wide Wide::operator-(const Wide &o) const
{
    // A finite side counts as 0 here: infinity less 5 stays infinite, infinity less infinity is
    // NaN.
    if (!std::isfinite(m) || !std::isfinite(o.m))
        return Wide((std::isfinite(m) ? 0.0 : m) - (std::isfinite(o.m) ? 0.0 : o.m));
    if (o.m == 0)
        return *this;
    if (m == 0)
        return {-o.m, o.e};
    // Both on the larger exponent: the smaller one only loses bits it could not have given.
    const long top = std::max(e, o.e);
    // Shifted down by 2200 places a mantissa is already 0, so the cap changes no result and keeps
    // the int conversion in range.
    const auto shift = [](long d) { return int(std::max(d, -2200L)); };
    return {std::ldexp(m, shift(e - top)) - std::ldexp(o.m, shift(o.e - top)), top};
}

Wide Wide::sqrt_abs() const
{
    const double a = std::fabs(m);
    if (a == 0 || !std::isfinite(a))
        return Wide(std::sqrt(a));
    // An even exponent halves exactly.
    const long odd = e % 2 != 0 ? 1 : 0;
    // An odd exponent lends one power to the mantissa: 4 is 0.5 · 2^3, giving √1 · 2^1 = 2.
    return {std::sqrt(std::ldexp(a, int(odd))), (e - odd) / 2};
}

double Wide::value() const
{
    if (m == 0 || !std::isfinite(m))
        return m;
    return std::ldexp(m, int(std::clamp(e, -2200L, 2200L)));
}

double normalize_angle(double a)
{
    double r = std::fmod(a, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    // A tiny negative angle such as -1e-20 becomes exactly 2π in the addition above, which the
    // half-open range excludes.
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

Affine Affine::operator*(const Affine &o) const
{
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.e = a * o.e + c * o.f + e;
    r.f = b * o.e + d * o.f + f;
    return r;
}

Affine Affine::insert(const Point &base, const Point &at, double sx, double sy, double rotation)
{
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    Affine t;
    t.a = cs * sx;
    t.b = sn * sx;
    t.c = -sn * sy;
    t.d = cs * sy;
    t.e = at.x - (t.a * base.x + t.c * base.y);
    t.f = at.y - (t.b * base.x + t.d * base.y);
    return t;
}

Affine Affine::scaling(const Point &base, double f)
{
    Affine t;
    t.a = f;
    t.d = f;
    t.e = base.x * (1 - f);
    t.f = base.y * (1 - f);
    return t;
}

Box Box::mapped(const Affine &t) const
{
    Box r;
    if (empty())
        return r;
    // A rotation can bring any corner to the outside, so two opposite ones would not do.
    r.add(t.map(Point(x0, y0)));
    r.add(t.map(Point(x1, y0)));
    r.add(t.map(Point(x0, y1)));
    r.add(t.map(Point(x1, y1)));
    return r;
}

bool segment_crosses(const Point &a, const Point &b, const Box &box)
{
    // Clipped against the four sides in turn.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: on it or beyond it, no part of the segment is inside.
        if (p[i] == 0) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equality is a mere touch: (0,2)–(2,0) meets the box 0..1 only at (1,1), where t0 = t1 =
        // 0.5.
        if (t0 >= t1)
            return false;
    }
    return true;
}

}  // namespace vm::cad
