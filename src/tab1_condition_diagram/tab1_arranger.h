#pragma once
// The arrangement of the labels of one reduced elevation (arrange_labels): each text where
// every reading of tab1_readings.h passes, found by the tries of its role in their order.
#include <cmath>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "cad/document.h"
#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_layout.h"
#include "tab1_condition_diagram/tab1_readings.h"

namespace vm::tab1::layout {

// How a text is moved: in steps of this, at most this far, a balloon's leader kept this long.
constexpr double kStep = 0.25;
constexpr double kMaxSlide = 60;
constexpr double kMinLeader = 3;
// How far (text heights) a text slides for a place no line's ink touches before the box
// reading's search takes over.
constexpr double kInkNear = 2;
// How far (text heights) a place the box reading found is moved on to clear a line's ink.
constexpr double kPolishReach = 1.5;
// An opening's value in a close tray space may stand this much of its style's gap above its
// line (half: 0.5 mm for the sheets' 1 mm).
constexpr double kCloseGap = 0.5;
// A balloon's leader is shorter than this share of the border's width.
constexpr double kLeaderShare = 1.0 / 6;

// Arranges the labels of one elevation: each text where it reads, in drawing order.
class Arranger {
public:
    Arranger(vm::cad::Block &ms, Elevation &e, const SheetRoom &room);
    bool run();
    // Whether label i reads where it stands, every other text standing where it stands now:
    // the arrangement's judgement of one text at one place, without moving anything (clear of
    // every line's ink, or else by the box reading its search falls back on); an opening's
    // diameter also as that pass of its search asks it.
    bool reads_where_it_stands(size_t i, Beside opening = Beside::Any, bool by_ink_only = false);

private:
    using Point = vm::cad::Point;
    using Box = vm::cad::Box;

    size_t slot(const Label &l) const;
    void refresh();
    void take_dimensions(bool with_alone);
    // Where a label's text stands now, a balloon's with its landing; the text alone.
    Box box_now(const Label &l) const;
    Box text_now(const Label &l) const;

    // Whether label i reads with its anchor moved by d from where it stands; where it stands.
    bool clear(size_t i, const Point &d);
    bool clear_here(size_t i);
    // What the label being placed may not leave besides what the readings ask.
    bool within_bounds(const Candidate &c) const;
    // A first balloon with a second stacked on it reads only where the second does too, at
    // its place beside the first.
    bool clear_with_follower(size_t i, const Point &d);

    // One label's search for a place: offsets from `base`, nearest first within each try.
    struct Search {
        size_t i;
        const Label &l;
        double h;
        Point base;
    };
    using Try = std::optional<Point> (Arranger::*)(const Search &);
    // Whether a label's search moved by d keeps its text (its grazing box) inside its band: a
    // tray number's space; any move where there is none.
    struct Banded {
        Banded(const Arranger &a, const Search &s, const std::optional<Box> &band);
        bool keeps(const Point &d) const;
        const std::optional<Box> &band;
        Box start;
    };
    // The tries of a label's role, in the order they are made.
    static std::span<const Try> tries_of(Label::Role role);
    bool ok(const Search &s, const Point &d) { return clear_with_follower(s.i, s.base + d); }
    std::optional<Point> along_line(const Search &s, const Point &to, const Point &u, double step,
                                    double reach);
    std::optional<Point> on_ring(const Search &s, double step, double reach,
                                 const std::optional<Box> &band);
    std::optional<Point> stay(const Search &s);
    std::optional<Point> slide(const Search &s);
    std::optional<Point> mid_space(const Search &s);
    std::optional<Point> step_line_out(const Search &s);
    std::optional<Point> off_opening_line(const Search &s);
    std::optional<Point> over_opening(const Search &s);
    std::optional<Point> around(const Search &s);
    // The space a number or an opening's mark keeps to on a ring; none for any other label.
    std::optional<Box> band_of(const Label &l) const;
    // Whether a box lies within the shell's width.
    bool within_shell(const Box &b) const;
    std::optional<Point> turn_leader(const Search &s);

    // Finds label i the nearest place where it reads and moves it there; false (and left
    // where it stood) when there is none.
    bool place(size_t i);
    Point start_search(size_t i);
    bool settle(size_t i, const std::optional<Point> &found, const Point &base);
    // A mark placed by the box reading moved on within kPolishReach where no line's ink
    // touches it, if there is such a place; an opening's mark inside the shell with none
    // there, just beyond the wall.
    void polish_mark(size_t i);
    // Label i back where it stood before it was placed.
    void unplace(size_t i);

    // Where the texts placed so far stand, to go back to when a repair fails.
    struct Snapshot {
        vm::cad::TextGrid taken;
        std::vector<Point> moved, origin;
        std::vector<Box> now;
    };
    Snapshot snapshot() const { return {m_taken, m_moved, m_origin, m_now}; }
    void restore(const Snapshot &p);

    // Places label i; when it finds no place, the texts placed before it around where it
    // belongs (a mark, a number or a diameter, not a balloon) give way: it is placed first
    // and they after it, or all of them stay as they were.
    // Whether it found a place; a balloon that did not is left to balloon_column.
    bool place_or_repair(size_t i, const std::vector<size_t> &done);

