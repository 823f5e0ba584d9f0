#include "tab1_condition_diagram/tab1_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"

namespace vm::tab1 {

using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::MText;
using vm::cad::Point;

namespace {

// Sheet millimetres between a text and any other text, and between the elevation and the
// border or the tables.
constexpr double kTextClear = 1.0;
constexpr double kSheetClear = 1.0;
// How a text is moved: in steps of this, at most this far, a balloon's leader kept this long.
constexpr double kStep = 0.25;
constexpr double kMaxSlide = 60;
constexpr double kMinLeader = 3;

Box grown(const Box &b, double d)
{
    Box g = b;
    g.x0 -= d;
    g.y0 -= d;
    g.x1 += d;
    g.y1 += d;
    return g;
}

// Boxes that share more than a rounding error.
bool overlaps(const Box &a, const Box &b)
{
    constexpr double e = 1e-9;
    return !a.empty() && !b.empty() && a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e &&
           b.y0 < a.y1 - e;
}

bool inside(const Box &a, const Box &room)
{
    return a.x0 >= room.x0 && a.x1 <= room.x1 && a.y0 >= room.y0 && a.y1 <= room.y1;
}

Box text_of(const Annotation &a)
{
    if (a.text.isEmpty() || a.text_height <= 0)
        return Box();
    return vm::cad::text_box(vm::cad::mtext_plain_lines(a.text), a.text_at, a.text_height,
                             a.text_rotation, a.attachment);
}

// Whether any line, arrow or the text of an annotation meets the box.
bool annotation_meets(const Annotation &a, const Box &box)
{
    for (const auto &l : a.lines)
        if (vm::cad::segment_crosses(l[0], l[1], box))
            return true;
    for (const auto &arrow : a.arrows)
        for (int i = 0; i < 3; ++i)
            if (vm::cad::segment_crosses(arrow[size_t(i)], arrow[size_t((i + 1) % 3)], box))
                return true;
    return overlaps(text_of(a), box);
}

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
    double back = kMaxSlide;  // how far it may go against dir
};

std::vector<Slide> slides_of(const Label &l)
{
    switch (l.role) {
    case Label::Role::TrayNumber:
        return {{Point(1, 0), true}};
    case Label::Role::OpeningMark:
        return {{Point(0, -1), true}, {Point(1, 0), false}};
    case Label::Role::NozzleMark:
        return {{l.along, false}, {vm::cad::perp(l.along), true}};
    case Label::Role::Dimension:
        return {{static_cast<const vm::cad::Dimension *>(l.text)->direction(), true}};
    case Label::Role::Balloon:
    case Label::Role::StackedBalloon: {
        const auto *m = static_cast<const MLeader *>(l.text);
        const Point v = m->vertices.back() - m->vertices.front();
        const double len = vm::cad::length(v);
        if (len <= 0)
            return {};
        return {{v * (1.0 / len), true, std::max(0.0, len - kMinLeader)}};
    }
    }
    return {};
}

// The distance from a point to a box (0 inside it).
double distance_to(const Point &p, const Box &b)
{
    const double dx = std::max({b.x0 - p.x, 0.0, p.x - b.x1});
    const double dy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
    return std::hypot(dx, dy);
}

}  // namespace

