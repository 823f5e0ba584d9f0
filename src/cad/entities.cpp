/*
 * Implements the drawing entities: property access with validation, bounding boxes, and behaviour
 * under scaling and general affine transforms. The validating setters call check_alive first and
 * store only after the value has passed, so a refused value leaves the entity as it was. Geometry
 * changes go through transform, which works in place and keeps the type, or through transformed,
 * which returns a new entity and may change the type, as when a circle becomes an ellipse.
 * ScaleEntity and BlockReference::Explode ask whether the result would be sound before they touch
 * the drawing. Entities hold indices and pointers into their document's tables, so layer and line
 * type names resolve only through an owner.
 */
#include "cad/entities.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "cad/blockgraph.h"
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "core/textnum.h"

namespace vm::cad {

namespace {
// Counting starts at 1, so the id 0 that a copied entity begins with does not clash with one
// handed out here.
std::atomic<qint64> g_next_id{1};

bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

bool all_finite(std::initializer_list<double> v)
{
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

void need_finite_rotation(double r)
{
    if (!std::isfinite(r))
        throw CadError(QStringLiteral("the rotation angle is not a finite number"));
}

// True for a rotation with uniform scale (a = d, b = -c) or the same with a mirror (a = -d, b =
// c). Scaling x by 2 and y by 3 fails both tests: |2 - 3| = 1 and |2 + 3| = 5.
bool similarity(const Affine &t)
{
    const double s =
        std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.c), std::fabs(t.d), 1e-300});
    // The tolerance is relative to the largest entry, so very small and very large transforms are
    // judged alike. The 1e-300 floor keeps it above zero, so an all-zero matrix passes as a
    // similarity.
    const double eps = 1e-9 * s;
    return (std::fabs(t.a - t.d) < eps && std::fabs(t.b + t.c) < eps) ||
           (std::fabs(t.a + t.d) < eps && std::fabs(t.b - t.c) < eps);
}

double angle_of(const Point &v) { return normalize_angle(std::atan2(v.y, v.x)); }

// Counterclockwise sweep from s to e, above 0 and up to a full turn. From 3*pi/2 to pi/2, fmod
// gives -pi, which becomes pi.
double sweep_of(double s, double e)
{
    double d = std::fmod(e - s, kTwoPi);
    if (d < 0)
        d += kTwoPi;
    // Coinciding ends mean a full turn, not an empty one. Arc::transform and Ellipse::transform
    // rely on this when they store equal ends for a closed curve.
    if (d <= 1e-12)
        d += kTwoPi;
    return d;
}

// New direction, height factor and width factor of text under a transform. The factors
// stay Wide until they meet the sizes they scale: the height factor is the determinant over
// the length of the mapped baseline, a product of two scales.
void text_frame(const Affine &t, double rotation, double &new_rot, Wide &hfac, Wide &wfac)
{
    // With rotation 0, x scaled by 2 and y by 3: vx = (2,0), vy = (0,3), the cross product is 6,
    // so hfac = 6/2 = 3 and wfac = 2/3. The text grows 3 times in height and 3 * 2/3 = 2 times in
    // length.
    const Point vx = t.map_vector(Point(std::cos(rotation), std::sin(rotation)));
    const Point vy = t.map_vector(Point(-std::sin(rotation), std::cos(rotation)));
    const double lx = length(vx);
    new_rot = lx > 0 ? normalize_angle(std::atan2(vx.y, vx.x)) : rotation;
    // The absolute value drops a mirror's sign, so the height stays positive. A baseline flattened
    // to length 0 keeps its rotation with hfac 1 and wfac 0, which Text::vanished then reports as
    // a width factor of 0.
    hfac = lx > 0 ? cross_wide(vx, vy).abs() / Wide(lx) : Wide(1.0);
    wfac = hfac.m > 0 ? Wide(lx) / hfac : Wide(1.0);
}

// The largest binary exponent among the transform's linear entries (0 when all are 0).
int linear_exponent(const Affine &t)
{
    const double top = std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.c), std::fabs(t.d)});
    // ilogb has no usable exponent for 0 or infinity, so those leave the caller's values
    // unshifted.
    return top > 0 && std::isfinite(top) ? std::ilogb(top) : 0;
}

const int kLineweights[] = {-3, -2, -1, 0,  5,  9,  13,  15,  18,  20,  25,  30,  35, 40,
                            50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}  // namespace

// ---------------------------------------------------------------- Entity

Entity::~Entity() = default;

// A copy belongs to no block, has no id and is alive even when its source was erased. It keeps the
// layer and line type as indices, which mean the same thing only within the same document's
// tables.
Entity::Entity(const Entity &o)
    : m_owner(nullptr), m_id(0), m_layer(o.m_layer), m_color(o.m_color), m_linetype(o.m_linetype),
      m_lineweight(o.m_lineweight), m_erased(false)
{}

// Relaxed order is enough: the ids need only be distinct and do not publish other data between
// threads.
qint64 next_object_id() { return g_next_id.fetch_add(1, std::memory_order_relaxed); }

