#include "tab1_condition_diagram/tab1_arranger.h"

#include <algorithm>
#include <cmath>

#include "cad/dimframe.h"
#include "tab1_condition_diagram/tab1_labels.h"

namespace vm::tab1::layout {

using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Dimension;
using vm::cad::grown;
using vm::cad::inside;
using vm::cad::Kind;
using vm::cad::mark_box;
using vm::cad::mark_metrics;
using vm::cad::MLeader;
using vm::cad::MText;
using vm::cad::overlaps;
using vm::cad::Point;
using vm::cad::text_of;
using Placed = vm::cad::TextGrid::Text;

namespace {

// Directions a label may slide in, each one way (outwards) or both ways.
struct Slide {
    Point dir;
    bool both;
    double back = kMaxSlide;   // how far it may go against dir
    double ahead = kMaxSlide;  // and along it
};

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
        // A stacked one keeps within the reach of its stack.
        if (l.role == Label::Role::Balloon)
            s.push_back({Point(0, 1), true});
        else
            s.front().ahead = std::max(0.0, kAstray.margin * m->text_height - len);
        return s;
    }
    }
    return {};
}

}  // namespace

Arranger::Arranger(Block &ms, Elevation &e, const SheetRoom &room)
    : m_ms(ms), m_e(e), m_free(grown(room.border, -kSheetClear)),
      m_tables(grown(room.tables, kSheetClear)), m_scene(ms, e), m_named(named_of(ms, e)),
      m_moved(e.labels.size(), Point(0, 0)), m_origin(e.labels.size()), m_now(e.labels.size()),
      m_follower(e.labels.size(), -1), m_start(e.labels.size()), m_hidden(e.labels.size(), false),
      m_boxed(e.labels.size(), false)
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
    m_overshoot.resize(e.labels.size());
    for (size_t i = 0; i < e.labels.size(); ++i) {
        m_avoid[i] = avoid_box(ms, e.labels[i]);
        m_overshoot[i] = overshoot_of(e.labels[i].text);
        if (e.labels[i].role == Label::Role::StackedBalloon && e.labels[i].partner >= 0)
            m_follower[size_t(e.labels[i].partner)] = int(i);
    }
    if (!e.parts.empty())
        for (size_t i = e.parts.front().first; i < e.parts.front().end; ++i)
            m_shell.add(items[i]->bbox());
    m_chain_start = chain_start(ms, e).value_or(INFINITY);
    m_zone = dimension_zone(ms, e);
    m_longest_leader = room.border.width() * kLeaderShare - kTextClear;
}

bool Arranger::run()
{
    space_dimension_lines(m_e, m_dims);
    clear_chain(m_ms, m_e);
    m_zone = dimension_zone(m_ms, m_e);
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
    m_balloons_waiting = false;
    std::vector<size_t> placed = done;
    std::vector<size_t> lost;     // balloons that found no place of their own
    std::vector<size_t> numbers;  // tray numbers that found none in their space
    for (size_t i = 0; i < m_e.labels.size(); ++i)
        if (m_e.labels[i].role != Label::Role::Dimension) {
            const bool found = place_or_repair(i, placed);
            if (!found && is_balloon(m_e.labels[i]))
                lost.push_back(first_of(i));
            // A number that reads only by the box reading stands on a line's ink.
            if ((!found || m_boxed[i]) && m_e.labels[i].role == Label::Role::TrayNumber)
                numbers.push_back(i);
            placed.push_back(i);
        }
    if (!lost.empty() && !balloon_columns(lost))
        m_all_clear = false;
    // The marks beyond the wall that stand only where the box reading lets them, moved on a
    // little where no line's ink touches them, now that the balloons' leaders are drawn.
    for (size_t i = 0; i < m_e.labels.size(); ++i)
        if (m_boxed[i] && (m_e.labels[i].role == Label::Role::OpeningMark ||
                           m_e.labels[i].role == Label::Role::NozzleMark))
            polish_mark(i);
    // A number that went beside the shell may have left room for an opening's mark that
    // stands only where the box reading lets it.
    bool led = false;
    for (const size_t i : numbers)
        led = lead_number(i) || led;
    if (led)
        for (size_t i = 0; i < m_e.labels.size(); ++i)
            if (m_boxed[i] && m_e.labels[i].role == Label::Role::OpeningMark)
                polish_mark(i);
    for (size_t i = 0; i < m_e.labels.size(); ++i)
        if (m_boxed[i] && m_e.labels[i].role == Label::Role::OpeningMark)
            lead_mark(i);
    return m_all_clear;
}

bool Arranger::reads_where_it_stands(size_t i, Beside opening, bool by_ink_only)
{
    refresh();
    take_dimensions(true);
    for (size_t k = 0; k < m_e.labels.size(); ++k) {
        const Label &l = m_e.labels[k];
        m_now[k] = label_box(l, m_places);
        if (l.role != Label::Role::Dimension)
            m_taken.add(Placed{m_now[k], text_height(l), slot(l)});
    }
    const Label &l = m_e.labels[i];
    if (is_balloon(l))
        m_start_landing_x = static_cast<MLeader *>(l.text)->vertices.back().x;
    m_opening_pass = opening;
    bool ok = false;
    // A balloon may stand where it reads though not apart from the dimensions, as its search.
    for (const int stage : {0, 1, 2}) {
        m_balloon_apart = stage == 0;
        m_leader_by_ink = stage < 2;
        ok = clear(i, Point(0, 0));
        if (!ok && !by_ink_only) {
            // Placed where the box reading took it.
            m_by_box = true;
            ok = clear(i, Point(0, 0));
            m_by_box = false;
        }
        if (ok || !is_balloon(l))
            break;
    }
    m_balloon_apart = m_leader_by_ink = true;
    m_opening_pass = Beside::Any;
    return ok;
}

