#pragma once
// The readings of the tab-1 sheet: each thing a draftsman checks on the reduced elevation, as
// one entry of one table. An entry tells what it reads, the margin the verdict allows, the
// safety the arrangement keeps beyond that margin while it places a label (so that a text it
// placed at the limit still reads), and the words a refusal gives as its cause. The
// arrangement asks every entry of a label at each place it tries (`reads_here`), the verdict
// (`sheet_misfit`) asks the entries in the table's order and names the first misfit found.
#include <optional>
#include <span>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/sheetkit.h"
#include "tab1_condition_diagram/tab1_chain_lines.h"
#include "tab1_condition_diagram/tab1_layout.h"
#include "tab1_condition_diagram/tab1_marks.h"
#include "tab1_condition_diagram/tab1_scene.h"

namespace vm::tab1::layout {

// Sheet millimetres between a text and any other text, and between the elevation and the
// border or the tables.
constexpr double kTextClear = 1.0;
constexpr double kSheetClear = 1.0;

// The sheet as the arrangement keeps it while it places one label.
struct Placing {
    const Elevation &e;
    const vm::cad::Box &free, &tables;  // the border and the tables, the clearance taken
    const Scene &scene;
    const vm::cad::TextGrid &taken;  // the texts placed so far
    const Spans &spans;              // of every dimension
    const Named &named;
    const std::vector<vm::cad::Box> &now;    // where each label's text stands
    const std::vector<vm::cad::Box> &avoid;  // what each label must keep off
    const std::vector<const vm::cad::Circle *> &openings;
    const std::vector<bool> &hidden;  // balloons waiting for their place again
};
// One label at the place being tried.
struct Candidate {
    size_t i;  // its label
    const Label &l;
    double h;    // its text's height
    size_t own;  // its entity's slot
    bool dim, lead;
    vm::cad::Annotation laid;  // a dimension's or a balloon's leader, laid out once
    vm::cad::Box b, t;         // its box (a balloon's with its landing) and its text's alone
    double overshoot = vm::cad::kOvershootPlain;  // its glyphs' past its box (of its height)
    // A balloon's stack: the balloon stacked on it or the one it is stacked on, and its slot.
    const vm::cad::Entity *stack = nullptr;
    size_t stack_slot = SIZE_MAX;
    bool by_box = false;  // lines judged by the box reading (graze_box), not by the ink
    // A balloon's leader kept off other texts' ink even when judged by the box reading.
    bool leader_by_ink = false;
    // The balloons' leaders, not placed yet, do not keep the text off them (they give way
    // to it as they find their places).
    bool past_leaders = false;
};
// The overshoot of an entity's text (glyph_overshoot of its plain lines).
double overshoot_of(const vm::cad::Entity *x);

// A text of the elevation as the sheet shows it, with the slot of its entity.
struct SheetText {
    vm::cad::Box box;
    size_t slot;
    double height = 0;
};
// The sheet as the verdict reads it, gathered entity by entity.
struct Verdict {
    const vm::cad::Block &ms;
    const Elevation &e;
    vm::cad::Box free, tables;
    vm::cad::TextPlaces places;
    std::vector<SheetText> texts;
    std::vector<const vm::cad::Dimension *> dims;
    std::vector<SheetText> dim_texts;  // the same dimensions' texts, with their slots
    std::vector<size_t> leaders;
    vm::cad::Annotation laid;  // of the entity being gathered: a dimension's or a leader's
    vm::cad::Box box;          // and its box, a text's taken wide
    // The misfit that names the parts of the two slots.
    Misfit misfit(Misfit::Kind kind, size_t a, size_t b) const;
};
// What a judge found: the first misfit, and every one when `all` is given.
struct Found {
    std::vector<Misfit> *all = nullptr;
    std::optional<Misfit> first;
    // Records m; true when the judge may stop (only the first is wanted).
    bool add(Misfit m)
    {
        if (!first)
            first = m;
        if (!all)
            return true;
        all->push_back(std::move(m));
        return false;
    }
};

// One reading of the sheet.
struct Reading {
    Misfit::Kind kind;
    const char *reads;      // what it reads, with the units of its margin and safety
    double margin;          // what the verdict allows
    double safety;          // what the arrangement keeps beyond it while placing; 0: nothing
    const char16_t *cause;  // a refusal's words; none for a part outside the sheet's room
    // The verdict's form: the misfits over the whole sheet (the first, or all); or, for a
    // reading of each entity as the verdict gathers it, that entity's.
    void (*judge_sheet)(const Verdict &, Found &) = nullptr;
    void (*judge_entity)(const Verdict &, size_t slot, Found &) = nullptr;
};

// The table, in the order the verdict asks it.
std::span<const Reading> readings();
const Reading &reading_of(Misfit::Kind kind);

// Whether the candidate reads where it stands, by every entry of the table (cheapest and
// likeliest to fail first), each with its margin and safety.
bool reads_here(const Placing &p, const Candidate &c);

// An opening's diameter as a draftsman reads it: its text within the marks' reach (text
// heights) of its circle (Near), and its lines (the dimension line, run on to a text outside,
// and the extension lines) over nothing but the opening and the centre lines (Alone: one run
// over the shell wall, a nozzle or the davit reads as their size). The arrangement asks
// Alone, then Near, and takes a place that fails both only where none passes: the verdict
// does not ask it, so that a narrow shell at a small scale, with no room inside for the
// value, is not refused for it.
enum class Beside { Alone, Near, Any };
bool opening_size_beside(const Placing &p, const Candidate &c, Beside how);

// The marks' reading, whose reach a stacked balloon's slide keeps to as well.
extern const Reading &kAstray;

}  // namespace vm::tab1::layout