// The casts here and in EntityName rest on kind() matching the real class, so a new class needs
// its own Kind and a case in both switches.
const char *dxf_type(const Entity &e)
{
    switch (e.kind()) {
    case Kind::Line:
        return "LINE";
    case Kind::Circle:
        return "CIRCLE";
    case Kind::Arc:
        return "ARC";
    case Kind::Ellipse:
        return "ELLIPSE";
    case Kind::Polyline:
        return static_cast<const Polyline &>(e).lightweight ? "LWPOLYLINE" : "POLYLINE";
    case Kind::Text:
        return "TEXT";
    case Kind::MText:
        return "MTEXT";
    case Kind::DimAligned:
    case Kind::DimRotated:
        return "DIMENSION";
    case Kind::MLeader:
        return "LEADER";
    case Kind::BlockReference:
        return "INSERT";
    }
    return "entity";
}

QString Entity::EntityName() const
{
    switch (kind()) {
    case Kind::Line:
        return QStringLiteral("AcDbLine");
    case Kind::Circle:
        return QStringLiteral("AcDbCircle");
    case Kind::Arc:
        return QStringLiteral("AcDbArc");
    case Kind::Ellipse:
        return QStringLiteral("AcDbEllipse");
    case Kind::Polyline:
        return static_cast<const Polyline *>(this)->lightweight ? QStringLiteral("AcDbPolyline")
                                                                : QStringLiteral("AcDb2dPolyline");
    case Kind::Text:
        return QStringLiteral("AcDbText");
    case Kind::MText:
        return QStringLiteral("AcDbMText");
    case Kind::DimAligned:
        return QStringLiteral("AcDbAlignedDimension");
    case Kind::DimRotated:
        return QStringLiteral("AcDbRotatedDimension");
    case Kind::MLeader:
        return QStringLiteral("AcDbMLeader");
    case Kind::BlockReference:
        return QStringLiteral("AcDbBlockReference");
    }
    return QString();
}

// Null while no block owns the entity, as with a fresh copy, so callers test the result before
// use.
Document *Entity::document() const { return m_owner ? m_owner->document() : nullptr; }

// An entity without an owner passes once it is known not to be erased, since there is no document
// that could be closed.
void Entity::check_alive() const
{
    if (m_erased)
        throw CadError(QStringLiteral("the object was erased"));
    if (Document *d = document())
        d->check_open();
}

// Throws on every call, which is why the default getters built on it have no return statement.
void Entity::no_member(const char *member) const
{
    throw CadError(QStringLiteral("%1 has no member %2").arg(EntityName(), QLatin1String(member)));
}

QString Entity::Layer() const
{
    check_alive();
    const Document *d = document();
    // An entity without a document, or with an index outside the layer table, reads as being on
    // layer "0" and does not throw.
    if (!d || m_layer < 0 || m_layer >= d->layers().Count())
        return QStringLiteral("0");
    return d->layers().table.at(m_layer).name;
}

void Entity::Layer(const QString &name)
{
    check_alive();
    Document *d = document();
    // Without a document the index stays -1 and the throw below is taken, so d is not null by the
    // time touch() is called.
    const int i = d ? d->layers().table.index_of(name) : -1;
    if (i < 0)
        throw CadError(QStringLiteral("the drawing has no layer \"%1\"").arg(name));
    m_layer = i;
    d->touch();
}

void Entity::Color(int aci)
{
    check_alive();
    // 256 is a legal value, so the range does not fit in a byte; hence the 16-bit field.
    if (aci < 0 || aci > 256)
        throw CadError(QStringLiteral("colour index %1 is out of range 0..256").arg(aci));
    m_color = std::int16_t(aci);
    if (Document *d = document())
        d->touch();
}

QString Entity::Linetype() const
{
    check_alive();
    // -1 and -2 are reserved markers and must be handled before the table lookup, where they would
    // be used as positions.
    if (m_linetype == -1)
        return QStringLiteral("ByLayer");
    if (m_linetype == -2)
        return QStringLiteral("ByBlock");
    const Document *d = document();
    return d ? d->linetypes().table.at(m_linetype).name : QStringLiteral("ByLayer");
}

void Entity::Linetype(const QString &name)
{
    check_alive();
    // The two reserved names are matched without regard to case and before the table, so they work
    // without a document. A named line type needs one.
    if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0) {
        m_linetype = -1;
        return;
    }
    if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0) {
        m_linetype = -2;
        return;
    }
    const Document *d = document();
    const int i = d ? d->linetypes().table.index_of(name) : -1;
    if (i < 0)
        throw CadError(QStringLiteral("the line type \"%1\" is not loaded").arg(name));
    m_linetype = i;
}

void Entity::Lineweight(int w)
{
    check_alive();
    if (std::find(std::begin(kLineweights), std::end(kLineweights), w) == std::end(kLineweights))
        throw CadError(QStringLiteral("%1 is not a valid line weight").arg(w));
    m_lineweight = std::int16_t(w);
}

