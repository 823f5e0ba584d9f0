#include "tab1_condition_diagram/tab1_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "cad/cad.h"
#include "cad/sheetkit.h"
#include "cad/strokes.h"
#include "core/textnum.h"

namespace vm::tab1 {

using vm::cad::Annotation;
using vm::cad::annotation_meets;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::circle_distance;
using vm::cad::distance_to;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::farthest_corner;
using vm::cad::graze_box;
using vm::cad::grown;
using vm::cad::inside;
using vm::cad::kGraze;
using vm::cad::Kind;
using vm::cad::mark_box;
using vm::cad::mark_metrics;
using vm::cad::MarkMetrics;
using vm::cad::MLeader;
using vm::cad::MText;
using vm::cad::overlaps;
using vm::cad::Point;
using vm::cad::segment_box_distance;
using vm::cad::segments_meet;
using vm::cad::text_of;
using vm::cad::to_segment;
using vm::cad::wide_box;

namespace {

// Sheet millimetres between a text and any other text, and between the elevation and the
// border or the tables.
constexpr double kTextClear = 1.0;
constexpr double kSheetClear = 1.0;
// How a text is moved: in steps of this, at most this far, a balloon's leader kept this long.
constexpr double kStep = 0.25;
constexpr double kMaxSlide = 60;
constexpr double kMinLeader = 3;

// The arrangement keeps this much short of what grazing allows, so that a reader's rounding
// does not find a line through a text it placed at the limit.
constexpr double kGrazeMargin = 0.05;

bool is_dimension(const Entity *e)
{
    return e->kind() == Kind::DimAligned || e->kind() == Kind::DimRotated;
}

// The box of a label's text where it stands now; a balloon's with its landing, so that no
// other text sits on the short line that leads into its number.
Box label_box(const Label &l, const vm::cad::TextPlaces &places)
{
    if (l.role == Label::Role::Dimension) {
        const auto &dim = *static_cast<const vm::cad::Dimension *>(l.text);
        return text_of(vm::cad::layout_dimension(dim, vm::cad::place_of(places, dim)));
    }
    if (l.text->kind() == Kind::MText)
        return mark_box(*static_cast<const MText *>(l.text));
    if (l.text->kind() != Kind::MLeader)
        return l.text->bbox();
    const auto *m = static_cast<const MLeader *>(l.text);
    Box b = text_of(vm::cad::layout_mleader(*m));
    b.add(m->vertices.back());
    return b;
}

// Height of a label's text.
double text_height(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<const vm::cad::Dimension *>(l.text)->TextHeight();
    if (l.text->kind() == Kind::MLeader)
        return static_cast<const MLeader *>(l.text)->text_height;
    return static_cast<const MText *>(l.text)->height;
}

// The balloon's landing, the point its leader ends in.
Point &landing(const Label &l) { return static_cast<MLeader *>(l.text)->vertices.back(); }

bool is_balloon(const Label &l)
{
    return l.role == Label::Role::Balloon || l.role == Label::Role::StackedBalloon;
}

// Moves a label's text by d: a balloon by its landing, its arrow staying; a dimension by its
// text position along its own line.
void move(const Label &l, const Point &d)
{
    if (l.role == Label::Role::Dimension) {
        auto *dim = static_cast<vm::cad::Dimension *>(l.text);
        dim->line_point = dim->line_point + d;
        return;
    }
    if (is_balloon(l)) {
        landing(l) = landing(l) + d;
        return;
    }
    auto *t = static_cast<MText *>(l.text);
    t->insertion = t->insertion + d;
}

// The point a move shifts: a text's insertion, a balloon's landing, a dimension's text
// position.
Point &anchor(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<vm::cad::Dimension *>(l.text)->line_point;
    if (is_balloon(l))
        return landing(l);
    return static_cast<MText *>(l.text)->insertion;
}

// Directions a label may slide in, each one way (outwards) or both ways.
struct Slide {
    Point dir;
    bool both;
    double back = kMaxSlide;   // how far it may go against dir
    double ahead = kMaxSlide;  // and along it
};

// A stacked balloon rises at most this many text heights from its first balloon's landing.
constexpr double kStackReach = 4;

std::vector<Slide> slides_of(const Label &l)
{
    switch (l.role) {
    case Label::Role::TrayNumber:
        // Along its tray, or up and down in its own tray space.
        return {{Point(1, 0), true}, {Point(0, 1), true}};
    case Label::Role::OpeningMark:
        return {{Point(0, -1), true}, {Point(1, 0), false}};
    case Label::Role::NozzleMark:
        return {{l.along, false}, {vm::cad::perp(l.along), true}};
    case Label::Role::Dimension: {
        // An opening's diameter tries the side away from its mark first.
        Point u = static_cast<const vm::cad::Dimension *>(l.text)->direction();
        if (l.opening && u.x > 0)
            u = u * -1.0;
        return {{u, true}};
    }
    case Label::Role::Balloon:
    case Label::Role::StackedBalloon: {
        const auto *m = static_cast<const MLeader *>(l.text);
        const Point v = m->vertices.back() - m->vertices.front();
        const double len = vm::cad::length(v);
        if (len <= 0)
            return {};
        std::vector<Slide> s{{v * (1.0 / len), true, std::max(0.0, len - kMinLeader)}};
        // A first balloon may also turn its leader about its arrow: its landing up or down.
        if (l.role == Label::Role::Balloon)
            s.push_back({Point(0, 1), true});
        else
            s.front().ahead = std::max(0.0, kStackReach * m->text_height - len);
        return s;
    }
    }
    return {};
}

}  // namespace

SheetRoom sheet_room(const Block &ms, const Elevation &e)
{
    // The border is the heavy frame; what stands inside it besides is tables and notes, as
    // drawn (their placeholders replaced).
    const auto &items = ms.entries();
    std::vector<const Entity *> sheet;
    for (size_t i = 0; i < std::min(e.first, items.size()); ++i)
        if (!items[i]->erased())
            sheet.push_back(items[i].get());
    const vm::cad::SheetFrame f = vm::cad::frame_of(sheet, vm::cad::wide_box);
    return {f.border, f.inner};
}

namespace {

using vm::cad::Dimension;
using vm::cad::TextPlace;
using vm::cad::TextPlaces;

// The text box of a dimension at the place the chains give it, laid out afresh when its text
// does not stand between its extension lines (its place then depends on the others).
Box dimension_text(const Dimension &dim, const TextPlaces &places)
{
    return text_of(vm::cad::layout_dimension(dim, vm::cad::place_of(places, dim)));
}

// The dimensions on the line of `on` (parallel, at its distance from the origin).
std::vector<const Dimension *> on_line_of(const Block &ms, size_t from, const Dimension &on)
{
    std::vector<const Dimension *> line;
    const Point u = on.direction(), n = vm::cad::perp(u);
    const double o = vm::cad::dot(on.line_point, n);
    const auto &items = ms.entries();
    for (size_t i = from; i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (x->erased() || !is_dimension(x))
            continue;
        const auto *d = static_cast<const Dimension *>(x);
        if (std::fabs(vm::cad::cross(d->direction(), u)) < 1e-9 &&
            std::fabs(vm::cad::dot(d->line_point, n) - o) <= 1e-6 * std::max(1.0, std::fabs(o)))
            line.push_back(d);
    }
    return line;
}

// How the chain along the right wall reads at these places: texts with no clear place, and
// texts in a second or further row on the column's side (where the nozzles stand).
struct ChainQuality {
    int clashes = 0, inner_rows = 0;
    bool operator<(const ChainQuality &o) const
    {
        return clashes != o.clashes ? clashes < o.clashes : inner_rows < o.inner_rows;
    }
};

ChainQuality chain_quality(const std::vector<const Dimension *> &chain, const TextPlaces &places)
{
    ChainQuality q;
    for (const Dimension *d : chain) {
        const TextPlace p = vm::cad::place_of(places, *d);
        // A text struck through by a line lying on its own does not read either.
        q.clashes += p.clash || p.on_lines;
        q.inner_rows += !p.far_side && p.row > 0;
    }
    return q;
}

// Steps the overall height's dimension line outward, by rows of the chain's texts, while the
// chain beside it cannot stagger its texts on the far side of its line: from where it is,
// the first place at which the chain reads best.
void clear_chain(Block &ms, const Elevation &e)
{
    if (!e.overall || !e.chain)
        return;
    const std::vector<const Dimension *> chain = on_line_of(ms, e.first, *e.chain);
    ChainQuality best = chain_quality(chain, vm::cad::chain_places(ms));
    if (best.clashes == 0 && best.inner_rows == 0)
        return;
    Dimension &overall = *e.overall;
    const Point n = vm::cad::perp(e.chain->direction());
    const double c = vm::cad::dot(e.chain->line_point, n), o = vm::cad::dot(overall.line_point, n);
    const double side = o >= c ? 1 : -1;
    const double gap = e.chain->style ? e.chain->style->text_gap * e.chain->style->scale : 1;
    const double txt = e.chain->TextHeight();
    // Rows that begin past the ends of the extension lines stand this much further out.
    const double lift = e.chain->style ? e.chain->style->ext_extend * e.chain->style->scale : 0;
    const Point kept = overall.line_point;
    Point chosen = kept;
    for (int row = 0; row < 6; ++row) {
        // Beyond the row's texts, and far enough that their middles stay nearer the chain.
        const double reach = 2 * (gap + txt / 2 + (row / 2) * (txt + gap) + (row % 2) * lift) + gap;
        if (side * (c + side * reach - o) <= 0)
            continue;
        overall.line_point = kept + n * (c + side * reach - o);
        const ChainQuality q = chain_quality(chain, vm::cad::chain_places(ms));
        if (q < best) {
            best = q;
            chosen = overall.line_point;
        }
        if (q.clashes == 0 && q.inner_rows == 0)
            break;
    }
    overall.line_point = chosen;
}

// A dimension's span: its dimension line between the extension lines.
std::pair<Point, Point> span_of(const Dimension &d)
{
    const Point n = vm::cad::perp(d.direction());
    return {d.ext1 + n * vm::cad::dot(d.line_point - d.ext1, n),
            d.ext2 + n * vm::cad::dot(d.line_point - d.ext2, n)};
}

// The spans of a set of dimensions, each found again only once its points have moved.
class Spans {
public:
    explicit Spans(const std::vector<const Dimension *> &dims) : m_dims(dims) {}
    size_t size() const { return m_dims.size(); }
    const Dimension *dim(size_t k) const { return m_dims[k]; }
    const std::pair<Point, Point> &span(size_t k) const
    {
        if (m_at.size() < m_dims.size())
            m_at.resize(m_dims.size());
        const Dimension &d = *m_dims[k];
        Entry &e = m_at[k];
        if (!e.found || e.ext1 != d.ext1 || e.ext2 != d.ext2 || e.line != d.line_point)
            e = {true, d.ext1, d.ext2, d.line_point, span_of(d)};
        return e.span;
    }

private:
    struct Entry {
        bool found = false;
        Point ext1, ext2, line;
        std::pair<Point, Point> span;
    };
    const std::vector<const Dimension *> &m_dims;
    mutable std::vector<Entry> m_at;
};

// Whether the middle of the box lies nearer the dimension line of `own` as drawn at `place`
// (on under a text beyond an extension line) than the span of any other dimension.
bool nearest_own(const Box &text, const Dimension &own, const Annotation &drawn, const Spans &spans)
{
    if (text.empty())
        return true;
    const Point c((text.x0 + text.x1) / 2, (text.y0 + text.y1) / 2);
    const auto [a, b] = drawn.lines.empty()
                            ? span_of(own)
                            : std::pair{drawn.lines.back()[0], drawn.lines.back()[1]};
    // Squared distances: the same order, no roots.
    const auto d2 = [&c](const Point &p, const Point &q) {
        const Point v = q - p;
        const double l2 = vm::cad::dot(v, v);
        const double t = l2 > 0 ? std::clamp(vm::cad::dot(c - p, v) / l2, 0.0, 1.0) : 0.0;
        const Point w = c - (p + v * t);
        return vm::cad::dot(w, w);
    };
    const double d = d2(a, b) * (1 + 2e-9);
    for (size_t k = 0; k < spans.size(); ++k) {
        if (spans.dim(k) == &own)
            continue;
        const auto &[p, q] = spans.span(k);
        // Far boxes first: the span's box farther than d cannot be nearer.
        const double bx = std::max({std::min(p.x, q.x) - c.x, 0.0, c.x - std::max(p.x, q.x)});
        const double by = std::max({std::min(p.y, q.y) - c.y, 0.0, c.y - std::max(p.y, q.y)});
        if (bx * bx + by * by > d)
            continue;
        if (d2(p, q) <= d)
            return false;
    }
    return true;
}

bool nearest_own(const Box &text, const Dimension &own, const vm::cad::TextPlace &place,
                 const std::vector<const Dimension *> &dims)
{
    return nearest_own(text, own, vm::cad::layout_dimension(own, place), Spans(dims));
}

// Vertical dimension lines side by side keep room between them for a text and its gaps on
// both sides, so that a text between two lines reads as the nearer one's: a dimension alone
// on its line farther from the column's axis steps outward from one whose span it shares.
void space_dimension_lines(const Elevation &e, const std::vector<const Dimension *> &dims)
{
    const auto vertical = [](const Dimension &d) { return std::fabs(d.direction().x) < 1e-9; };
    for (const Label &l : e.labels) {
        if (l.role != Label::Role::Dimension)
            continue;
        auto &dim = *static_cast<Dimension *>(l.text);
        if (!vertical(dim))
            continue;
        const double gap = dim.style ? dim.style->text_gap * dim.style->scale : 1;
        const double room = 2 * (gap + dim.TextHeight() / 2) + kTextClear;
        const auto [a, b] = span_of(dim);
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        for (const Dimension *o : dims) {
            if (o == &dim || !vertical(*o))
                continue;
            const auto [p, q] = span_of(*o);
            if (std::max(p.y, q.y) <= lo || std::min(p.y, q.y) >= hi)
                continue;
            const double x = dim.line_point.x, ox = p.x;
            const double out = x >= 0 ? 1 : -1;
            if (out * (x - ox) > 0 && out * (x - ox) < room)
                dim.line_point.x = ox + out * room;
        }
    }
}

// Whether the dimension's text stands where its dimension puts it: between its extension
// lines, or clear outside them (then its own arrowheads too).
bool where_given(const Dimension &dim, const Annotation &a)
{
    const Point u = dim.direction();
    if (std::fabs(vm::cad::dot(a.text_at - dim.line_point, u)) >
        1e-6 * std::max(1.0, dim.TextHeight()))
        return false;
    const Box t = graze_box(text_of(a), a.text_height);
    for (const auto &tri : a.arrows)
        for (size_t k = 0; k < 3; ++k)
            if (vm::cad::segment_crosses(tri[k], tri[(k + 1) % 3], t))
                return false;
    return true;
}

// Whether no other dimension shares the line of `d`: its text is the arrangement's to move.
bool alone_on_line(const Block &ms, const Elevation &e, const Dimension &d)
{
    return on_line_of(ms, e.first, d).size() <= 1;
}

// The box of what a label must keep off, empty when nothing.
Box avoid_box(const Block &ms, const Label &l)
{
    Box b;
    const auto &items = ms.entries();
    for (size_t i = l.avoid_first; i < l.avoid_end && i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (!x->erased() && x != l.text && x->kind() != Kind::MText)
            b.add(x->bbox());
    }
    return b;
}

}  // namespace

namespace {

using vm::cad::Segment;
using vm::cad::StrokeGrid;

// An opening's mark stands within this many text heights of its opening.
constexpr double kMarkReach = 4;
// Strokes of curves by chords within this (sheet millimetres).
constexpr double kChord = 0.005;

bool moves_with_labels(const Entity *x)
{
    return x->kind() == Kind::MText || x->kind() == Kind::Text || is_dimension(x) ||
           x->kind() == Kind::MLeader;
}

// The drawing as its texts read it: every stroke of the elevation, found by where it lies:
// the fixed ones (outlines, centre lines, inserted trays) once, the dimensions' at the
// places their chains give them, the balloons' leaders where they stand now.
class Scene {
public:
    Scene(const Block &ms, const Elevation &e) : m_ms(ms), m_e(e), m_fixed(4.0), m_dims(4.0)
    {
        const auto &items = ms.entries();
        std::vector<Segment> s;
        std::vector<vm::cad::Curve> curves;
        vm::cad::ChainPlaces none;
        for (size_t i = e.first; i < items.size(); ++i) {
            const Entity *x = items[i].get();
            if (x->erased() || moves_with_labels(x))
                continue;
            s.clear();
            curves.clear();
            vm::cad::strokes_of(*x, kChord, none, s, &curves);
            m_fixed.add(s, uint32_t(i));
            for (const vm::cad::Curve &c : curves)
                m_fixed.add(c, uint32_t(i));
        }
    }