size_t Arranger::slot(const Label &l) const
{
    const auto it = m_slot_of.find(l.text);
    return it == m_slot_of.end() ? SIZE_MAX : it->second;
}

void Arranger::refresh()
{
    m_places = vm::cad::chain_places(m_ms);
    m_scene.refresh(m_places);
}

void Arranger::take_dimensions(bool with_alone)
{
    m_taken.clear();
    const auto &items = m_ms.entries();
    for (const Dimension *d : m_dims) {
        const size_t s = m_slot_of[d];
        const bool alone = std::any_of(m_e.labels.begin(), m_e.labels.end(), [d](const Label &l) {
            return l.role == Label::Role::Dimension && l.text == d;
        });
        if (!items[s]->erased() && (with_alone || !alone))
            m_taken.add(Placed{dimension_text(*d, m_places), d->TextHeight(), s});
    }
}

Box Arranger::box_now(const Label &l) const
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

Box Arranger::text_now(const Label &l) const
{
    if (is_balloon(l))
        return text_of(vm::cad::layout_mleader(*static_cast<const MLeader *>(l.text)));
    return box_now(l);
}

bool Arranger::clear(size_t i, const Point &d)
{
    const Label &l = m_e.labels[i];
    Point &at = anchor(l);
    const Point keep = at;
    at = keep + d;
    const bool ok = clear_here(i);
    at = keep;
    return ok;
}

bool Arranger::clear_here(size_t i)
{
    const Label &l = m_e.labels[i];
    // A dimension or a balloon's leader laid out once for all that follows.
    const bool is_dim = l.role == Label::Role::Dimension, lead = is_balloon(l);
    if (is_dim && l.opening && m_opening_pass != Beside::Any) {
        // A text whose middle stands this far from the circle stands beyond the reach the
        // first passes keep to, wherever its dimension lays it out: passed over unlaid.
        const double h = text_height(l);
        const double half = 0.5 * std::max(m_now[i].width(), m_now[i].height());
        const Point &at = anchor(l);
        if (vm::cad::distance(at, l.opening->center) - l.opening->radius - half >
            (kAstray.margin + 2) * h)
            return false;
    }
    Candidate c{i,
                l,
                text_height(l),
                slot(l),
                is_dim,
                lead,
                is_dim ? vm::cad::layout_dimension(*static_cast<const Dimension *>(l.text), {})
                : lead ? vm::cad::layout_mleader(*static_cast<const MLeader *>(l.text))
                       : Annotation(),
                {},
                {}};
    c.overshoot = m_overshoot[i];
    c.by_box = m_by_box;
    c.leader_by_ink = lead && m_leader_by_ink;
    c.past_leaders = m_past_leaders;
    const int stack = l.role == Label::Role::StackedBalloon ? l.partner : m_follower[i];
    if (lead && stack >= 0) {
        c.stack = m_e.labels[size_t(stack)].text;
        c.stack_slot = slot(m_e.labels[size_t(stack)]);
    }
    c.b = is_dim || lead ? text_of(c.laid) : box_now(l);
    c.t = c.b;
    if (lead)  // with its landing, as label_box has it
        c.b.add(static_cast<const MLeader *>(l.text)->vertices.back());
    if (c.b.empty())
        return true;
    // An opening's diameter's own reading first: most places its first passes try fail it.
    return within_bounds(c) &&
           (m_opening_pass == Beside::Any ||
            opening_size_beside(m_view, c, m_lines_clear ? Beside::Near : m_opening_pass)) &&
           reads_here(m_view, c);
}

bool Arranger::within_bounds(const Candidate &c) const
{
    if (m_inside_only && !within_shell(c.b))
        return false;
    // A mark of a nozzle on the right wall stays out of the chain's extension lines.
    if (c.l.role == Label::Role::NozzleMark && !m_shell.empty() && c.b.x0 > m_shell.x1 &&
        c.b.x1 + kTextClear > m_chain_start)
        return false;
    if (c.lead && m_leader_by_ink) {
        // A balloon among the dimensions would read as one of theirs.
        if (m_balloon_apart && !m_zone.empty() && overlaps(grown(c.b, kTextClear), m_zone))
            return false;
        // A long leader (its landing counted) no longer reads as pointing at its part.
        double run = 0;
        for (const auto &[a, b] : c.laid.lines)
            run += vm::cad::distance(a, b);
        if (run > m_longest_leader)
            return false;
    }
    // A landing outside the column stays outside it, and so does its number where it can.
    if (!m_shell.empty() && c.lead) {
        const Point land = static_cast<MLeader *>(c.l.text)->vertices.back();
        const double x0 = m_start_landing_x;
        const bool first = c.l.role == Label::Role::Balloon;
        const bool whole = m_balloon_apart;
        if ((x0 > m_shell.x1 && ((first && land.x < m_shell.x1 + kTextClear) ||
                                 (whole && c.t.x0 < m_shell.x1 + kTextClear))) ||
            (x0 < m_shell.x0 && ((first && land.x > m_shell.x0 - kTextClear) ||
                                 (whole && c.t.x1 > m_shell.x0 - kTextClear))))
            return false;
    }
    return true;
}
bool Arranger::clear_with_follower(size_t i, const Point &d)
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