void Entity::ScaleEntity(const Point &base, double factor)
{
    check_alive();
    if (!base.finite())
        throw CadError(QStringLiteral("the base point is not a finite point"));
    if (!finite_positive(factor))
        throw CadError(QStringLiteral("the scale factor must be a positive number"));
    // scale_fault is asked before anything changes, so a refusal leaves the entity untouched. Its
    // text completes the message, and an empty string means the scaling may go ahead.
    if (const QString fault = scale_fault(base, factor); !fault.isEmpty())
        throw CadRefusal(QStringLiteral("scaled by %1, the %2 would have %3; it is left as it was")
                             .arg(vm::float_text(factor), QLatin1String(dxf_type(*this)), fault));
    scale_self(base, factor);
    if (Document *d = document())
        d->touch();
}

// The default takes the general route through transform. Kinds such as Polyline, Text and
// BlockReference override it to multiply their sizes by f directly, which needs no scale worked
// out from a matrix.
void Entity::scale_self(const Point &base, double f) { transform(Affine::scaling(base, f)); }

// Returns the words that finish a sentence such as "would have a height of 0", or an empty string
// when the entity is sound. Finiteness is tested first, so a NaN is not reported as a size of 0.
QString Entity::unsound() const
{
    if (!finite())
        return QStringLiteral("a coordinate or size that is not a finite number");
    if (const char *size = vanished())
        return QStringLiteral("a %1 of 0").arg(QLatin1String(size));
    return {};
}

// Only marks the entity: it stays in its owner's list, so readers of that list must skip erased
// entries, as Explode does. A second call throws in check_alive, so m_live is not lowered twice.
void Entity::Delete()
{
    check_alive();
    m_erased = true;
    if (m_owner) {
        --m_owner->m_live;
        m_owner->document()->touch();
    }
}

// Defaults for the members that only some kinds have. A kind without its own version ends up in
// no_member, whose message names the class and the member.
QString Entity::TextString() const { no_member("TextString"); }
void Entity::TextString(const QString &) { no_member("TextString"); }
double Entity::Height() const { no_member("Height"); }
void Entity::Height(double) { no_member("Height"); }
double Entity::TextHeight() const { no_member("TextHeight"); }
void Entity::TextHeight(double) { no_member("TextHeight"); }
QString Entity::Name() const { no_member("Name"); }
std::vector<Entity *> Entity::Explode() { no_member("Explode"); }

// Leaves this entity unchanged. Circle and Arc replace it because the result of a transform may
// need another type, which transform cannot give in place.
std::unique_ptr<Entity> Entity::transformed(const Affine &t) const
{
    auto c = clone();
    c->transform(t);
    return c;
}

// ---------------------------------------------------------------- Line

bool Line::finite() const { return start.finite() && end.finite(); }

Box Line::bbox() const
{
    Box b;
    b.add(start);
    b.add(end);
    return b;
}

// ---------------------------------------------------------------- Circle

bool Circle::finite() const { return center.finite() && std::isfinite(radius); }

Box Circle::bbox() const
{
    Box b;
    b.add(Point(center.x - radius, center.y - radius));
    b.add(Point(center.x + radius, center.y + radius));
    return b;
}

namespace {
// A circle or an arc under a transform that is not a similarity is an ellipse (or an arc of
// one) with the source's layer, colour, line type and weight.
std::unique_ptr<Entity> ellipse_of(const Entity &source, const Point &center, double radius,
                                   const Affine &t, const double *start = nullptr,
                                   const double *end = nullptr)
{
    // A ratio of 1 with the major axis along x makes each ellipse parameter equal to the circle's
    // angle, so an arc's angles can be passed on as they are. The shape is bent only afterwards,
    // by Ellipse::transform.
    auto e = std::make_unique<Ellipse>(center, Point(radius, 0), 1.0);
    e->set_layer_index(source.layer_index());
    e->set_color_raw(source.Color());
    e->set_linetype_index(source.linetype_index());
    e->set_lineweight_raw(source.Lineweight());
    if (start && end)
        e->set_parameters(*start, *end);
    e->transform(t);
    return e;
}
}  // namespace

std::unique_ptr<Entity> Circle::transformed(const Affine &t) const
{
    if (similarity(t))
        return Entity::transformed(t);
    return ellipse_of(*this, center, radius, t);
}

// Works in place, so the circle stays a circle: under unequal scales the radius takes the mean
// scale. Callers that want the true shape use transformed.
void Circle::transform(const Affine &t)
{
    center = t.map(center);
    radius = times(radius, t.mean_scale_wide());
}

// ---------------------------------------------------------------- Arc

Arc::Arc(const Point &c, double r, double s, double e)
    : center(c), radius(r), start_angle(normalize_angle(s)), end_angle(normalize_angle(e))
{}

bool Arc::finite() const { return center.finite() && all_finite({radius, start_angle, end_angle}); }

double Arc::TotalAngle() const { return sweep_of(start_angle, end_angle); }

Point Arc::StartPoint() const
{
    return {center.x + radius * std::cos(start_angle), center.y + radius * std::sin(start_angle),
            center.z};
}