    // The dimensions' strokes at these places; the leaders as they stand.
    void refresh(const vm::cad::TextPlaces &places)
    {
        m_places = places;
        m_dims = StrokeGrid(4.0);
        m_leaders.clear();
        const auto &items = m_ms.entries();
        for (size_t i = m_e.first; i < items.size(); ++i) {
            const Entity *x = items[i].get();
            if (x->erased())
                continue;
            if (is_dimension(x)) {
                const auto &d = *static_cast<const Dimension *>(x);
                std::vector<Segment> s;
                vm::cad::strokes_of(vm::cad::layout_dimension(d, vm::cad::place_of(places, d)), s);
                m_dims.add(s, uint32_t(i));
            } else if (x->kind() == Kind::MLeader) {
                m_leaders.push_back(
                    Leader::of(i, leader_strokes(*static_cast<const MLeader *>(x))));
            }
        }
    }
    // A leader as it stands now, or none while its balloon waits for its place.
    void update_leader(const MLeader &m, bool hidden = false)
    {
        for (Leader &l : m_leaders)
            if (m_ms.entries()[l.slot].get() == &m)
                l = Leader::of(l.slot, hidden ? std::vector<Segment>{} : leader_strokes(m));
    }

    static std::vector<Segment> leader_strokes(const MLeader &m)
    {
        std::vector<Segment> s;
        vm::cad::strokes_of(vm::cad::layout_mleader(m), s);
        return s;
    }

