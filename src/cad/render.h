#pragma once
// One renderer for the drawings: it walks a document (into block references under their
// placement) and draws every entity with QPainter, for PNG pictures and PDF plots. Line
// types cost what a stroke's length on the sheet asks, however many elements they hold:
// elements below a device pixel are drawn solid, and dashing is capped per stroke.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "cad/geom.h"

class QPainter;

namespace vm::cad {

class Document;

struct PlotOptions {
    bool monochrome = false;  // everything black ("monochrome.ctb")
    bool lineweights = true;  // pens follow the line weights
    int rotation = 0;         // quarter turns
    bool use_limits = false;  // the drawing limits instead of the extents
    bool center = true;
    QColor background = Qt::white;
    // Entities one picture or plot may draw, counted through block references: nesting
    // that multiplies past it fails with CadError instead of drawing for ever.
    size_t max_entities = 2'000'000;
};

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