Point Arc::EndPoint() const
{
    return {center.x + radius * std::cos(end_angle), center.y + radius * std::sin(end_angle),
            center.z};
}

Box Arc::bbox() const
{
    Box b;
    b.add(StartPoint());
    b.add(EndPoint());
    const double sw = TotalAngle();
    // The box can reach beyond the end points only at a quarter-turn angle inside the arc. From 45
    // to 135 degrees the sweep is 90: the angle 90 lies 45 in and is added, while 0 lies 315 in
    // and is not.
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2;
        // sweep_of gives a full turn when a equals the start angle, so the first test misses that
        // case and the second one catches it.
        if (sweep_of(start_angle, a) <= sw || std::fabs(normalize_angle(a) - start_angle) < 1e-12)
            b.add(Point(center.x + radius * std::cos(a), center.y + radius * std::sin(a)));
    }
    return b;
}

std::unique_ptr<Entity> Arc::transformed(const Affine &t) const
{
    if (similarity(t))
        return Entity::transformed(t);
    return ellipse_of(*this, center, radius, t, &start_angle, &end_angle);
}

void Arc::transform(const Affine &t)
{
    // The sweep and both end points must be taken before the radius, center and angles are
    // overwritten, since they are computed from them.
    const bool full = std::fabs(TotalAngle() - kTwoPi) < 1e-12;
    const Point ps = t.map(StartPoint()), pe = t.map(EndPoint());
    const Point c = t.map(center);
    radius = times(radius, t.mean_scale_wide());
    center = c;
    if (full) {
        // Both ends get one and the same angle. Computed separately, rounding could set them
        // slightly apart and turn the full circle into a tiny arc.
        start_angle = end_angle = angle_of(ps - c);
        return;
    }
    if (t.det_wide().m > 0) {
        start_angle = angle_of(ps - c);
        end_angle = angle_of(pe - c);
    } else {
        // A mirror reverses the direction of travel, so the ends change places to keep the arc
        // counterclockwise. Mirrored in the x axis, an arc from 0 to 90 degrees becomes 270 to 0,
        // still 90 long.
        start_angle = angle_of(pe - c);
        end_angle = angle_of(ps - c);
    }
}

// ---------------------------------------------------------------- Ellipse

Ellipse::Ellipse(const Point &c, const Point &maj, double r)
    : center(c), major(Point(maj.x, maj.y, 0)), ratio(r)
{}

// Takes parameters, not the geometric angles that StartAngle and EndAngle deal in; the two agree
// everywhere only when the ratio is 1.
void Ellipse::set_parameters(double s, double e)
{
    start_param = normalize_angle(s);
    end_param = normalize_angle(e);
}

bool Ellipse::finite() const
{
    return center.finite() && major.finite() && all_finite({ratio, start_param, end_param});
}

const char *Ellipse::vanished() const
{
    // Written as a negated comparison so that a NaN length counts as vanished too.
    if (!(length(major) > 0))
        return "major axis";
    return ratio > 0 ? nullptr : "ratio";
}

double Ellipse::sweep() const { return sweep_of(start_param, end_param); }
bool Ellipse::closed() const { return sweep() >= kTwoPi - 1e-12; }

// The point at parameter p lies at (cos p, ratio * sin p) in units of the major axis, and the
// angle is measured from that axis. With ratio 0.5, the parameter of 45 degrees gives about 26.6,
// and angle_to_param turns it back.
static double param_to_angle(double p, double ratio)
{
    return normalize_angle(std::atan2(ratio * std::sin(p), std::cos(p)));
}
static double angle_to_param(double a, double ratio)
{
    return normalize_angle(std::atan2(std::sin(a) / ratio, std::cos(a)));
}

double Ellipse::StartAngle() const
{
    check_alive();
    return param_to_angle(start_param, ratio);
}
double Ellipse::EndAngle() const
{
    check_alive();
    return param_to_angle(end_param, ratio);
}

void Ellipse::StartAngle(double a)
{
    check_alive();
    if (!std::isfinite(a))
        throw CadError(QStringLiteral("the start angle is not a finite number"));
    // Stored as a parameter worked out with the present ratio, so the ratio must be right before
    // an angle is set.
    start_param = angle_to_param(a, ratio);
}

void Ellipse::EndAngle(double a)
{
    check_alive();
    if (!std::isfinite(a))
        throw CadError(QStringLiteral("the end angle is not a finite number"));
    end_param = angle_to_param(a, ratio);
}

Point Ellipse::point_at(double t) const
{
    // The minor axis is not stored: it is the major axis turned a quarter and shortened by the
    // ratio.
    const Point v = perp(major) * ratio;
    return {center.x + major.x * std::cos(t) + v.x * std::sin(t),
            center.y + major.y * std::cos(t) + v.y * std::sin(t), center.z};
}

