#include "condition_diagram/vessel_primitives.h"

namespace vm::tab1 {

// Nothing here catches: a refused point or a missing layer ends the caller's drawing, and
// what was drawn before stays in the document.

vm::cad::Line *add_line(vm::cad::Block &model_space, const vm::cad::Point &start,
                        const vm::cad::Point &end, const QString &layer)
{
    vm::cad::Line *l = model_space.AddLine(start, end);
    l->Layer(layer);
    return l;
}

void draw_centerline(vm::cad::Block &model_space, const vm::cad::Point &start, const vm::cad::Point &end)
{
    add_line(model_space, start, end, QStringLiteral("中心线"));
}

void draw_dimrotatedannotation(vm::cad::Block &model_space, const vm::cad::Point &start,
                               const vm::cad::Point &end, const vm::cad::Point &text_pos, double deg)
{
    // deg is the rotation in radians, handed on unchanged.
    vm::cad::DimRotated *dim = model_space.AddDimRotated(start, end, text_pos, deg);
    dim->Layer(QStringLiteral("标注"));
}

}  // namespace vm::tab1