SheetRoom sheet_room(const Block &ms, const Elevation &e)
{
    // The border is the heavy frame; what stands inside it besides is tables and notes, as
    // drawn (their placeholders replaced).
    const auto is_border = [](const Entity *x) {
        return x->kind() == Kind::Line && x->Layer() == u"图框" && x->Lineweight() == 70;
    };
    const auto &items = ms.entries();
    const size_t end = std::min(e.first, items.size());
    SheetRoom room;
    for (size_t i = 0; i < end; ++i)
        if (!items[i]->erased() && is_border(items[i].get()))
            room.border.add(items[i]->bbox());
    for (size_t i = 0; i < end; ++i) {
        const Entity *x = items[i].get();
        if (x->erased() || is_border(x))
            continue;
        const Box b = x->bbox();
        if (!b.empty() && inside(b, room.border))
            room.tables.add(b);
    }
    return room;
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
        q.clashes += p.clash;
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
    const Point kept = overall.line_point;
    Point chosen = kept;
    for (int row = 0; row < 4; ++row) {
        // Beyond the row's texts, and far enough that their middles stay nearer the chain.
        const double reach = 2 * (gap + txt / 2 + row * (txt + gap)) + gap;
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

// Distance from p to the segment a–b.
double to_segment(const Point &p, const Point &a, const Point &b)
{
    const Point v = b - a;
    const double l2 = vm::cad::dot(v, v);
    const double t = l2 > 0 ? std::clamp(vm::cad::dot(p - a, v) / l2, 0.0, 1.0) : 0.0;
    return vm::cad::distance(p, a + v * t);
}

// Whether the middle of the box lies nearer the span of `own` than of any other dimension.
bool nearest_own(const Box &text, const Dimension &own, const std::vector<const Dimension *> &dims)
{
    if (text.empty())
        return true;
    const Point c((text.x0 + text.x1) / 2, (text.y0 + text.y1) / 2);
    const auto [a, b] = span_of(own);
    const double d = to_segment(c, a, b);
    for (const Dimension *o : dims) {
        if (o == &own)
            continue;
        const auto [p, q] = span_of(*o);
        if (to_segment(c, p, q) <= d * (1 + 1e-9))
            return false;
    }
    return true;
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

bool arrange_labels(Block &ms, const Elevation &e, const SheetRoom &room)
{
    const Box free = grown(room.border, -kSheetClear);
    const Box tables = grown(room.tables, kSheetClear);
    std::vector<const Dimension *> dims;
    for (size_t i = e.first; i < ms.entries().size(); ++i)
        if (!ms.entries()[i]->erased() && is_dimension(ms.entries()[i].get()))
            dims.push_back(static_cast<const Dimension *>(ms.entries()[i].get()));
    space_dimension_lines(e, dims);
    clear_chain(ms, e);

    std::unordered_set<const Entity *> alone;
    for (const Label &l : e.labels)
        if (l.role == Label::Role::Dimension)
            alone.insert(l.text);
    // No text stands on an opening.
    std::vector<const vm::cad::Circle *> openings;
    for (const Label &l : e.labels)
        if (l.opening)
            openings.push_back(l.opening);
    std::vector<Box> avoid(e.labels.size());
    for (size_t i = 0; i < e.labels.size(); ++i)
        avoid[i] = avoid_box(ms, e.labels[i]);

    const auto &items = ms.entries();
    std::vector<Box> taken;
    const auto take_dimensions = [&](const TextPlaces &places, bool with_alone) {
        taken.clear();
        for (size_t i = e.first; i < items.size(); ++i)
            if (!items[i]->erased() && is_dimension(items[i].get()) &&
                (with_alone || !alone.count(items[i].get())))
                taken.push_back(
                    dimension_text(*static_cast<const Dimension *>(items[i].get()), places));
    };

    std::vector<Point> moved(e.labels.size(), Point(0, 0));
    bool all_clear = true;
    TextPlaces places;
    // Where a label's text stands now; a dimension's text is laid out afresh where its move
    // takes it out of its extension lines.
    const auto box_now = [&](const Label &l) {
        if (l.role == Label::Role::Dimension) {
            const auto &dim = *static_cast<const Dimension *>(l.text);
            return text_of(vm::cad::layout_dimension(dim, {}));
        }
        return label_box(l, places);
    };
    const auto arrange = [&](size_t i) {
        const Label &l = e.labels[i];
        if (l.role == Label::Role::StackedBalloon && l.partner >= 0) {
            // It starts from its first balloon's landing, wherever that went.
            const Point d = moved[size_t(l.partner)];
            for (Point &v : static_cast<MLeader *>(l.text)->vertices)
                v = v + d;
        }
        Point base(0, 0);
        if (l.role == Label::Role::OpeningMark && l.opening) {
            // Beside the opening: right of the circle, hanging from its centre line as before.
            const auto *t = static_cast<MText *>(l.text);
            base.x = l.opening->center.x + l.opening->radius + kTextClear - t->insertion.x;
        }
        const double side_clear = std::max(0.0, text_height(l) / 2 - kTextClear);
        const Box keep_off = grown(avoid[i], kTextClear);
        const auto clear = [&](const Point &d) {
            // Laid out where the move would put it (a dimension's text may change sides).
            Point &at = anchor(l);
            const Point keep = at;
            at = keep + base + d;
            const Box b = box_now(l);
            const bool balloon_clear = !is_balloon(l) || [&] {
                // The leader, too, must keep off the tables and inside the border.
                const Annotation a = vm::cad::layout_mleader(*static_cast<MLeader *>(l.text));
                return inside(a.bbox(), free) && !annotation_meets(a, tables);
            }();
            const bool stays = l.role != Label::Role::Dimension ||
                               vm::cad::text_stays(*static_cast<const Dimension *>(l.text));
            at = keep;
            if (!stays || !balloon_clear || !inside(b, free) || overlaps(b, tables) ||
                overlaps(b, keep_off))
                return false;
            if (l.role == Label::Role::Dimension &&
                !nearest_own(b, *static_cast<const Dimension *>(l.text), dims))
                return false;
            if (l.role != Label::Role::Dimension)  // a diameter stands on its own opening
                for (const vm::cad::Circle *c : openings)
                    if (distance_to(c->center, b) < c->radius + kTextClear - 1e-9)
                        return false;
            // Side by side, two texts keep half a text height apart, so that they do not
            // read as one ("12" beside "M5").
            Box g = grown(b, kTextClear);
            g.x0 -= side_clear;
            g.x1 += side_clear;
            return std::none_of(taken.begin(), taken.end(),
                                [&](const Box &t) { return overlaps(g, t); });
        };
        const std::vector<Slide> slides = slides_of(l);
        std::optional<Point> found;
        if (clear(Point(0, 0)))
            found = Point(0, 0);
        for (int k = 1; !found && k * kStep <= kMaxSlide; ++k) {
            const double s = k * kStep;
            for (const Slide &sl : slides) {
                if (clear(sl.dir * s)) {
                    found = sl.dir * s;
                    break;
                }
                if (sl.both && s <= sl.back && clear(sl.dir * -s)) {
                    found = sl.dir * -s;
                    break;
                }
            }
        }
        if (!found) {
            all_clear = false;
            found = Point(0, 0);
        }
        const Point d = base + *found;
        move(l, d);
        moved[i] = d;
        taken.push_back(box_now(l));
    };

    // The dimensions alone on their lines first, clear of the chains' texts and of the texts
    // drawn before them; then the other texts clear of every dimension's text where the
    // chains now put it.
    // A dimension whose text the chains place is left to them.
    places = vm::cad::chain_places(ms);
    take_dimensions(places, false);
    for (size_t i = 0; i < e.labels.size(); ++i) {
        const Label &l = e.labels[i];
        if (l.role != Label::Role::Dimension)
            taken.push_back(label_box(l, places));
        else if (vm::cad::text_stays(*static_cast<const Dimension *>(l.text)))
            arrange(i);
        else
            taken.push_back(dimension_text(*static_cast<const Dimension *>(l.text), places));
    }
    places = vm::cad::chain_places(ms);
    take_dimensions(places, true);
    for (size_t i = 0; i < e.labels.size(); ++i)
        if (e.labels[i].role != Label::Role::Dimension)
            arrange(i);
    return all_clear;
}

namespace {

// A text of the elevation as the sheet shows it, with the slot of its entity.
struct SheetText {
    Box box;
    size_t slot;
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
    const auto unreadable = [&](size_t a, size_t b) {
        return Misfit{Misfit::Kind::Unreadable, both(e.part_of(a), e.part_of(b))};
    };
    std::vector<SheetText> texts;
    std::vector<const Dimension *> dims;
    std::vector<SheetText> dim_texts;  // the same dimensions' texts, with their slots
    for (size_t i = e.first; i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (x->erased())
            continue;
        const auto *dim = is_dimension(x) ? static_cast<const Dimension *>(x) : nullptr;
        const Annotation a = dim ? vm::cad::layout_dimension(*dim, vm::cad::place_of(places, *dim))
                                 : (x->kind() == Kind::MLeader
                                        ? vm::cad::layout_mleader(*static_cast<const MLeader *>(x))
                                        : Annotation());
        const Box b = dim || x->kind() == Kind::MLeader ? a.bbox() : x->bbox();
        if (dim) {
            if (vm::cad::place_of(places, *dim).clash)
                return unreadable(i, i);
            texts.push_back({text_of(a), i});
            dims.push_back(dim);
            dim_texts.push_back(texts.back());
        } else if (x->kind() == Kind::MLeader) {
            texts.push_back({text_of(a), i});
        } else if (x->kind() == Kind::MText) {
            texts.push_back({b, i});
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
    std::sort(texts.begin(), texts.end(),
              [](const SheetText &a, const SheetText &b) { return a.box.x0 < b.box.x0; });
    const double near = kTextClear - 1e-6;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].box.empty())
            continue;
        const Box g = grown(texts[i].box, near);
        for (size_t j = i + 1; j < texts.size() && texts[j].box.x0 < g.x1; ++j)
            if (overlaps(g, texts[j].box))
                return unreadable(texts[i].slot, texts[j].slot);
    }
    // Each dimension's text nearer its own span than any other's.
    for (size_t k = 0; k < dims.size(); ++k)
        if (!nearest_own(dim_texts[k].box, *dims[k], dims))
            return unreadable(dim_texts[k].slot, dim_texts[k].slot);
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
                    return unreadable(i, l.avoid_first);
    }
    return std::nullopt;
}

}  // namespace vm::tab1
