#pragma once
// Points, 2-D affine transforms and boxes of the drawing layer. Coordinates are model-space
// millimetres (mole fractions in the tab-4 diagram); z is carried but drawings are flat.
#include <QString>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace vm::cad {

struct Point {
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr Point() = default;
    constexpr Point(double x_, double y_, double z_ = 0.0) : x(x_), y(y_), z(z_) {}
    // A point from exactly three numbers, as the CAD application takes it; anything else
    // (two numbers, four, a non-finite value) is refused with CadError.
    static Point from(const std::vector<double> &xyz);
    static Point from(std::initializer_list<double> xyz) { return from(std::vector<double>(xyz)); }

    Point operator+(const Point &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point operator-(const Point &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point operator*(double f) const { return {x * f, y * f, z * f}; }
    bool operator==(const Point &o) const { return x == o.x && y == o.y && z == o.z; }
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline double dot(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y; }
inline double cross(const Point &a, const Point &b) { return a.x * b.y - a.y * b.x; }
inline double length(const Point &a) { return std::hypot(a.x, a.y); }
inline Point perp(const Point &a) { return {-a.y, a.x, 0.0}; }
inline double distance(const Point &a, const Point &b) { return length(b - a); }
// Scaling about a base point, the way ScaleEntity moves a point.
inline Point scaled(const Point &p, const Point &base, double f)
{
    return {base.x + (p.x - base.x) * f, base.y + (p.y - base.y) * f, base.z + (p.z - base.z) * f};
}

// A number as a double and a binary exponent of its own (m · 2^e), so that a size made of
// several factors is rounded to a double once, at the end: a scale of 1e-300 in one of 1e-300
// is 1e-600, 0 as a double, and 1e160 · 1e160 / 1e160 stays 1e160, however the factors are
// grouped. Where no step leaves the double range, each operation rounds as the plain one does.
struct Wide {
    double m = 0.0;  // 0, ±[0.5, 1), or not finite
    long e = 0;
    Wide() = default;
    explicit Wide(double v) : Wide(v, 0) {}
    Wide(double mantissa, long exponent);  // normalized
    Wide operator*(const Wide &o) const { return {m * o.m, e + o.e}; }
    Wide operator/(const Wide &o) const { return {m / o.m, e - o.e}; }
    Wide operator-(const Wide &o) const;
    Wide abs() const { return {std::fabs(m), e}; }
    // The square root of the magnitude.
    Wide sqrt_abs() const;
    // The nearest double: 0 below the smallest one, infinite past the largest.
    double value() const;
};
// A size times a factor, rounded once.
inline double times(double size, const Wide &f) { return (Wide(size) * f).value(); }

inline Wide cross_wide(const Point &a, const Point &b)
{
    return Wide(a.x) * Wide(b.y) - Wide(a.y) * Wide(b.x);
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Angle in [0, 2π).
double normalize_angle(double a);

// x' = a*x + c*y + e, y' = b*x + d*y + f (QTransform's layout, kept plain for speed).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point map(const Point &p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f, p.z}; }
    Point map_vector(const Point &v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, 0.0}; }
    double det() const { return a * d - b * c; }
    // this ∘ o: first o, then this.
    Affine operator*(const Affine &o) const;
    // Block insertion: scale, then rotate, then move to the insertion point (base point removed first).
    static Affine insert(const Point &base, const Point &at, double sx, double sy, double rotation);
    static Affine scaling(const Point &base, double f);
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    // Mean linear scale, used for text heights and arrow sizes under a transform. Sizes take
    // the Wide one, which neither under- nor overflows in the determinant's products.
    double mean_scale() const { return std::sqrt(std::fabs(det())); }
    Wide det_wide() const { return Wide(a) * Wide(d) - Wide(b) * Wide(c); }
    Wide mean_scale_wide() const { return det_wide().sqrt_abs(); }
};

struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
    void add(const Point &p)
    {
        if (p.x < x0)
            x0 = p.x;
        if (p.x > x1)
            x1 = p.x;
        if (p.y < y0)
            y0 = p.y;
        if (p.y > y1)
            y1 = p.y;
    }
    void add(const Box &b)
    {
        if (!b.empty()) {
            add(Point(b.x0, b.y0));
            add(Point(b.x1, b.y1));
        }
    }
    double width() const { return empty() ? 0.0 : x1 - x0; }
    double height() const { return empty() ? 0.0 : y1 - y0; }
    Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2, 0.0}; }
    Box mapped(const Affine &t) const;
};

// Whether the segment a–b passes through the inside of the box (along an edge or through a
// corner it does not).
bool segment_crosses(const Point &a, const Point &b, const Box &box);

// The part of a text's height by which its box is shrunk on each side when lines are looked
// for in it: a line that only grazes its edge does not strike it through. Tab 1's arrangement
// and fit test judge every text of the elevation so (the sheet kit's graze_box); the tray
// sheet keeps the lines not a text's own farther off, 0.3 or 0.5 text heights beyond its box
// (the kit's strike_box), and judges by kGraze only a text's own leader. The chain rule of
// dimension texts judges by ink_reach instead, as the printed sheet shows a line touching.
inline constexpr double kGraze = 0.12;

// How near a line may come to a text's estimated box (text_box, text_width_estimate) before
// the printed sheet shows it touching the text's ink, at 300 dpi: the box grown by what the
// glyphs can overrun it, the line's half weight and 0.1 mm of air (a pixel, so that ink
// touching diagonally is not clear). Glyphs overrun the box by about 0.03 of the text's
// height at most for digits and capitals, by up to 0.25 for descenders and CJK. Lengths
// are sheet millimetres, as the reduced drawings are drawn; line weights too (the dimension
// layer 标注 and the centre lines 0.18 mm, the frame 0.25, outlines 0.5).
inline constexpr double kOvershootPlain = 0.04, kOvershootAny = 0.25;
inline constexpr double kInkAir = 0.1;
inline double ink_reach(double text_height, double line_weight, double overshoot = kOvershootPlain)
{
    return overshoot * text_height + line_weight / 2 + kInkAir;
}
// The overshoot of a text's glyphs: kOvershootPlain when it holds only digits, capitals,
// blanks and . , + - %, else kOvershootAny.
inline double glyph_overshoot(const QString &plain)
{
    for (const QChar c : plain) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == ' ' || u == '.' ||
                        u == ',' || u == '+' || u == '-' || u == '%';
        if (!ok)
            return kOvershootAny;
    }
    return kOvershootPlain;
}

}  // namespace vm::cad
