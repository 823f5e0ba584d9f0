#pragma once
// One renderer for the drawings: it walks a document (into block references under their
// placement) and draws every entity with QPainter, for PNG pictures and PDF plots. Line
// types cost what a stroke's length on the sheet asks, however many elements they hold:
// elements below a device pixel are drawn solid, and dashing is capped per stroke.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

#include "cad/geom.h"

class QPainter;

namespace vm::cad {

class ChainPlaces;
class Document;
class Entity;

struct PlotOptions {
    bool monochrome = false;  // everything black ("monochrome.ctb")
    bool lineweights = true;  // pens follow the line weights
    bool linetypes = true;    // dashed line types dashed (else every line drawn solid)
    int rotation = 0;         // quarter turns
    bool use_limits = false;  // the drawing limits instead of the extents
    bool center = true;
    QColor background = Qt::white;
    // Entities one picture or plot may draw, counted through block references: nesting
    // that multiplies past it fails with CadError instead of drawing for ever.
    size_t max_entities = 2'000'000;
};

// An entity as the renderer draws it: where its block references put it, what ByBlock
// means there, and the model-space slot it is drawn under (its own, or its reference's).
struct DrawnLeaf {
    const Entity *entity;
    Affine placement;
    int by_color, by_lt;
    size_t top;
};
// What of a leaf to draw: its lines, arcs and arrowheads; its text.
enum : int { InkStrokes = 1, InkText = 2 };
// Every leaf of the model space a picture draws (visible layers, references expanded), in
// drawing order. Fails with CadError as draw_document does.
std::vector<DrawnLeaf> drawn_leaves(const Document &doc, const PlotOptions &o);
// Draws only those leaves, and of them only the ink asked for, as draw_document would.
void draw_leaves(QPainter &p, const Document &doc, const Box &window, const QRectF &target,
                 double device_per_mm, const PlotOptions &o,
                 const std::vector<const DrawnLeaf *> &leaves, int ink, ChainPlaces &places);

// The RGB colour of a colour index on a white sheet (7 is black there).
QColor aci_color(int aci);
// Draws the window (model units) of the document into target (device units, y down).
// Fails with CadError past o.max_entities or on a cycle of block references.
void draw_document(QPainter &p, const Document &doc, const Box &window, const QRectF &target,
                   double device_per_mm, const PlotOptions &o);
// The window that a plot or picture shows: limits or extents with a small margin.
Box plot_window(const Document &doc, bool use_limits);
QImage render_image(const Document &doc, const QSize &size, const PlotOptions &o = PlotOptions());
// Written completely or not at all; false with the reason in *why.
bool save_png(const Document &doc, const QString &path, const QSize &size,
              const PlotOptions &o = PlotOptions(), QString *why = nullptr);
// PDF on the smallest ISO sheet (A4…A0) that holds the window at full size, scaled to fit.
bool plot_pdf(const Document &doc, const QString &path, const PlotOptions &o,
              QString *why = nullptr);

}  // namespace vm::cad
