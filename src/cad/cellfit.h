#pragma once
// A single-line text in a table cell, fitted as a draftsman fits a long entry: narrowed first
// (a smaller width factor), lowered only when narrowing to kLeastWidthFactor is not enough,
// never below the least height it is given, and then narrowed as far as the cell needs. The
// width is the renderer's advance (text_width_estimate), which holds the drawn ink of every
// glyph with a little to spare; the ink keeps kCellClearance off each line of its cell, past
// the line's half width.
#include <QString>
#include <optional>
#include <vector>

#include "cad/entities.h"
#include "cad/geom.h"

namespace vm::cad {

inline constexpr double kLeastWidthFactor = 0.7;
// Sheet millimetres between a cell's line and the ink inside it.
inline constexpr double kCellClearance = 0.3;
// Half the ink of a centred text's line, up and down from its middle, in text heights: the
// tallest glyphs (CJK, a slash) reach about 0.77.
inline constexpr double kCellInkHalfHeight = 0.8;

struct CellFit {
    double height = 0, width_factor = 1;
};

// The height and width factor of `plain` in a room that wide and high (the cell less its
// gaps), from `height` at width factor 1.
CellFit fit_in_room(const QString &plain, double room_width, double room_height, double height,
                    double least_height);

// The cell around a point: the nearest line on each side that passes it, and the room a
// text centred there may take, kCellClearance and half the line's width off each (`unit`
// drawing units to a sheet millimetre; a line of no weight of its own taken as 0.5 mm).
struct Cell {
    Box box;   // between the lines' middles
    Box room;  // about the point, as wide and high as the nearer side allows
};
std::optional<Cell> cell_around(const std::vector<const Line *> &lines, const Point &at,
                                double unit);

// Fits a text centred in its cell (a Text aligned middle centre) from its height at width
// factor 1; false (the text as it was) when it is not so aligned or no cell holds it.
bool fit_text_in_cell(Text &t, const std::vector<const Line *> &lines, double unit,
                      double least_height);

}  // namespace vm::cad
