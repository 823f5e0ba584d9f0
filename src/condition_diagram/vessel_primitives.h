#pragma once
// The drawing calls every part of the condition diagram goes through. Coordinates are
// full-size millimetres of the elevation (x 0 on the column axis, y 0 on the top tangent
// line, z 0) and pass through unchanged.
#include <QString>

#include "cad/cad.h"

namespace vm::tab1 {

vm::cad::Line *add_line(vm::cad::Block &model_space, const vm::cad::Point &start,
                        const vm::cad::Point &end, const QString &layer = QStringLiteral("设备轮廓线"));
void draw_centerline(vm::cad::Block &model_space, const vm::cad::Point &start, const vm::cad::Point &end);
void draw_dimrotatedannotation(vm::cad::Block &model_space, const vm::cad::Point &start,
                               const vm::cad::Point &end, const vm::cad::Point &text_pos, double deg);

}  // namespace vm::tab1
