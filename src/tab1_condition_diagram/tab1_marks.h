#pragma once
// What the marks of the reduced elevation name, and whether each stands beside it: a nozzle's
// mark nearer its own nozzle than any other and in the order of the nozzles of its side, an
// opening's mark in its opening's space and nearest its own opening, a tray's number in its
// tray's space, a stacked balloon beside the balloon it rises from.
#include <cstdint>
#include <vector>

#include "cad/document.h"
#include "cad/strokes.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1::layout {

struct Nozzle {
    size_t label;                           // its mark's label
    vm::cad::Box box;                       // its outline's box
    std::vector<vm::cad::Segment> strokes;  // its outline: pipe stub and flange
};
// What the marks name, for the test that each stands beside it: each nozzle mark's nozzle
// (its outline's box and strokes) and the circle of every opening that has a mark.
struct Named {
    std::vector<Nozzle> nozzles;
    std::vector<const vm::cad::Circle *> openings;
};
Named named_of(const vm::cad::Block &ms, const Elevation &e);

// Why a mark does not read as its own part's, or nothing.
enum class Astray { No, Nozzle, Order, Opening, Space };
// Label i with its box at b, the other labels' boxes at now.
Astray astray(const Elevation &e, const Named &named, size_t i, const vm::cad::Box &b,
              const std::vector<vm::cad::Box> &now);

// Whether the balloon texts keep their stacks: no other balloon's number between the two of a
// stack, and a stacked number within its reach of the first's landing. Asked for the
// balloons touching label i, or all when i is none; a hidden balloon stands nowhere.
bool stacks_keep(const Elevation &e, size_t i = SIZE_MAX,
                 const std::vector<bool> *hidden = nullptr);

}  // namespace vm::tab1::layout