std::span<const Arranger::Try> Arranger::tries_of(Label::Role role)
{
    using A = Arranger;
    // A mark or a number: where it stands, along what it names, then anywhere around it; a
    // tray's number first in the middle of its tray's space, along it.
    static constexpr Try marks[] = {&A::stay, &A::slide, &A::around};
    static constexpr Try number[] = {&A::stay, &A::slide, &A::mid_space, &A::around};
    // A dimension alone on its line: along its line, then its line stepped out, then an
    // opening's diameter on a line of its own above or below the opening.
    static constexpr Try dimension[] = {&A::stay, &A::slide, &A::step_line_out,
                                        &A::off_opening_line, &A::over_opening};
    // A balloon: its landing along its leader, then its leader turned about its arrow; a
    // stacked balloon keeps to its stack.
    static constexpr Try balloon[] = {&A::stay, &A::slide, &A::turn_leader};
    static constexpr Try stacked[] = {&A::stay, &A::slide};
    switch (role) {
    case Label::Role::TrayNumber:
        return number;
    case Label::Role::OpeningMark:
    case Label::Role::NozzleMark:
        return marks;
    case Label::Role::Dimension:
        return dimension;
    case Label::Role::Balloon:
        return balloon;
    case Label::Role::StackedBalloon:
        return stacked;
    }
    return {};
}

Arranger::Banded::Banded(const Arranger &a, const Search &s, const std::optional<Box> &band)
    : band(band)
{
    if (!band)
        return;
    const Box now = a.box_now(s.l);
    start = grown(vm::cad::graze_box(now, now.height()), -1e-6);
    start.x0 += s.base.x;
    start.x1 += s.base.x;
    start.y0 += s.base.y;
    start.y1 += s.base.y;
}

bool Arranger::Banded::keeps(const Point &d) const
{
    return !band || (start.x0 + d.x >= band->x0 && start.x1 + d.x <= band->x1 &&
                     start.y0 + d.y >= band->y0 && start.y1 + d.y <= band->y1);
}

// The first clear place from `to` along u, nearest first (forwards before backwards).
std::optional<Point> Arranger::along_line(const Search &s, const Point &to, const Point &u,
                                          double step, double reach)
{
    for (int j = 0; j * step <= reach; ++j)
        for (const double sgn : {1.0, -1.0}) {
            const Point d = to + u * (sgn * j * step);
            if (ok(s, d))
                return d;
            if (j == 0)
                break;
        }
    return std::nullopt;
}

std::optional<Point> Arranger::stay(const Search &s)
{
    if (ok(s, Point(0, 0)))
        return Point(0, 0);
    return std::nullopt;
}

// Along what it names, a step at a time each way its role allows, nearest first.
std::optional<Point> Arranger::slide(const Search &s)
{
    const std::vector<Slide> slides = slides_of(s.l);
    // As on a ring, a number's slides out of its tray's space fail whatever else: passed over
    // unasked.
    std::optional<Box> band;
    if (s.l.role == Label::Role::TrayNumber && !s.l.within.empty())
        band = space_of(s.l, m_e);
    const Banded banded(*this, s, band);
    const auto try_at = [&](const Point &d) { return banded.keeps(d) && ok(s, d); };
    for (int k = 1; k * kStep <= std::min(kMaxSlide, m_near); ++k) {
        const double d = k * kStep;
        for (const Slide &sl : slides) {
            if (d <= sl.ahead && try_at(sl.dir * d))
                return sl.dir * d;
            if (sl.both && d <= sl.back && try_at(sl.dir * -d))
                return sl.dir * -d;
        }
    }
    return std::nullopt;
}

// A tray's number in the middle of its tray's space, then along its tray, nearest first: where
// the tray lines leave a number little more than its ink's reach above and below (a close
// spacing at a large factor), the slides' steps pass the one height that reads over.
std::optional<Point> Arranger::mid_space(const Search &s)
{
    if (s.l.within.empty())
        return std::nullopt;
    const Box room = space_of(s.l, m_e), now = box_now(s.l);
    const double dy = (room.y0 + room.y1 - now.y0 - now.y1) / 2 - s.base.y;
    return along_line(s, Point(0, dy), Point(1, 0), kStep, std::min(8 * s.h, m_near));
}

// A height's dimension alone on its line may step its line away from the column, a little at
// a time, its text sliding along it as before.
std::optional<Point> Arranger::step_line_out(const Search &s)
{
    const auto &dim = *static_cast<const Dimension *>(s.l.text);
    const Point u = dim.direction();
    if (std::fabs(u.x) >= 1e-9)
        return std::nullopt;
    const Point out(dim.line_point.x >= 0 ? 1 : -1, 0);
    // A text kept by its span may have to go further out to find room there.
    const double reach = s.l.opening ? 6 : std::max(6.0, 4 * s.h);
    std::optional<Point> found;
    for (int k = 1; !found && k * 0.5 <= reach; ++k)
        found = along_line(s, out * (k * 0.5), u, kStep, kMaxSlide);
    return found;
}

// An opening's diameter that finds no place on its centre line (the column's axis runs
// through the middle of it, the wall and what stands beyond close it on both sides) has its
// line drawn above the opening, or below it, its text off the axis.
std::optional<Point> Arranger::off_opening_line(const Search &s)
{
    if (!s.l.opening)
        return std::nullopt;
    const auto &dim = *static_cast<const Dimension *>(s.l.text);
    const Point u = dim.direction();
    const Point n = vm::cad::perp(u);
    const Point up = n.y >= 0 ? n : n * -1.0;
    const double r = s.l.opening->radius, h = s.h;
    const double along = r + 8 * h;
    const double off = vm::cad::dot(s.l.opening->center - dim.line_point, up);
    for (double k = r + kTextClear; k <= r + 4 * h; k += h / 4)
        for (const double side : {1.0, -1.0})
            if (const auto found = along_line(s, up * (off + side * k), u, 2 * kStep, along))
                return found;
    return std::nullopt;
}

