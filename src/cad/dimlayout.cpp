// The chain rule of dimension texts and the layout of dimensions and multileaders. A
// dimension's own measures come from dimframe.h, the indexes the rule searches from
// dimindex.h.
#include "cad/dimlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "cad/dimframe.h"
#include "cad/dimindex.h"
#include "cad/document.h"
#include "cad/entities.h"
#include "cad/tables.h"

namespace vm::cad {

using namespace dimlayout;

Box Annotation::bbox() const
{
    return bbox(!text.isEmpty() && text_height > 0
                    ? mtext_box(text, text_at, text_height, text_rotation, attachment)
                    : Box());
}

Box Annotation::bbox(const Box &text_box) const
{
    Box b;
    for (const auto &l : lines) {
        b.add(l[0]);
        b.add(l[1]);
    }
    for (const auto &a : arrows)
        for (const auto &p : a)
            b.add(p);
    b.add(text_box);
    return b;
}

namespace {

// The dimension line as a direction angle in [0, π) and its distance from the origin.
struct LineKey {
    double angle, offset;
};

LineKey line_key(const Dimension &d)
{
    const Point u = d.direction();
    double a = std::atan2(u.y, u.x);
    if (a < 0)
        a += kPi;
    if (a > kPi - 1e-9)
        a -= kPi;
    return {a, dot(d.line_point, perp(Point(std::cos(a), std::sin(a))))};
}

bool same_angle(double a, double b) { return std::fabs(a - b) <= 1e-9; }

bool same_offset(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// One dimension as the chain rule sees it.
struct Item {
    const Dimension *dim = nullptr;
    DimFrame f;
    LineKey key{0, 0};
    uint32_t span = 0;  // in the span index
    double a_lo = 0, a_hi = 0, mid = 0;
    int line = -1;
    double lo = 0, hi = 0;  // its dimension line before it runs on under a text
    // How far its ink may reach past its box: a line of another dimension nearer touches it.
    double reach = 0;
    OwnLines own;
    Few<std::array<Point, 2>, 2> ext;  // its extension lines as drawn
};

// The dimensions of one direction (their lines are parallel), in the frame of their lines.
// The spans of the dimensions on one dimension line, by where they begin, with the two
// farthest ends reached so far: whether a point lies inside another's span is a binary search.
class LineSpans {
public:
    void add(const Item *it) { m_spans.push_back(it); }
    void finish()
    {
        std::sort(m_spans.begin(), m_spans.end(),
                  [](const Item *x, const Item *y) { return x->a_lo < y->a_lo; });
        m_ends.resize(m_spans.size());
        End best, second;
        for (size_t i = 0; i < m_spans.size(); ++i) {
            const End e{m_spans[i]->a_hi, m_spans[i]};
            if (e.hi > best.hi) {
                second = best;
                best = e;
            } else if (e.hi > second.hi) {
                second = e;
            }
            m_ends[i] = {best, second};
        }
    }
    // Whether p lies strictly inside the span of a dimension of this line other than self.
    bool inside_other(double p, const Item *self) const
    {
        const auto k =
            size_t(std::lower_bound(m_spans.begin(), m_spans.end(), p,
                                    [](const Item *s, double v) { return s->a_lo < v; }) -
                   m_spans.begin());
        if (k == 0)
            return false;
        const auto &[best, second] = m_ends[k - 1];
        const End &e = best.item != self ? best : second;
        return e.item && e.hi > p;
    }

private:
    struct End {
        double hi = -INFINITY;
        const Item *item = nullptr;
    };
    std::vector<const Item *> m_spans;
    std::vector<std::pair<End, End>> m_ends;
};

struct Group {
    int id = 0;
    Point along, across;
    std::vector<Item *> items, outside;
    std::vector<LineSpans> lines;
    PlacedTexts placed;
    Group(int id, double angle, double cell)
        : id(id), along(std::cos(angle), std::sin(angle)), across(perp(along)), placed(cell)
    {}
    LineBox box(const Item &it, const TextPlace &p) const
    {
        const DimFrame &f = it.f;
        const double m = dot(f.first_end + f.along * f.centre(p), along), h = f.text_width / 2;
        const double q = dot(f.first_end, across) + dot(f.up, across) * text_offset(f, p);
        return LineBox{m - h, m + h, q - f.text_height / 2, q + f.text_height / 2};
    }
};

// What the texts of the block share while they are placed: the texts of every direction (for
// those of the others, as boxes of the drawing) and the lines of every dimension.
// The cells and candidates one text's search may look at: about a hundred times what a text
// in a crowded chain of a real drawing takes.
constexpr long long kWorkPerText = 1 << 15;
// What the searches of all the texts of a block may take together: enough for the crowded
// chains of real drawings many times over, and for files where every text spends its share a
// bound that keeps a drawing's steps within seconds. A text that finds the shared work spent
// is a clash, as one that spends its own.
constexpr long long kWorkShared = 1 << 22, kWorkSharedPerText = 1 << 8;

struct Placing {
    std::optional<WorldTexts> world;
    LineIndex lines;
    Work work;             // of the text being placed
    long long shared = 0;  // what is left of the block's work
    long long given = 0;   // what the text being placed was given
    explicit Placing(double cell) : lines(cell) {}
    // The work of the next text: its own, or what is left of the block's when that is less.
    void begin_text()
    {
        given = std::clamp(shared, 0LL, kWorkPerText);
        work.left = given;
    }
    void end_text() { shared -= given - std::max(work.left, 0LL); }
};

int run_on(const Item &it, const TextPlace &p, std::array<Point, 2> out[2]);

// The texts that stay, of one direction: placed in its frame and in the drawing.
void place_fixed(Group &g, Placing &pl)
{
    g.placed.reserve(g.items.size());
    for (Item *it : g.items) {
        const double e1 = dot(it->f.first_end, g.along), e2 = dot(it->f.second_end, g.along);
        it->a_lo = std::min(e1, e2);
        it->a_hi = std::max(e1, e2);
        it->mid = e1 / 2 + e2 / 2;
    }
    // The lines, by their distance from the origin.
    std::stable_sort(g.items.begin(), g.items.end(),
                     [](const Item *x, const Item *y) { return x->key.offset < y->key.offset; });
    int lines = 0;
    for (size_t k = 0; k < g.items.size(); ++k) {
        if (k > 0 && !same_offset(g.items[k - 1]->key.offset, g.items[k]->key.offset))
            ++lines;
        g.items[k]->line = lines;
    }
    g.lines.resize(size_t(lines) + 1);
    for (Item *it : g.items)
        g.lines[size_t(it->line)].add(it);
    for (LineSpans &l : g.lines)
        l.finish();
    for (Item *it : g.items) {
        if (const auto &held = it->dim->text_held) {
            // Held where a saved drawing put it, with the lines it drew there.
            const DimFrame &f = it->f;
            const double m = dot(held->at, g.along), q = dot(held->at, g.across);
            const LineBox b{m - f.text_width / 2, m + f.text_width / 2, q - f.text_height / 2,
                            q + f.text_height / 2};
            if (finite(b)) {
                g.placed.add(b, it->reach, it);
                if (pl.world)
                    pl.world->add(world_box(b, g.along), g.id, it->reach, it);
            }
            std::array<Point, 2> more[2];
            const int n = run_on(*it, held->place, more);
            for (int k = 0; k < n; ++k)
                if (more[k][0].finite() && more[k][1].finite())
                    it->own.ids.push_back(pl.lines.add(more[k][0], more[k][1]));
            if (held->place.leader) {
                const auto l =
                    leader_of(f, held->place, f.centre(held->place), text_offset(f, held->place));
                if (l[0].finite() && l[1].finite())
                    it->own.ids.push_back(pl.lines.add(l[0], l[1], true));
            }
        } else if (const auto &at = it->dim->text_moved_to) {
            // Moved off its line by the drawing: where it was put, for the others to keep off.
            const double m = dot(*at, g.along), q = dot(*at, g.across);
            const LineBox b{m - it->f.text_width / 2, m + it->f.text_width / 2,
                            q - it->f.text_height / 2, q + it->f.text_height / 2};
            if (finite(b)) {
                g.placed.add(b, it->reach, it);
                if (pl.world)
                    pl.world->add(world_box(b, g.along), g.id, it->reach, it);
            }
        } else if (it->f.outside) {
            if (finite(g.box(*it, {false, false})) && finite(g.box(*it, {true, true})))
                g.outside.push_back(it);
        } else if (const LineBox b = g.box(*it, {}); finite(b)) {
            g.placed.add(b, it->reach, it);
            if (pl.world)
                pl.world->add(world_box(b, g.along), g.id, it->reach, it);
        }
    }
}

// The stretches of its dimension line that a text at p draws on under it, beyond what the
// dimension draws anyway (a text outside, in the first row).
int run_on(const Item &it, const TextPlace &p, std::array<Point, 2> out[2])
{
    const DimFrame &f = it.f;
    if (!f.outside || p.row != 0)
        return 0;
    const double c = f.centre(p), lo = c - f.text_width / 2, hi = c + f.text_width / 2;
    int n = 0;
    if (lo < it.lo)
        out[n++] = {f.first_end + f.along * lo, f.first_end + f.along * it.lo};
    if (hi > it.hi)
        out[n++] = {f.first_end + f.along * it.hi, f.first_end + f.along * hi};
    return n;
}

// The chain rule for the texts outside, of one direction, in its stages: the tries of a text,
// whether a place is clear, the lines placed one after the other, and the texts with no place
// in the rows placed further out with a leader. The stages share the direction, the spans,
// the placing so far and the places found.
struct OutsideChain {
    static constexpr int kRows = 3;        // a side, beside the dimension line
    static constexpr int kLeaderRows = 3;  // further out, for texts with a leader
    // A text with a leader keeps its middle within this many text heights of its span's.
    static constexpr double kLeaderReach = 6;

    Group &g;
    const SpanIndex &spans;
    Placing &pl;
    TextPlaces &places;
    const Point along, across;
    WorldTexts *world;
    Work &work;
    std::vector<TextPlace> tries;  // of the text being placed
    // Texts with no place in the rows, with the side each stands on if it finds no leader.
    std::vector<std::pair<Item *, bool>> unplaced;
    // Where a leader leaves the text (from its middle) and meets the span.
    std::vector<std::pair<double, double>> ends;

    OutsideChain(Group &g, const SpanIndex &spans, Placing &pl, TextPlaces &places)
        : g(g), spans(spans), pl(pl), places(places), along(g.along), across(g.across),
          world(pl.world ? &*pl.world : nullptr), work(pl.work)
    {}

    // ---- whether a place is clear

    // Whether the text's middle lies nearer its own span than any other dimension's.
    bool nearest_own(const Item &it, const LineBox &b)
    {
        const double pa = (b.a0 + b.a1) / 2, pq = (b.p0 + b.p1) / 2;
        const double own = std::hypot(std::max({it.a_lo - pa, 0.0, pa - it.a_hi}),
                                      pq - dot(it.f.first_end, across));
        return !spans.within(along * pa + across * pq, own * (1 + 1e-9), it.span, work);
    }
    // Texts over their own span on the side of the measured points stay between them and the
    // dimension line.
    static bool in_room(const Item &it, const TextPlace &p)
    {
        const DimFrame &f = it.f;
        if ((p.row == 0 && !p.in_span) || f.object_side == 0)
            return true;
        const double o = text_offset(f, p);
        if ((o > 0 ? 1 : -1) != f.object_side)
            return true;
        return std::fabs(o) + f.text_height / 2 <= f.room;
    }
    // Without a leader a text keeps within three rows of the line (lifted ones counted from
    // the ends of the extension lines).
    static bool within_rows(const Item &it, const TextPlace &p)
    {
        const DimFrame &f = it.f;
        const double lift = p.lifted ? std::max(0.0, f.ext_beyond - f.gap / 2) : 0.0;
        return std::fabs(text_offset(f, p)) + f.text_height / 2 <=
               (kRows * (f.text_height + f.gap) + lift) * (1 + 1e-9);
    }
    // A row may begin past the ends of the extension lines where they end: on a side without
    // the measured points.
    static bool may_lift(const Item &it, const TextPlace &p)
    {
        const DimFrame &f = it.f;
        if (p.lifted || !(f.ext_beyond + f.gap / 2 > f.gap))
            return false;
        return f.object_side == 0 || (text_offset(f, p) > 0 ? 1 : -1) != f.object_side;
    }
    // The two sides of the dimension line (far_side false, true), the one without the
    // measured points first: the rows there can begin past the ends of the extension lines.
    static std::array<bool, 2> sides(const Item &it)
    {
        const bool own_lifts = may_lift(it, TextPlace{false, false, true, 1});
        const bool far_lifts = may_lift(it, TextPlace{true, false, true, 1});
        return far_lifts && !own_lifts ? std::array{true, false} : std::array{false, true};
    }
    // Whether the segment a–b comes within the ink of a text other than self's.
    bool touches_texts(const Point &a, const Point &b, const void *self)
    {
        const Point fa(dot(a, along), dot(a, across)), fb(dot(b, along), dot(b, across));
        return g.placed.touches(fa, fb, self, work) || (world && world->touches(a, b, g.id, work));
    }
    // Whether a line not its own alone comes within the reach of the ink of the text at box b:
    // any line of another dimension, and its own lines that another dimension draws as well.
    bool touched(const Item &it, const LineBox &b)
    {
        const double m = it.reach;
        return pl.lines.touches({b.a0 - m, b.a1 + m, b.p0 - m, b.p1 + m}, along, it.own, work);
    }
    // Whether the text can stand at t as far as all but the lines of the others go.
    bool clear_but_lines(const Item &it, const TextPlace &t, const LineBox &b)
    {
        const DimFrame &f = it.f;
        // Beside an extension line inside a chain a text stands over the next span: the
        // likeliest reason to pass a place over, so asked first.
        // Over another span of its own line it is nearer that span, whichever side.
        const bool far_test = !t.in_span;
        if (far_test && g.lines[size_t(it.line)].inside_other((b.a0 + b.a1) / 2, &it))
            return false;
        if (!finite(b) || !in_room(it, t) || !(t.leader || within_rows(it, t)))
            return false;
        if (far_test && !nearest_own(it, b))
            return false;
        if (g.placed.meets(b, f.gap, work) ||
            (world && world->meets(world_box(b, along), f.gap, g.id, work)))
            return false;
        std::array<Point, 2> more[2];
        const int n = run_on(it, t, more);
        for (int k = 0; k < n; ++k)
            if (touches_texts(more[k][0], more[k][1], &it))
                return false;
        return far_test || nearest_own(it, b);
    }
    // Whether one of its own extension lines comes within the reach of the text at box b: a
    // text over its span stands between them, or past their ends.
    bool on_own_extension(const Item &it, const LineBox &b) const
    {
        const double m = it.reach;
        Box q;
        q.x0 = b.a0 - m;
        q.x1 = b.a1 + m;
        q.y0 = b.p0 - m;
        q.y1 = b.p1 + m;
        for (const auto &[p, e] : it.ext)
            if (segment_crosses(Point(dot(p, along), dot(p, across)),
                                Point(dot(e, along), dot(e, across)), q))
                return true;
        return false;
    }
    // Whether the text can stand at t: clear of the texts placed, and no line but its own
    // within the reach of its ink.
    bool clear(const Item &it, const TextPlace &t)
    {
        // Its own extension lines first: the likeliest reason, and asked without a search.
        const LineBox b = g.box(it, t);
        return !(t.in_span && on_own_extension(it, b)) && clear_but_lines(it, t, b) &&
               !touched(it, b);
    }

    // The text at p, for the texts after it to keep off: its box, the lines it draws there
    // and its place.
    void place(Item &it, const TextPlace &p)
    {
        const LineBox b = g.box(it, p);
        g.placed.add(b, it.reach, &it);
        if (world)
            world->add(world_box(b, along), g.id, it.reach, &it);
        std::array<Point, 2> more[2];
        const int n = run_on(it, p, more);
        for (int k = 0; k < n; ++k)
            it.own.ids.push_back(pl.lines.add(more[k][0], more[k][1]));
        if (p.leader) {
            const auto l = leader_of(it.f, p, it.f.centre(p), text_offset(it.f, p));
            it.own.ids.push_back(pl.lines.add(l[0], l[1], true));
        }
        if (p.far_side || p.other_end || p.in_span || p.row || p.clash || p.lifted || p.leader)
            places[it.dim] = p;
    }

    // ---- the tries of a text

    // The places a moved text may take, nearest what it names first: over its own span
    // between its extension lines (the arrows outside, where the value fits but they do not);
    // just beyond the arrow of the end it goes to, then of the other, on the dimension line
    // run on under it; then staggered rows over its own span, on the side without the
    // measured points first, past the ends of the extension lines where they end. Each on
    // its own side of the dimension line, then the far side.
    void tries_of(const Item &it)
    {
        const DimFrame &f = it.f;
        tries.clear();
        tries.push_back({false, false, true, 0});
        tries.push_back({true, false, true, 0});
        // Beside an extension line inside a chain a text stands over the next span (asked
        // once for both sides).
        const LineSpans &on_line = g.lines[size_t(it.line)];
        const auto over_next = [&](double c) {
            return on_line.inside_other(dot(f.first_end + f.along * c, along), &it);
        };
        if (!over_next(f.end_centre)) {
            tries.push_back({false, false});
            tries.push_back({true, false});
        }
        if (!over_next(f.other_end_centre)) {
            tries.push_back({false, true});
            tries.push_back({true, true});
        }
        const std::array<bool, 2> order = sides(it);
        for (int r = 0; r < kRows; ++r)
            for (const bool far : order) {
                TextPlace t{far, false, true, r};
                if (may_lift(it, t))
                    t.lifted = true;
                else if (r == 0)
                    continue;  // asked first
                tries.push_back(t);
            }
    }
    // The first of the tries that is clear.
    std::optional<TextPlace> first_place(const Item &it)
    {
        for (const TextPlace &t : tries) {
            if (work.left < 0)
                break;
            if (clear(it, t))
                return t;
        }
        return std::nullopt;
    }

    // ---- the lines

    // The texts of one line, [from, to) of the sorted ones, each at the first of its tries
    // that is clear.
    void place_line(size_t from, size_t to)
    {
        bool previous_far = true;
        for (size_t k = from; k < to; ++k) {
            Item &it = *g.outside[k];
            const DimFrame &f = it.f;
            if (!f.moved) {
                // A text put clear outside its extension lines on purpose stays where it was
                // put: whoever put it there answers for it.
                place(it, TextPlace{});
                previous_far = false;
                continue;
            }
            pl.begin_text();
            tries_of(it);
            const std::optional<TextPlace> found = first_place(it);
            pl.end_text();
            if (found) {
                place(it, *found);
                previous_far = found->far_side;
                continue;
            }
            unplaced.push_back({&it, !previous_far});
            previous_far = !previous_far;
        }
    }
    // Line by line; on each, from the end the texts read towards, by the middle of each
    // dimension (not of its text: a drawing read back places its texts the same way).
    void place_lines()
    {
        std::stable_sort(g.outside.begin(), g.outside.end(), [&](const Item *x, const Item *y) {
            if (x->line != y->line)
                return x->line < y->line;
            const bool forward = dot(x->f.text_dir, along) > 0;
            return forward ? x->mid > y->mid : x->mid < y->mid;
        });
        for (size_t from = 0, to = 0; from < g.outside.size(); from = to) {
            while (to < g.outside.size() && g.outside[to]->line == g.outside[from]->line)
                ++to;
            place_line(from, to);
        }
    }

    // ---- the leader fallback

    // Where a leader of the text whose middle is at c may leave its edge and meet its span:
    // the middle of the edge, or nearer either end, to the middle of the span, or nearer
    // either end; the most upright first.
    void leader_ends(const DimFrame &f, double c)
    {
        const double w = f.text_width, m = std::min(f.span / 4, f.arrow_size);
        ends.clear();
        for (const double from : {0.0, -w / 4, w / 4, -0.4 * w, 0.4 * w})
            for (const double to : {f.span / 2, std::clamp(c, m, f.span - m), f.span / 4,
                                    3 * f.span / 4, m, f.span - m})
                ends.push_back({from, to});
        std::sort(ends.begin(), ends.end(), [&](const auto &x, const auto &y) {
            const double sx = std::fabs(c + x.first - x.second),
                         sy = std::fabs(c + y.first - y.second);
            return sx != sy ? sx < sy : x < y;
        });
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    }
    // The first clear place in the rows past the stagger, its middle within kLeaderReach text
    // heights of its span's, whose leader, at one of the ends, comes within the ink of no
    // other text and crosses no other leader.
    std::optional<TextPlace> leader_place(const Item &it, double c)
    {
        const DimFrame &f = it.f;
        const double reach = kLeaderReach * f.text_height * (1 + 1e-9);
        const std::array<bool, 2> order = sides(it);
        for (int r = kRows; r < kRows + kLeaderRows && work.left >= 0; ++r) {
            bool within = false;
            for (const bool far : order) {
                TextPlace t{far, false, true, r};
                t.leader = true;
                t.lifted = may_lift(it, t);
                if (std::hypot(c - f.span / 2, text_offset(f, t)) > reach)
                    continue;
                within = true;
                if (!clear(it, t))
                    continue;
                for (const auto &[from, to] : ends) {
                    t.leader_from = from;
                    t.leader_to = to;
                    const auto l = leader_of(f, t, c, text_offset(f, t));
                    if (!touches_texts(l[0], l[1], &it) &&
                        !pl.lines.crosses_leader(l[0], l[1], work))
                        return t;
                }
            }
            if (!within)
                break;
        }
        return std::nullopt;
    }
    // The texts with no place in the rows, once every other text of the direction stands:
    // further out, over their own spans, each joined to its span by a leader; else where
    // they fall, on the side given them.
    void place_with_leaders()
    {
        for (const auto &[item, far] : unplaced) {
            Item &it = *item;
            const DimFrame &f = it.f;
            pl.begin_text();
            const double c = f.centre({false, false, true, 0});
            leader_ends(f, c);
            std::optional<TextPlace> found = leader_place(it, c);
            pl.end_text();
            if (!found) {
                TextPlace p{far, false};
                p.clash = true;
                found = p;
            }
            place(it, *found);
        }
    }
};

// The chain rule for the texts outside, of one direction.
void place_outside(Group &g, const SpanIndex &spans, Placing &pl, TextPlaces &places)
{
    OutsideChain chain(g, spans, pl, places);
    chain.place_lines();
    chain.place_with_leaders();
}

// The chain places of the dimensions of block.
TextPlaces places_in(const Block &block)
{
    std::vector<const Dimension *> dims;
    for (const auto &e : block.entries())
        if (!e->erased() && is_dimension(e->kind()))
            dims.push_back(static_cast<const Dimension *>(e.get()));
    return chain_places(dims);
}

}  // namespace

TextPlaces chain_places(const std::vector<const Dimension *> &block_dims)
{
    TextPlaces places;
    std::vector<Item> items;
    items.reserve(block_dims.size());
    places.reserve(block_dims.size());
    std::vector<double> widths;
    // The widest line weight of the block's dimensions: how far their ink reaches past their
    // lines.
    double weight = 0;
    for (const Dimension *d : block_dims) {
        Item it;
        it.dim = d;
        it.key = line_key(*d);
        it.f = frame_of(*d);
        // Dimensions far past any drawing (numbers that overflow) are left alone.
        const DimFrame &f = it.f;
        if (!std::isfinite(it.key.angle) || !std::isfinite(it.key.offset) ||
            !std::isfinite(f.first_end.x) || !std::isfinite(f.first_end.y) ||
            !std::isfinite(f.second_end.x) || !std::isfinite(f.second_end.y) ||
            !std::isfinite(f.text_width) || !std::isfinite(f.text_height) ||
            !std::isfinite(f.position))
            continue;
        if (f.text_width > 0)
            widths.push_back(f.text_width);
        weight = std::max(weight, line_weight_of(*d));
        items.push_back(std::move(it));
    }
    // Nothing to lay out when no text may move: the indexes are not built.
    long long moving = 0;
    for (const Item &it : items)
        moving += !it.dim->text_moved_to && it.f.outside && it.f.moved;
    if (moving == 0)
        return places;
    // Cells of a typical text's width.
    std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
    const double cell = widths.empty() ? 1.0 : widths[widths.size() / 2];
    SpanIndex spans(cell);
    Placing pl(cell);
    pl.shared = kWorkShared + kWorkSharedPerText * moving;
    spans.reserve(items.size());
    // Two extension lines, a dimension line with its arrows, at most two stretches run on under
    // its text and a leader: room enough that the list never moves (a copy would double it).
    pl.lines.reserve(6 * items.size());
    Annotation a;
    for (size_t i = 0; i < items.size(); ++i) {
        Item &it = items[i];
        it.span = uint32_t(i);
        it.reach = ink_reach(it.f.text_height, weight, it.f.overshoot);
        spans.add(it.f.first_end, it.f.second_end);
        // The lines it draws wherever its text goes.
        a.lines.clear();
        a.arrows.clear();
        fixed_geometry(*it.dim, it.f, a, it.lo, it.hi);
        for (const auto &l : a.lines)
            if (l[0].finite() && l[1].finite()) {
                it.ext.push_back(l);
                it.own.ids.push_back(pl.lines.add(l[0], l[1]));
            }
        const Point lo = it.f.first_end + it.f.along * it.lo,
                    hi = it.f.first_end + it.f.along * it.hi;
        bool finite_arrows = a.arrows.size() == 2;
        for (const auto &t : a.arrows)
            finite_arrows = finite_arrows && t[0].finite() && t[1].finite() && t[2].finite();
        if (lo.finite() && hi.finite() && finite_arrows)
            it.own.ids.push_back(
                pl.lines.add(lo, hi, {a.arrows[0], a.arrows[1]}, it.f.arrow_size / 6));
    }
    // Directions one after the other, the texts that stay first in all of them.
    std::vector<Item *> order;
    for (Item &it : items)
        order.push_back(&it);
    std::stable_sort(order.begin(), order.end(),
                     [](const Item *x, const Item *y) { return x->key.angle < y->key.angle; });
    std::vector<std::unique_ptr<Group>> groups;
    for (Item *it : order) {
        if (groups.empty() || !same_angle(groups.back()->items.back()->key.angle, it->key.angle))
            groups.push_back(std::make_unique<Group>(int(groups.size()), it->key.angle, cell));
        groups.back()->items.push_back(it);
    }
    // Texts of other directions, when there are any.
    if (groups.size() > 1) {
        pl.world.emplace(cell);
        pl.world->reserve(items.size());
    }
    for (auto &g : groups)
        place_fixed(*g, pl);
    for (auto &g : groups)
        place_outside(*g, spans, pl, places);
    return places;
}

TextPlaces chain_places(const Block &block) { return places_in(block); }

TextPlace place_of(const TextPlaces &places, const Dimension &dim)
{
    const auto it = places.find(&dim);
    return it == places.end() ? TextPlace{} : it->second;
}

const TextPlaces &ChainPlaces::of(const Block &block)
{
    auto it = m_places.find(&block);
    if (it == m_places.end())
        it = m_places.emplace(&block, chain_places(block)).first;
    return it->second;
}

TextPlace ChainPlaces::of(const Dimension &dim)
{
    const Block *b = dim.owner();
    return b ? place_of(of(*b), dim) : TextPlace{};
}

bool text_stays(const Dimension &dim)
{
    return dim.text_moved_to || dim.text_held || !frame_of(dim).outside;
}

Annotation layout_dimension_in_block(const Dimension &dim)
{
    TextPlace p;
    if (const Block *b = dim.owner(); b && !text_stays(dim))
        p = place_of(places_in(*b), dim);
    return layout_dimension(dim, p);
}

Annotation layout_dimension(const Dimension &dim, TextPlace place)
{
    if (dim.text_held && !dim.text_moved_to)
        place = dim.text_held->place;
    const DimFrame f = frame_of(dim);
    Annotation a;
    double lo = 0, hi = 0;
    fixed_geometry(dim, f, a, lo, hi);
    a.text = f.text;
    a.text_height = f.text_height;
    a.text_rotation = f.text_angle;
    a.attachment = 5;
    if (dim.text_moved_to) {  // the dimension line keeps to its arrows
        // A text moved onto the line itself beyond one end stands in the line's run on, which
        // stops a gap short of it.
        const Point rel = *dim.text_moved_to - f.first_end;
        const double m = dot(rel, f.along), half = f.text_width / 2;
        const double arrow = f.inside_arrows ? 0.0 : f.arrow_size;
        if (std::fabs(dot(rel, f.up)) <= 1e-6 * std::max(1.0, f.text_height)) {
            if (m - half > f.span)
                hi = std::max(f.span + arrow, std::min(hi, m - half - f.gap));
            else if (m + half < 0)
                lo = std::min(-arrow, std::max(lo, m + half + f.gap));
        }
        a.lines.push_back({f.first_end + f.along * lo, f.first_end + f.along * hi});
        a.text = f.text;
        a.text_height = f.text_height;
        a.text_rotation = f.text_angle;
        a.attachment = 5;
        a.text_at = *dim.text_moved_to;
        return a;
    }
    // A text outside stands on the dimension line, drawn on under it; a text in a row further
    // out has the line to itself.
    const double c = f.centre(place), off = text_offset(f, place);
    if (place.leader)
        a.lines.push_back(leader_of(f, place, c, off));
    if (f.outside && place.row == 0) {
        lo = std::min(lo, c - f.text_width / 2);
        hi = std::max(hi, c + f.text_width / 2);
    }
    a.lines.push_back({f.first_end + f.along * lo, f.first_end + f.along * hi});
    a.text_at = dim.text_held ? dim.text_held->at : f.first_end + f.along * c + f.up * off;
    return a;
}

Annotation layout_mleader(const MLeader &m)
{
    Annotation a;
    const auto &v = m.vertices;
    if (v.empty())
        return a;
    const double h = m.text_height;
    const double arrow_size = m.ArrowheadSize();
    a.lines.reserve(v.size());  // its legs and the landing
    for (size_t i = 1; i < v.size(); ++i)
        a.lines.push_back({v[i - 1], v[i]});
    if (v.size() >= 2)
        a.arrows.push_back(arrow(v[0], unit(v[1] - v[0], Point(1, 0)), arrow_size));
    const Point last = v.back();
    double side = 1.0;
    if (v.size() >= 2 && v[v.size() - 1].x < v[v.size() - 2].x)
        side = -1.0;
    const double dogleg = m.landing_gap >= 0 ? m.landing_gap : h;
    const Point land = last + Point(side * dogleg, 0);
    if (dogleg > 0)
        a.lines.push_back({last, land});
    a.text = m.text;
    a.text_height = h;
    a.text_rotation = 0;
    a.attachment = side > 0 ? 4 : 6;  // middle left / middle right
    a.text_at = land + Point(side * h * 0.25, 0);
    return a;
}

}  // namespace vm::cad
