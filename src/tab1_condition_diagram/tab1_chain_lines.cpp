/*
 * Finds the dimensions that share a line by geometry alone, then moves lines and measured points
 * by writing into the block's own entities, so later queries see the new positions.
 * Start_chain_past_nozzles shifts the whole chain, and the overall height's line with it;
 * clear_chain leaves the chain alone and tries that outer line further out, scoring how the
 * chain's texts fall each time. The remaining functions rest on span_of, the drawn line between
 * the extension lines, to tell which dimension a text belongs to and how far it strays.
 */
#include "tab1_condition_diagram/tab1_chain_lines.h"

#include <algorithm>
#include <cmath>

#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_labels.h"
#include "tab1_condition_diagram/tab1_readings.h"

namespace vm::tab1::layout {

using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Dimension;
using vm::cad::Entity;
using vm::cad::graze_box;
using vm::cad::Point;
using vm::cad::text_of;
using vm::cad::TextPlace;
using vm::cad::TextPlaces;

namespace {

// The dimensions on the line of `on` (parallel, at its distance from the origin).
std::vector<const Dimension *> on_line_of(const Block &ms, size_t from, const Dimension &on)
{
    std::vector<const Dimension *> line;
    const Point u = on.direction(), n = vm::cad::perp(u);
    // Both offsets are taken along this one normal, so a parallel dimension running the opposite
    // way still matches. The tolerance is a millionth of the offset, at least 1e-6: at 2000 it is
    // 0.002. The result includes `on` itself when it lies in the scanned entries.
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
        // Clashes outweigh rows: no clash with five inner rows beats one clash with none.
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
        // Row 0 on the column's side costs nothing; only texts stacked beyond it count.
        q.inner_rows += !p.far_side && p.row > 0;
    }
    return q;
}

}  // namespace

void start_chain_past_nozzles(Block &ms, const Elevation &e)
{
    if (!e.chain)
        return;
    const std::vector<const Dimension *> chain = on_line_of(ms, e.first, *e.chain);
    // Seeding with 0 keeps y 0 inside the height range whatever the chain measures.
    double lo = 0, hi = 0, wall = e.chain->ext1.x;
    for (const Dimension *d : chain) {
        lo = std::min({lo, d->ext1.y, d->ext2.y});
        hi = std::max({hi, d->ext1.y, d->ext2.y});
        wall = std::max({wall, d->ext1.x, d->ext2.x});
    }
    // What stands on the right wall within the chain's height: the nozzles and their marks.
    Box right;
    const auto &items = ms.entries();
    const auto take = [&](const Box &b) {
        // The left edge must lie beyond half the wall's x, which leaves out what straddles the
        // axis or stands on the left. A box that only touches the end of the height range is left
        // out too.
        if (!b.empty() && b.x0 > wall / 2 && b.y1 > lo && b.y0 < hi)
            right.add(b);
    };
    for (const Part &part : e.parts)
        if (part.name.startsWith(u"接管"))
            for (size_t i = part.first; i < part.end && i < items.size(); ++i)
                if (!items[i]->erased())
                    take(items[i]->bbox());
    for (const Label &l : e.labels)
        if (l.role == Label::Role::NozzleMark)
            take(l.text->bbox());
    const vm::cad::DimStyle *style = e.chain->style;
    const double scale = style ? style->scale : 1;
    // With nothing on the right this value has no meaning; the next test returns before it is
    // used.
    const double from = right.x1 + kTextClear + (style ? style->text_gap * scale : 1);
    if (right.empty() || from <= wall)
        return;
    // The extension lines keep at least this much between their start and the chain's line.
    const double reach = (style ? style->ext_offset * scale : 0) + 2 * kTextClear;
    // With from 70, reach 10 and the chain's line at 75, the chain moves out by 5 to 80. With the
    // line at 90 it stays, and only the starts of the extension lines move.
    const double out = std::max(0.0, from + reach - e.chain->line_point.x);
    for (const Dimension *c : chain) {
        // The entities belong to the non-const block, so the cast is allowed. Only x changes, so
        // the measured heights stay, and one common shift keeps the chain on a single line for
        // on_line_of.
        auto &d = const_cast<Dimension &>(*c);
        d.ext1.x = std::max(d.ext1.x, from);
        d.ext2.x = std::max(d.ext2.x, from);
        d.line_point.x += out;
    }
    // The chain's line has already moved here, so subtracting `out` gives back its old x. An
    // overall line that stood inside the chain is not moved.
    if (out > 0 && e.overall && e.overall->line_point.x >= e.chain->line_point.x - out)
        e.overall->line_point.x += out;
}

std::optional<double> chain_start(const Block &ms, const Elevation &e)
{
    if (!e.chain)
        return std::nullopt;
    double x = INFINITY;
    for (const Dimension *d : on_line_of(ms, e.first, *e.chain))
        x = std::min({x, d->ext1.x, d->ext2.x});
    return x;
}

Box dimension_zone(const Block &ms, const Elevation &e)
{
    Box zone;
    if (!e.chain)
        return zone;
    const auto take = [&zone](const Dimension &d) {
        const auto [a, b] = span_of(d);
        zone.add(a);
        zone.add(b);
        zone.add(d.ext1);
        zone.add(d.ext2);
    };
    for (const Dimension *d : on_line_of(ms, e.first, *e.chain))
        take(*d);
    // Only the span of the overall height is added: its measured points could lie nearer the
    // column and would widen the zone to the left.
    if (e.overall && e.overall->line_point.x > zone.x0) {
        const auto [a, b] = span_of(*e.overall);
        zone.add(a);
        zone.add(b);
    }
    return zone;
}