    // The slot of a stroke that crosses the text's box (grazing aside), skipping the strokes
    // of `own` (its dimension or leader); none when clear. A line of another dimension drawn
    // on one of the text's own lines crosses it all the same: a reader cannot tell it apart.
    std::optional<size_t> crossing(const Box &text, double height, const Entity *own,
                                   double margin = 0) const
    {
        if (text.empty())
            return std::nullopt;
        const Box b = graze_box(text, height, margin);
        const auto &items = m_ms.entries();
        const auto is_own = [&](uint32_t slot) { return items[slot].get() == own; };
        uint32_t hit = m_fixed.crossing(b, is_own);
        if (hit == UINT32_MAX)
            hit = m_dims.crossing(b, is_own);
        if (hit != UINT32_MAX)
            return hit;
        for (const Leader &l : m_leaders) {
            // The box first: most leaders lie far from the text.
            if (l.box.x1 < b.x0 || l.box.x0 > b.x1 || l.box.y1 < b.y0 || l.box.y0 > b.y1 ||
                items[l.slot].get() == own)
                continue;
            for (const Segment &g : l.strokes)
                if (vm::cad::segment_crosses(g.a, g.b, b))
                    return l.slot;
        }
        return std::nullopt;
    }

private:
    const Block &m_ms;
    const Elevation &m_e;
    StrokeGrid m_fixed, m_dims;
    struct Leader {
        size_t slot;
        std::vector<Segment> strokes;
        Box box;  // of its strokes
        static Leader of(size_t slot, std::vector<Segment> strokes)
        {
            Box b;
            for (const Segment &g : strokes) {
                b.add(g.a);
                b.add(g.b);
            }
            return {slot, std::move(strokes), b};
        }
    };
    std::vector<Leader> m_leaders;
    vm::cad::TextPlaces m_places;
};

struct Nozzle {
    size_t label;                  // its mark's label
    Box box;                       // its outline's box
    std::vector<Segment> strokes;  // its outline: pipe stub and flange
};
struct Named {
    std::vector<Nozzle> nozzles;
    std::vector<const vm::cad::Circle *> openings;
};

Named named_of(const Block &ms, const Elevation &e)
{
    Named n;
    vm::cad::ChainPlaces none;
    for (size_t i = 0; i < e.labels.size(); ++i) {
        const Label &l = e.labels[i];
        if (l.role == Label::Role::NozzleMark) {
            Nozzle z{i, avoid_box(ms, l), {}};
            const auto &items = ms.entries();
            for (size_t k = l.avoid_first; k < l.avoid_end && k < items.size(); ++k)
                if (!items[k]->erased() && items[k].get() != l.text &&
                    items[k]->kind() != Kind::MText)
                    vm::cad::strokes_of(*items[k], kChord, none, z.strokes);
            n.nozzles.push_back(std::move(z));
        }
        if (l.role == Label::Role::OpeningMark && l.opening)
            n.openings.push_back(l.opening);
    }
    return n;
}

// Why a mark does not read as its own part's, or nothing.
enum class Astray { No, Nozzle, Order, Opening, Space };

Astray astray(const Elevation &e, const Named &named, size_t i, const Box &b,
              const std::vector<Box> &now)
{
    const Label &l = e.labels[i];
    if (b.empty())
        return Astray::No;
    switch (l.role) {
    case Label::Role::NozzleMark: {
        const auto own = std::find_if(named.nozzles.begin(), named.nozzles.end(),
                                      [i](const Nozzle &n) { return n.label == i; });
        if (own == named.nozzles.end() || own->strokes.empty())
            return Astray::No;
        // Nearer its own outline than any other: by the gap between the mark and the
        // outline, at equal gaps by the mark's middle.
        const Point middle = b.center();
        const auto reach = [&](const Nozzle &n) {
            double gap = INFINITY, mid = INFINITY;
            for (const Segment &s : n.strokes) {
                gap = std::min(gap, segment_box_distance(s, b));
                mid = std::min(mid, to_segment(middle, s.a, s.b));
            }
            return std::pair{std::round(gap * 1e9) / 1e9, mid};
        };
        const auto mine = reach(*own);
        for (const Nozzle &n : named.nozzles) {
            const size_t k = n.label;
            if (k == i || n.strokes.empty())
                continue;
            if (reach(n) <= mine)
                return Astray::Nozzle;
            // Marks of one side in the order of their nozzles.
            const Label &o = e.labels[k];
            if (o.along.x != l.along.x || o.along.y != l.along.y || now[k].empty())
                continue;
            const Box &box = n.box;
            const Point dir = vm::cad::perp(l.along);
            const double nozzles = vm::cad::dot(own->box.center() - box.center(), dir);
            const double marks = vm::cad::dot(b.center() - now[k].center(), dir);
            if (nozzles * marks < 0)
                return Astray::Order;
        }
        return Astray::No;
    }
    case Label::Role::OpeningMark: {
        if (!l.opening)
            return Astray::No;
        if (!l.within.empty()) {
            // In the band of its opening's space.
            const double k = 1.0 / e.SCfactor;
            const Box g = graze_box(b, b.height());
            if (g.y0 < l.within.y0 * k - 1e-9 || g.y1 > l.within.y1 * k + 1e-9)
                return Astray::Opening;
        }
        const double d = circle_distance(b, *l.opening);
        const double h = b.height();
        if (d > kMarkReach * h)
            return Astray::Opening;
        for (const vm::cad::Circle *c : named.openings)
            if (c != l.opening && circle_distance(b, *c) <= d)
                return Astray::Opening;
        return Astray::No;
    }
    case Label::Role::TrayNumber: {
        if (l.within.empty())
            return Astray::No;
        const double k = 1.0 / e.SCfactor;
        Box room;
        room.add(Point(l.within.x0 * k, l.within.y0 * k));
        room.add(Point(l.within.x1 * k, l.within.y1 * k));
        const Box g = graze_box(b, b.height());
        return inside(g, room) ? Astray::No : Astray::Space;
    }
    case Label::Role::Balloon:
    case Label::Role::StackedBalloon:
    case Label::Role::Dimension:
        break;
    }
    return Astray::No;
}

// Whether the balloon texts keep their stacks: no other balloon's number between the two of a
// stack, and a stacked number within its reach of the first's landing. Asked for the
// balloons touching label i, or all when i is none.
bool stacks_keep(const Elevation &e, size_t i = SIZE_MAX, const std::vector<bool> *hidden = nullptr)
{
    const auto text = [&](size_t k) {
        return text_of(vm::cad::layout_mleader(*static_cast<const MLeader *>(e.labels[k].text)));
    };
    for (size_t s = 0; s < e.labels.size(); ++s) {
        const Label &l = e.labels[s];
        if (l.role != Label::Role::StackedBalloon || l.partner < 0)
            continue;
        const size_t p = size_t(l.partner);
        const auto *m = static_cast<const MLeader *>(l.text);
        if ((i == SIZE_MAX || i == s || i == p) &&
            vm::cad::length(m->vertices.back() - m->vertices.front()) >
                kStackReach * m->text_height + 1e-9)
            return false;
        Box span = text(s);
        span.add(text(p));
        for (size_t b = 0; b < e.labels.size(); ++b) {
            if (b == s || b == p || !is_balloon(e.labels[b]) || (hidden && (*hidden)[b]))
                continue;
            if (i != SIZE_MAX && i != s && i != p && i != b)
                continue;
            if (overlaps(span, text(b)))
                return false;
        }
    }
    return true;
}

using Placed = vm::cad::TextGrid::Text;
using Taken = vm::cad::TextGrid;

// Arranges the labels of one elevation: each text where it reads, in drawing order.
class Arranger {
public:
    Arranger(Block &ms, const Elevation &e, const SheetRoom &room)
        : m_ms(ms), m_e(e), m_free(grown(room.border, -kSheetClear)),
          m_tables(grown(room.tables, kSheetClear)), m_scene(ms, e), m_named(named_of(ms, e)),
          m_moved(e.labels.size(), Point(0, 0)), m_origin(e.labels.size()), m_now(e.labels.size()),
          m_follower(e.labels.size(), -1), m_start(e.labels.size()),
          m_hidden(e.labels.size(), false)
    {
        const auto &items = ms.entries();
        for (size_t i = e.first; i < items.size(); ++i) {
            m_slot_of[items[i].get()] = i;
            if (!items[i]->erased() && is_dimension(items[i].get()))
                m_dims.push_back(static_cast<const Dimension *>(items[i].get()));
        }
        for (const Label &l : e.labels)
            if (l.opening && l.role == Label::Role::OpeningMark)
                m_openings.push_back(l.opening);
        m_avoid.resize(e.labels.size());
        for (size_t i = 0; i < e.labels.size(); ++i) {
            m_avoid[i] = avoid_box(ms, e.labels[i]);
            if (e.labels[i].role == Label::Role::StackedBalloon && e.labels[i].partner >= 0)
                m_follower[size_t(e.labels[i].partner)] = int(i);
        }
        if (!e.parts.empty())
            for (size_t i = e.parts.front().first; i < e.parts.front().end; ++i)
                m_shell.add(items[i]->bbox());
    }

