#pragma once
// A drawing read as a draftsman reads the printed sheet: by its pixels. Each text is drawn
// alone by the renderer, and everything else apart, at a print resolution; a text is taken
// as its ink with the gaps between its glyphs (its ink's convex hull), so that a line between
// two digits still runs through the number. A text that ink of a line, arc, arrowhead or
// leader not its own touches is a finding, and so are two texts nearer than a clearance. A text's own lines are those of the
// entity that draws it: a dimension's text and its dimension's lines, a balloon's number and
// its leader with its landing. Lines are read solid, whatever their line type, so that a
// dashed centre line through a text is found whatever its gaps. Lengths are the drawing's
// units taken as sheet millimetres (the reduced drawings of tabs 1 and 2 are drawn so).
#include <QString>
#include <vector>

#include "cad/geom.h"

namespace vm::cad {

class Document;
class Entity;

struct InkOptions {
    double dpi = 300;      // pixels per inch on paper
    double near_mm = 0.2;  // two texts' inks at most this far apart are a finding
};

struct InkFinding {
    enum class Kind {
        LineOnText,  // a line not its own touches the text
        TextsNear,   // two texts within near_mm of one another
    };
    Kind kind;
    // The model-space slots the two are drawn under (a block reference's for its contents).
    size_t text_slot = 0, other_slot = 0;
    const Entity *text = nullptr, *other = nullptr;
    QString text_string, other_string;  // the plain texts (the other's when it is a text)
    Point at;                           // the middle of the text's ink
};

// The findings of the model space, texts in drawing order. Fails with CadError where the
// renderer would (a cycle of references, a drawing past the renderer's bound).
std::vector<InkFinding> read_ink(const Document &doc, const InkOptions &o = InkOptions());

// A line of a report: what touches what, and where.
QString describe(const InkFinding &f);

}  // namespace vm::cad
