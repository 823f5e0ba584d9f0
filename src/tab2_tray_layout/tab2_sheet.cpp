#include "tab2_tray_layout/tab2_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/errors.h"
#include "cad/sheetkit.h"
#include "cad/strokes.h"
#include "core/textnum.h"
#include "tab2_tray_layout/tab2_drawing.h"

namespace vm::tab2 {

using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Curve;
using vm::cad::curve_crosses;
using vm::cad::Dimension;
using vm::cad::Entity;
using vm::cad::graze_box;
using vm::cad::grown;
using vm::cad::inside;
using vm::cad::Kind;
using vm::cad::overlaps;
using vm::cad::Point;
using vm::cad::Segment;
using vm::cad::segment_crosses;
using vm::cad::strike_box;
using vm::cad::text_of;
using vm::cad::to_segment;

namespace {

// A text's air to any line that is not its own, in text heights: its strike box stands this
// far beyond it (more for a text with a leader, which stands apart), where the chain rule's
// lets a line graze it (kGraze within); sheet millimetres to another text, and to the border
// and the title block.
constexpr double kLineAir = 0.3;
constexpr double kLeaderAir = 0.5;
constexpr double kTextClear = 1.0;
constexpr double kSheetClear = 1.0;
// A text slides in steps of this, along its line at most this far beyond an extension line;
// a leader's text stands at most this far from the middle of its dimension line, or half the
// tray's radius on a tray drawn large.
constexpr double kStep = 0.25;
constexpr double kMaxSlide = 80;
constexpr double kLeaderReach = 40;
constexpr double kLeaderStep = 0.5;
constexpr double kLeaderRing = 1.0;  // places this much farther count as nearly as near

// The strokes of curves nothing keeps round (an ellipse) by chords within this.
constexpr double kChord = 0.005;

// Whether a box meets the hole field.
bool holes_meet(const TrayZones &f, const Box &b)
{
    const double x0 = std::max(b.x0, f.left), x1 = std::min(b.x1, f.right);
    if (!(x0 < x1))
        return false;
    const double dx = std::max({x0, 0.0, -x1}), dy = std::max({b.y0, 0.0, -b.y1});
    return std::hypot(dx, dy) < f.perforable;
}

// Whether a segment comes into the hole field.
bool holes_meet(const TrayZones &f, const Segment &s)
{
    const Point a = s.a, v = s.b - s.a;
    double t0 = 0, t1 = 1;
    if (v.x == 0) {
        if (!(a.x > f.left && a.x < f.right))
            return false;
    } else {
        double ta = (f.left - a.x) / v.x, tb = (f.right - a.x) / v.x;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (!(t0 < t1))
            return false;
    }
    // The nearest point of the clipped segment to the centre.
    const double l2 = vm::cad::dot(v, v);
    const double t = l2 > 0 ? std::clamp(-vm::cad::dot(a, v) / l2, t0, t1) : t0;
    return vm::cad::length(a + v * t) < f.perforable;
}

// One dimension of the outline and where its text may go.
struct Dim {
    Dimension *d = nullptr;
    Point q1, q2, w;  // where the extension lines meet the dimension line; q1 → q2
    double span = 0, text_w = 0, gap = 0, asz = 0;
    Point home;                  // the text position the outline gave
    std::vector<Segment> fixed;  // what stands wherever the text goes
    Segment fixed_line;          // the dimension line between (or past) its arrows
    // Where the text stands now.
    Annotation a;
    Box text;
    bool placed = false;
    bool leader_outside = true;  // a text with a leader stands outside the tray
};

Dim dim_of(Dimension &d)
{
    Dim m;
    m.d = &d;
    const Point u = d.direction(), n = vm::cad::perp(u);
    m.q1 = d.ext1 + n * vm::cad::dot(d.line_point - d.ext1, n);
    m.q2 = d.ext2 + n * vm::cad::dot(d.line_point - d.ext2, n);
    m.span = vm::cad::distance(m.q1, m.q2);
    m.w = m.span > 1e-12 ? (m.q2 - m.q1) * (1.0 / m.span) : u;
    m.text_w = vm::cad::text_width_estimate(d.DimensionText(), d.TextHeight());
    m.gap = d.style ? d.style->text_gap * d.style->scale : 0.625;
    m.asz = d.ArrowheadSize();
    m.home = d.line_point;
    // With the text off the line the layout holds only what stays: the extension lines, the
    // dimension line and the arrows.
    const auto kept = d.text_moved_to;
    d.text_moved_to = m.q1 + m.w * (m.span / 2);
    Annotation bare = vm::cad::layout_dimension(d, {});
    d.text_moved_to = kept;
    m.fixed_line = {bare.lines.back()[0], bare.lines.back()[1]};
    bare.text.clear();
    vm::cad::strokes_of(bare, m.fixed);
    return m;
}

class Arranger {
public:
    Arranger(Block &ms, const TraySheet &sheet, const TrayZones &zones)
        : m_ms(ms), m_sheet(sheet), m_zones(zones)
    {
        vm::cad::ChainPlaces places;
        for (Entity *e : ms) {
            switch (e->kind()) {
            case Kind::Line:
            case Kind::Circle:
            case Kind::Arc:
            case Kind::Ellipse:
            case Kind::Polyline:
            case Kind::MLeader:
            case Kind::BlockReference:
                // What it draws stands wherever the texts go; circles and arcs kept round.
                vm::cad::strokes_of(*e, kChord, places, m_lines, &m_curves);
                break;
            case Kind::DimAligned:
            case Kind::DimRotated:
                // The texts being arranged: the lines a dimension keeps wherever its text
                // goes, and those its text's place adds, are judged as each text moves.
                m_dims.push_back(dim_of(*static_cast<Dimension *>(e)));
                break;
            case Kind::Text:
            case Kind::MText:
                // A text draws no line; the sheet's own stand in the title block, which the
                // texts keep off whole.
                break;
            }
        }
    }

