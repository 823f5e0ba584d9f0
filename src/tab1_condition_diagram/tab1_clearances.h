#pragma once
// How near the parts of the column come to one another where the elevation puts them: the
// nozzles' outlines (pipe stub and flange, from the flange table) against each other and
// against the shell's ends, the heads, the skirt, the anchor bolt seats and the base ring;
// N4's flange against the top head's wall; each opening's circle against the tangent lines
// and the trays above and below it (deck, weirs, recessed pan, downcomer). The parts are
// drawn with the elevation's own routines into sketches, each end of the shell in a frame of
// its own (heights from the top or the bottom tangent line), so that a tall shell loses no
// digits. The input check refuses a column with a clash; a test of the drawing measures the
// same gaps on the drawn elevation.
#include <QString>
#include <vector>

#include "cad/entities.h"
#include "tab1_condition_diagram/tab1_params.h"

namespace vm::tab1 {

// The least gap between two parts, full size in millimetres. The thickest plate flange of
// the table (C 138) stands 12 from the wall it leaves, the least gap the drawing's own
// geometry keeps between two parts; a column whose parts come nearer than 10 shows them as
// one line at 1:100 (0.1 mm apart) and leaves no room for a weld or a wrench.
inline constexpr double kClearance = 10;

// Two parts this near or nearer touch: where outlines meet exactly, the sketches' arithmetic
// may still leave a gap of a few units in the last place.
inline constexpr double kTouching = 1e-6;

// Where an opening stands: in the top space, the bottom space, a spacing at an opening tray
// (HR) or the feed spacing (HF).
enum class OpeningSpace { Top, Bottom, Manhole, Feed };

// Two parts nearer than kClearance.
struct Clash {
    enum class Kind {
        Nozzles,           // two nozzles' outlines; first and second are their marks
        NozzleOnVessel,    // a nozzle on a part of the vessel, named by second
        N4InHead,          // N4's flange or hub in the top head's wall, outside the pipe
        OpeningTangent,    // an opening across a tangent line (second "上切线", "下切线")
        OpeningTray,       // an opening across a tray's deck or weir
        OpeningPan,        // an opening across a tray's recessed pan (its bottom, wall or deck)
        OpeningDowncomer,  // an opening across a tray's downcomer apron
    };
    Kind kind = Kind::Nozzles;
    QString first;         // a nozzle's mark ("N3") or an opening's name ("人孔M3")
    QString second;        // the other nozzle's mark, or the part of the vessel
    double gap = 0;        // how near they come; negative where they overlap
    bool flanges = false;  // Nozzles: the two flanges are the pieces that come nearest
    int tray = 0;          // the tray an opening meets
    OpeningSpace space = OpeningSpace::Manhole;
    QString section;  // the section key ("1", "2") of that tray's sizes

    // The parts meet or overlap, rather than only standing nearer than the clearance.
    bool touches() const { return gap <= kTouching; }
};

// The nearest approach of two parts the rule looks at, whether or not they clash.
struct Approach {
    QString first, second;
    double gap;
};

struct Clearances {
    std::vector<Approach> approaches;  // every pair measured: nozzles first, then openings
    std::vector<Clash> clashes;        // those nearer than kClearance, in the same order
};

// Parts farther out than this (in millimetres) are not measured: no column the sheets hold is
// that large, and the sheet rule refuses it.
inline constexpr double kFarOut = 1e9;

// The gap between two drawn lines or arcs (0 where they meet or cross).
double outline_gap(const vm::cad::Entity &a, const vm::cad::Entity &b);

// The clearances of a column that passed the input check's other tests (opening trays whole
// numbers between 2 and NP, the feed tray between 2 and NP, every flange in the table).
Clearances vessel_clearances(const Tab1Params &p);

}  // namespace vm::tab1
