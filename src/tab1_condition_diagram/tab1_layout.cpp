// The public face of the sheet's arrangement: the room the sheet leaves, and the arrangement
// itself (tab1_arranger.h); the verdict is in tab1_verdict.cpp, its readings in
// tab1_readings.h.
#include "tab1_condition_diagram/tab1_layout.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_arranger.h"
#include "tab1_condition_diagram/tab1_labels.h"
#include "tab1_condition_diagram/tab1_scene.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

SheetRoom sheet_room(const vm::cad::Block &ms, const Elevation &e)
{
    // The border is the heavy frame; what stands inside it besides is tables and notes, as
    // drawn (their placeholders replaced).
    const auto &items = ms.entries();
    std::vector<const vm::cad::Entity *> sheet;
    for (size_t i = 0; i < std::min(e.first, items.size()); ++i)
        if (!items[i]->erased())
            sheet.push_back(items[i].get());
    const vm::cad::SheetFrame f = vm::cad::frame_of(sheet, vm::cad::wide_box);
    return {f.border, f.inner};
}

bool arrange_labels(vm::cad::Block &ms, Elevation &e, const SheetRoom &room)
{
    return layout::Arranger(ms, e, room).run();
}

size_t draw_number_leads(vm::cad::Block &ms, const Elevation &e)
{
    size_t n = 0;
    for (const Label &l : e.labels) {
        if (!l.lead || l.text->kind() != vm::cad::Kind::MText)
            continue;
        const auto &[tip, end] = *l.lead;
        vm::cad::MLeader *m = ms.AddMLeader({tip.x, tip.y, 0.0, end.x, end.y, 0.0});
        const double h = layout::text_height(l);
        m->TextHeight(h);
        // A small arrow on the tray or circle, no landing: a line to the text, not a balloon.
        m->ArrowheadSize(0.5 * h);
        m->landing_gap = 0;
        m->Layer(l.text->Layer());
        ++n;
    }
    return n;
}

size_t break_axis_at_texts(vm::cad::Block &ms, const Elevation &e)
{
    using vm::cad::Kind;
    const auto &items = ms.entries();
    const std::optional<size_t> slot = e.axis_slot();
    if (!slot || *slot >= items.size() || items[*slot]->kind() != Kind::Line ||
        items[*slot]->erased())
        return 0;
    auto &axis = static_cast<vm::cad::Line &>(*items[*slot]);
    if (std::fabs(axis.start.x - axis.end.x) > 1e-9)
        return 0;
    // A little more than the pixel reading's air between a text's ink and a line's.
    constexpr double kGap = 0.2;
    const double x = axis.start.x, weight = layout::weight_of(axis);
    const double top = std::max(axis.start.y, axis.end.y),
                 foot = std::min(axis.start.y, axis.end.y);
    const vm::cad::TextPlaces places = vm::cad::chain_places(ms);
    std::vector<std::pair<double, double>> cuts;  // from, to: y upwards
    for (size_t i = e.first; i < items.size(); ++i) {
        const vm::cad::Entity *t = items[i].get();
        if (t->erased())
            continue;
        vm::cad::Box b;
        double h = 0;
        if (layout::is_dimension(t)) {
            const auto &d = *static_cast<const vm::cad::Dimension *>(t);
            b = layout::dimension_text(d, places);
            h = d.TextHeight();
        } else if (t->kind() == Kind::MLeader) {
            const vm::cad::Annotation a =
                vm::cad::layout_mleader(*static_cast<const vm::cad::MLeader *>(t));
            b = vm::cad::text_of(a);
            h = a.text_height;
        } else if (t->kind() == Kind::MText) {
            const auto &m = *static_cast<const vm::cad::MText *>(t);
            b = vm::cad::mark_box(m);
            h = m.height;
        }
        if (b.empty())
            continue;
        const double reach = vm::cad::ink_reach(h, weight, layout::overshoot_of(t)) + kGap;
        if (b.x0 - reach < x && b.x1 + reach > x && b.y0 - reach < top && b.y1 + reach > foot)
            cuts.push_back({b.y0 - reach, b.y1 + reach});
    }
    if (cuts.empty())
        return 0;
    // Overlapping cuts as one (a text's cut may hold a shorter one's).
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto &c : cuts)
        if (!merged.empty() && c.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, c.second);
        else
            merged.push_back(c);
    // The pieces left between the cuts, from the top down; a stub shorter than this would
    // read as a mark of its own.
    constexpr double kShortest = 1.0;
    std::vector<std::pair<double, double>> pieces;  // upper, lower end
    double upper = top;
    for (size_t k = merged.size(); k-- > 0;) {
        const double lower = std::max(merged[k].second, foot);
        if (upper - lower >= kShortest)
            pieces.push_back({upper, lower});
        upper = std::min(upper, merged[k].first);
    }
    if (upper - foot >= kShortest)
        pieces.push_back({upper, foot});
    if (pieces.empty()) {
        axis.end = axis.start;  // wholly behind texts: nothing of it shows
        return 0;
    }
    // Each piece drawn the way the axis runs.
    const bool down = axis.start.y >= axis.end.y;
    const auto ends = [&](const std::pair<double, double> &p) {
        return std::pair{vm::cad::Point(x, down ? p.first : p.second, axis.start.z),
                         vm::cad::Point(x, down ? p.second : p.first, axis.end.z)};
    };
    std::tie(axis.start, axis.end) = ends(pieces.front());
    for (size_t k = 1; k < pieces.size(); ++k) {
        const auto [a, b] = ends(pieces[k]);
        draw_centerline(ms, a, b);
    }
    return pieces.size() - 1;
}

}  // namespace vm::tab1
