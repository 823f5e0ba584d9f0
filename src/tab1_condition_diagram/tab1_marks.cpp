#include "tab1_condition_diagram/tab1_marks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_labels.h"
#include "tab1_condition_diagram/tab1_readings.h"
#include "tab1_condition_diagram/tab1_scene.h"

namespace vm::tab1::layout {

using vm::cad::Block;
using vm::cad::Box;
using vm::cad::circle_distance;
using vm::cad::graze_box;
using vm::cad::inside;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::overlaps;
using vm::cad::Point;
using vm::cad::Segment;
using vm::cad::segment_box_distance;
using vm::cad::text_of;
using vm::cad::to_segment;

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

namespace {

// A nozzle's mark: nearer its own outline than any other, in the order of its side's nozzles.
Astray nozzle_astray(const Elevation &e, const Named &named, size_t i, const Box &b,
                     const std::vector<Box> &now)
{
    const Label &l = e.labels[i];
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

// An opening's mark: in the band of its opening's space, within reach of its opening and
// nearer it than any other opening.
Astray opening_astray(const Elevation &e, const Named &named, const Label &l, const Box &b)
{
    if (!l.opening)
        return Astray::No;
    // On its leader: its arrow on its circle, its text in its space's band.
    if (l.lead &&
        std::fabs(vm::cad::distance((*l.lead)[0], l.opening->center) - l.opening->radius) > 1e-6)
        return Astray::Opening;
    if (!l.within.empty()) {
        // In the band of its opening's space.
        const double k = 1.0 / e.SCfactor;
        const Box g = graze_box(b, b.height());
        if (g.y0 < l.within.y0 * k - 1e-9 || g.y1 > l.within.y1 * k + 1e-9)
            return Astray::Opening;
    }
    if (l.lead)
        return Astray::No;
    const double d = circle_distance(b, *l.opening);
    const double h = b.height();
    if (d > kAstray.margin * h)
        return Astray::Opening;
    for (const vm::cad::Circle *c : named.openings)
        if (c != l.opening && circle_distance(b, *c) <= d)
            return Astray::Opening;
    return Astray::No;
}

// A tray's number: in its tray's space, grazing aside.
Astray tray_astray(const Elevation &e, const Label &l, const Box &b)
{
    if (l.within.empty())
        return Astray::No;
    const Box room = space_of(l, e);
    // On its leader: where the leader's arrow points.
    if (l.lead)
        return inside((*l.lead)[0], vm::cad::grown(room, 1e-6)) ? Astray::No : Astray::Space;
    const Box g = graze_box(b, b.height());
    return inside(g, room) ? Astray::No : Astray::Space;
}

}  // namespace

Astray astray(const Elevation &e, const Named &named, size_t i, const Box &b,
              const std::vector<Box> &now)
{
    const Label &l = e.labels[i];
    if (b.empty())
        return Astray::No;
    switch (l.role) {
    case Label::Role::NozzleMark:
        return nozzle_astray(e, named, i, b, now);
    case Label::Role::OpeningMark:
        return opening_astray(e, named, l, b);
    case Label::Role::TrayNumber:
        return tray_astray(e, l, b);
    case Label::Role::Balloon:
    case Label::Role::StackedBalloon:
    case Label::Role::Dimension:
        break;
    }
    return Astray::No;
}
bool stacks_keep(const Elevation &e, size_t i, const std::vector<bool> *hidden)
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
                kAstray.margin * m->text_height + 1e-9)
            return false;
        // The stack's span is laid out only when a balloon is to be held against it.
        std::optional<Box> span;
        const auto apart_from = [&](size_t b) {
            if (!span) {
                span = text(s);
                span->add(text(p));
            }
            return !overlaps(*span, text(b));
        };
        if (i != SIZE_MAX && i != s && i != p) {
            // Another stack than the one asked about: only balloon i held against it.
            if (i < e.labels.size() && is_balloon(e.labels[i]) && !(hidden && (*hidden)[i]) &&
                !apart_from(i))
                return false;
            continue;
        }
        for (size_t b = 0; b < e.labels.size(); ++b) {
            if (b == s || b == p || !is_balloon(e.labels[b]) || (hidden && (*hidden)[b]))
                continue;
            if (!apart_from(b))
                return false;
        }
    }
    return true;
}

}  // namespace vm::tab1::layout
