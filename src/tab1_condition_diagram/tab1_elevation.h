#pragma once
// The column elevation of the condition diagram at full size, and the values of one drawing
// it is drawn from: shell, top manhole, tray stack, heads, skirt, nozzles, bottom fittings,
// foundation, davit, overall dimensions and item balloons, with the texts the sheet layout
// may move. Runs on the drawing worker's thread (and in the launch's trial drawings).
#include <QString>
#include <array>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

#include "cad/document.h"
#include "tab1_condition_diagram/tab1_params.h"

namespace vm::tab1 {

// Where a drawing reports its way; the worker thread turns these into its signals.
class DrawProgress {
public:
    virtual ~DrawProgress() = default;
    virtual void drawing_started() = 0;
    virtual void progress(int value) = 0;
    // Emits value, value + 1, …, value + secs, pausing one second after each.
    virtual void progress_in_time(int secs, int value) = 0;
};

// Values of one drawing derived from the set before anything is drawn.
struct WorkingValues {
    double R = 0;
    long long N1 = 0, N2 = 0;                 // trays above the feed tray; from it down
    std::vector<long long> N_RENKONG_int;     // opening trays, ascending
    std::vector<long long> N_RENKONG_minus1;  // the trays directly above an opening
    long long SR1 = 0, SR2 = 0;               // openings above the feed tray; the others
    double H_Cylinder = 0, H_TOTAL = 0;
};
// Throws vm::CalcError when an opening tray is no integer.
WorkingValues working_values(const Tab1Params &p);
// The drawing's tray numbers of the openings: each text of the opening list as an integer
// (blanks around the digits allowed), sorted ascending. Throws vm::CalcError on a text that
// is no integer.
std::vector<long long> opening_tray_numbers(const QStringList &N_RENKONG);

// The space below tray N of the stack (down to tray N + 1, or the bottom space's top for the
// last tray) and the section key of its tray sizes: HF above the feed tray, else HR above an
// opening tray, else HT1 in the rectifying and HT2 in the stripping section; key "1" down to
// the tray above the feed, "2" from the feed tray down. `above_opening`: the trays directly
// above an opening (WorkingValues::N_RENKONG_minus1).
struct TraySpace {
    double S;
    QString section;
};
TraySpace tray_space(const Tab1Params &p, const std::set<long long> &above_opening, int N);
// The instrument nozzles T2, T1 and L1: the rating, flange and face of N5 in fixed sizes.
std::array<FlangedNozzle, 3> instrument_tubes(const FlangedNozzle &N5);
// Height of the top head's inner contour at the outer wall of N4, where N4 stands.
double n4_base_y(double R, double h1, double N4_DO);

// A text of the elevation that gives way when it would stand on another: what it labels
// and how it may move (tab1_layout.h arranges them).
struct Label {
    enum class Role { TrayNumber, OpeningMark, NozzleMark, Balloon, StackedBalloon, Dimension };
    Role role;
    vm::cad::Entity
        *text;  // a multiline text, the balloon's multileader, a dimension alone on its line
    const vm::cad::Circle *opening = nullptr;  // an opening mark's opening
    vm::cad::Point along{1, 0, 0};             // a nozzle mark's nozzle direction
    int partner = -1;                          // a stacked balloon's first balloon (label index)
    // The model-space slots of what the text names and must keep off (a nozzle mark's
    // nozzle, the base ring under its diameter); empty when first == end.
    size_t avoid_first = 0, avoid_end = 0;
    // Where the text must stay, at full size (a tray's number: inside the shell, between its
    // tray and the one above); empty: anywhere.
    vm::cad::Box within{};
    // A tray's number that no place in its space takes stands beside the shell on a leader:
    // from a point of its tray (the leader's arrow) to beside its text, sheet mm.
    std::optional<std::array<vm::cad::Point, 2>> lead{};
    // An opening's mark in a space no tray's number shares (the top and bottom spaces, the
    // skirt) may stand on the column's axis, which gives way to it (break_axis_at_texts):
    // a narrow shell has room for it there, under its opening.
    bool past_axis = false;
};
// The rooms of the column that a change of its sizes gives space to: the top space (HD), the
// bottom space (HB), the skirt (H2), the spacing at an opening (HR), the tray stack (its
// spacings) and the feed tray's space (HF, raised with the spacings).
enum class Place : unsigned char { Top, BottomSpace, Skirt, Opening, Trays, Feed };
struct Places {
    unsigned bits = 0;
    constexpr Places() = default;
    constexpr Places(std::initializer_list<Place> places)
    {
        for (const Place p : places)
            bits |= 1u << unsigned(p);
    }
    constexpr bool has(Place p) const { return (bits >> unsigned(p) & 1u) != 0; }
    constexpr bool meets(Places o) const { return (bits & o.bits) != 0; }
    constexpr Places &operator|=(Places o)
    {
        bits |= o.bits;
        return *this;
    }
};
// A part of the elevation by its model-space slots, with the name a refusal gives it and the
// rooms it stands in.
struct Part {
    QString name;
    size_t first = 0, end = 0;
    Places where;
};
// What one elevation drew: its first slot in the model space, its texts in drawing order,
// its parts, the overall height's dimension and one dimension of the chain along the right
// wall (tray spacings, heads, top and bottom space, skirt).
struct Elevation {
    int SCfactor = 1;  // the factor it was drawn for: the sheet shows it reduced by this
    size_t first = 0;
    std::vector<Label> labels;
    std::vector<Part> parts;
    vm::cad::Dimension *overall = nullptr;
    vm::cad::Dimension *chain = nullptr;
    // The part that drew the entity in that slot, and its name; none and "" for no part.
    const Part *part_at(size_t slot) const;
    QString part_of(size_t slot) const;
    // The slot of the column's axis, the one line of its part; none when it has no such part.
    std::optional<size_t> axis_slot() const;
};

// The elevation at full size into a document opened from the template, after its title
// block: shell, top manhole, tray stack, heads, skirt, nozzles, bottom fittings, foundation,
// davit, overall dimensions and item balloons. Reports 45, 50 and 65 on the way.
Elevation draw_elevation(vm::cad::Document &doc, const Tab1Params &p, const WorkingValues &w,
                         int SCfactor, DrawProgress &progress);

}  // namespace vm::tab1