    bool run()
    {
        for (Dim &m : m_dims)
            layout(m);
        bool all = true;
        for (Dim &m : m_dims) {
            all = place(m) && all;
            m.placed = true;
        }
        // Each text was tried against those placed before it and what the others keep
        // wherever their texts go; tried again now against all of them as they stand.
        for (const Dim &m : m_dims)
            all = all && reads(m, true);
        // Saved, read back or drawn, the chain rule leaves every text where it was put.
        all = all && vm::cad::chain_places(m_ms).empty();
        // A leader is two lines of the drawing, so that every reader shows it.
        for (const Dim &m : m_dims)
            for (const Segment &s : leader(m))
                m_ms.AddLine(s.a, s.b)->Layer(m.d->Layer());
        return all;
    }

private:
    void layout(Dim &m)
    {
        m.a = vm::cad::layout_dimension(*m.d, {});
        m.text = text_of(m.a);
    }

    void on_line(Dim &m, double s)
    {
        m.d->text_moved_to.reset();
        m.d->line_point = m.q1 + m.w * s;
        layout(m);
    }

    void with_leader(Dim &m, const Point &at)
    {
        m.d->line_point = m.home;
        m.d->text_moved_to = at;
        layout(m);
    }

    // The parts of the dimension line run on beyond its arrows (under a text outside).
    std::vector<Segment> run_on(const Dim &m) const
    {
        std::vector<Segment> out;
        if (m.d->text_moved_to)
            return out;
        const auto at = [&](const Point &p) { return vm::cad::dot(p - m.q1, m.w); };
        const auto &now = m.a.lines.back();
        const double f0 = std::min(at(m.fixed_line.a), at(m.fixed_line.b));
        const double f1 = std::max(at(m.fixed_line.a), at(m.fixed_line.b));
        const double c0 = std::min(at(now[0]), at(now[1])), c1 = std::max(at(now[0]), at(now[1]));
        if (c0 < f0)
            out.push_back({m.q1 + m.w * c0, m.q1 + m.w * f0});
        if (c1 > f1)
            out.push_back({m.q1 + m.w * f1, m.q1 + m.w * c1});
        return out;
    }

    // The leader of a text moved off its line: from the middle of the dimension line into the
    // side of the text that faces it, a text height's landing level with the text's middle.
    static std::vector<Segment> leader(const Dim &m)
    {
        if (!m.d->text_moved_to)
            return {};
        const Point from = m.q1 + m.w * (m.span / 2), at = m.a.text_at;
        const Point along(std::cos(m.a.text_rotation), std::sin(m.a.text_rotation));
        const double side = vm::cad::dot(from - at, along) < 0 ? -1.0 : 1.0;
        const Point end = at + along * (side * (m.text_w / 2 + m.gap));
        const Point elbow = end + along * (side * m.d->TextHeight());
        return {{from, elbow}, {elbow, end}};
    }

