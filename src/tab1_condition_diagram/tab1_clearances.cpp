#include "tab1_condition_diagram/tab1_clearances.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "tab1_condition_diagram/tab1_tray_block.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

namespace {

using vm::cad::Arc;
using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::Line;
using vm::cad::Point;

const QString kOutlineLayer = QStringLiteral("设备轮廓线");

Clash clash(Clash::Kind kind, const QString &first, const QString &second, double gap)
{
    Clash k;
    k.kind = kind;
    k.first = first;
    k.second = second;
    k.gap = gap;
    return k;
}

// ------------------------------------------------------------------ distances

double to_segment(const Point &p, const Point &a, const Point &b)
{
    const Point ab = b - a;
    const double l2 = vm::cad::dot(ab, ab);
    const double t = l2 > 0 ? std::clamp(vm::cad::dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return vm::cad::distance(p, a + ab * t);
}

bool within_sweep(const Arc &arc, const Point &p)
{
    const double angle =
        vm::cad::normalize_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x));
    return vm::cad::normalize_angle(angle - arc.start_angle) <= arc.TotalAngle();
}

double to_arc(const Point &p, const Arc &arc)
{
    const double to_centre = vm::cad::distance(p, arc.center);
    if (to_centre > 0 && within_sweep(arc, p))
        return std::fabs(to_centre - arc.radius);
    return std::min(vm::cad::distance(p, arc.StartPoint()), vm::cad::distance(p, arc.EndPoint()));
}

double segment_gap(const Point &a, const Point &b, const Point &c, const Point &d)
{
    const double d1 = vm::cad::cross(b - a, c - a), d2 = vm::cad::cross(b - a, d - a);
    const double d3 = vm::cad::cross(d - c, a - c), d4 = vm::cad::cross(d - c, b - c);
    if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0)))
        return 0;
    return std::min(
        {to_segment(a, c, d), to_segment(b, c, d), to_segment(c, a, b), to_segment(d, a, b)});
}

double segment_arc_gap(const Point &a, const Point &b, const Arc &arc)
{
    const Point ab = b - a;
    const double l2 = vm::cad::dot(ab, ab);
    if (l2 > 0) {
        // Where the segment's line meets the circle, and the foot of the centre on it.
        const double t0 = vm::cad::dot(arc.center - a, ab) / l2;
        const Point foot = a + ab * t0;
        const double h = vm::cad::distance(foot, arc.center);
        if (h <= arc.radius) {
            const double half = std::sqrt(arc.radius * arc.radius - h * h) / std::sqrt(l2);
            for (const double t : {t0 - half, t0 + half})
                if (t >= 0 && t <= 1 && within_sweep(arc, a + ab * t))
                    return 0;
        } else if (t0 >= 0 && t0 <= 1 && within_sweep(arc, foot)) {
            return h - arc.radius;
        }
    }
    return std::min({to_arc(a, arc), to_arc(b, arc), to_segment(arc.StartPoint(), a, b),
                     to_segment(arc.EndPoint(), a, b)});
}

// Two small arcs (the hub fillets): each one's points against the other, finely enough for
// fillets of a few millimetres.
double arc_arc_gap(const Arc &p, const Arc &q)
{
    double best = INFINITY;
    for (const Arc *from : {&p, &q}) {
        const Arc &to = from == &p ? q : p;
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i) {
            const double a = from->start_angle + from->TotalAngle() * i / kSteps;
            const Point at = from->center + Point(std::cos(a), std::sin(a)) * from->radius;
            best = std::min(best, to_arc(at, to));
        }
    }
    return best;
}

double entity_gap(const Entity &x, const Entity &y)
{
    if (x.kind() == Kind::Line && y.kind() == Kind::Line) {
        const auto &l = static_cast<const Line &>(x), &m = static_cast<const Line &>(y);
        return segment_gap(l.start, l.end, m.start, m.end);
    }
    if (x.kind() == Kind::Line)
        return segment_arc_gap(static_cast<const Line &>(x).start, static_cast<const Line &>(x).end,
                               static_cast<const Arc &>(y));
    if (y.kind() == Kind::Line)
        return entity_gap(y, x);
    return arc_arc_gap(static_cast<const Arc &>(x), static_cast<const Arc &>(y));
}