// An opening's diameter that finds no place of its own beside its circle (in a narrow shell
// the value is wider than the room between the circle and the wall) has its line drawn just
// above the opening, or below it, and its value over the middle of the span, clear of the
// extension lines' ends, where the column's axis gives way to it (break_axis_at_texts).
std::optional<Point> Arranger::over_opening(const Search &s)
{
    if (!s.l.opening || m_opening_pass != Beside::Alone)
        return std::nullopt;
    auto &dim = *static_cast<Dimension *>(s.l.text);
    if (std::fabs(dim.direction().y) > 1e-9)
        return std::nullopt;
    const vm::cad::dimlayout::DimFrame f = vm::cad::dimlayout::frame_of(dim);
    // Its text over the span's middle, as far off the line as the extension lines run past
    // it and half a gap more, or a gap where they stop at the line.
    const auto lift_of = [](const vm::cad::dimlayout::DimFrame &g) {
        return std::max(g.ext_beyond + g.gap / 2, g.gap) + g.text_height / 2;
    };
    double lift = lift_of(f);
    const Point c = s.l.opening->center, from = anchor(s.l) + s.base;
    const double r = s.l.opening->radius, h = s.h;
    // Its lines with the line through `line` and the text moved there; with its text moved,
    // they are the same wherever along the text stands, so that a line that meets something
    // there is passed over once for all.
    const auto laid_at = [&](const Point &line) {
        Point &at = anchor(s.l);
        const Point keep = at;
        at = line;
        dim.text_moved_to = line;
        const Annotation laid = vm::cad::layout_dimension(dim, {});
        at = keep;
        return laid;
    };
    const auto lines_meet = [&](const Point &line) {
        return m_scene
            .meeting(laid_at(line).lines, &dim, s.l.opening, m_past_leaders ? s.l.opening : nullptr)
            .has_value();
    };
    const auto over_line = [&]() -> std::optional<Point> {
        // With the closer gap its line comes as much nearer the circle.
        const double clear = dim.gap_override >= 0 ? kCloseGap * kTextClear : kTextClear;
        for (double k = r + clear; k <= r + 2 * h; k += h / 4)
            for (const double side : {1.0, -1.0}) {
                if (lines_meet(Point(c.x, c.y + side * k)))
                    continue;
                m_lines_clear = true;
                for (int j = 0; j * kStep <= std::min(r, h) / 2; ++j)
                    for (const double sgn : {1.0, -1.0}) {
                        const Point line(c.x + sgn * j * kStep, c.y + side * k);
                        dim.text_moved_to = Point(line.x, line.y + side * lift);
                        if (ok(s, line - from)) {
                            m_lines_clear = false;
                            return line - from;
                        }
                        if (j == 0)
                            break;
                    }
                m_lines_clear = false;
            }
        return std::nullopt;
    };
    const auto search = [&]() -> std::optional<Point> {
        if (const auto d = over_line())
            return d;
        // With the closer gap, in a space too close for its text above the extension lines'
        // ends, they stop at its line and the text stands a gap above it.
        if (dim.gap_override >= 0 && dim.ext_override < 0) {
            dim.ext_override = 0;
            lift = lift_of(vm::cad::dimlayout::frame_of(dim));
            if (const auto d = over_line())
                return d;
            dim.ext_override = -1.0;
            lift = lift_of(f);
        }
        // Else on its own line just past an arrowhead, the line run on to it and broken for it
        // (in a tray space too close for a value above its line, it stands between the trays).
        const Point line(c.x, c.y);
        // Only where the space below the line holds the opening's mark, right of the circle:
        // in one closer than that the value would take the room the mark and the tray number
        // share, and leave the mark on the arrow or the tray.
        bool mark_room = true;
        for (const Label &m : m_e.labels)
            if (m.role == Label::Role::OpeningMark && m.opening == s.l.opening && !m.within.empty())
                mark_room = c.y - space_of(m, m_e).y0 >= text_height(m) + 1.0;
        if (mark_room && !lines_meet(line)) {
            const Annotation laid = laid_at(line);
            // Its line stops a gap short of it (layout_dimension): just past the arrowhead.
            double reach = r;
            for (const auto &tri : laid.arrows)
                for (const Point &p : tri)
                    reach = std::max(reach, std::fabs(p.x - c.x));
            reach += f.gap + f.text_width / 2;
            // Left of the arrows only (the opening's mark stands right of its circle, on its
            // line), clear of the tray numbers where they stand: they keep their places there.
            const double w = f.text_width, half = f.text_height / 2;
            const auto on_number = [&](const Point &to) {
                const Box b{to.x - w / 2 - kTextClear, to.y - half - kTextClear,
                            to.x + w / 2 + kTextClear, to.y + half + kTextClear};
                for (size_t k = 0; k < m_e.labels.size(); ++k)
                    if (m_e.labels[k].role == Label::Role::TrayNumber && overlaps(b, m_now[k]))
                        return true;
                return false;
            };
            m_lines_clear = true;
            for (int j = 0; j * kStep <= h / 2; ++j) {
                const Point to(c.x - (reach + j * kStep), c.y);
                dim.text_moved_to = to;
                if (!on_number(to) && ok(s, to - from)) {
                    m_lines_clear = false;
                    return to - from;
                }
            }
            m_lines_clear = false;
        }
        dim.text_moved_to.reset();
        return std::nullopt;
    };
    // The balloons find their places after the dimensions: a leader where it starts gives
    // way to the value, as to every text placed before it, and to its lines unless it points
    // at the opening itself (its arrow stays where it points).
    m_past_leaders = m_balloons_waiting;
    // Tried last of its pass, by ink first.
    const bool by_box = m_by_box;
    m_by_box = false;
    std::optional<Point> found = search();
    m_by_box = by_box;
    if (!found && by_box)
        found = search();
    m_past_leaders = false;
    return found;
}

