#pragma once
// The condition diagram on its sheet: the room the sheet leaves the elevation, the texts of
// the elevation moved clear of one another, and the scale factor at which all of it fits.
// Lengths are those of the reduced drawing: sheet millimetres, the column axis at x 0 and
// the top tangent line at y 0.
#include <QString>
#include <optional>
#include <vector>

#include "cad/document.h"
#include "tab1_condition_diagram/tab1_elevation.h"

namespace vm::tab1 {

// The sheet as the reduced elevation meets it: the border, and the one box that holds the
// title block, the nozzle and design tables and the notes.
struct SheetRoom {
    vm::cad::Box border, tables;
};
// From the sheet as drawn in the model space, reduced to the sheet: the entities before the
// elevation's first slot.
SheetRoom sheet_room(const vm::cad::Block &model_space, const Elevation &e);

// Moves the texts of the reduced elevation that would stand on another text or on the
// tables, or leave the border. First the vertical dimension lines side by side are spaced
// for a text between them, and the overall height's dimension line steps outward when the
// chain along the right wall needs the room for its staggered texts; then the dimensions
// alone on their lines slide their texts along them; then the other texts, in drawing order,
// each keeping its place when that is clear, else moved by the least amount that makes it
// clear: a balloon's landing along its leader (a stacked balloon along its stack, after its
// first balloon's move), a tray number along its tray, a nozzle mark outwards along its
// nozzle or across it, an opening mark up or down beside its opening. An opening mark first
// goes beside its opening, clear of the circle; a nozzle mark keeps off its nozzle. True when
// every text found a clear place. A tray's number that finds no place in its space, and an
// opening's mark with none clear of the lines' ink, go beside the shell on a short leader
// (Label::lead), drawn by draw_number_leads.
bool arrange_labels(vm::cad::Block &model_space, Elevation &e, const SheetRoom &room);
// The leaders of the tray numbers and opening marks the arrangement put beside the shell,
// added after every other entity: a line from the tray or the opening's circle (its arrow
// there) to beside the text, on the text's layer. How many were added.
size_t draw_number_leads(vm::cad::Block &model_space, const Elevation &e);
// The column's axis broken where a text of the elevation stands on it, clear of the text's
// ink on both sides, as a draftsman breaks a line rather than run it through a figure: the
// axis's own line ends at the first such text and its other pieces are added after every
// other entity (the slots before them stay as they were). How many pieces were added.
size_t break_axis_at_texts(vm::cad::Block &model_space, const Elevation &e);
// What keeps the elevation off its sheet: a part outside the border or over the tables, or
// texts that cannot be read (the kinds below, one for each reading of tab1_readings.h). `what`
// names the part or parts, `places` the rooms a refusal advises for each of them.
struct Misfit {
    enum class Kind {
        Outside,  // a part outside the border or over the tables
        Overlap,  // two texts nearer than the clearance
        Clash,    // a dimension's text with no clear place on its line
        Span,     // a dimension's text nearer another dimension's span than its own line
        OnPart,   // a mark on what it names
        Crossed,  // a text crossed by a line not its own (a leader through a text)
        Leaders,  // two balloon leaders crossing
        Astray,   // a mark away from what it names (a balloon away from its stack)
    };
    Kind kind;
    QString what;
    std::vector<Places> places;
    std::vector<size_t> entities;  // the model-space slots of the one or two entities it names
};
// The first misfit, in the order of the readings' table; and every misfit of the sheet.
std::optional<Misfit> sheet_misfit(const vm::cad::Block &model_space, const Elevation &e,
                                   const SheetRoom &room);
std::vector<Misfit> sheet_misfits(const vm::cad::Block &model_space, const Elevation &e,
                                  const SheetRoom &room);

}  // namespace vm::tab1