double point_gap(const Point &p, const Entity &e)
{
    if (e.kind() == Kind::Line)
        return to_segment(p, static_cast<const Line &>(e).start, static_cast<const Line &>(e).end);
    return to_arc(p, static_cast<const Arc &>(e));
}

// ------------------------------------------------------------------ what the sketches hold

// The outline (lines and arcs on the outline layer) a drawing call added since slot `from`,
// block references exploded into their lines. Every kind is named, so that a new one is
// sorted here too (the gaps above measure lines and arcs only).
std::vector<const Entity *> outline_since(Block &ms, size_t from)
{
    std::vector<const Entity *> found;
    for (size_t i = from; i < ms.entries().size(); ++i) {
        Entity *e = ms.entries()[i].get();
        if (e->erased())
            continue;
        switch (e->kind()) {
        case Kind::BlockReference:
            e->Explode();
            e->Delete();
            break;
        case Kind::Line:
        case Kind::Arc:
            if (e->Layer() == kOutlineLayer)
                found.push_back(e);
            break;
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::Polyline:
        case Kind::Text:
        case Kind::MText:
        case Kind::DimAligned:
        case Kind::DimRotated:
        case Kind::MLeader:
            break;
        }
    }
    return found;
}

struct Nozzle {
    QString mark;
    QString side;                       // "right", "left", "up"
    std::vector<const Entity *> shape;  // stub lines first, then the flange
};
// draw_tube_fl's pipe stub: its first four lines.
constexpr size_t kStubLines = 4;

Nozzle nozzle(Block &ms, const FlangedNozzle &tube, const Point &at, const QString &side,
              const QString &mark, double ktbh)
{
    const size_t from = ms.entries().size();
    draw_tube_fl(ms, tube, at, side, mark, ktbh);
    return {mark, side, outline_since(ms, from)};
}

struct PartShape {
    QString name;
    std::vector<const Entity *> shape;
};

struct Nearest {
    double gap = INFINITY;
    double flanges = INFINITY;  // the nearer of the two flanges' pieces
};

Nearest nearest(const Nozzle &a, const Nozzle &b)
{
    Nearest n;
    for (size_t i = 0; i < a.shape.size(); ++i)
        for (size_t j = 0; j < b.shape.size(); ++j) {
            const double g = entity_gap(*a.shape[i], *b.shape[j]);
            n.gap = std::min(n.gap, g);
            if (i >= kStubLines && j >= kStubLines)
                n.flanges = std::min(n.flanges, g);
        }
    return n;
}

double nearest(const Nozzle &a, const PartShape &part)
{
    double gap = INFINITY;
    for (const Entity *x : a.shape)
        for (const Entity *y : part.shape)
            gap = std::min(gap, entity_gap(*x, *y));
    return gap;
}

// One end of the shell: its nozzles and the parts of the vessel they must keep off.
struct End {
    std::vector<Nozzle> nozzles;
    std::vector<PartShape> parts;
};

void measure_end(const End &end, Clearances &c)
{
    for (size_t i = 0; i < end.nozzles.size(); ++i)
        for (size_t j = i + 1; j < end.nozzles.size(); ++j) {
            const Nozzle &a = end.nozzles[i], &b = end.nozzles[j];
            if (a.side != b.side)
                continue;
            const Nearest n = nearest(a, b);
            c.approaches.push_back({a.mark, b.mark, n.gap});
            if (n.gap < kClearance) {
                Clash k = clash(Clash::Kind::Nozzles, a.mark, b.mark, n.gap);
                k.flanges = n.flanges <= n.gap;
                c.clashes.push_back(k);
            }
        }
    for (const Nozzle &a : end.nozzles) {
        std::optional<Clash> worst;
        for (const PartShape &part : end.parts) {
            // The outlet N1 leaves through the skirt's opening by design.
            if (a.mark == u"N1" && part.name == u"裙座")
                continue;
            const double gap = nearest(a, part);
            c.approaches.push_back({a.mark, part.name, gap});
            if (gap < kClearance && (!worst || gap < worst->gap))
                worst = clash(Clash::Kind::NozzleOnVessel, a.mark, part.name, gap);
        }
        if (worst)
            c.clashes.push_back(*worst);
    }
}

bool near_enough(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::isfinite(v) && std::fabs(v) <= kFarOut; });
}