// The nearest clear place of a ring around where it stands; none out of the band, when given.
std::optional<Point> Arranger::on_ring(const Search &s, double step, double reach,
                                       const std::optional<Box> &band)
{
    // A number's tries out of its tray's space fail whatever else: passed over unasked (a
    // crowded column's numbers try thousands of them).
    const Banded banded(*this, s, band);
    for (const Point &d : ring(step, reach)) {
        if (!banded.keeps(d))
            continue;
        if (ok(s, d))
            return d;
    }
    return std::nullopt;
}

// Anywhere near, the nearest clear place first: a mark or a number around what it names (a
// number within its tray's space).
std::optional<Point> Arranger::around(const Search &s)
{
    const std::optional<Box> band = band_of(s.l);
    // A mark looked for by ink keeps as near as its slides: just past what it stood on.
    const bool near = s.l.role == Label::Role::OpeningMark && !m_by_box;
    return on_ring(s, std::max(kStep, s.h / 4), near ? std::min(8 * s.h, m_near) : 8 * s.h, band);
}

std::optional<vm::cad::Box> Arranger::band_of(const Label &l) const
{
    if ((l.role == Label::Role::TrayNumber || l.role == Label::Role::OpeningMark) &&
        !l.within.empty())
        return space_of(l, m_e);
    return std::nullopt;
}

bool Arranger::within_shell(const Box &b) const
{
    return !m_shell.empty() && b.x0 >= m_shell.x0 && b.x1 <= m_shell.x1;
}

