#pragma once
// The tray blocks "偶数板" and "奇数板" of the condition template, which the elevation inserts
// when no tray sizes are given. One place for their shape: the template tool writes them
// into the template, the clearance rule into its sketches (tab1_clearances.h). Header only,
// on the drawing layer alone, so that the template tool can use it.
#include <QString>

#include "cad/cad.h"

namespace vm::tab1 {

// One tray in a 10 × 10 box, inserted with the scales int(D/10) and int(HT/10): the base
// point on the wall at deck level, x 0 → 10 away from the wall (dir +1) or 0 → −10 (dir −1),
// y 0 down to −10 (the next tray).
inline void add_tray_block(vm::cad::Document &doc, const QString &name, double dir)
{
    using vm::cad::Point;
    vm::cad::Block &b = doc.Blocks().Add(Point(0, 0), name);
    auto line = [&](double x0, double y0, double x1, double y1) {
        b.AddLine(Point(dir * x0, y0), Point(dir * x1, y1))->Layer(QStringLiteral("设备轮廓线"));
    };
    const double outlet = 8.5;      // the downcomer takes the last 15 % of the diameter
    line(0, 0, outlet, 0);          // deck
    line(outlet, 0, outlet, 1.1);   // outlet weir
    line(outlet, 0, outlet, -9.0);  // downcomer apron, clearance above the next tray
}

inline void add_tray_blocks(vm::cad::Document &doc)
{
    add_tray_block(doc, QStringLiteral("偶数板"), 1);
    add_tray_block(doc, QStringLiteral("奇数板"), -1);
}

}  // namespace vm::tab1
