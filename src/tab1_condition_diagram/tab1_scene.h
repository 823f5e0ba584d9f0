#pragma once
// The reduced elevation as its texts read it: every stroke of it, found by where it lies, so
// that a text's box finds the line through it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/sheetkit.h"
#include "cad/strokes.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1::layout {

// Strokes of curves by chords within this (sheet millimetres).
constexpr double kChord = 0.005;

// A trial drawing nobody waits for any more stops at its next look for a line (thrown as
// Abandoned): the flag its thread watches, set by whoever started the trial; none by default.
struct Abandoned {};
void watch_for_abandon(const std::atomic<bool> *flag);

// The weight the renderer prints an entity's strokes with (sheet mm); an inserted block's
// heaviest.
double weight_of(const vm::cad::Entity &x);

// The drawing as its texts read it: every stroke of the elevation, found by where it lies:
// the fixed ones (outlines, centre lines, inserted trays) once, the dimensions' at the
// places their chains give them, the balloons' leaders where they stand now.
class Scene {
public:
    Scene(const vm::cad::Block &ms, const Elevation &e);

    // The dimensions' strokes at these places; the leaders as they stand.
    void refresh(const vm::cad::TextPlaces &places);
    // A leader as it stands now, or none while its balloon waits for its place.
    void update_leader(const vm::cad::MLeader &m, bool hidden = false);

    static std::vector<vm::cad::Segment> leader_strokes(const vm::cad::MLeader &m);

    // What a text may stand on besides its own lines (`passing`, of these): the column's
    // axis (broken behind it, break_axis_at_texts), the balloons' leaders (placed after it).
    static constexpr unsigned kPastAxis = 1, kPastLeaders = 2;
    // The slot of a stroke that crosses the text's box (grazing aside), skipping the strokes
    // of `own` (its dimension or leader) and what it passes; none when clear. A line of
    // another dimension drawn on one of the text's own lines crosses it all the same: a
    // reader cannot tell it apart.
    std::optional<size_t> crossing(const vm::cad::Box &text, double height,
                                   const vm::cad::Entity *own, double margin = 0,
                                   unsigned passing = 0) const;
    // The slot of a stroke that meets one of these lines (a dimension's own, laid out), the
    // strokes of `own` and of `measured` (what it measures) and the centre lines aside; none
    // when they run over nothing else.
    // With `pointed_at`, only the leaders whose arrow points at that circle are met: the
    // others, not placed yet, give way as they find their places.
    std::optional<size_t> meeting(const std::vector<std::array<vm::cad::Point, 2>> &lines,
                                  const vm::cad::Entity *own, const vm::cad::Entity *measured,
                                  const vm::cad::Circle *pointed_at = nullptr) const;

    // The slot of a stroke whose ink touches the text's on the printed sheet, skipping the
    // strokes of `own`: one nearer the text's box than its ink reach (ink_reach: the glyphs'
    // overshoot, the stroke's half weight, a pixel of air), and `margin` more; none when clear.
    // The leader of `stack` (a balloon stacked on the text's, or the one it is stacked on) is
    // drawn from the text's own landing along its box's edge: it only grazes it (graze_box).
    std::optional<size_t> touching(const vm::cad::Box &text, double height, double overshoot,
                                   const vm::cad::Entity *own, double margin = 0,
                                   const vm::cad::Entity *stack = nullptr,
                                   unsigned passing = 0) const;
    // The slot of a stroke within `half` of the segment a-b (its box asked, halved where a
    // stroke stands in it, down to boxes `half` wide; leaders exactly) whose slot `passes`
    // does not let by, the centre lines aside; none when clear.
    template <class Passes>
    std::optional<size_t> along(const vm::cad::Point &a, const vm::cad::Point &b, double half,
                                Passes &&passes) const
    {
        const auto skip = [&](uint32_t slot) {
            return (slot < m_centre.size() && m_centre[slot]) || passes(size_t(slot));
        };
        const auto hit_in = [&](const vm::cad::Box &box) {
            uint32_t hit = m_fixed.crossing(box, skip);
            return hit != UINT32_MAX ? hit : m_dims.crossing(box, skip);
        };
        std::vector<std::pair<vm::cad::Point, vm::cad::Point>> todo{{a, b}};
        while (!todo.empty()) {
            const auto [p, q] = todo.back();
            todo.pop_back();
            vm::cad::Box box;
            box.add(p);
            box.add(q);
            box = vm::cad::grown(box, half);
            const uint32_t hit = hit_in(box);
            if (hit == UINT32_MAX)
                continue;
            if (vm::cad::distance(p, q) <= half)
                return hit;
            const vm::cad::Point m = (p + q) * 0.5;
            todo.push_back({m, q});
            todo.push_back({p, m});
        }
        const vm::cad::Segment s{a, b};
        for (const Leader &l : m_leaders) {
            if (passes(l.slot))
                continue;
            for (const vm::cad::Segment &g : l.strokes)
                if (vm::cad::segments_meet(s, g))
                    return l.slot;
        }
        return std::nullopt;
    }
    // The weight the sheet prints a slot's strokes with (sheet mm); the heaviest of them.
    double weight(size_t slot) const;
    double heaviest() const { return m_heaviest; }

private:
    const vm::cad::Block &m_ms;
    const Elevation &m_e;
    vm::cad::StrokeGrid m_fixed, m_dims;
    struct Leader {
        size_t slot;
        std::vector<vm::cad::Segment> strokes;
        vm::cad::Box box;  // of its strokes
        static Leader of(size_t slot, std::vector<vm::cad::Segment> strokes);
    };
    std::vector<Leader> m_leaders;
    std::vector<bool> m_centre;   // by slot: a centre line, which every line may cross
    size_t m_axis = SIZE_MAX;     // the column's axis
    std::vector<float> m_weight;  // by slot
    double m_heaviest = 0;
    vm::cad::TextPlaces m_places;
};

}  // namespace vm::tab1::layout