Box Ellipse::bbox() const
{
    Box b;
    const Point v = perp(major) * ratio;
    const double sw = sweep();
    b.add(point_at(start_param));
    b.add(point_at(end_param));
    // x = major.x * cos t + v.x * sin t is extreme at t = atan2(v.x, major.x) and half a turn on;
    // y goes the same way. For major (2,0) the x extremes are at 0 and pi, and those of y a
    // quarter turn away.
    const double cand[4] = {std::atan2(v.x, major.x), std::atan2(v.x, major.x) + kPi,
                            std::atan2(v.y, major.y), std::atan2(v.y, major.y) + kPi};
    // Extremes outside the drawn part are left out. One that falls on the start parameter may be
    // skipped, but that point is already in the box.
    for (double t : cand)
        if (sweep_of(start_param, t) <= sw)
            b.add(point_at(t));
    return b;
}

void Ellipse::transform(const Affine &t)
{
    // Worked on a transform and an axis brought near 1 by powers of two (exact), and put
    // back at the end: the axes' squares would leave the double range at scales of 1e-160.
    const int kt = linear_exponent(t);
    const double top = std::max(std::fabs(major.x), std::fabs(major.y));
    const int km = top > 0 && std::isfinite(top) ? std::ilogb(top) : 0;
    Affine lin;
    lin.a = std::ldexp(t.a, -kt);
    lin.b = std::ldexp(t.b, -kt);
    lin.c = std::ldexp(t.c, -kt);
    lin.d = std::ldexp(t.d, -kt);
    const Point axis(std::ldexp(major.x, -km), std::ldexp(major.y, -km));
    // U and V are the images of the two half axes. They still describe the ellipse as U cos t + V
    // sin t, but after a shear or unequal scaling they need not be perpendicular.
    const Point U = lin.map_vector(axis);
    const Point V = lin.map_vector(perp(axis) * ratio);
    const double a = dot(U, U), b = dot(U, V), c = dot(V, V);
    // t0 turns the pair until it is perpendicular. For U = (1,0) and V = (1,1): a = 1, b = 1, c =
    // 2, so t0 is about 58.3 degrees, and the new half axes are about 1.618 and 0.618 long.
    const double t0 = 0.5 * std::atan2(2 * b, a - c);
    Point nu = U * std::cos(t0) + V * std::sin(t0);
    Point nv = U * (-std::sin(t0)) + V * std::cos(t0);
    // A point at old parameter t lies at t - t0 on the new axes, so both ends shift by t0.
    double s = start_param - t0, e = end_param - t0;
    // Read now because closed() depends on the parameters that are rewritten at the end.
    const bool full = closed();
    // point_at derives the second axis from the first, so a mirrored frame cannot be stored.
    // Flipping nv negates the parameters, and the ends swap to keep the direction: 0 to pi/2
    // becomes -pi/2 to 0.
    if (cross(nu, nv) < 0) {
        const double ns = -e, ne = -s;
        s = ns;
        e = ne;
        nv = nv * -1.0;
    }
    double lu = length(nu), lv = length(nv);
    if (lv > lu) {
        // The other axis is the longer one: turn the frame a quarter.
        const Point tmp = nu;
        // With nv as the first axis and -nu as the second, the same point has a parameter smaller
        // by pi/2. The minus sign keeps the frame from being mirrored again.
        nu = nv;
        nv = tmp * -1.0;
        std::swap(lu, lv);
        s -= kPi / 2;
        e -= kPi / 2;
    }
    center = t.map(center);
    major = Point(std::ldexp(nu.x, kt + km), std::ldexp(nu.y, kt + km));
    // A major axis of length 0 would make this 0/0, so the ratio falls back to 1 and vanished()
    // reports the major axis.
    ratio = lu > 0 ? std::min(1.0, lv / lu) : 1.0;
    if (full) {
        // Equal parameters stand for the whole ellipse, see sweep_of.
        start_param = 0;
        end_param = 0;
    } else {
        set_parameters(s, e);
    }
}

// ---------------------------------------------------------------- Polyline

std::vector<double> Polyline::Coordinates() const
{
    std::vector<double> r;
    for (const Point &p : vertices) {
        r.push_back(p.x);
        r.push_back(p.y);
        if (!lightweight)
            r.push_back(p.z);
    }
    return r;
}

bool Polyline::finite() const
{
    return std::isfinite(constant_width) &&
           std::all_of(vertices.begin(), vertices.end(),
                       [](const Point &p) { return p.finite(); }) &&
           std::all_of(bulges.begin(), bulges.end(), [](double b) { return std::isfinite(b); });
}

Box Polyline::bbox() const
{
    Box b;
    for (const Point &p : vertices)
        b.add(p);
    return b;
}

void Polyline::transform(const Affine &t)
{
    for (Point &p : vertices)
        p = t.map(p);
    // The sign of a bulge says to which side its segment curves, and a mirror swaps the sides.
    if (t.det_wide().m < 0)
        for (double &bu : bulges)
            bu = -bu;
    constant_width = times(constant_width, t.mean_scale_wide());
}

