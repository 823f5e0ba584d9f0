#pragma once
// The drawing templates the drawing jobs open, built from code.
#include <QDir>

namespace vm::cad {
class Document;
}

namespace templates {

// Tab 1: "c - COPY.dxf" — sheets c1…c3 with the title block and the nozzle table, the
// notes block qzt, the tray blocks and the dimension styles qz1-20 … qz1-100.
void build_condition(vm::cad::Document &doc);
// Tab 2: "c-tb.dxf" — sheets TBC1…TBC4 and the dimension styles tb1-2 … tb1-70.
void build_tray(vm::cad::Document &doc);
// Tab 4: "fig.dxf" — the unit square of the x–y diagram.
void build_fig(vm::cad::Document &doc);
void write_all(const QDir &dir);

}  // namespace templates