    bool run()
    {
        space_dimension_lines(m_e, m_dims);
        clear_chain(m_ms, m_e);
        // The dimensions alone on their lines first, clear of the chains' texts and of the
        // texts drawn before them; then the other texts clear of every dimension's text where
        // the chains now put it.
        refresh();
        for (size_t i = 0; i < m_e.labels.size(); ++i)
            m_now[i] = label_box(m_e.labels[i], m_places);
        // Every other dimension's text and every nozzle's mark where it stands, so that a
        // dimension's line drawn on to its text crosses none of them (the other marks, the
        // numbers and the balloons find their places after the dimensions).
        take_dimensions(true);
        for (size_t i = 0; i < m_e.labels.size(); ++i) {
            const Label &l = m_e.labels[i];
            if (l.role == Label::Role::NozzleMark)
                m_taken.add(Placed{label_box(l, m_places), text_height(l), slot(l)});
        }
        // One that finds no place tries again once the others have theirs: a text that
        // stood in its way where it started may have moved.
        std::vector<size_t> done, again;
        for (size_t i = 0; i < m_e.labels.size(); ++i) {
            const Label &l = m_e.labels[i];
            if (l.role == Label::Role::Dimension &&
                alone_on_line(m_ms, m_e, *static_cast<const Dimension *>(l.text))) {
                const bool clear_so_far = m_all_clear;
                if (!place_or_repair(i, done)) {
                    m_all_clear = clear_so_far;
                    again.push_back(i);
                }
                done.push_back(i);
            }
        }
        for (size_t i : again)
            place_or_repair(i, done);
        refresh();
        take_dimensions(true);
        for (size_t i = 0; i < m_e.labels.size(); ++i)
            if (is_balloon(m_e.labels[i]))
                m_start[i] = static_cast<MLeader *>(m_e.labels[i].text)->vertices;
        std::vector<size_t> placed = done;
        std::vector<size_t> lost;  // balloons that found no place of their own
        for (size_t i = 0; i < m_e.labels.size(); ++i)
            if (m_e.labels[i].role != Label::Role::Dimension) {
                if (!place_or_repair(i, placed) && is_balloon(m_e.labels[i]))
                    lost.push_back(first_of(i));
                placed.push_back(i);
            }
        if (!lost.empty() && !balloon_columns(lost))
            m_all_clear = false;
        return m_all_clear;
    }

private:
    size_t slot(const Label &l) const
    {
        const auto it = m_slot_of.find(l.text);
        return it == m_slot_of.end() ? SIZE_MAX : it->second;
    }
    void refresh()
    {
        m_places = vm::cad::chain_places(m_ms);
        m_scene.refresh(m_places);
    }
    void take_dimensions(bool with_alone)
    {
        m_taken.clear();
        const auto &items = m_ms.entries();
        for (const Dimension *d : m_dims) {
            const size_t s = m_slot_of[d];
            const bool alone =
                std::any_of(m_e.labels.begin(), m_e.labels.end(), [d](const Label &l) {
                    return l.role == Label::Role::Dimension && l.text == d;
                });
            if (!items[s]->erased() && (with_alone || !alone))
                m_taken.add(Placed{dimension_text(*d, m_places), d->TextHeight(), s});
        }
    }
    // Where a label's text stands now, a balloon's with its landing; the text alone; the
    // strokes it draws itself (a balloon's leader, a dimension's lines).
    Box box_now(const Label &l) const
    {
        if (l.role == Label::Role::Dimension)
            return text_of(vm::cad::layout_dimension(*static_cast<const Dimension *>(l.text), {}));
        if (l.text->kind() == Kind::MText) {
            // A mark's text stays what it is while it moves: its metrics are found once.
            const auto &t = *static_cast<const MText *>(l.text);
            auto it = m_metrics.find(&t);
            if (it == m_metrics.end())
                it = m_metrics.emplace(&t, mark_metrics(t)).first;
            return mark_box(t, it->second);
        }
        return label_box(l, m_places);
    }
    Box text_now(const Label &l) const
    {
        if (is_balloon(l))
            return text_of(vm::cad::layout_mleader(*static_cast<const MLeader *>(l.text)));
        return box_now(l);
    }