// The parts a drawing call adds, named, to an end's list.
template <class Draw> void add_part(End &end, Block &ms, const QString &name, Draw draw)
{
    const size_t from = ms.entries().size();
    draw();
    end.parts.push_back({name, outline_since(ms, from)});
}

// The heads' straight flanges and tangent lines of one end (top: above y 0, bottom: below),
// split into the tangent line and the head.
void add_heads(End &end, Block &ms, const Tab1Params &p, bool top)
{
    const size_t from = ms.entries().size();
    draw_head(ms, p.D / 2, p.h1, 0, p.bhsj);
    PartShape tangent{top ? QStringLiteral("上切线") : QStringLiteral("下切线"), {}};
    PartShape head{top ? QStringLiteral("上封头") : QStringLiteral("下封头"), {}};
    for (const Entity *e : outline_since(ms, from)) {
        if (e->kind() != Kind::Line)
            continue;  // the elliptic part lies beyond the straight flange
        const auto *l = static_cast<const Line *>(e);
        if (l->start.y == 0 && l->end.y == 0)
            tangent.shape.push_back(e);
        else if (top ? std::min(l->start.y, l->end.y) >= 0 : std::max(l->start.y, l->end.y) <= 0)
            head.shape.push_back(e);
    }
    end.parts.push_back(tangent);
    end.parts.push_back(head);
}

// N4 stands on the top head's inner contour at its outer wall; the head's outer contour rises
// above that inside the wall. Its flange (and a slip-on flange's hub) must stay above the
// outer contour wherever they stand over the head's wall, outside the pipe. Inside the pipe
// the head is cut away: the contour the drawing shows there is the head drawn whole.
std::optional<double> n4_gap(const Tab1Params &p)
{
    const FlangedNozzle &t = p.main_tube_flange.N4;
    const double R = p.D / 2, th = p.bhsj ? p.bhsj->head_th1 : 0;
    const FlangeRow &row = falan_PN_db().row(t.flange_type, t.PN, t.DN);
    const double face = n4_base_y(R, p.h1, t.DO) + th + 150;
    const double a = R + th, b = R / 2 + th;
    const auto head = [&](double x) -> std::optional<double> {
        if (x >= a)
            return std::nullopt;
        return p.h1 + (b / a) * std::sqrt(a * a - x * x);
    };
    struct Piece {
        double x, y;  // inner edge and underside
    };
    std::vector<Piece> pieces;
    if (t.flange_type == u"SO") {
        pieces.push_back({t.DO / 2, face - row.at(4)});                   // hub end
        pieces.push_back({row.at(5) / 2 + row.at(6), face - row.at(1)});  // back face
    } else {
        pieces.push_back({t.DO / 2, face - row.at(1)});  // back face
    }
    std::optional<double> gap;
    for (const Piece &piece : pieces)
        if (const auto y = head(std::max(piece.x, t.DO / 2)))
            gap = std::min(gap.value_or(INFINITY), piece.y - *y);
    return gap;
}

// One opening's circle against the parts it must keep off.
struct Opening {
    QString name;
    Point centre;
    OpeningSpace space;
};

// The trays directly above and below an opening: tray N at y0, tray N + 1 one spacing lower.
void measure_opening(const Opening &o, Block &ms, const Tab1Params &p,
                     const std::set<long long> &above_opening,
                     const std::vector<std::pair<int, double>> &trays,
                     std::optional<double> tangent, const QString &tangent_name, Clearances &c)
{
    const double r = p.R_RENKONG, R = p.D / 2;
    std::optional<Clash> worst;
    const auto consider = [&](Clash k) {
        k.space = o.space;
        if (k.gap < kClearance && (!worst || k.gap < worst->gap))
            worst = k;
    };
    if (tangent) {
        const double gap = std::fabs(o.centre.y - *tangent) - r;
        c.approaches.push_back({o.name, tangent_name, gap});
        consider(clash(Clash::Kind::OpeningTangent, o.name, tangent_name, gap));
    }
    for (const auto &[N, y0] : trays) {
        const TraySpace space = tray_space(p, above_opening, N);
        const bool even = N % 2 == 0;
        const size_t from = ms.entries().size();
        draw_tb_in_cond(ms, R, y0, N, space.S, p.D, even ? Point(-R, y0, 0) : Point(R, y0, 0),
                        even ? QStringLiteral("偶数板") : QStringLiteral("奇数板"),
                        Point(20, y0 + 165, 0), p.tbcc, space.section);
        const bool recessed = p.tbcc && p.tbcc->syplx != u"平形";
        Clash k =
            clash(Clash::Kind::OpeningTray, o.name, QStringLiteral("第%1块塔板").arg(N), INFINITY);
        for (const Entity *e : outline_since(ms, from)) {
            const double gap = point_gap(o.centre, *e) - r;
            if (gap >= k.gap)
                continue;
            if (e->kind() != Kind::Line)
                continue;
            const auto *l = static_cast<const Line *>(e);
            const double low = std::min(l->start.y, l->end.y),
                         high = std::max(l->start.y, l->end.y);
            k.gap = gap;
            // The apron runs down from the deck; a recessed pan's bottom, wall and deck stand
            // within its depth of 55 above the tray's level.
            k.kind = low < y0                      ? Clash::Kind::OpeningDowncomer
                     : recessed && high <= y0 + 55 ? Clash::Kind::OpeningPan
                                                   : Clash::Kind::OpeningTray;
        }
        k.tray = N;
        k.space = o.space;
        k.section = space.section;
        c.approaches.push_back({o.name, k.second, k.gap});
        consider(k);
    }
    if (worst)
        c.clashes.push_back(*worst);
}

