#pragma once
// The reduced tray drawing on its sheet: dimension texts high enough to read on paper, and
// each dimension's text where it reads as its own, crossed by no line but its dimension's
// own, off the hole field, off the other texts and the title block. Lengths are sheet
// millimetres, the tray centre at the origin.
#include <QString>

#include "cad/geom.h"

namespace vm::cad {
class Block;
class Document;
struct DimStyle;
}  // namespace vm::cad

namespace vm::tab2 {

// The least height of a text on paper, in sheet millimetres.
inline constexpr double kLeastTextHeight = 2.5;

// The dimensions' text height on the sheet: the sheet's own (tb_choose_text_height), raised
// to kLeastTextHeight where that is less.
double legible_text_height(const QString &sheetsize);
// The style's text gap and arrows grow with its texts: in the ratio text_height bears to the
// sheet's own height, when that is more than 1.
void follow_text_height(vm::cad::DimStyle &style, double sheet_height, double text_height);

// The sheet as the reduced tray meets it: the border (the heavy frame) and the box of the
// title block, from the sheet's frame block ("TBC1" … "TBC4") where the title block goes
// at that factor.
struct TraySheet {
    vm::cad::Box border, title;
};
TraySheet tray_sheet(const vm::cad::Document &doc, const QString &sheetsize, int SCfactor);

// The zones of the reduced tray: holes stand only inside the perforable circle between the
// two calming-zone lines (x from left to right); the tray's circle bounds it all.
struct TrayZones {
    double left = 0, right = 0, perforable = 0, tray = 0;
};
TrayZones tray_zones(double D, double Wc, double Wd, double Ws1, double Ws2, int SCfactor);

// Moves the texts of the dimensions of the reduced outline, one after the other in the order
// they were drawn, each keeping its place when that reads, else taking the nearest place
// that does: along its own span, then beyond an extension line on its dimension line
// extended, then off the line with a short leader (two lines of the drawing, from the middle
// of the dimension line into the text's near side). A place reads when the text stays inside
// the border and off the title block, no line, arc or circle but its dimension's own comes
// near it, it keeps off the hole field and the texts placed before it, what it adds (the
// dimension line run on under it, its leader) crosses no other text and keeps off the holes,
// and it reads as its own: on its line nearer its own span than any other, with a leader
// outside the tray and a text height off every other dimension line. True when every text
// found such a place.
bool arrange_texts(vm::cad::Block &model_space, const TraySheet &sheet, const TrayZones &zones);

}  // namespace vm::tab2