    // Whether label i reads with its anchor moved by d from where it stands.
    bool clear(size_t i, const Point &d)
    {
        const Label &l = m_e.labels[i];
        Point &at = anchor(l);
        const Point keep = at;
        at = keep + d;
        const bool ok = clear_here(i);
        at = keep;
        return ok;
    }
    bool clear_here(size_t i)
    {
        const Label &l = m_e.labels[i];
        const double h = text_height(l);
        const size_t own_slot = slot(l);
        // A dimension or a balloon's leader laid out once for all that follows.
        const bool is_dim = l.role == Label::Role::Dimension, lead = is_balloon(l);
        const Annotation laid =
            is_dim ? vm::cad::layout_dimension(*static_cast<const Dimension *>(l.text), {})
            : lead ? vm::cad::layout_mleader(*static_cast<const MLeader *>(l.text))
                   : Annotation();
        Box b = is_dim || lead ? text_of(laid) : box_now(l);
        const Box t = b;
        if (lead)  // with its landing, as label_box has it
            b.add(static_cast<const MLeader *>(l.text)->vertices.back());
        if (b.empty())
            return true;
        if (!inside(b, m_free) || overlaps(b, m_tables) ||
            overlaps(b, grown(m_avoid[i], kTextClear)))
            return false;
        if (m_inside_only && (b.x0 < m_shell.x0 || b.x1 > m_shell.x1))
            return false;
        // A number or an opening's mark out of its space fails at once, whatever else (most
        // of a crowded column's tries do).
        const bool banded = l.role == Label::Role::TrayNumber || l.role == Label::Role::OpeningMark;
        if (banded && astray(m_e, m_named, i, b, m_now) != Astray::No)
            return false;
        if (is_balloon(l)) {
            // The leader, too, must keep off the tables and inside the border, and a landing
            // outside the column stays outside it.
            const Annotation &a = laid;
            if (!inside(a.bbox(), m_free) || annotation_meets(a, m_tables))
                return false;
            if (!m_shell.empty() && l.role == Label::Role::Balloon) {
                const Point land = static_cast<MLeader *>(l.text)->vertices.back();
                const double x0 = m_start_landing_x;
                if ((x0 > m_shell.x1 && land.x < m_shell.x1 + kTextClear) ||
                    (x0 < m_shell.x0 && land.x > m_shell.x0 - kTextClear))
                    return false;
            }
        }
        // The likeliest reason to pass a place over first: a line through it.
        if (m_scene.crossing(t, h, l.text, kGrazeMargin))
            return false;
        // Side by side, two texts keep half a text height apart, so that they do not read as
        // one ("12" beside "M5").
        Box g = grown(b, kTextClear);
        const double side_clear = std::max(0.0, h / 2 - kTextClear);
        g.x0 -= side_clear;
        g.x1 += side_clear;
        if (m_taken.any(g,
                        [&](const Placed &o) { return o.slot != own_slot && overlaps(g, o.box); }))
            return false;
        if (l.role == Label::Role::Dimension) {
            const auto &dim = *static_cast<const Dimension *>(l.text);
            if (!where_given(dim, laid))
                return false;
            if (!nearest_own(b, dim, laid, m_spans))
                return false;
        } else {
            // No text stands on an opening (a diameter stands on its own): its box, grazing
            // aside, keeps off every circle's disc.
            // A tray number may stand inside an opening that fills its tray space, clear of
            // the opening's line.
            const Box gt = graze_box(t, h, kGrazeMargin);
            const bool number = l.role == Label::Role::TrayNumber;
            for (const vm::cad::Circle *c : m_openings)
                if (distance_to(c->center, gt) < c->radius - 1e-9 &&
                    !(number && farthest_corner(c->center, t) < c->radius - kTextClear))
                    return false;
        }
        if (!banded && astray(m_e, m_named, i, b, m_now) != Astray::No)
            return false;
        // Its own lines cross no other text.
        std::vector<Segment> mine;
        if (is_dim || lead)
            vm::cad::strokes_of(laid, mine);
        for (const Segment &sg : mine) {
            Box sb;
            sb.add(sg.a);
            sb.add(sg.b);
            if (m_taken.any(sb, [&](const Placed &o) {
                    return o.slot != own_slot &&
                           vm::cad::segment_crosses(sg.a, sg.b,
                                                    graze_box(o.box, o.height, kGrazeMargin));
                }))
                return false;
        }
        if (is_balloon(l) && !stacks_keep(m_e, i, &m_hidden))
            return false;
        if (is_balloon(l))
            for (size_t k = 0; k < m_e.labels.size(); ++k) {
                // Leaders cross no other leader.
                if (k == i || !is_balloon(m_e.labels[k]) || m_hidden[k])
                    continue;
                const auto theirs =
                    Scene::leader_strokes(*static_cast<const MLeader *>(m_e.labels[k].text));
                for (const Segment &p : mine)
                    for (const Segment &q : theirs)
                        if (segments_meet(p, q))
                            return false;
            }
        return true;
    }
    // A first balloon with a second stacked on it reads only where the second does too, at
    // its place beside the first.
    bool clear_with_follower(size_t i, const Point &d)
    {
        if (!clear(i, d))
            return false;
        const int f = m_follower[i];
        if (f < 0)
            return true;
        auto &v = static_cast<MLeader *>(m_e.labels[size_t(f)].text)->vertices;
        Point &at = anchor(m_e.labels[i]);
        const Point keep = at;
        at = keep + d;
        for (Point &p : v)
            p = p + d;
        const bool ok = clear_here(size_t(f));
        for (Point &p : v)
            p = p - d;
        at = keep;
        return ok;
    }

