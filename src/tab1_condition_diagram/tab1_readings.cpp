#include "tab1_condition_diagram/tab1_readings.h"

#include <algorithm>

#include "cad/textcodes.h"
#include "tab1_condition_diagram/tab1_labels.h"

namespace vm::tab1::layout {

using vm::cad::Annotation;
using vm::cad::annotation_meets;
using vm::cad::Box;
using vm::cad::Dimension;
using vm::cad::Entity;
using vm::cad::farthest_corner;
using vm::cad::graze_box;
using vm::cad::grown;
using vm::cad::inside;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::overlaps;
using vm::cad::Segment;
using vm::cad::segments_meet;
using vm::cad::text_of;
using Placed = vm::cad::TextGrid::Text;
using K = Misfit::Kind;

namespace {

void clash_at(const Verdict &v, size_t slot, Found &f);
void outside_at(const Verdict &v, size_t slot, Found &f);
void overlap_on(const Verdict &v, Found &f);
void span_on(const Verdict &v, Found &f);
void on_part_on(const Verdict &v, Found &f);
void crossed_on(const Verdict &v, Found &f);
void astray_on(const Verdict &v, Found &f);
void leaders_on(const Verdict &v, Found &f);

// The table, in the order the verdict asks it: first each entity as it is gathered (its
// dimension's text without a place, then the entity outside the room), then over the sheet.
constexpr Reading kTable[] = {
    {K::Clash,
     "a dimension's text has a place on its line: none the chain rule leaves without one; "
     "one the arrangement moves stands where its dimension puts it, clear of its own arrows",
     0, 0, u"尺寸文字无处安放", nullptr, clash_at},
    {K::Outside,
     "every entity inside the border and off the tables by the margin (sheet mm); a balloon's "
     "leader too",
     kSheetClear, 0, nullptr, nullptr, outside_at},
    {K::Overlap,
     "no two texts nearer than the margin (sheet mm); while placing, side by side half a text "
     "height apart (the safety, of a height), so that \"12\" beside \"M5\" reads as two",
     kTextClear, 0.5, u"文字重叠", overlap_on},
    {K::Span,
     "each dimension's text nearer its own span than any other dimension's; one the "
     "arrangement moves along its line past its span's end (beyond an arrow) by at most the "
     "margin (text heights), while placing by the safety (of a height) less (an opening's "
     "diameter excepted: its opening's reading keeps it beside the opening)",
     1.5, 0.1, u"尺寸文字离其尺寸线过远", span_on},
    {K::OnPart,
     "a mark off what it names (a nozzle's mark off its nozzle, the diameter off the base "
     "ring); while placing, by the safety too (sheet mm)",
     0, kTextClear, u"标记压在所指部件上", on_part_on},
    {K::Crossed,
     "no line but a text's own through its box, shrunk by the margin (of its height) a side; "
     "while placing, first no line nearer its box than its ink reach (ink_reach: glyph "
     "overshoot, the line's half weight, a pixel of air) and the safety (sheet mm) within a "
     "few steps, else the box shrunk by the safety less; off the openings' discs, and its own "
     "lines through no other text (by the same reading)",
     vm::cad::kGraze, 0.05, u"文字压线", crossed_on},
    {K::Astray,
     "a mark beside what it names: a nozzle's nearest its nozzle and in its side's order, an "
     "opening's in its space within the margin (text heights) of its opening, a tray's number "
     "in its tray's space, a stacked balloon within the margin of its first one's landing with "
     "no other balloon between",
     4, 0, u"标记离所指部件过远", astray_on},
    {K::Leaders, "no two balloon leaders crossing", 0, 0, u"件号引线交叉", leaders_on},
};

constexpr const Reading &entry(K kind)
{
    for (const Reading &r : kTable)
        if (r.kind == kind)
            return r;
    return kTable[0];
}

constexpr const Reading &kOverlapEntry = entry(K::Overlap), &kOnPartEntry = entry(K::OnPart),
                        &kCrossedEntry = entry(K::Crossed), &kAstrayEntry = entry(K::Astray),
                        &kSpanEntry = entry(K::Span);

// A dimension's text the arrangement moves, but for an opening's diameter (its opening's
// reading keeps that one beside it): past its span's end by at most the margin, less `less`.
bool near_span_end(const Box &text, const Dimension &d, double less)
{
    return past_span(text, span_of(d)) <= (kSpanEntry.margin - less) * d.TextHeight() + 1e-6;
}

// ---------------------------------------------------------------- judging one text

bool banded(const Label &l)
{
    return l.role == Label::Role::TrayNumber || l.role == Label::Role::OpeningMark;
}

// Outside: the label's box inside the border and off the tables; a balloon's leader too.
bool in_room(const Placing &p, const Candidate &c)
{
    return inside(c.b, p.free) && !overlaps(c.b, p.tables);
}
bool leader_in_room(const Placing &p, const Candidate &c)
{
    // c.t is its leader's text box, as laid out.
    return !c.lead ||
           (inside(c.laid.bbox(c.t), p.free) && !annotation_meets(c.laid, p.tables, c.t));
}

// OnPart: off what it names, by the safety.
bool off_its_part(const Placing &p, const Candidate &c)
{
    return !overlaps(c.b, grown(p.avoid[c.i], kOnPartEntry.safety));
}

// Astray: the marks that must keep to a space (numbers, openings' marks) are asked first: out
// of their space fails at once, whatever else (most of a crowded column's tries do).
bool beside_named(const Placing &p, const Candidate &c, bool band)
{
    return banded(c.l) != band || astray(p.e, p.named, c.i, c.b, p.now) == Astray::No;
}
bool stacks_kept(const Placing &p, const Candidate &c)
{
    return !c.lead || stacks_keep(p.e, c.i, &p.hidden);
}

// Crossed: no line touching its text's ink, by the safety farther.
bool uncrossed(const Placing &p, const Candidate &c)
{
    // An opening's value, and a mark of a space without a tray's number, may stand on the
    // column's axis, which gives way to them (break_axis_at_texts).
    unsigned passing = c.past_leaders ? Scene::kPastLeaders : 0;
    if ((c.dim && c.l.opening) || c.l.past_axis)
        passing |= Scene::kPastAxis;
    if (c.by_box) {
        // Its own circle, which the box reading's graze would let its corners cross, as the
        // ink reads it (as heavy as the heaviest outline).
        if (c.dim && c.l.opening &&
            vm::cad::circle_distance(c.t, *c.l.opening) <
                vm::cad::ink_reach(c.h, p.scene.heaviest(), c.overshoot) + kCrossedEntry.safety)
            return false;
        return !p.scene.crossing(c.t, c.h, c.l.text, kCrossedEntry.safety, passing);
    }
    return !p.scene.touching(c.t, c.h, c.overshoot, c.l.text, kCrossedEntry.safety, c.stack,
                             passing);
}
// No text stands on an opening (a diameter stands on its own): its box, grazing aside, keeps
// off every circle's disc. A tray number may stand inside an opening that fills its tray
// space, clear of the opening's line.
bool off_discs(const Placing &p, const Candidate &c)
{
    if (c.dim)
        return true;
    const Box gt = graze_box(c.t, c.h, kCrossedEntry.safety);
    const bool number = c.l.role == Label::Role::TrayNumber;
    for (const vm::cad::Circle *o : p.openings)
        if (vm::cad::nearer_than(o->center, gt, o->radius - 1e-9) &&
            !(number && farthest_corner(o->center, c.t) < o->radius - kTextClear))
            return false;
    return true;
}
// Its own lines touch no other text's ink (the others' glyphs taken as digits and capitals).
bool own_lines_cross_none(const Placing &p, const Candidate &c, const std::vector<Segment> &mine)
{
    if (mine.empty())
        return true;
    const double weight = p.scene.weight(c.own);
    for (const Segment &sg : mine) {
        Box sb;
        sb.add(sg.a);
        sb.add(sg.b);
        // Wide enough for the reach of any text placed.
        if (p.taken.any(grown(sb, 1.0), [&](const Placed &o) {
                if (o.slot == c.own)
                    return false;
                const Box keep =
                    o.slot == c.stack_slot || (c.by_box && !c.leader_by_ink)
                        ? graze_box(o.box, o.height, kCrossedEntry.safety)
                        : grown(o.box, vm::cad::ink_reach(o.height, weight) + kCrossedEntry.safety);
                return vm::cad::segment_crosses(sg.a, sg.b, keep);
            }))
            return false;
    }
    return true;
}

// Overlap: side by side, two texts keep half a text height apart, so that they do not read
// as one ("12" beside "M5").
bool apart(const Placing &p, const Candidate &c)
{
    const Reading &r = kOverlapEntry;
    Box g = grown(c.b, r.margin);
    const double side_clear = std::max(0.0, c.h * r.safety - r.margin);
    g.x0 -= side_clear;
    g.x1 += side_clear;
    return !p.taken.any(g, [&](const Placed &o) { return o.slot != c.own && overlaps(g, o.box); });
}

// Clash and Span: a dimension's text where its dimension puts it, nearest its own span.
bool where_its_dimension_puts_it(const Candidate &c)
{
    return !c.dim || where_given(*static_cast<const Dimension *>(c.l.text), c.laid);
}
bool nearest_its_span(const Placing &p, const Candidate &c)
{
    return !c.dim || nearest_own(c.b, *static_cast<const Dimension *>(c.l.text), c.laid, p.spans);
}
bool by_its_span(const Candidate &c)
{
    return !c.dim || c.l.opening ||
           near_span_end(c.t, *static_cast<const Dimension *>(c.l.text), kSpanEntry.safety);
}

// A text keeps off where a balloon's arrow points (it stays there), so that the leader leaves
// it clear of the text's ink, whichever way it goes; a balloon's number and landing too.
bool off_arrows(const Placing &p, const Candidate &c)
{
    const Box keep = grown(c.b, vm::cad::ink_reach(c.h, p.scene.weight(SIZE_MAX)) +
                                    kCrossedEntry.safety + kTextClear / 2);
    for (size_t k = 0; k < p.e.labels.size(); ++k) {
        const Label &o = p.e.labels[k];
        if (k == c.i || o.role != Label::Role::Balloon || int(k) == c.l.partner)
            continue;
        const auto &v = static_cast<const MLeader *>(o.text)->vertices;
        if (!v.empty() && inside(v.front(), keep))
            return false;
    }
    return true;
}

// Leaders: a balloon's leader crosses no other leader.
bool leaders_apart(const Placing &p, const Candidate &c, const std::vector<Segment> &mine)
{
    if (!c.lead)
        return true;
    for (size_t k = 0; k < p.e.labels.size(); ++k) {
        if (k == c.i || !is_balloon(p.e.labels[k]) || p.hidden[k])
            continue;
        const auto theirs =
            Scene::leader_strokes(*static_cast<const MLeader *>(p.e.labels[k].text));
        for (const Segment &a : mine)
            for (const Segment &b : theirs)
                if (segments_meet(a, b))
                    return false;
    }
    return true;
}

}  // namespace

double overshoot_of(const vm::cad::Entity *x)
{
    QStringList lines;
    switch (x->kind()) {
    case Kind::Text:
        lines << vm::cad::text_plain(x->TextString());
        break;
    case Kind::MText:
    case Kind::MLeader:
        lines = vm::cad::mtext_plain_lines(x->TextString());
        break;
    case Kind::DimAligned:
    case Kind::DimRotated:
        lines = vm::cad::mtext_plain_lines(static_cast<const Dimension *>(x)->DimensionText());
        break;
    case Kind::Line:
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Polyline:
    case Kind::BlockReference:
        break;
    }
    double o = vm::cad::kOvershootPlain;
    for (const QString &l : lines)
        o = std::max(o, vm::cad::glyph_overshoot(l));
    return o;
}

bool reads_here(const Placing &p, const Candidate &c)
{
    if (!by_its_span(c) || !in_room(p, c) || !off_its_part(p, c) || !beside_named(p, c, true) ||
        !leader_in_room(p, c))
        return false;
    // The likeliest reason to pass a place over first: a line through it.
    if (!uncrossed(p, c) || !apart(p, c))
        return false;
    if (!where_its_dimension_puts_it(c) || !nearest_its_span(p, c) || !off_discs(p, c))
        return false;
    if (!beside_named(p, c, false) || !off_arrows(p, c))
        return false;
    std::vector<Segment> mine;
    if (c.dim || c.lead)
        vm::cad::strokes_of(c.laid, mine);
    return own_lines_cross_none(p, c, mine) && stacks_kept(p, c) && leaders_apart(p, c, mine);
}

bool opening_size_beside(const Placing &p, const Candidate &c, Beside how)
{
    if (!c.dim || !c.l.opening || how == Beside::Any)
        return true;
    if (vm::cad::circle_distance(c.t, *c.l.opening) > kAstrayEntry.margin * c.h)
        return false;
    return how == Beside::Near || !p.scene.meeting(c.laid.lines, c.l.text, c.l.opening,
                                                   c.past_leaders ? c.l.opening : nullptr);
}

// ---------------------------------------------------------------- judging the sheet

namespace {

void clash_at(const Verdict &v, size_t slot, Found &f)
{
    const Entity *x = v.ms.entries()[slot].get();
    if (is_dimension(x) && vm::cad::place_of(v.places, *static_cast<const Dimension *>(x)).clash)
        f.add(v.misfit(K::Clash, slot, slot));
}

void outside_at(const Verdict &v, size_t slot, Found &f)
{
    const Entity *x = v.ms.entries()[slot].get();
    const Box &b = v.box;
    if (b.empty())
        return;
    const auto out = [&] {
        if (!inside(b, v.free))
            return true;
        if (!overlaps(b, v.tables))
            return false;
        // A box over the tables may still hold lines that pass them by. Every kind is named,
        // so that the compiler names a new one (-Wswitch) instead of its box refusing the
        // drawing.
        switch (x->kind()) {
        case Kind::Line: {
            const auto *l = static_cast<const vm::cad::Line *>(x);
            return vm::cad::segment_crosses(l->start, l->end, v.tables);
        }
        case Kind::MLeader:
        case Kind::DimAligned:
        case Kind::DimRotated:
            return annotation_meets(v.laid, v.tables);
        case Kind::Circle:
        case Kind::Arc:
        case Kind::Ellipse:
        case Kind::Polyline:
        case Kind::Text:
        case Kind::MText:
        case Kind::BlockReference:
            break;
        }
        return true;
    };
    if (out())
        f.add(v.misfit(K::Outside, slot, slot));
}

// No two texts nearer than the clearance the arrangement keeps, less a rounding.
void overlap_on(const Verdict &v, Found &f)
{
    std::vector<SheetText> by_x = v.texts;
    std::sort(by_x.begin(), by_x.end(),
              [](const SheetText &a, const SheetText &b) { return a.box.x0 < b.box.x0; });
    const double near = kOverlapEntry.margin - 1e-6;
    for (size_t i = 0; i < by_x.size(); ++i) {
        if (by_x[i].box.empty())
            continue;
        const Box g = grown(by_x[i].box, near);
        for (size_t j = i + 1; j < by_x.size() && by_x[j].box.x0 < g.x1; ++j)
            if (overlaps(g, by_x[j].box)) {
                if (f.add(v.misfit(K::Overlap, by_x[i].slot, by_x[j].slot)))
                    return;
            }
    }
    return;
}

void span_on(const Verdict &v, Found &f)
{
    // The texts the arrangement moves along their lines: near their span's end.
    std::vector<const Dimension *> moved;
    for (const Label &l : v.e.labels)
        if (l.role == Label::Role::Dimension && !l.opening)
            moved.push_back(static_cast<const Dimension *>(l.text));
    for (size_t k = 0; k < v.dims.size(); ++k)
        if (!nearest_own(v.dim_texts[k].box, *v.dims[k], vm::cad::place_of(v.places, *v.dims[k]),
                         v.dims) ||
            (std::find(moved.begin(), moved.end(), v.dims[k]) != moved.end() &&
             !near_span_end(v.dim_texts[k].box, *v.dims[k], 0))) {
            if (f.add(v.misfit(K::Span, v.dim_texts[k].slot, v.dim_texts[k].slot)))
                return;
        }
    return;
}

void on_part_on(const Verdict &v, Found &f)
{
    const auto &items = v.ms.entries();
    for (const Label &l : v.e.labels) {
        const Box keep_off = avoid_box(v.ms, l);
        if (keep_off.empty())
            continue;
        const Box b = l.role == Label::Role::Dimension
                          ? dimension_text(*static_cast<const Dimension *>(l.text), v.places)
                          : label_box(l, v.places);
        if (overlaps(b, keep_off))
            for (size_t i = v.e.first; i < items.size(); ++i)
                if (items[i].get() == l.text) {
                    if (f.add(v.misfit(K::OnPart, i, l.avoid_first)))
                        return;
                }
    }
    return;
}

void crossed_on(const Verdict &v, Found &f)
{
    const auto &items = v.ms.entries();
    Scene scene(v.ms, v.e);
    scene.refresh(v.places);
    std::vector<const Entity *> past_axis;
    for (const Label &l : v.e.labels)
        if (l.past_axis || (l.role == Label::Role::Dimension && l.opening))
            past_axis.push_back(l.text);
    for (const SheetText &t : v.texts) {
        const Entity *x = items[t.slot].get();
        // An opening's value, a value moved off its line, or a mark the axis gives way to,
        // stands where the axis is broken for it (as the sheet draws it, break_axis_at_texts).
        const bool axis_gives =
            (is_dimension(x) && static_cast<const Dimension *>(x)->text_moved_to) ||
            std::find(past_axis.begin(), past_axis.end(), x) != past_axis.end();
        if (const auto hit =
                scene.crossing(t.box, t.height, x, 0, axis_gives ? Scene::kPastAxis : 0)) {
            if (f.add(v.misfit(K::Crossed, t.slot, *hit)))
                return;
        }
    }
    return;
}

// Every mark beside what it names; stacks kept together.
void astray_on(const Verdict &v, Found &f)
{
    const auto &items = v.ms.entries();
    const Elevation &e = v.e;
    const auto text_of_label = [&](const Label &l) {
        return std::find_if(v.texts.begin(), v.texts.end(),
                            [&](const SheetText &t) { return items[t.slot].get() == l.text; });
    };
    const Named named = named_of(v.ms, e);
    std::vector<Box> now(e.labels.size());
    for (size_t i = 0; i < e.labels.size(); ++i)
        now[i] = label_box(e.labels[i], v.places);
    for (size_t i = 0; i < e.labels.size(); ++i)
        if (astray(e, named, i, now[i], now) != Astray::No) {
            const auto at = text_of_label(e.labels[i]);
            if (at != v.texts.end()) {
                if (f.add(v.misfit(K::Astray, at->slot, at->slot)))
                    return;
            }
        }
    if (!stacks_keep(e))
        for (const Label &l : e.labels)
            if (l.role == Label::Role::StackedBalloon) {
                const auto it = text_of_label(l);
                if (it != v.texts.end()) {
                    if (f.add(v.misfit(K::Astray, it->slot, it->slot)))
                        return;
                }
            }
    return;
}

void leaders_on(const Verdict &v, Found &f)
{
    const auto &items = v.ms.entries();
    const auto &leaders = v.leaders;
    // Each leader laid out once, with the box of its strokes: a tall column's numbers have a
    // leader each.
    std::vector<std::vector<Segment>> strokes(leaders.size());
    std::vector<Box> boxes(leaders.size());
    for (size_t a = 0; a < leaders.size(); ++a) {
        strokes[a] = Scene::leader_strokes(*static_cast<const MLeader *>(items[leaders[a]].get()));
        for (const Segment &g : strokes[a]) {
            boxes[a].add(g.a);
            boxes[a].add(g.b);
        }
    }
    for (size_t a = 0; a < leaders.size(); ++a)
        for (size_t b = a + 1; b < leaders.size(); ++b) {
            const Box &p = boxes[a], &q = boxes[b];
            constexpr double eps = 1e-9;
            if (p.x0 > q.x1 + eps || q.x0 > p.x1 + eps || p.y0 > q.y1 + eps || q.y0 > p.y1 + eps)
                continue;
            for (const Segment &g : strokes[a])
                for (const Segment &o : strokes[b])
                    if (segments_meet(g, o)) {
                        if (f.add(v.misfit(K::Leaders, leaders[a], leaders[b])))
                            return;
                    }
        }
    return;
}

}  // namespace

std::span<const Reading> readings() { return kTable; }

const Reading &reading_of(Misfit::Kind kind) { return entry(kind); }

const Reading &kAstray = kAstrayEntry;

}  // namespace vm::tab1::layout