// Bulges are left alone because uniform scaling does not change how strongly a segment curves.
void Polyline::scale_self(const Point &b, double f)
{
    for (Point &p : vertices)
        p = scaled(p, b, f);
    constant_width *= f;
}

// ---------------------------------------------------------------- Text

void Text::Height(double h)
{
    check_alive();
    if (!finite_positive(h))
        throw CadError(QStringLiteral("the text height must be a positive number"));
    height = h;
}

void Text::Rotation(double r)
{
    check_alive();
    need_finite_rotation(r);
    rotation = r;
}

bool Text::finite() const
{
    return insertion.finite() && align_point.finite() &&
           all_finite({height, rotation, width_factor});
}

Box Text::bbox() const
{
    // 72/73 alignment → attachment-like box.
    const int col = halign == 1 || halign == 4 ? 1 : (halign == 2 ? 2 : 0);
    // Rows count from the top and columns from the left, so row * 3 + col + 1 gives 1 to 9. With
    // halign 1 and valign 0 the result is 2 * 3 + 1 + 1 = 8, bottom centre; with halign 4 and
    // valign 0 it is 5, the middle.
    const int row = valign == 3 ? 0 : (valign == 2 || halign == 4 ? 1 : 2);
    // Once either alignment is set, the text hangs on align_point and insertion no longer decides
    // its place.
    const Point at = (halign || valign) ? align_point : insertion;
    return text_box({text_plain(text)}, at, height, rotation, row * 3 + col + 1, width_factor);
}

void Text::transform(const Affine &t)
{
    double rot;
    Wide hf, wf;
    // Must see the old rotation, because the factors are measured along the text's present
    // baseline.
    text_frame(t, rotation, rot, hf, wf);
    insertion = t.map(insertion);
    align_point = t.map(align_point);
    rotation = rot;
    height = times(height, hf);
    width_factor = times(width_factor, wf);
}

void Text::scale_self(const Point &b, double f)
{
    insertion = scaled(insertion, b, f);
    align_point = scaled(align_point, b, f);
    height *= f;
}

// ---------------------------------------------------------------- MText

void MText::Height(double h)
{
    check_alive();
    if (!finite_positive(h))
        throw CadError(QStringLiteral("the text height must be a positive number"));
    height = h;
}

void MText::Rotation(double r)
{
    check_alive();
    need_finite_rotation(r);
    rotation = r;
}

void MText::AttachmentPoint(int a)
{
    check_alive();
    if (a < 1 || a > 9)
        throw CadError(QStringLiteral("attachment point %1 is out of range 1..9").arg(a));
    attachment = a;
}

bool MText::finite() const { return insertion.finite() && all_finite({width, height, rotation}); }

Box MText::bbox() const
{
    return text_box(mtext_plain_lines(text), insertion, height, rotation, attachment);
}

void MText::transform(const Affine &t)
{
    double rot;
    Wide hf, wf;
    text_frame(t, rotation, rot, hf, wf);
    insertion = t.map(insertion);
    rotation = rot;
    // There is no width factor to store here, so the wrapping width takes the whole stretch along
    // the baseline, hf * wf. With x scaled by 2 and y by 3 that is 3 * 2/3 = 2, while the height
    // takes 3.
    width = times(width, hf * wf);
    height = times(height, hf);
}

void MText::scale_self(const Point &b, double f)
{
    insertion = scaled(insertion, b, f);
    width *= f;
    height *= f;
}

// ---------------------------------------------------------------- Dimension

double Dimension::Measurement() const
{
    check_alive();
    const double lf = style ? style->linear_factor : 1.0;
    // Only the part of the distance along the measuring direction counts. Between (0,0) and (3,4)
    // an aligned dimension gives 5 and one rotated by 0 gives 3, each times the style's linear
    // factor.
    return std::fabs(dot(ext2 - ext1, direction())) * lf;
}

QString Dimension::DimensionText() const
{
    const int dec = style ? style->decimals : 4;
    QString v = vm::fixed_text(Measurement(), dec);
    // The test for a point protects whole numbers: "12.5000" becomes "12.5" and "12.0000" becomes
    // "12", but "100" must not become "1".
    if ((!style || style->suppress_trailing_zeros) && v.contains(QLatin1Char('.'))) {
        while (v.endsWith(QLatin1Char('0')))
            v.chop(1);
        if (v.endsWith(QLatin1Char('.')))
            v.chop(1);
    }
    if (v == QLatin1String("-0"))
        v = QStringLiteral("0");
    if (text_override.isEmpty())
        return v;
    QString t = text_override;
    // "<>" in the override stands for the measured value: "2x <>" with 12.5 reads "2x 12.5". An
    // override without it replaces the measurement entirely.
    return t.replace(QStringLiteral("<>"), v);
}

double Dimension::TextHeight() const
{
    check_alive();
    // An override is the final size, while the style's height is still multiplied by the style's
    // scale.
    if (text_height_override > 0)
        return text_height_override;
    return style ? style->text_height * style->scale : 2.5;
}