    // Finds label i the nearest place where it reads and moves it there; false (and left
    // where it stood) when there is none.
    bool place(size_t i)
    {
        const Label &l = m_e.labels[i];
        m_origin[i] = anchor(l);
        if (l.role == Label::Role::StackedBalloon && l.partner >= 0) {
            // It starts from its first balloon's landing, wherever that went.
            const Point d = m_moved[size_t(l.partner)];
            for (Point &v : static_cast<MLeader *>(l.text)->vertices)
                v = v + d;
        }
        if (is_balloon(l))
            m_start_landing_x = static_cast<MLeader *>(l.text)->vertices.back().x;
        Point base(0, 0);
        if (l.role == Label::Role::OpeningMark && l.opening) {
            // Beside the opening: right of the circle, hanging from its centre line as before.
            const auto *t = static_cast<MText *>(l.text);
            base.x = l.opening->center.x + l.opening->radius + kTextClear - t->insertion.x;
        }
        const double h = text_height(l);
        const auto ok = [&](const Point &d) { return clear_with_follower(i, base + d); };
        // The first clear place from `to` along u, nearest first (forwards before backwards).
        const auto along_line = [&](const Point &to, const Point &u, double step,
                                    double reach) -> std::optional<Point> {
            for (int j = 0; j * step <= reach; ++j)
                for (const double sgn : {1.0, -1.0}) {
                    const Point d = to + u * (sgn * j * step);
                    if (ok(d))
                        return d;
                    if (j == 0)
                        break;
                }
            return std::nullopt;
        };
        const std::vector<Slide> slides = slides_of(l);
        // An opening's mark looks for a place inside the shell first, and only then beyond
        // its wall (where it would read as a nozzle's).
        m_inside_only = l.role == Label::Role::OpeningMark && !m_shell.empty();
        std::optional<Point> found;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            if (pass == 1 && !m_inside_only)
                break;
            m_inside_only = pass == 0 && m_inside_only;
            if (ok(Point(0, 0)))
                found = Point(0, 0);
            for (int k = 1; !found && k * kStep <= kMaxSlide; ++k) {
                const double s = k * kStep;
                for (const Slide &sl : slides) {
                    if (s <= sl.ahead && ok(sl.dir * s)) {
                        found = sl.dir * s;
                        break;
                    }
                    if (sl.both && s <= sl.back && ok(sl.dir * -s)) {
                        found = sl.dir * -s;
                        break;
                    }
                }
            }
            // A height's dimension alone on its line may step its line away from the column, a
            // little at a time, its text sliding along it as before.
            if (!found && l.role == Label::Role::Dimension) {
                const auto &dim = *static_cast<const Dimension *>(l.text);
                const Point u = dim.direction();
                if (std::fabs(u.x) < 1e-9) {
                    const Point out(dim.line_point.x >= 0 ? 1 : -1, 0);
                    for (int k = 1; !found && k * 0.5 <= 6; ++k)
                        found = along_line(out * (k * 0.5), u, kStep, kMaxSlide);
                }
            }
            // An opening's diameter that finds no place on its centre line (the column's axis runs
            // through the middle of it, the wall and what stands beyond close it on both sides)
            // has its line drawn above the opening, or below it, its text off the axis.
            if (!found && l.role == Label::Role::Dimension && l.opening) {
                const auto &dim = *static_cast<const Dimension *>(l.text);
                const Point u = dim.direction();
                const Point n = vm::cad::perp(u);
                const Point up = n.y >= 0 ? n : n * -1.0;
                const double r = l.opening->radius;
                const double along = r + 8 * h;
                const double off = vm::cad::dot(l.opening->center - dim.line_point, up);
                for (double k = r + kTextClear; !found && k <= r + 4 * h; k += h / 4)
                    for (const double side : {1.0, -1.0})
                        if ((found = along_line(up * (off + side * k), u, 2 * kStep, along)))
                            break;
            }
            // Else anywhere near, the nearest clear place first: a mark or a number around what
            // it names, a balloon's landing turning its leader (a stacked balloon keeps its stack).
            if (!found && l.role != Label::Role::Dimension &&
                l.role != Label::Role::StackedBalloon) {
                const bool balloon = l.role == Label::Role::Balloon;
                const double step = balloon ? std::max(kStep, h / 2) : std::max(kStep, h / 4);
                const double reach = balloon ? kMaxSlide / 2 : 8 * h;
                // A number's tries out of its tray's space fail whatever else: passed over
                // unasked (a crowded column's numbers try thousands of them).
                std::optional<Box> band, start;
                if (l.role == Label::Role::TrayNumber && !l.within.empty()) {
                    const double k = 1.0 / m_e.SCfactor;
                    band.emplace();
                    band->add(Point(l.within.x0 * k, l.within.y0 * k));
                    band->add(Point(l.within.x1 * k, l.within.y1 * k));
                    const Box now = box_now(l);
                    start = grown(graze_box(now, now.height()), -1e-6);
                    start->x0 += base.x;
                    start->x1 += base.x;
                    start->y0 += base.y;
                    start->y1 += base.y;
                }
                for (const Point &d : ring(step, reach)) {
                    if (band && (start->x0 + d.x < band->x0 || start->x1 + d.x > band->x1 ||
                                 start->y0 + d.y < band->y0 || start->y1 + d.y > band->y1))
                        continue;
                    if (ok(d)) {
                        found = d;
                        break;
                    }
                }
            }
        }
        m_inside_only = false;
        const bool placed = found.has_value();
        if (!found)
            found = Point(0, 0);
        const Point d = base + *found;
        move(l, d);
        m_moved[i] = d;
        m_now[i] = box_now(l);
        m_hidden[i] = false;
        if (is_balloon(l))
            m_scene.update_leader(*static_cast<const MLeader *>(l.text));
        m_taken.remove(slot(l));
        m_taken.add(Placed{m_now[i], h, slot(l)});
        return placed;
    }

    // Label i back where it stood before it was placed.
    void unplace(size_t i)
    {
        const Label &l = m_e.labels[i];
        anchor(l) = m_origin[i];
        const size_t s = slot(l);
        m_taken.remove(s);
        m_moved[i] = Point(0, 0);
        m_now[i] = box_now(l);
    }

    // Where the texts placed so far stand, to go back to when a repair fails.
    struct Placing {
        Taken taken;
        std::vector<Point> moved, origin;
        std::vector<Box> now;
    };
    Placing placing() const { return {m_taken, m_moved, m_origin, m_now}; }
    void restore(const Placing &p)
    {
        m_taken = p.taken;
        m_moved = p.moved;
        m_origin = p.origin;
        m_now = p.now;
    }

    // Places label i; when it finds no place, the texts placed before it around where it
    // belongs (a mark, a number or a diameter, not a balloon) give way: it is placed first
    // and they after it, or all of them stay as they were.
    // Whether it found a place; a balloon that did not is left to balloon_column.
    bool place_or_repair(size_t i, const std::vector<size_t> &done)
    {
        if (place(i))
            return true;
        const Label &l = m_e.labels[i];
        if (is_balloon(l))
            return false;
        Box region;
        if (!l.within.empty()) {
            const double k = 1.0 / m_e.SCfactor;
            region.add(Point(l.within.x0 * k, l.within.y0 * k));
            region.add(Point(l.within.x1 * k, l.within.y1 * k));
        } else {
            region = grown(m_now[i], 4 * text_height(l));
        }
        std::vector<size_t> blockers;
        for (size_t k : done)
            if (k != i && !is_balloon(m_e.labels[k]) && overlaps(m_now[k], region))
                blockers.push_back(k);
        if (blockers.empty() || blockers.size() > 6) {
            m_all_clear = false;
            return false;
        }
        // What to go back to.
        std::vector<std::pair<size_t, Point>> anchors;
        for (size_t k : blockers)
            anchors.push_back({k, anchor(m_e.labels[k])});
        const Placing before = placing();
        unplace(i);
        for (size_t k : blockers)
            unplace(k);
        bool all = place(i);
        for (size_t k : blockers)
            all = all && place(k);
        if (all) {
            if (std::any_of(blockers.begin(), blockers.end(),
                            [&](size_t k) { return m_e.labels[k].role == Label::Role::Dimension; }))
                refresh();
            return true;
        }
        for (const auto &[k, a] : anchors)
            anchor(m_e.labels[k]) = a;
        anchor(l) = before.origin[i];
        restore(before);
        m_all_clear = false;
        return false;
    }

    // A stacked balloon's first balloon; any other its own.
    size_t first_of(size_t i) const
    {
        const Label &l = m_e.labels[i];
        return l.role == Label::Role::StackedBalloon && l.partner >= 0 ? size_t(l.partner) : i;
    }
    // The side of the column a balloon's landing started on.
    int side_of(size_t i) const
    {
        const double mid = m_shell.empty() ? 0 : (m_shell.x0 + m_shell.x1) / 2;
        return m_start[first_of(i)].back().x >= mid ? 1 : -1;
    }

