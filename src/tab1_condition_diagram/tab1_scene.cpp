/*
 * Indexes the elevation's strokes by where they lie, so that a text's box or a dimension's line
 * can find what it runs into. The constructor files the strokes that stay put once, and `refresh`
 * files the dimensions' and leaders' strokes anew, so until its first call the queries see only
 * the fixed ones. `crossing`, `meeting` and `touching` ask the fixed grid, then the dimensions,
 * then the leaders, and return the first hit as a slot. A slot is an index into the block's
 * entries and also keys the weights and centre-line flags, so the entries must keep their order
 * while a scene is in use.
 */
#include "tab1_condition_diagram/tab1_scene.h"

#include <algorithm>

#include "cad/entities.h"
#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_labels.h"

namespace vm::tab1::layout {

using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Dimension;
using vm::cad::Entity;
using vm::cad::graze_box;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::Segment;
using vm::cad::StrokeGrid;

namespace {

// One pointer per thread, so that trials running side by side stop separately. The flag is not
// owned and must outlive its use here; null means the thread is never stopped.
thread_local const std::atomic<bool> *t_abandon = nullptr;

// These stay out of the fixed grid. `refresh` files dimensions and leaders itself, but plain texts
// enter no grid, so no query here reports one text over another.
bool moves_with_labels(const Entity *x)
{
    return x->kind() == Kind::MText || x->kind() == Kind::Text || is_dimension(x) ||
           x->kind() == Kind::MLeader;
}

}  // namespace

// The weight the renderer prints an entity's strokes with (sheet mm); an inserted block's
// heaviest.
double weight_of(const Entity &x)
{
    // Only one level deep: a reference nested in the block adds nothing, and a reference without a
    // block weighs 0.
    if (x.kind() == Kind::BlockReference) {
        double w = 0;
        if (const Block *b = static_cast<const vm::cad::BlockReference &>(x).block)
            for (const auto &y : b->entries())
                if (!y->erased() && y->kind() != Kind::BlockReference)
                    w = std::max(w, weight_of(*y));
        return w;
    }
    int lw = x.Lineweight();
    if (lw == vm::cad::kLineweightByLayer) {
        const vm::cad::Document *doc = x.document();
        const int k = x.layer_index();
        lw = doc && k >= 0 && k < doc->layers().Count() ? doc->layers().table.at(k).lineweight
                                                        : vm::cad::kLineweightDefault;
    }
    // Weights are hundredths of a millimetre: 50 gives 0.5. A negative value left after the layer
    // lookup counts as 25, so 0.25.
    return (lw < 0 ? 25 : lw) / 100.0;
}

void watch_for_abandon(const std::atomic<bool> *flag) { t_abandon = flag; }

// Keeps references to the block and the elevation, so both must outlive the scene.
Scene::Scene(const Block &ms, const Elevation &e) : m_ms(ms), m_e(e), m_fixed(4.0), m_dims(4.0)
{
    const auto &items = ms.entries();
    std::vector<Segment> s;
    std::vector<vm::cad::Curve> curves;
    vm::cad::ChainPlaces none;
    m_centre.assign(items.size(), false);
    const QString centre = QStringLiteral("中心线");
    m_weight.assign(items.size(), 0.0f);
    for (size_t i = e.first; i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (x->erased())
            continue;
        // Taken before the skip below, because `touching` also needs the weights of dimensions and
        // leaders.
        m_weight[i] = float(weight_of(*x));
        m_heaviest = std::max(m_heaviest, double(m_weight[i]));
        if (moves_with_labels(x))
            continue;
        // Only straight lines count: an arc or circle on this layer remains an ordinary obstacle.
        m_centre[i] = x->kind() == Kind::Line && x->Layer() == centre;
        s.clear();
        curves.clear();
        vm::cad::strokes_of(*x, kChord, none, s, &curves);
        m_fixed.add(s, uint32_t(i));
        for (const vm::cad::Curve &c : curves)
            m_fixed.add(c, uint32_t(i));
    }
    // The axis as break_axis_at_texts finds it.
    if (const std::optional<size_t> axis = e.axis_slot();
        axis && *axis < items.size() && m_centre[*axis])
        m_axis = *axis;
}

void Scene::refresh(const vm::cad::TextPlaces &places)
{
    m_places = places;
    // A new grid, since adding to the old one would leave the strokes of earlier places in it.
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
            // Leaders are kept in a list instead of a grid so that `update_leader` can replace one
            // without rebuilding the rest.
            m_leaders.push_back(Leader::of(i, leader_strokes(*static_cast<const MLeader *>(x))));
        }
    }
}

void Scene::update_leader(const MLeader &m, bool hidden)
{
    // A hidden leader keeps its entry with no strokes, so a later call can bring it back. A leader
    // that was not there at the last `refresh` is not added.
    for (Leader &l : m_leaders)
        if (m_ms.entries()[l.slot].get() == &m)
            l = Leader::of(l.slot, hidden ? std::vector<Segment>{} : leader_strokes(m));
}

std::vector<Segment> Scene::leader_strokes(const MLeader &m)
{
    std::vector<Segment> s;
    vm::cad::strokes_of(vm::cad::layout_mleader(m), s);
    return s;
}