// A balloon's landing anywhere near, turning its leader about its arrow.
std::optional<Point> Arranger::turn_leader(const Search &s)
{
    return on_ring(s, std::max(kStep, s.h / 2), kMaxSlide / 2, std::nullopt);
}
bool Arranger::place(size_t i)
{
    const Label &l = m_e.labels[i];
    if (const auto held = moved_text(l))
        held->reset();
    if (double *gap = own_gap(l))
        *gap = -1.0;
    if (double *ext = own_ext(l))
        *ext = -1.0;
    const Search s{i, l, text_height(l), start_search(i)};
    m_boxed[i] = false;
    // An opening's mark looks for a place inside the shell first, and only then beyond its
    // wall (where it would read as a nozzle's).
    const bool inside_first = l.role == Label::Role::OpeningMark && !m_shell.empty();
    // An opening's diameter looks first for a place where it reads as the opening's alone,
    // then for one within reach of it (a narrow shell at a small scale has no room inside),
    // before any place at all.
    const bool beside_first = l.role == Label::Role::Dimension && l.opening;
    static constexpr Beside kOpeningPasses[] = {Beside::Alone, Beside::Near, Beside::Any};
    std::optional<Point> found;
    int found_pass = 0;
    const int passes = beside_first ? 3 : inside_first ? 2 : 1;
    // Off the axis and inside the shell the value needs its width beside the axis: a shell
    // narrower than that has no such place, and the first pass is passed over.
    const int first = beside_first && !m_shell.empty() && m_now[i].width() >= m_shell.x1 ? 1 : 0;
    // First a place near where it stands that no line's ink touches (a small step off a line
    // that grazes it); else the search of the box reading, as far as its tries go, so that
    // no text is carried far off what it names for a line's ink alone.
    const auto search = [&](int pass, bool by_box) {
        m_by_box = by_box;
        m_near = by_box ? kMaxSlide : kInkNear * s.h;
        m_inside_only = inside_first && pass == 0;
        m_opening_pass = beside_first ? kOpeningPasses[pass] : Beside::Any;
        for (const Try t : tries_of(l.role)) {
            // A tray's number, or an opening's mark inside the shell, may look anywhere in its
            // own space by ink: that space keeps it beside what it names (a mark off its
            // diameter's arrow where the space leaves room).
            const bool banded = (l.role == Label::Role::TrayNumber ||
                                 (l.role == Label::Role::OpeningMark && m_inside_only)) &&
                                !l.within.empty();
            if (!by_box && t != &Arranger::stay && t != &Arranger::slide &&
                t != &Arranger::mid_space && !(banded && t == &Arranger::around))
                continue;
            if ((found = (this->*t)(s))) {
                found_pass = pass;
                return true;
            }
        }
        return false;
    };
    // A place the box reading found may leave its text on a line it only grazes (a diameter's
    // value against the wall it passes): a short slide on from there, or for a mark a step
    // around it, is taken where no line's ink touches it. A number has searched its whole
    // space by ink already. Whether it was.
    const auto polish = [&] {
        if (!found || l.role == Label::Role::TrayNumber || l.role == Label::Role::NozzleMark ||
            (l.role == Label::Role::Dimension &&
             (!l.opening || static_cast<const Dimension *>(l.text)->text_moved_to)))
            return false;
        // A mark beyond the wall is moved on once the balloons have their leaders: before,
        // it would stand in the way of those from the nozzles it stands among.
        const Point at = s.base + *found;
        Box b = box_now(l);
        b.x0 += at.x;
        b.x1 += at.x;
        if (l.role == Label::Role::OpeningMark && !within_shell(b))
            return false;
        m_by_box = false;
        m_near = kPolishReach * s.h;
        m_inside_only = l.role == Label::Role::OpeningMark;
        m_opening_pass = beside_first ? kOpeningPasses[found_pass] : Beside::Any;
        const Search from{i, l, s.h, s.base + *found};
        std::optional<Point> d = slide(from);
        if (!d && l.role != Label::Role::Dimension) {
            // An opening's mark in a close tray space may have a hair's room between its
            // diameter's arrow and the tray below: its space is searched finely.
            const std::optional<Box> band = band_of(l);
            d = on_ring(from, band ? kStep / 2 : std::max(kStep, s.h / 4), kPolishReach * s.h,
                        band);
        }
        if (!d && l.role == Label::Role::Dimension) {
            // Else a diameter's value over its opening, where no line's ink touches it.
            if (const auto over = over_opening(s)) {
                found = over;
                return true;
            }
        }
        if (!d)
            return false;
        found = *found + *d;
        return true;
    };
    // An opening's diameter keeps to its passes first (alone, then near), each by ink and
    // then by box; any other label tries every pass by ink before any by box.
    if (beside_first) {
        // With no room beside its circle, the value may still stand over it (the shell wider
        // than the value): the first pass's last try alone.
        auto &dim = *static_cast<Dimension *>(l.text);
        const double close_gap = kCloseGap * vm::cad::dimlayout::style_gap(dim);
        if (first == 1) {
            // By ink, then by ink nearer its line, before the box reading.
            m_opening_pass = Beside::Alone;
            m_by_box = false;
            found = over_opening(s);
            if (!found) {
                dim.gap_override = close_gap;
                found = over_opening(s);
            }
            if (!found) {
                dim.gap_override = dim.ext_override = -1.0;
                m_by_box = true;
                found = over_opening(s);
            }
        }
        // In a tray space too close for its value above its line, where the box reading
        // finds none beside its circle or one a line's ink touches, the value stands nearer
        // its line where no line's ink touches it (looked for by every try, as far as the
        // box reading's go: its pass keeps it beside its circle).
        const auto closer = [&](int pass) {
            const std::optional<Point> was = found, moved_to = dim.text_moved_to;
            dim.text_moved_to.reset();
            dim.gap_override = close_gap;
            // From the place the box reading found, where it found one: the closer gap takes
            // the value little further.
            const Point at = was.value_or(Point(0, 0));
            const Search from{i, l, s.h, s.base + at};
            m_by_box = false;
            m_near = kMaxSlide;
            m_inside_only = false;
            m_opening_pass = kOpeningPasses[pass];
            for (const Try t : tries_of(l.role))
                if (const auto d = (this->*t)(from)) {
                    found = at + *d;
                    found_pass = pass;
                    return;
                }
            dim.gap_override = dim.ext_override = -1.0;
            dim.text_moved_to = moved_to;
            found = was;
        };
        for (int pass = first; pass < passes && !found; ++pass)
            for (const bool by_box : {false, true}) {
                const bool alone = kOpeningPasses[pass] == Beside::Alone;
                if (search(pass, by_box)) {
                    if (by_box && !polish() && alone)
                        closer(pass);
                    break;
                }
                if (by_box && alone)
                    closer(pass);
            }
    } else if (!is_balloon(l)) {
        for (const bool by_box : {false, true}) {
            for (int pass = first; pass < passes && !found; ++pass)
                search(pass, by_box);
            if (found) {
                m_boxed[i] = by_box && !polish();
                break;
            }
        }
    } else {
        // A balloon keeps out of the dimensions' zone and off the shell, its leader clear of
        // the other texts' ink, where it can; else its leader clear in the zone; else (a close
        // chain leaves its leader no way through) where it reads by the box reading alone.
        // Whether it was found, and by the box reading.
        const auto stage_search = [&](int stage) -> std::optional<bool> {
            m_balloon_apart = stage == 0;
            m_leader_by_ink = stage < 2;
            for (const bool by_box : {false, true}) {
                for (int pass = first; pass < passes && !found; ++pass)
                    search(pass, by_box);
                if (found)
                    return by_box;
            }
            return std::nullopt;
        };
        // The places out of the zone are some of those in it, tried in the same order: the
        // first place in it, when out of it too, is the first out of it; when there is none
        // in it, there is none out of it.
        int stage = 2;
        bool boxed = true;
        if (const auto by_box = stage_search(1)) {
            const Point at = *found;
            m_balloon_apart = true;
            m_by_box = *by_box;
            stage = 0;
            boxed = *by_box;
            if (!ok(s, at)) {
                found.reset();
                if (const auto apart = stage_search(0)) {
                    boxed = *apart;
                } else {
                    found = at;
                    stage = 1;
                }
            }
        } else {
            stage_search(2);
        }
        // A balloon the box reading placed moves on along its leader where no line's ink
        // touches its number, on the terms of the stage that found it.
        if (found && boxed) {
            m_balloon_apart = stage == 0;
            m_leader_by_ink = stage < 2;
            m_by_box = false;
            m_near = kPolishReach * s.h;
            if (const auto d = slide(Search{i, l, s.h, s.base + *found}))
                found = *found + *d;
        }
        m_balloon_apart = m_leader_by_ink = true;
    }
    m_by_box = false;
    m_near = kMaxSlide;
    m_inside_only = false;
    m_opening_pass = Beside::Any;
    return settle(i, found, s.base);
}