    // The lost balloons by side and by height: those of one side within this many text
    // heights of one another are placed again together with the balloons around them.
    static constexpr double kColumnReach = 10;
    bool balloon_columns(std::vector<size_t> lost)
    {
        std::sort(lost.begin(), lost.end(), [&](size_t a, size_t b) {
            return side_of(a) != side_of(b) ? side_of(a) < side_of(b)
                                            : m_start[a].back().y > m_start[b].back().y;
        });
        lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
        bool all = true;
        for (size_t k = 0; k < lost.size();) {
            const size_t i = lost[k];
            const double reach = kColumnReach * text_height(m_e.labels[i]);
            double top = m_start[i].back().y, bottom = top;
            size_t n = k + 1;
            while (n < lost.size() && side_of(lost[n]) == side_of(i) &&
                   m_start[lost[n]].back().y > bottom - 2 * reach)
                bottom = m_start[lost[n++]].back().y;
            all = balloon_column(side_of(i), top + reach, bottom - reach) && all;
            k = n;
        }
        return all;
    }

    // The balloons outside the column on one side placed again together, when one of them
    // found no place of its own: their landings in one column, in the order of their arrows
    // from the top, each as near its own height as the ones above it let it, so that no two
    // leaders cross. The column is tried where the landings stand, then at the outermost,
    // then a little further out; when none holds them all, everything stays as it was.
    bool balloon_column(int side, double top, double bottom)
    {
        std::vector<size_t> firsts;
        for (size_t i = 0; i < m_e.labels.size(); ++i) {
            if (m_e.labels[i].role != Label::Role::Balloon || side_of(i) != side)
                continue;
            const Point land = m_start[i].back();
            if ((m_shell.empty() || (side > 0 ? land.x > m_shell.x1 : land.x < m_shell.x0)) &&
                land.y <= top && land.y >= bottom)
                firsts.push_back(i);
        }
        if (firsts.empty())
            return false;
        std::stable_sort(firsts.begin(), firsts.end(), [&](size_t a, size_t b) {
            return m_start[a].front().y > m_start[b].front().y;
        });
        std::vector<size_t> all, upward;
        for (size_t i : firsts) {
            all.push_back(i);
            if (m_follower[i] >= 0)
                all.push_back(size_t(m_follower[i]));
        }
        for (size_t k = firsts.size(); k-- > 0;) {
            upward.push_back(firsts[k]);
            if (m_follower[firsts[k]] >= 0)
                upward.push_back(size_t(m_follower[firsts[k]]));
        }
        const auto vertices = [&](size_t i) -> std::vector<Point> & {
            return static_cast<MLeader *>(m_e.labels[i].text)->vertices;
        };
        // What to go back to.
        std::vector<std::vector<Point>> kept;
        for (size_t i : all)
            kept.push_back(vertices(i));
        const Placing before = placing();
        // Each back where it started, and out of the way of the others until it is placed.
        const auto back_to_start = [&] {
            for (size_t i : all) {
                vertices(i) = m_start[i];
                m_taken.remove(slot(m_e.labels[i]));
                m_moved[i] = Point(0, 0);
                m_now[i] = box_now(m_e.labels[i]);
                m_hidden[i] = true;
                m_scene.update_leader(*static_cast<const MLeader *>(m_e.labels[i].text), true);
            }
        };
        // How far each stack reaches above and below its landing, from where it started.
        std::vector<double> up, down;
        double outermost = side > 0 ? -1e300 : 1e300;
        back_to_start();
        for (size_t i : firsts) {
            const double y = m_start[i].back().y;
            Box b = text_now(m_e.labels[i]);
            if (m_follower[i] >= 0)
                b.add(text_now(m_e.labels[size_t(m_follower[i])]));
            up.push_back(b.y1 - y);
            down.push_back(y - b.y0);
            outermost = side > 0 ? std::max(outermost, m_start[i].back().x)
                                 : std::min(outermost, m_start[i].back().x);
        }
        const double h = text_height(m_e.labels[firsts.front()]);
        const double gap = std::max(2 * kTextClear, h / 2);
        std::vector<std::optional<double>> columns{
            std::nullopt, outermost, outermost + side * 2 * h, outermost + side * 4 * h};
        // From the top each pushed down below the one above it, placed top first; or from the
        // bottom each pushed up, placed bottom first.
        for (const auto &column : columns)
            for (const bool down_first : {true, false}) {
                back_to_start();
                const size_t n = firsts.size();
                std::vector<double> y(n);
                for (size_t k = 0; k < n; ++k)
                    y[k] = m_start[firsts[k]].back().y;
                const auto push_down = [&] {
                    for (size_t k = 1; k < n; ++k)
                        y[k] = std::min(y[k], y[k - 1] - down[k - 1] - gap - up[k]);
                };
                const auto push_up = [&] {
                    for (size_t k = n - 1; k-- > 0;)
                        y[k] = std::max(y[k], y[k + 1] + down[k + 1] + gap + up[k]);
                };
                // Kept on the sheet: what runs off its bottom or its top pushed back.
                if (down_first) {
                    push_down();
                    y[n - 1] = std::max(y[n - 1], m_free.y0 + down[n - 1] + kTextClear);
                    push_up();
                } else {
                    push_up();
                    y[0] = std::min(y[0], m_free.y1 - up[0] - kTextClear);
                    push_down();
                }
                for (size_t k = 0; k < n; ++k) {
                    const size_t i = firsts[k];
                    Point &land = vertices(i).back();
                    const Point to(column ? *column : land.x, y[k]);
                    const Point d = to - land;
                    land = to;
                    if (m_follower[i] >= 0)
                        for (Point &v : vertices(size_t(m_follower[i])))
                            v = v + d;
                }
                bool ok = true;
                for (size_t i : down_first ? all : upward)
                    if (!(ok = place(i)))
                        break;
                if (ok)
                    return true;
            }
        for (size_t k = 0; k < all.size(); ++k) {
            vertices(all[k]) = kept[k];
            m_hidden[all[k]] = false;
            m_scene.update_leader(*static_cast<const MLeader *>(m_e.labels[all[k]].text));
        }
        restore(before);
        return false;
    }

    // The offsets of make_ring, made once for each step and reach.
    const std::vector<Point> &ring(double step, double reach)
    {
        const auto key = std::pair{step, reach};
        for (const auto &[k, r] : m_rings)
            if (k == key)
                return r;
        m_rings.push_back({key, make_ring(step, reach)});
        return m_rings.back().second;
    }
    // Offsets on a grid of that step within that reach, nearest first.
    static std::vector<Point> make_ring(double step, double reach)
    {
        const int n = int(reach / step);
        std::vector<Point> r;
        for (int a = -n; a <= n; ++a)
            for (int b = -n; b <= n; ++b)
                if (a * a + b * b <= n * n && (a || b))
                    r.push_back(Point(a * step, b * step));
        std::stable_sort(r.begin(), r.end(), [](const Point &p, const Point &q) {
            return p.x * p.x + p.y * p.y < q.x * q.x + q.y * q.y;
        });
        return r;
    }