    bool crossed(const Box &b, const std::vector<Segment> &lines) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Segment &s) { return segment_crosses(s.a, s.b, b); });
    }

    // Whether the text of m reads where it stands, against the texts placed so far (all of
    // them: every other).
    bool reads(const Dim &m, bool all) const
    {
        const Box &t = m.text;
        if (t.empty() || !inside(t, grown(m_sheet.border, -kSheetClear)) ||
            overlaps(t, grown(m_sheet.title, kSheetClear)))
            return false;
        const double h = m.d->TextHeight();
        const Box air = strike_box(t, h, m.d->text_moved_to ? kLeaderAir : kLineAir);
        if (crossed(air, m_lines) || holes_meet(m_zones, air) ||
            std::any_of(m_curves.begin(), m_curves.end(),
                        [&](const Curve &k) { return curve_crosses(k, air); }))
            return false;
        // What the text's place adds to its dimension stays on the sheet and off the holes.
        std::vector<Segment> added = run_on(m);
        for (const Segment &s : leader(m))
            added.push_back(s);
        for (const Segment &s : added)
            if (!inside(s.a, m_sheet.border) || !inside(s.b, m_sheet.border) ||
                segment_crosses(s.a, s.b, m_sheet.title) || holes_meet(m_zones, s))
                return false;
        if (m.d->text_moved_to) {
            // Off its line it keeps off the line too, and its leader off the text itself
            // (grazing its edge aside, as the chain rule judges).
            if (crossed(air, m.fixed) || crossed(graze_box(t, h), leader(m)))
                return false;
        }
        for (const Dim &o : m_dims) {
            if (&o == &m)
                continue;
            if (crossed(air, o.fixed))
                return false;
            if (!(all || o.placed))
                continue;
            std::vector<Segment> theirs = run_on(o);
            for (const Segment &s : leader(o))
                theirs.push_back(s);
            // Texts keep the larger of their gaps apart, as the chain rule keeps them.
            const double apart = std::max({kTextClear, m.gap, o.gap});
            if (crossed(air, theirs) || overlaps(grown(t, apart), o.text) ||
                crossed(strike_box(o.text, o.d->TextHeight(), kLineAir), added))
                return false;
        }
        if (m.d->text_moved_to) {
            // Its leader names it: it stands outside the tray with the leader's landing, or
            // in the tray a text height off the other texts; and a text height off every
            // other dimension line, so that it does not read as that one's.
            const Box clear = grown(t, h);
            const double dx = std::max({air.x0, 0.0, -air.x1}),
                         dy = std::max({air.y0, 0.0, -air.y1});
            if (m.leader_outside &&
                (std::hypot(dx, dy) <= m_zones.tray ||
                 vm::cad::length(leader(m)[0].b) <= m_zones.tray + kLeaderAir * h))
                return false;
            return std::none_of(m_dims.begin(), m_dims.end(), [&](const Dim &o) {
                return &o != &m &&
                       (segment_crosses(o.q1, o.q2, clear) ||
                        (!m.leader_outside && (all || o.placed) && overlaps(clear, o.text)));
            });
        }
        // On its line it reads as its own: nearer its own span than any other.
        const Point c = t.center();
        const double own = to_segment(c, m.q1, m.q2);
        return std::none_of(m_dims.begin(), m_dims.end(), [&](const Dim &o) {
            return &o != &m && to_segment(c, o.q1, o.q2) <= own;
        });
    }

    bool place(Dim &m)
    {
        // Where the outline put it.
        if (reads(m, false))
            return true;
        const double half = m.text_w / 2;
        // Along its own span, from the middle outwards.
        if (m.text_w + 2 * m.gap <= m.span) {
            const double lo = m.gap + half, hi = m.span - m.gap - half, mid = m.span / 2;
            for (double d = 0; mid - d >= lo || mid + d <= hi; d += kStep)
                for (const int side : {-1, 1}) {
                    const double s = mid + side * d;
                    if (s < lo || s > hi || (d == 0 && side > 0))
                        continue;
                    on_line(m, s);
                    if (reads(m, false))
                        return true;
                }
        }
        // Beyond an extension line, on the dimension line run on; past the arrow when the
        // arrows stand outside.
        const double from = m.gap + (m.span >= 2.5 * m.asz ? 0 : 2 * m.asz);
        for (double d = from; d <= kMaxSlide; d += kStep)
            for (const double s : {-d - half, m.span + d + half}) {
                on_line(m, s);
                if (reads(m, false))
                    return true;
            }
        // Off the line with a short leader: the nearest place on a grid about the middle of
        // the dimension line, nearly as near ones outwards from the tray first; outside the
        // tray, else (a wide downcomer holds it) in a clearing of the tray.
        for (const bool outside : {true, false}) {
            m.leader_outside = outside;
            for (const Point &at : leader_spots(m, outside)) {
                with_leader(m, at);
                if (reads(m, false))
                    return true;
            }
        }
        on_line(m, vm::cad::dot(m.home - m.q1, m.w));
        return false;
    }

    std::vector<Point> leader_spots(const Dim &m, bool outside) const
    {
        const Point mid = m.q1 + m.w * (m.span / 2);
        const double out = std::atan2(mid.y, mid.x);
        struct Spot {
            Point at;
            double ring, turn;
        };
        std::vector<Spot> spots;
        const double reach = std::max(kLeaderReach, m_zones.tray / 2);
        // Outside the tray: a text no nearer its centre than this has its box outside.
        const double half_diagonal = std::hypot(m.text_w, m.d->TextHeight()) / 2;
        const int n = int(reach / kLeaderStep);
        for (int i = -n; i <= n; ++i)
            for (int j = -n; j <= n; ++j) {
                const Point v(i * kLeaderStep, j * kLeaderStep);
                const double r = vm::cad::length(v);
                if (r < m.d->TextHeight() || r > reach ||
                    (outside && vm::cad::length(mid + v) - half_diagonal <= m_zones.tray))
                    continue;
                const double turn =
                    std::fabs(vm::cad::normalize_angle(std::atan2(v.y, v.x) - out + vm::cad::kPi) -
                              vm::cad::kPi);
                spots.push_back({mid + v, std::floor(r / kLeaderRing), turn});
            }
        std::sort(spots.begin(), spots.end(), [](const Spot &a, const Spot &b) {
            return a.ring != b.ring ? a.ring < b.ring : a.turn < b.turn;
        });
        std::vector<Point> at;
        at.reserve(spots.size());
        for (const Spot &s : spots)
            at.push_back(s.at);
        return at;
    }

    Block &m_ms;
    const TraySheet m_sheet;
    const TrayZones m_zones;
    std::vector<Segment> m_lines;
    std::vector<Curve> m_curves;
    std::vector<Dim> m_dims;
};

}  // namespace