void clear_chain(Block &ms, const Elevation &e)
{
    if (!e.overall || !e.chain)
        return;
    const std::vector<const Dimension *> chain = on_line_of(ms, e.first, *e.chain);
    // The present arrangement is the score to beat; a line that already reads well is never moved.
    ChainQuality best = chain_quality(chain, vm::cad::chain_places(ms));
    if (best.clashes == 0 && best.inner_rows == 0)
        return;
    Dimension &overall = *e.overall;
    const Point n = vm::cad::perp(e.chain->direction());
    const double c = vm::cad::dot(e.chain->line_point, n), o = vm::cad::dot(overall.line_point, n);
    // The normal may point either way, so the sign records on which side of the chain the overall
    // line stands.
    const double side = o >= c ? 1 : -1;
    const double gap = e.chain->style ? e.chain->style->text_gap * e.chain->style->scale : 1;
    const double txt = e.chain->TextHeight();
    // Rows that begin past the ends of the extension lines stand this much further out.
    const double lift = e.chain->style ? e.chain->style->ext_extend * e.chain->style->scale : 0;
    const Point kept = overall.line_point;
    Point chosen = kept;
    // Odd rows add the lift and every second row adds a text height and gap. With gap 1, text 3
    // and lift 2 the distances tried are 6, 10, 14, 18 and so on.
    for (int row = 0; row < 6; ++row) {
        // Beyond the row's texts, and far enough that their middles stay nearer the chain.
        const double reach = 2 * (gap + txt / 2 + (row / 2) * (txt + gap) + (row % 2) * lift) + gap;
        // A distance at or inside the present one is skipped, so the line only goes outward.
        if (side * (c + side * reach - o) <= 0)
            continue;
        // Each trial starts from the kept point, so shifts don't add up. The line must really
        // move, because chain_places reads the block.
        overall.line_point = kept + n * (c + side * reach - o);
        const ChainQuality q = chain_quality(chain, vm::cad::chain_places(ms));
        // Strictly better only, so among equal results the nearest distance wins.
        if (q < best) {
            best = q;
            chosen = overall.line_point;
        }
        if (q.clashes == 0 && q.inner_rows == 0)
            break;
    }
    overall.line_point = chosen;
}

std::pair<Point, Point> span_of(const Dimension &d)
{
    const Point n = vm::cad::perp(d.direction());
    // Each measured point slides along the normal onto the line: (70, 0) and (70, 30) with the
    // line at x 80 give (80, 0) and (80, 30).
    return {d.ext1 + n * vm::cad::dot(d.line_point - d.ext1, n),
            d.ext2 + n * vm::cad::dot(d.line_point - d.ext2, n)};
}

bool nearest_own(const Box &text, const Dimension &own, const Annotation &drawn, const Spans &spans)
{
    if (text.empty())
        return true;
    const Point c((text.x0 + text.x1) / 2, (text.y0 + text.y1) / 2);
    // The last of the drawn lines is taken as the dimension line; with none drawn, the bare span
    // stands in.
    const auto [a, b] = drawn.lines.empty()
                            ? span_of(own)
                            : std::pair{drawn.lines.back()[0], drawn.lines.back()[1]};
    // Squared distances: the same order, no roots.
    const auto d2 = [&c](const Point &p, const Point &q) {
        const Point v = q - p;
        const double l2 = vm::cad::dot(v, v);
        // Clamping keeps the foot on the segment, and a segment of no length counts as its first
        // point.
        const double t = l2 > 0 ? std::clamp(vm::cad::dot(c - p, v) / l2, 0.0, 1.0) : 0.0;
        const Point w = c - (p + v * t);
        return vm::cad::dot(w, w);
    };
    // The small margin makes a tie go against the text: another span equally near gives false.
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

void space_dimension_lines(const Elevation &e, const std::vector<const Dimension *> &dims)
{
    const auto vertical = [](const Dimension &d) { return std::fabs(d.direction().x) < 1e-9; };
    for (const Label &l : e.labels) {
        if (l.role != Label::Role::Dimension)
            continue;
        // The cast relies on labels with the Dimension role holding a Dimension as their text.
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
            // Spans that merely meet end to end do not share a height and need no room.
            if (std::max(p.y, q.y) <= lo || std::min(p.y, q.y) >= hi)
                continue;
            const double x = dim.line_point.x, ox = p.x;
            const double out = x >= 0 ? 1 : -1;
            // With room 6, a line at 50 beside one at 47 goes to 53, and on the left -50 beside
            // -47 goes to -53. Lines at the same x stay. The x is read afresh for each neighbour,
            // so earlier steps count.
            if (out * (x - ox) > 0 && out * (x - ox) < room)
                dim.line_point.x = ox + out * room;
        }
    }
}

bool where_given(const Dimension &dim, const Annotation &a)
{
    const Point u = dim.direction();
    // Only a shift along the line disqualifies the text; its distance across the line is not
    // tested.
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

double past_span(const Box &text, const std::pair<Point, Point> &span)
{
    const auto &[a, b] = span;
    const double n = vm::cad::length(b - a);
    if (text.empty() || n <= 0)
        return 0;
    const Point u = (b - a) * (1 / n);
    double lo = INFINITY, hi = -INFINITY;
    for (const double x : {text.x0, text.x1})
        for (const double y : {text.y0, text.y1}) {
            const double t = vm::cad::dot(Point(x, y) - a, u);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    // On a span of length 30, a text from 33 to 39 stands 3 past the end, and one from -8 to -2
    // stands 2 before the start.
    return std::max({-hi, lo - n, 0.0});
}

bool alone_on_line(const Block &ms, const Elevation &e, const Dimension &d)
{
    // The dimension normally finds itself, hence one; zero means it lies outside the scanned
    // entries.
    return on_line_of(ms, e.first, d).size() <= 1;
}

}  // namespace vm::tab1::layout