void Dimension::TextHeight(double h)
{
    check_alive();
    if (!finite_positive(h))
        throw CadError(QStringLiteral("the text height must be a positive number"));
    if (h > kLargestDimensionSize)
        throw CadError(QStringLiteral("the text height must be at most %1")
                           .arg(vm::float_text(kLargestDimensionSize)));
    text_height_override = h;
    // The held place was found for the old text size, so it is dropped once the new size is
    // accepted.
    text_held.reset();
}

double Dimension::ArrowheadSize() const
{
    if (arrow_size_override > 0)
        return arrow_size_override;
    return style ? style->arrow_size * style->scale : 2.5;
}

void Dimension::ArrowheadSize(double s)
{
    check_alive();
    if (!finite_positive(s))
        throw CadError(QStringLiteral("the arrow size must be a positive number"));
    if (s > kLargestDimensionSize)
        throw CadError(QStringLiteral("the arrow size must be at most %1")
                           .arg(vm::float_text(kLargestDimensionSize)));
    arrow_size_override = s;
    text_held.reset();
}

QString Dimension::StyleName() const { return style ? style->name : QStringLiteral("Standard"); }

void Dimension::StyleName(const QString &name)
{
    check_alive();
    // Points into the document's style table without owning the style. Sizes set as overrides
    // still win over the new style.
    style = &document()->DimStyles().Item(name);
    text_held.reset();
}

Box Dimension::bbox() const { return layout_dimension_in_block(*this).bbox(); }

bool Dimension::finite() const
{
    // The measured length is tested as well, because finite points can still give an infinite one:
    // from -1e308 to 1e308 the difference overflows.
    return ext1.finite() && ext2.finite() && line_point.finite() &&
           (!text_moved_to || text_moved_to->finite()) && (!text_held || text_held->at.finite()) &&
           all_finite({text_height_override, arrow_size_override, gap_override, ext_override,
                       dot(ext2 - ext1, direction()) * (style ? style->linear_factor : 1.0)});
}

void Dimension::transform(const Affine &t)
{
    // Only the points move. Text height, arrow size and the other overrides keep their values, and
    // the measurement changes through ext1 and ext2.
    ext1 = t.map(ext1);
    ext2 = t.map(ext2);
    line_point = t.map(line_point);
    if (text_moved_to)
        text_moved_to = t.map(*text_moved_to);
    // A held text moves with its dimension; turned, mirrored or scaled, its place (kept in its
    // dimension's own frame) may read otherwise: the chain rule places it again.
    if (text_held && t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)
        text_held->at = t.map(text_held->at);
    else
        text_held.reset();
}

void Dimension::scale_self(const Point &b, double f)
{
    ext1 = scaled(ext1, b, f);
    ext2 = scaled(ext2, b, f);
    line_point = scaled(line_point, b, f);
    if (text_moved_to)
        text_moved_to = scaled(*text_moved_to, b, f);
    text_held.reset();  // the texts keep their sheet size: its place is sought again
}

Point DimAligned::direction() const
{
    const Point v = ext2 - ext1;
    const double l = length(v);
    // Coinciding points have no direction, so the x axis stands in and a division by 0 is avoided.
    return l > 1e-12 ? Point(v.x / l, v.y / l) : Point(1, 0);
}

Point DimRotated::direction() const { return {std::cos(rotation), std::sin(rotation), 0}; }

bool DimRotated::finite() const { return std::isfinite(rotation) && Dimension::finite(); }

void DimRotated::transform(const Affine &t)
{
    // Mapped as a vector, so a shift has no effect. Only its angle is kept, since direction()
    // builds a unit vector from it again.
    const Point d = t.map_vector(direction());
    Dimension::transform(t);
    rotation = std::atan2(d.y, d.x);
}

// ---------------------------------------------------------------- MLeader

void MLeader::TextHeight(double h)
{
    check_alive();
    if (!finite_positive(h))
        throw CadError(QStringLiteral("the text height must be a positive number"));
    if (h > kLargestDimensionSize)
        throw CadError(QStringLiteral("the text height must be at most %1")
                           .arg(vm::float_text(kLargestDimensionSize)));
    text_height = h;
}

// With no size of its own the arrow follows the text: a text height of 2.5 gives 2.0.
double MLeader::ArrowheadSize() const { return arrow_size > 0 ? arrow_size : text_height * 0.8; }

void MLeader::ArrowheadSize(double s)
{
    check_alive();
    if (!finite_positive(s))
        throw CadError(QStringLiteral("the arrow size must be a positive number"));
    if (s > kLargestDimensionSize)
        throw CadError(QStringLiteral("the arrow size must be at most %1")
                           .arg(vm::float_text(kLargestDimensionSize)));
    arrow_size = s;
}

Box MLeader::bbox() const { return layout_mleader(*this).bbox(); }

bool MLeader::finite() const
{
    return all_finite({text_height, arrow_size, landing_gap}) &&
           std::all_of(vertices.begin(), vertices.end(), [](const Point &p) { return p.finite(); });
}