QString opening_name(const Tab1Params &p, long long number)
{
    return (p.is_manhole_checked ? QStringLiteral("人孔M") : QStringLiteral("手孔M")) +
           int_text(number);
}

}  // namespace

double outline_gap(const Entity &a, const Entity &b) { return entity_gap(a, b); }

Clearances vessel_clearances(const Tab1Params &p)
{
    Clearances c;
    // A column beyond this is the sheet rule's: too large for any sheet.
    if (!near_enough({p.HD, p.HW, p.Ha, p.h1, p.HT1, p.HT2, p.HF, p.HR}))
        return c;
    for (const FlangedNozzle *t : p.main_tube_flange.all())
        if (!near_enough({t->DO, t->Th}))
            return c;

    const auto sketch = sketch_document();
    add_tray_blocks(*sketch);
    Block &ms = sketch->ModelSpace();
    const double R = p.D / 2;
    const MainNozzles &tubes = p.main_tube_flange;
    const double cyl = p.bhsj ? p.bhsj->cylinder_th : 0, th2 = p.bhsj ? p.bhsj->head_th2 : 0,
                 ts = p.bhsj ? p.bhsj->skirt_th : 0;
    const WorkingValues w = working_values(p);
    const std::set<long long> above_opening(w.N_RENKONG_minus1.begin(), w.N_RENKONG_minus1.end());

    // Tray levels from the top tangent line down and from the bottom one up, as the stack
    // steps them.
    std::vector<double> from_top(size_t(p.NP) + 2), from_bottom(size_t(p.NP) + 2);
    double y = -p.HD;
    for (int N = 1; N <= p.NP; ++N) {
        from_top[size_t(N)] = y;
        y -= tray_space(p, above_opening, N).S;
    }
    y = p.HW;
    for (int N = p.NP; N >= 1; --N) {
        from_bottom[size_t(N)] = y;
        if (N > 1)
            y += tray_space(p, above_opening, N - 1).S;
    }
    const auto instruments = instrument_tubes(tubes.N5);
    const bool feed = p.N_FEED >= 2 && p.N_FEED <= p.NP;

    // The top end: N3, T2 and the feed nozzle N2 on the right, against the tangent line and
    // the top head's straight flange.
    End top;
    add_part(top, ms, QStringLiteral("上切线"), [&] { draw_cylinder(ms, R, 0, p.bhsj); });
    add_heads(top, ms, p, true);
    top.nozzles.push_back(nozzle(ms, tubes.N3, Point(R, -p.HD / 2), QStringLiteral("right"),
                                 QStringLiteral("N3"), cyl));
    top.nozzles.push_back(nozzle(ms, instruments[0], Point(R, -p.HD / 4), QStringLiteral("right"),
                                 QStringLiteral("T2"), cyl));
    if (feed) {
        const double yf = from_top[size_t(p.N_FEED - 1)] - p.HF / 2;
        if (near_enough({yf}))
            top.nozzles.push_back(nozzle(ms, tubes.N2, Point(R, yf), QStringLiteral("right"),
                                         QStringLiteral("N2"), cyl));
    }
    measure_end(top, c);

    // The bottom end, heights from the bottom tangent line: N5 on the left, T1, L1, the
    // outlet N1 and the feed nozzle N2 on the right, against the tangent line, the bottom
    // head's straight flange, the skirt, the anchor bolt seats and the base ring.
    End bottom;
    add_part(bottom, ms, QStringLiteral("下切线"), [&] { draw_cylinder(ms, R, 0, p.bhsj); });
    add_heads(bottom, ms, p, false);
    const double Y1 = outlet_axis_y(R, 0, p.h1, tubes.N1.DO, th2);
    if (const auto sleeve = choose_lo_ho_r_tbe_sze(tubes.N1.DN, ts))
        add_part(bottom, ms, QStringLiteral("裙座"), [&] {
            draw_skirt(ms, R, 0, p.Ha, p.h1, p.bhsj, sleeve->first, Y1, kBaseRingThickness);
        });
    const AnchorBolt bolt = get_anchor_bolt_size(p.anchor_bolt_spec);
    const double G = -p.Ha, tb = kBaseRingThickness;
    add_part(bottom, ms, QStringLiteral("地脚螺栓座"), [&] {
        draw_anchor_bolt(ms, Point(-R - ts, G + tb), QStringLiteral("left"), bolt, ts, tb);
        draw_anchor_bolt(ms, Point(R + ts, G + tb), QStringLiteral("right"), bolt, ts, tb);
    });
    add_part(bottom, ms, QStringLiteral("基础环"),
             [&] { draw_basic_ring_plate(ms, R, 0, p.Ha, bolt, ts, tb); });
    bottom.nozzles.push_back(nozzle(ms, tubes.N5, Point(-R, p.HW / 2), QStringLiteral("left"),
                                    QStringLiteral("N5"), cyl));
    bottom.nozzles.push_back(nozzle(ms, instruments[1], Point(R, 0.25 * p.HW),
                                    QStringLiteral("right"), QStringLiteral("T1"), cyl));
    bottom.nozzles.push_back(nozzle(ms, instruments[2], Point(R, 0.5 * p.HW),
                                    QStringLiteral("right"), QStringLiteral("L1"), cyl));
    bottom.nozzles.push_back(
        nozzle(ms, tubes.N1, Point(R, Y1), QStringLiteral("right"), QStringLiteral("N1"), ts));
    if (feed) {
        const double yf = from_bottom[size_t(p.N_FEED - 1)] - p.HF / 2;
        if (near_enough({yf}))
            bottom.nozzles.push_back(nozzle(ms, tubes.N2, Point(R, yf), QStringLiteral("right"),
                                            QStringLiteral("N2"), cyl));
    }
    measure_end(bottom, c);

    if (const auto gap = n4_gap(p)) {
        c.approaches.push_back({QStringLiteral("N4"), QStringLiteral("上封头"), *gap});
        if (*gap < kClearance)
            c.clashes.push_back(
                clash(Clash::Kind::N4InHead, QStringLiteral("N4"), QStringLiteral("上封头"), *gap));
    }

    // The openings, each in a frame of its own: the top manhole M1 between the top tangent
    // line and tray 1, those of the stack between their trays (tray N at 0), the bottom one
    // between the last tray and the bottom tangent line.
    measure_opening({opening_name(p, 1), Point(0, -p.HD / 2), OpeningSpace::Top}, ms, p,
                    above_opening, {{1, -p.HD}}, 0.0, QStringLiteral("上切线"), c);
    long long mark = 2;
    for (long long N : above_opening) {
        if (N < 1 || N >= p.NP)
            continue;
        const TraySpace space = tray_space(p, above_opening, int(N));
        const OpeningSpace where = N == p.N_FEED - 1 ? OpeningSpace::Feed : OpeningSpace::Manhole;
        measure_opening({opening_name(p, mark++), Point(0, -space.S / 2), where}, ms, p,
                        above_opening, {{int(N), 0.0}, {int(N) + 1, -space.S}}, std::nullopt,
                        QString(), c);
    }
    measure_opening({opening_name(p, mark), Point(0, p.HW / 2), OpeningSpace::Bottom}, ms, p,
                    above_opening, {{p.NP, p.HW}}, 0.0, QStringLiteral("下切线"), c);
    return c;
}

}  // namespace vm::tab1