    // A tray's number that found no place in its space, on a short leader beside the shell:
    // its text clear where every reading passes, the leader from its tray to beside the text
    // over nothing but the shell and its own tray, clear of every other text's ink and
    // leader. Whether it found one (else it stays where it stood).
    bool lead_number(size_t i);
    // Whether a leader's text may stand at `to` at all: on the sheet, out of the dimensions'
    // zone, a little off every other text.
    bool lead_room(const Box &to, size_t own) const;
    // An opening's mark that reads only by the box reading, beside the shell on a short
    // leader from its circle, on the same terms (over nothing but the shell). Whether it
    // found one.
    bool lead_mark(size_t i);
    // `also`: a slot the leader may meet besides (the circle its arrow stands on);
    // `over_trays`: every tray's lines too (a mark's leader crosses a downcomer to the wall).
    bool lead_clear(size_t own, const Part *tray, const Point &tip, const Point &end,
                    size_t also = SIZE_MAX, bool over_trays = false) const;
    std::vector<vm::cad::Segment> m_number_leads;  // the leaders numbers took so far

    // A stacked balloon's first balloon; any other its own.
    size_t first_of(size_t i) const;
    // The side of the column a balloon's landing started on.
    int side_of(size_t i) const;
    // The lost balloons by side and by height: those of one side within this many text
    // heights of one another are placed again together with the balloons around them.
    static constexpr double kColumnReach = 10;
    bool balloon_columns(std::vector<size_t> lost);
    // The balloons outside the column on one side placed again together, when one of them
    // found no place of its own: their landings in one column, in the order of their arrows
    // from the top, each as near its own height as the ones above it let it, so that no two
    // leaders cross. The column is tried where the landings stand, then at the outermost,
    // then a little further out; when none holds them all, everything stays as it was.
    bool balloon_column(int side, double top, double bottom);
    std::vector<size_t> column_firsts(int side, double top, double bottom) const;
    bool column_at(const std::vector<size_t> &firsts, const std::vector<size_t> &order,
                   const std::optional<double> &column, bool down_first,
                   const std::vector<double> &up, const std::vector<double> &down);
    std::vector<Point> &vertices(size_t i);
    // Each back where it started, and out of the way of the others until it is placed.
    void back_to_start(const std::vector<size_t> &all);

    // The offsets of make_ring, made once for each step and reach.
    const std::vector<Point> &ring(double step, double reach);
    // Offsets on a grid of that step within that reach, nearest first.
    static std::vector<Point> make_ring(double step, double reach);

    vm::cad::Block &m_ms;
    Elevation &m_e;
    const Box m_free, m_tables;
    Scene m_scene;
    mutable std::unordered_map<const vm::cad::MText *, vm::cad::MarkMetrics> m_metrics;
    std::deque<std::pair<std::pair<double, double>, std::vector<Point>>> m_rings;
    const Named m_named;
    std::vector<Point> m_moved, m_origin;
    std::vector<Box> m_now;  // where each label's text stands
    std::vector<int> m_follower;
    std::vector<std::vector<Point>> m_start;  // each balloon's leader before any was placed
    std::vector<bool> m_hidden;               // a balloon waiting for its place again
    std::vector<bool> m_boxed;                // placed where only the box reading lets it stand
    std::unordered_map<const vm::cad::Entity *, size_t> m_slot_of;
    std::vector<const vm::cad::Dimension *> m_dims;
    Spans m_spans{m_dims};  // once m_dims is whole
    std::vector<const vm::cad::Circle *> m_openings;
    std::vector<Box> m_avoid;
    std::vector<double> m_overshoot;  // each label's glyphs', found once
    Box m_shell;
    double m_chain_start = INFINITY;  // right-hand nozzle marks keep left of it
    Box m_zone;                       // the dimensions' zone, which balloons keep out of
    double m_longest_leader = INFINITY;
    // The balloon placed keeps out of the zone, its number off the shell.
    bool m_balloon_apart = true;
    bool m_leader_by_ink = true;  // its leader keeps off other texts' ink
    vm::cad::TextGrid m_taken;
    vm::cad::TextPlaces m_places;
    double m_start_landing_x = 0;
    bool m_inside_only = false;  // the label being placed keeps within the shell's width
    // How the opening's diameter being placed keeps to its opening.
    Beside m_opening_pass = Beside::Any;
    bool m_by_box = false;      // the label being placed is judged by the box reading
    double m_near = kMaxSlide;  // how far its slides go
    bool m_all_clear = true;
    bool m_balloons_waiting = true;  // the balloons are placed after the dimensions
    bool m_past_leaders = false;     // the text being tried may stand on a waiting leader
    bool m_lines_clear = false;      // the diameter's lines, where they stand, meet nothing
    // What the readings see of all this.
    const Placing m_view{m_e,     m_free, m_tables, m_scene,    m_taken, m_spans,
                         m_named, m_now,  m_avoid,  m_openings, m_hidden};
};

}  // namespace vm::tab1::layout