void Arranger::polish_mark(size_t i)
{
    const Label &l = m_e.labels[i];
    const Search s{i, l, text_height(l), Point(0, 0)};
    m_by_box = false;
    m_near = kPolishReach * s.h;
    // One inside the shell stays inside.
    m_inside_only = within_shell(m_now[i]);
    const std::optional<Box> band = band_of(l);
    std::optional<Point> d = slide(s);
    if (!d)
        d = on_ring(s, std::max(kStep, s.h / 4), kPolishReach * s.h, band);
    // An opening's mark with no such place inside the shell (on a tray, under its diameter's
    // line) goes just beyond the wall, where the balloons have left room.
    if (!d && m_inside_only && l.role == Label::Role::OpeningMark) {
        m_inside_only = false;
        m_near = kInkNear * s.h;
        d = on_ring(s, std::max(kStep, s.h / 4), kInkNear * s.h, band);
        // Else beside the wall on either side, as near its height as its space lets it.
        const Box &b = m_now[i];
        const Banded banded(*this, s, band);
        for (int k = 0; !d && k * kStep <= kInkNear * s.h; ++k)
            for (const double sgn : {1.0, -1.0}) {
                const double dy = sgn * k * kStep;
                for (const double out : {0.0, 0.5, 1.0}) {
                    const Point right(m_shell.x1 + kTextClear + out - b.x0, dy),
                        left(m_shell.x0 - kTextClear - out - b.x1, dy);
                    for (const Point &p : {right, left})
                        if (!d && banded.keeps(p) && ok(s, p))
                            d = p;
                }
                if (k == 0)
                    break;
            }
    }
    m_near = kMaxSlide;
    m_inside_only = false;
    if (!d)
        return;
    move(l, *d);
    m_moved[i] = m_moved[i] + *d;
    m_now[i] = box_now(l);
    m_taken.remove(slot(l));
    m_taken.add(Placed{m_now[i], text_height(l), slot(l)});
    m_boxed[i] = false;
}

// Label i ready to be tried: a stacked balloon where its first balloon's move takes it; the
// offset its tries start from (an opening's mark beside its opening).
Point Arranger::start_search(size_t i)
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
    return base;
}

// Moves label i where it was found a place, else leaves it where it stood; whether found.
bool Arranger::settle(size_t i, const std::optional<Point> &found, const Point &base)
{
    const Label &l = m_e.labels[i];
    const Point d = base + found.value_or(Point(0, 0));
    move(l, d);
    m_moved[i] = d;
    m_now[i] = box_now(l);
    m_hidden[i] = false;
    if (is_balloon(l))
        m_scene.update_leader(*static_cast<const MLeader *>(l.text));
    m_taken.remove(slot(l));
    m_taken.add(Placed{m_now[i], text_height(l), slot(l)});
    return found.has_value();
}
void Arranger::unplace(size_t i)
{
    const Label &l = m_e.labels[i];
    anchor(l) = m_origin[i];
    if (const auto held = moved_text(l))
        held->reset();
    if (double *gap = own_gap(l))
        *gap = -1.0;
    if (double *ext = own_ext(l))
        *ext = -1.0;
    const size_t s = slot(l);
    m_taken.remove(s);
    m_moved[i] = Point(0, 0);
    m_now[i] = box_now(l);
}

void Arranger::restore(const Snapshot &p)
{
    m_taken = p.taken;
    m_moved = p.moved;
    m_origin = p.origin;
    m_now = p.now;
}

bool Arranger::place_or_repair(size_t i, const std::vector<size_t> &done)
{
    if (place(i))
        return true;
    const Label &l = m_e.labels[i];
    if (is_balloon(l))
        return false;
    const Box region = !l.within.empty() ? space_of(l, m_e) : grown(m_now[i], 4 * text_height(l));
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
    std::vector<std::pair<std::optional<Point> *, std::optional<Point>>> held;
    std::vector<std::pair<double *, double>> gaps;
    for (size_t k : blockers) {
        anchors.push_back({k, anchor(m_e.labels[k])});
        if (const auto h = moved_text(m_e.labels[k]))
            held.push_back({h, *h});
        if (double *g = own_gap(m_e.labels[k]))
            gaps.push_back({g, *g});
        if (double *x = own_ext(m_e.labels[k]))
            gaps.push_back({x, *x});
    }
    const Snapshot before = snapshot();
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
    for (const auto &[h, was] : held)
        *h = was;
    for (const auto &[g, was] : gaps)
        *g = was;
    anchor(l) = before.origin[i];
    if (const auto h = moved_text(l))
        h->reset();
    if (double *g = own_gap(l))
        *g = -1.0;
    if (double *x = own_ext(l))
        *x = -1.0;
    restore(before);
    m_all_clear = false;
    return false;
}

bool Arranger::lead_clear(size_t own, const Part *tray, const Point &tip, const Point &end,
                          size_t also, bool over_trays) const
{
    if (!inside(tip, m_free) || !inside(end, m_free) ||
        vm::cad::distance(tip, end) > m_longest_leader)
        return false;
    // Over the shell and its own tray only: any other line it met would read as pointed at.
    const Part &shell = m_e.parts.front();
    const auto passes = [&](size_t k) {
        if ((shell.first <= k && k < shell.end) || (tray && tray->first <= k && k < tray->end) ||
            k == also)
            return true;
        if (over_trays)
            for (const Part &p : m_e.parts)
                if (p.where.has(Place::Trays) && p.first <= k && k < p.end)
                    return true;
        return false;
    };
    if (m_scene.along(tip, end, 0.15, passes))
        return false;
    const vm::cad::Segment mine{tip, end};
    for (const vm::cad::Segment &o : m_number_leads)
        if (vm::cad::segments_meet(mine, o))
            return false;
    const double weight = m_scene.weight(own), safety = reading_of(Misfit::Kind::Crossed).safety;
    Box sb;
    sb.add(tip);
    sb.add(end);
    return !m_taken.any(grown(sb, 1.0), [&](const Placed &o) {
        return o.slot != own &&
               vm::cad::segment_crosses(
                   tip, end, grown(o.box, vm::cad::ink_reach(o.height, weight) + safety));
    });
}