    Block &m_ms;
    const Elevation &m_e;
    const Box m_free, m_tables;
    Scene m_scene;
    mutable std::unordered_map<const MText *, MarkMetrics> m_metrics;
    std::deque<std::pair<std::pair<double, double>, std::vector<Point>>> m_rings;
    const Named m_named;
    std::vector<Point> m_moved, m_origin;
    std::vector<Box> m_now;  // where each label's text stands
    std::vector<int> m_follower;
    std::vector<std::vector<Point>> m_start;  // each balloon's leader before any was placed
    std::vector<bool> m_hidden;               // a balloon waiting for its place again
    std::unordered_map<const Entity *, size_t> m_slot_of;
    std::vector<const Dimension *> m_dims;
    Spans m_spans{m_dims};  // once m_dims is whole
    std::vector<const vm::cad::Circle *> m_openings;
    std::vector<Box> m_avoid;
    Box m_shell;
    Taken m_taken;
    TextPlaces m_places;
    double m_start_landing_x = 0;
    bool m_inside_only = false;  // the label being placed keeps within the shell's width
    bool m_all_clear = true;
};

}  // namespace

bool arrange_labels(Block &ms, const Elevation &e, const SheetRoom &room)
{
    return Arranger(ms, e, room).run();
}

namespace {

// A text of the elevation as the sheet shows it, with the slot of its entity.
struct SheetText {
    Box box;
    size_t slot;
    double height = 0;
};

QString both(const QString &a, const QString &b)
{
    return a == b || b.isEmpty() ? a : (a.isEmpty() ? b : a + QStringLiteral("与") + b);
}

}  // namespace

std::optional<Misfit> sheet_misfit(const Block &ms, const Elevation &e, const SheetRoom &room)
{
    const Box free = grown(room.border, -kSheetClear);
    const Box tables = grown(room.tables, kSheetClear);
    const TextPlaces places = vm::cad::chain_places(ms);
    const auto &items = ms.entries();
    const auto outside = [&](size_t slot) {
        return Misfit{Misfit::Kind::Outside, e.part_of(slot)};
    };
    const auto unreadable = [&](size_t a, size_t b, Misfit::Kind k) {
        return Misfit{k, both(e.part_of(a), e.part_of(b))};
    };
    std::vector<SheetText> texts;
    std::vector<const Dimension *> dims;
    std::vector<SheetText> dim_texts;  // the same dimensions' texts, with their slots
    std::vector<size_t> leaders;
    for (size_t i = e.first; i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (x->erased())
            continue;
        const auto *dim = is_dimension(x) ? static_cast<const Dimension *>(x) : nullptr;
        const Annotation a = dim ? vm::cad::layout_dimension(*dim, vm::cad::place_of(places, *dim))
                                 : (x->kind() == Kind::MLeader
                                        ? vm::cad::layout_mleader(*static_cast<const MLeader *>(x))
                                        : Annotation());
        const Box b = dim || x->kind() == Kind::MLeader ? a.bbox() : wide_box(*x);
        if (dim) {
            if (vm::cad::place_of(places, *dim).clash)
                return unreadable(i, i, Misfit::Kind::Clash);
            texts.push_back({text_of(a), i, dim->TextHeight()});
            dims.push_back(dim);
            dim_texts.push_back(texts.back());
        } else if (x->kind() == Kind::MLeader) {
            texts.push_back({text_of(a), i, a.text_height});
            leaders.push_back(i);
        } else if (x->kind() == Kind::MText) {
            texts.push_back({mark_box(*static_cast<const MText *>(x)), i,
                             static_cast<const MText *>(x)->height});
        }
        if (b.empty())
            continue;
        if (!inside(b, free))
            return outside(i);
        if (!overlaps(b, tables))
            continue;
        // A box over the tables may still hold lines that pass them by. Every kind is named, so
        // that the compiler names a new one (-Wswitch) instead of its box refusing the drawing.
        switch (x->kind()) {
        case Kind::Line: {
            const auto *l = static_cast<const vm::cad::Line *>(x);
            if (vm::cad::segment_crosses(l->start, l->end, tables))
                return outside(i);
            break;
        }
        case Kind::MLeader:
        case Kind::DimAligned:
        case Kind::DimRotated:
            if (annotation_meets(a, tables))
                return outside(i);
            break;
        case Kind::Circle:
        case Kind::Arc:
        case Kind::Ellipse:
        case Kind::Polyline:
        case Kind::Text:
        case Kind::MText:
        case Kind::BlockReference:
            return outside(i);
        }
    }

    // No two texts nearer than the clearance the arrangement keeps.
    std::vector<SheetText> by_x = texts;
    std::sort(by_x.begin(), by_x.end(),
              [](const SheetText &a, const SheetText &b) { return a.box.x0 < b.box.x0; });
    const double near = kTextClear - 1e-6;
    for (size_t i = 0; i < by_x.size(); ++i) {
        if (by_x[i].box.empty())
            continue;
        const Box g = grown(by_x[i].box, near);
        for (size_t j = i + 1; j < by_x.size() && by_x[j].box.x0 < g.x1; ++j)
            if (overlaps(g, by_x[j].box))
                return unreadable(by_x[i].slot, by_x[j].slot, Misfit::Kind::Overlap);
    }
    // Each dimension's text nearer its own span than any other's.
    for (size_t k = 0; k < dims.size(); ++k)
        if (!nearest_own(dim_texts[k].box, *dims[k], vm::cad::place_of(places, *dims[k]), dims))
            return unreadable(dim_texts[k].slot, dim_texts[k].slot, Misfit::Kind::Span);
    // No mark on what it names.
    for (const Label &l : e.labels) {
        const Box keep_off = avoid_box(ms, l);
        if (keep_off.empty())
            continue;
        const Box b = l.role == Label::Role::Dimension
                          ? dimension_text(*static_cast<const Dimension *>(l.text), places)
                          : label_box(l, places);
        if (overlaps(b, keep_off))
            for (size_t i = e.first; i < items.size(); ++i)
                if (items[i].get() == l.text)
                    return unreadable(i, l.avoid_first, Misfit::Kind::OnPart);
    }
    // No text crossed by a line but its own.
    Scene scene(ms, e);
    scene.refresh(places);
    for (const SheetText &t : texts) {
        const Entity *x = items[t.slot].get();
        if (const auto hit = scene.crossing(t.box, t.height, x))
            return unreadable(t.slot, *hit, Misfit::Kind::Crossed);
    }
    // Every mark beside what it names.
    const Named named = named_of(ms, e);
    std::vector<Box> now(e.labels.size());
    for (size_t i = 0; i < e.labels.size(); ++i)
        now[i] = label_box(e.labels[i], places);
    for (size_t i = 0; i < e.labels.size(); ++i)
        if (astray(e, named, i, now[i], now) != Astray::No) {
            const auto at = std::find_if(texts.begin(), texts.end(), [&](const SheetText &t) {
                return items[t.slot].get() == e.labels[i].text;
            });
            if (at != texts.end())
                return unreadable(at->slot, at->slot, Misfit::Kind::Astray);
        }
    // Stacks keep together; balloon leaders cross no other.
    if (!stacks_keep(e))
        for (const Label &l : e.labels)
            if (l.role == Label::Role::StackedBalloon) {
                const auto it = std::find_if(texts.begin(), texts.end(), [&](const SheetText &t) {
                    return items[t.slot].get() == l.text;
                });
                if (it != texts.end())
                    return unreadable(it->slot, it->slot, Misfit::Kind::Astray);
            }
    for (size_t a = 0; a < leaders.size(); ++a) {
        const auto sa =
            Scene::leader_strokes(*static_cast<const MLeader *>(items[leaders[a]].get()));
        for (size_t b = a + 1; b < leaders.size(); ++b) {
            const auto sb =
                Scene::leader_strokes(*static_cast<const MLeader *>(items[leaders[b]].get()));
            for (const Segment &p : sa)
                for (const Segment &q : sb)
                    if (segments_meet(p, q))
                        return unreadable(leaders[a], leaders[b], Misfit::Kind::Leaders);
        }
    }
    return std::nullopt;
}

}  // namespace vm::tab1