void MLeader::transform(const Affine &t)
{
    for (Point &p : vertices)
        p = t.map(p);
    const Wide s = t.mean_scale_wide();
    // Unlike a dimension's, a leader's text grows with the geometry.
    text_height = times(text_height, s);
    // Without a positive value the arrow size is derived from text_height, which has just been
    // scaled, so there is nothing to change.
    if (arrow_size > 0)
        arrow_size = times(arrow_size, s);
    if (landing_gap > 0)
        landing_gap = times(landing_gap, s);
}

void MLeader::scale_self(const Point &b, double f)
{
    for (Point &p : vertices)
        p = scaled(p, b, f);
    text_height *= f;
    if (arrow_size > 0)
        arrow_size *= f;
    if (landing_gap > 0)
        landing_gap *= f;
}

// ---------------------------------------------------------------- BlockReference

QString BlockReference::Name() const
{
    check_alive();
    return block->Name();
}

// Built from the block's origin and this reference's insertion, scales and rotation; zscale takes
// no part.
Affine BlockReference::placement() const
{
    return Affine::insert(block->Origin(), insertion, xscale, yscale, rotation);
}

// Adds transformed copies of the block's live entities to the block that holds this reference and
// returns them. The reference itself is not erased here.
std::vector<Entity *> BlockReference::Explode()
{
    check_alive();
    Block *dest = owner();
    if (!dest)
        throw CadError(QStringLiteral("the block reference is not in a drawing"));
    // Otherwise the parts would be added to the very list they are read from.
    if (block == dest)
        throw CadError(QStringLiteral("the block \"%1\" refers to itself").arg(block->Name()));
    const Affine t = placement();
    const size_t n = block->entries().size();
    // All or nothing: a part that would not be finite leaves the drawing as it was.
    std::vector<std::unique_ptr<Entity>> parts;
    parts.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Entity *e = block->entries()[i].get();
        if (e->erased())
            continue;
        // transformed, not clone and transform, so that a circle in a reference with unequal
        // scales becomes an ellipse.
        parts.push_back(e->transformed(t));
        if (const QString fault = parts.back()->unsound(); !fault.isEmpty())
            throw CadRefusal(
                QStringLiteral("exploded, the INSERT of \"%1\" would give a %2 "
                               "with %3; it is left as it was")
                    .arg(block->Name(), QLatin1String(dxf_type(*parts.back())), fault));
    }
    // Reached only when every part has passed. adopt takes over each part, so the returned
    // pointers belong to the destination block and the caller must not free them.
    std::vector<Entity *> out;
    out.reserve(parts.size());
    for (auto &p : parts)
        out.push_back(dest->adopt(std::move(p)));
    return out;
}

bool BlockReference::finite() const
{
    return insertion.finite() && all_finite({xscale, yscale, zscale, rotation});
}

const char *Text::vanished() const
{
    if (!(height > 0))
        return "height";
    // A negative width factor is accepted; only 0 leaves nothing to see.
    return width_factor != 0 ? nullptr : "width factor";
}

const char *BlockReference::vanished() const
{
    // Negative scales are ordinary mirrors, so the test is for 0 and not for a positive value.
    return xscale != 0 && yscale != 0 && zscale != 0 ? nullptr : "scale";
}

Box BlockReference::bbox() const
{
    BlockExtents boxes;
    return BlockExtents::of_reference(*this, boxes.of(block));
}

void BlockReference::transform(const Affine &t)
{
    // The axes are mapped with the scales' mantissas, their exponents added apart: a scale
    // of 1e-300 under one of 1e-300 is 1e-600, not a direction lost to underflow.
    int ex = 0, ey = 0;
    const double mx = std::frexp(xscale, &ex), my = std::frexp(yscale, &ey);
    // The sign of xscale travels in mx, so a negative one turns vx around. Under the identity,
    // xscale -1, yscale 1 and rotation 0 become rotation pi, xscale 1 and yscale -1, which places
    // the block the same way.
    const Point vx = t.map_vector(Point(std::cos(rotation), std::sin(rotation)) * mx);
    const Point vy = t.map_vector(Point(-std::sin(rotation), std::cos(rotation)) * my);
    insertion = t.map(insertion);
    const double lx = length(vx);
    if (lx > 0) {
        rotation = normalize_angle(std::atan2(vx.y, vx.x));
        xscale = Wide(lx, ex).value();
        // The signed cross product over lx is the part of vy perpendicular to the new x axis. Its
        // sign carries any mirror, as xscale comes out positive here.
        yscale = (cross_wide(vx, vy) / Wide(lx) * Wide(1.0, ey)).value();
    } else if (std::isfinite(xscale)) {
        // vanished() can then report the zero scale. A non-finite xscale does not get here, so
        // finite() still finds it.
        xscale = 0;  // a transform that flattens the x axis
    }
    zscale = times(zscale, t.mean_scale_wide());
}

void BlockReference::scale_self(const Point &b, double f)
{
    insertion = scaled(insertion, b, f);
    xscale *= f;
    yscale *= f;
    zscale *= f;
}

}  // namespace vm::cad