bool Arranger::lead_room(const Box &to, size_t own) const
{
    // The cheap refusals first: off the sheet's room, in the dimensions' zone, on another text.
    const Box near = grown(to, kTextClear);
    return inside(to, m_free) && (m_zone.empty() || !overlaps(near, m_zone)) &&
           !m_taken.any(near,
                        [&](const Placed &o) { return o.slot != own && overlaps(near, o.box); });
}

bool Arranger::lead_number(size_t i)
{
    Label &l = m_e.labels[i];
    if (l.within.empty() || m_shell.empty() || m_e.parts.empty())
        return false;
    const Box room = space_of(l, m_e), now = m_now[i];
    const double h = text_height(l), w = now.width();
    const size_t own = slot(l);
    const Part *tray = nullptr;  // the number's own
    for (const Part &p : m_e.parts)
        if (p.first <= own && own < p.end)
            tray = &p;
    const double weight = m_scene.weight(own);
    // The leader ends this far off its text: the text's ink and the line's, and air.
    const double gap =
        vm::cad::ink_reach(h, weight, m_overshoot[i]) + reading_of(Misfit::Kind::Crossed).safety;
    // Nearest the wall first, the text a little above its tray, as the numbers stand.
    static constexpr double kOut[] = {1.5, 2.5, 3.5, 5, 7};
    static constexpr double kAbove[] = {0.6, 1.2, 0, 1.8, -0.6, 2.4, -1.2, 3};
    static constexpr double kTip[] = {0.6, 0.8, 0.4};
    const double R = room.x1;
    for (const double out : kOut)
        for (const double above : kAbove)
            for (const int side : {1, -1}) {
                const double x0 = side > 0 ? m_shell.x1 + out : m_shell.x0 - out - w;
                const double yc = room.y0 + above * h;
                const Point d(x0 - now.x0, yc - (now.y0 + now.y1) / 2);
                Box to = now;
                to.x0 += d.x;
                to.x1 += d.x;
                to.y0 += d.y;
                to.y1 += d.y;
                if (!lead_room(to, own))
                    continue;
                const Point end(side > 0 ? to.x0 - gap : to.x1 + gap, yc);
                for (const double t : kTip) {
                    const Point tip(side * t * R, room.y0);
                    if (!lead_clear(own, tray, tip, end))
                        continue;
                    l.lead = std::array<Point, 2>{tip, end};
                    if (!clear(i, d)) {
                        l.lead.reset();
                        break;  // the text's place fails whatever the tip
                    }
                    settle(i, d, Point(0, 0));
                    m_number_leads.push_back({tip, end});
                    return true;
                }
            }
    return false;
}

bool Arranger::lead_mark(size_t i)
{
    Label &l = m_e.labels[i];
    if (!l.opening || l.within.empty() || m_shell.empty() || m_e.parts.empty())
        return false;
    const auto &items = m_ms.entries();
    size_t circle = SIZE_MAX;
    for (size_t k = m_e.first; k < items.size() && circle == SIZE_MAX; ++k)
        if (items[k].get() == l.opening)
            circle = k;
    const Box room = space_of(l, m_e), now = m_now[i];
    const double h = text_height(l), w = now.width();
    const size_t own = slot(l);
    const double gap = vm::cad::ink_reach(h, m_scene.weight(own), m_overshoot[i]) +
                       reading_of(Misfit::Kind::Crossed).safety;
    const Point c = l.opening->center;
    const double r = l.opening->radius;
    // Nearest the wall first, at its circle's height or a little off it (never on its
    // diameter's line), within its space; its own side first.
    static constexpr double kArrowsClear = 0.64;  // sin 40°
    static constexpr double kOut[] = {1.5, 2.5, 3.5, 5, 7};
    static constexpr double kOff[] = {-0.6, 0.6, -0.8, 0.8, -1.0, 1.0,
                                      -1.2, 1.2, -1.6, 1.6, -2.2, 2.2};
    const int first_side = (now.x0 + now.x1) / 2 >= c.x ? 1 : -1;
    for (const double out : kOut)
        for (const double off : kOff)
            for (const int side : {first_side, -first_side}) {
                const double x0 = side > 0 ? m_shell.x1 + out : m_shell.x0 - out - w;
                const double yc = c.y + off * h;
                const Point d(x0 - now.x0, yc - (now.y0 + now.y1) / 2);
                const Box to{now.x0 + d.x, now.y0 + d.y, now.x1 + d.x, now.y1 + d.y};
                if (to.y0 < room.y0 || to.y1 > room.y1)
                    continue;
                if (!lead_room(to, own))
                    continue;
                const Point end(side > 0 ? to.x0 - gap : to.x1 + gap, yc);
                // From the point of its circle towards its text, clear of its diameter's
                // arrows: below or above them, where the text is nearly level with them.
                Point u = vm::cad::dimlayout::unit(end - c, Point(side, 0));
                if (std::fabs(u.y) < kArrowsClear)
                    u = Point(side * 0.5, (end.y < c.y ? -1 : 1) * std::sqrt(0.75));
                const Point tip = c + u * r;
                if (!lead_clear(own, nullptr, tip, end, circle, true))
                    continue;
                l.lead = std::array<Point, 2>{tip, end};
                if (!clear(i, d)) {
                    l.lead.reset();
                    continue;
                }
                settle(i, d, Point(0, 0));
                m_boxed[i] = false;
                m_number_leads.push_back({tip, end});
                return true;
            }
    return false;
}

const std::vector<vm::cad::Point> &Arranger::ring(double step, double reach)
{
    const auto key = std::pair{step, reach};
    for (const auto &[k, r] : m_rings)
        if (k == key)
            return r;
    m_rings.push_back({key, make_ring(step, reach)});
    return m_rings.back().second;
}

std::vector<vm::cad::Point> Arranger::make_ring(double step, double reach)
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

}  // namespace vm::tab1::layout