std::optional<size_t> Scene::crossing(const Box &text, double height, const Entity *own,
                                      double margin, unsigned passing) const
{
    // The only query that looks at the flag, so a trial stops when it next asks this one. Relaxed
    // order is enough because the flag guards no other data. The exception passes through to
    // whoever runs the trial.
    if (t_abandon && t_abandon->load(std::memory_order_relaxed))
        throw Abandoned{};
    if (text.empty())
        return std::nullopt;
    const Box b = graze_box(text, height, margin);
    const auto &items = m_ms.entries();
    const auto is_own = [&](uint32_t slot) {
        return items[slot].get() == own || ((passing & kPastAxis) && slot == m_axis);
    };
    uint32_t hit = m_fixed.crossing(b, is_own);
    if (hit == UINT32_MAX)
        hit = m_dims.crossing(b, is_own);
    if (hit != UINT32_MAX)
        return hit;
    if (passing & kPastLeaders)
        return std::nullopt;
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

std::optional<size_t> Scene::meeting(const std::vector<std::array<vm::cad::Point, 2>> &lines,
                                     const Entity *own, const Entity *measured,
                                     const vm::cad::Circle *pointed_at) const
{
    const auto &items = m_ms.entries();
    // The size check covers entities appended after construction, which have no centre-line flag
    // and count as obstacles.
    const auto skip = [&](uint32_t slot) {
        const Entity *x = items[slot].get();
        return x == own || x == measured || (slot < m_centre.size() && m_centre[slot]);
    };
    // Each line as a box a hair wide: the grids answer boxes, and these lines run along the
    // sheet's axes (one that does not is asked by its whole box, which errs on the safe side).
    constexpr double hair = 1e-4;
    for (const auto &[a, b] : lines) {
        Box box;
        box.add(a);
        box.add(b);
        box = vm::cad::grown(box, hair);
        uint32_t hit = m_fixed.crossing(box, skip);
        if (hit == UINT32_MAX)
            hit = m_dims.crossing(box, skip);
        if (hit != UINT32_MAX)
            return hit;
        const Segment s{a, b};
        for (const Leader &l : m_leaders) {
            if (l.box.x1 < box.x0 || l.box.x0 > box.x1 || l.box.y1 < box.y0 || l.box.y0 > box.y1 ||
                items[l.slot].get() == own)
                continue;
            // The first vertex is taken as the arrow's tip. With a radius of 5, a tip 5.8 from the
            // centre is kept and one at 6.2 is passed over.
            if (pointed_at) {
                const auto &v =
                    static_cast<const vm::cad::MLeader *>(items[l.slot].get())->vertices;
                if (v.empty() ||
                    vm::cad::distance(v.front(), pointed_at->center) > pointed_at->radius + 1.0)
                    continue;
            }
            for (const Segment &g : l.strokes)
                if (vm::cad::segments_meet(s, g))
                    return l.slot;
        }
    }
    return std::nullopt;
}

double Scene::weight(size_t slot) const
{
    // A slot added after construction has no recorded weight and takes the heaviest, so its reach
    // is not underrated by the weights known.
    return slot < m_weight.size() ? double(m_weight[slot]) : m_heaviest;
}

std::optional<size_t> Scene::touching(const Box &text, double height, double overshoot,
                                      const Entity *own, double margin, const Entity *stack,
                                      unsigned passing) const
{
    if (text.empty())
        return std::nullopt;
    // The reach less the half weight, which each stroke adds of its own.
    const double reach = vm::cad::ink_reach(height, 0, overshoot) + margin;
    // The widest box any stroke could need, used to gather candidates before each is judged by its
    // own weight. With a reach of 0.5 and a heaviest weight of 0.5 it grows by 0.75, while a
    // stroke of 0.25 is judged at 0.625. It must contain every box `box_of` gives, or hits would
    // be missed.
    const Box outer = vm::cad::grown(text, reach + m_heaviest / 2);
    const auto &items = m_ms.entries();
    // An empty box stands for a slot to be skipped: the text's own entity, or the axis when it may
    // be passed.
    const auto box_of = [&](uint32_t slot) {
        return items[slot].get() == own || ((passing & kPastAxis) && slot == m_axis)
                   ? Box()
                   : vm::cad::grown(text, reach + weight(slot) / 2);
    };
    uint32_t hit = m_fixed.crossing_within(outer, box_of);
    if (hit == UINT32_MAX)
        hit = m_dims.crossing_within(outer, box_of);
    if (hit != UINT32_MAX)
        return hit;
    if (passing & kPastLeaders)
        return std::nullopt;
    for (const Leader &l : m_leaders) {
        if (l.box.x1 < outer.x0 || l.box.x0 > outer.x1 || l.box.y1 < outer.y0 ||
            l.box.y0 > outer.y1 || items[l.slot].get() == own)
            continue;
        const Box b = items[l.slot].get() == stack ? graze_box(text, height, margin)
                                                   : box_of(uint32_t(l.slot));
        for (const Segment &g : l.strokes)
            if (vm::cad::segment_crosses(g.a, g.b, b))
                return l.slot;
    }
    return std::nullopt;
}

Scene::Leader Scene::Leader::of(size_t slot, std::vector<Segment> strokes)
{
    Box b;
    for (const Segment &g : strokes) {
        b.add(g.a);
        b.add(g.b);
    }
    // The box is built first because the strokes are moved away here.
    return {slot, std::move(strokes), b};
}

}  // namespace vm::tab1::layout
