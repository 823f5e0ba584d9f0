#pragma once
// The item balloons of the condition diagram, numbered 1 to 16: what each points at, the room
// it stands in, where its arrow and its landing go, and the balloon a stacked one rises from
// (the second balloon of a nozzle, its flange, stands on the landing of the first). The
// elevation draws the balloons from this table, a refusal that names one advises by its room,
// and the tests' reader of saved drawings takes the stacks from it.
#include <span>

#include "cad/geom.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1 {

// What the balloons' points are found from, at full size (the column's axis at x 0, the top
// tangent line at y 0).
struct BalloonFrame {
    double R, Hc, G, tb;             // radius, shell height, the foot's level, the base ring
    double Ha, H1, h1, HW, HD;       // skirt, head depth and straight flange, bottom and top spaces
    double HF, YF;                   // the feed spacing and the feed tray's level
    double cyl_th, ts, th1;          // walls: shell, skirt, top head
    double Y1, Y4;                   // N1's axis, N4's foot
    double y3;                       // where balloon 3 meets the skirt manhole's circle
    double rr;                       // the manholes' radius
    double bolt_A, bolt_B, bolt_tz;  // the anchor chair
    double davit_e, davit_OD;
};

struct Balloon {
    int number;
    const char16_t *points_at;  // the fitting or part, as the elevation's parts name it
    Places where;               // the room it stands in
    int rises_from = 0;         // a stacked balloon: the number of the one it rises from
    int way = 0;                // a stacked balloon's landing a step above (+1) or below (-1)
    // A first balloon's arrow and landing.
    vm::cad::Point (*arrow)(const BalloonFrame &) = nullptr;
    vm::cad::Point (*landing)(const BalloonFrame &) = nullptr;
    bool with_davit = false;  // drawn only with the davit; the others keep their numbers
};

// The balloons in the order they are drawn, by number.
std::span<const Balloon> balloon_table();

}  // namespace vm::tab1