double legible_text_height(const QString &sheetsize)
{
    return std::max<double>(tb_choose_text_height(sheetsize), kLeastTextHeight);
}

void follow_text_height(vm::cad::DimStyle &style, double sheet_height, double text_height)
{
    if (!(sheet_height > 0) || !(text_height > sheet_height))
        return;
    const double ratio = text_height / sheet_height;
    style.text_gap *= ratio;
    style.arrow_size *= ratio;
}

TraySheet tray_sheet(const vm::cad::Document &doc, const QString &sheetsize, int SCfactor)
{
    const QString name = QStringLiteral("TBC") + sheetsize.right(1);
    const Block *frame = doc.blocks().find(name);
    if (!frame)
        throw vm::cad::CadError(QStringLiteral("the template has no sheet \"%1\"").arg(name));
    // The border is the heavy frame; what stands inside it is the title block.
    const vm::cad::SheetFrame f =
        vm::cad::frame_of(*frame, [](const Entity &e) { return e.bbox(); });
    TraySheet s{f.border, f.inner};
    // Where the title block goes (tb_set_tukuang_rep), the frame at scale 1.
    const Point at = Point(vm::checked_div(-100.0, SCfactor), 0) - frame->Origin();
    for (Box *b : {&s.border, &s.title}) {
        b->x0 += at.x;
        b->x1 += at.x;
        b->y0 += at.y;
        b->y1 += at.y;
    }
    return s;
}

TrayZones tray_zones(double D, double Wc, double Wd, double Ws1, double Ws2, int SCfactor)
{
    const OutlineLines g = outline_lines(D, Wc, Wd, Ws1, Ws2);
    const double f = vm::checked_div(1.0, SCfactor);
    return {g.calm_left * f, g.calm_right * f, g.R_small * f, g.R * f};
}

bool arrange_texts(Block &model_space, const TraySheet &sheet, const TrayZones &zones)
{
    return Arranger(model_space, sheet, zones).run();
}

}  // namespace vm::tab2
