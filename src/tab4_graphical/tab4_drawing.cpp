/*
 * Turns mole-fraction points into entities of the CAD document's model space and works out the
 * vertices of the stage staircase. The draw functions convert their points to the CAD layer's
 * coordinates first, then set a colour only where a non-zero one is given. staircase_corners gives
 * points in the form fig_draw_polyline takes.
 */
#include "tab4_graphical/tab4_drawing.h"

#include <stdexcept>

#include "cad/cad.h"

namespace vm::tab4 {

using vm::cad::Application;
using vm::cad::Document;

vm::cad::Point fig_to_point_variant(const std::vector<double> &pt)
{
    return vm::cad::Point::from(pt);
}

// Flattens the points into one list: (0.2, 0.4) and (0.5, 0.7) with z 0 become 0.2, 0.4, 0, 0.5,
// 0.7, 0.
std::vector<double> fig_to_points_variant(const std::vector<EquilPoint> &points, double z)
{
    std::vector<double> xyz;
    xyz.reserve(points.size() * 3);
    for (const EquilPoint &p : points) {
        xyz.push_back(p.first);
        xyz.push_back(p.second);
        xyz.push_back(z);
    }
    return xyz;
}

vm::cad::Polyline *fig_draw_polyline(Document &doc, const std::vector<EquilPoint> &points,
                                     std::optional<int> color)
{
    vm::cad::Block &ms = doc.ModelSpace();
    vm::cad::Polyline *pl = ms.AddPolyline(fig_to_points_variant(points));
    if (color && *color != 0)
        pl->Color(*color);
    return pl;
}

vm::cad::Line *fig_draw_line(Document &doc, const EquilPoint &pt1, const EquilPoint &pt2,
                             std::optional<int> color)
{
    vm::cad::Block &ms = doc.ModelSpace();
    const vm::cad::Point start = fig_to_point_variant({pt1.first, pt1.second, 0});
    const vm::cad::Point end = fig_to_point_variant({pt2.first, pt2.second, 0});
    vm::cad::Line *line = ms.AddLine(start, end);
    if (color && *color != 0)
        line->Color(*color);
    return line;
}

void cad_scaling(vm::cad::Block &model_space, double SCfactor,
                 const std::vector<double> &base_point)
{
    const vm::cad::Point base = vm::cad::Point::from(base_point);
    for (vm::cad::Entity *e : model_space) {
        if (e->ObjectID() != 0)
            e->ScaleEntity(base, SCfactor);
    }
}

void zoom_extents(Application &acad, Document &doc)
{
    vm::cad::pace(0.15);
    try {
        acad.ZoomExtents();
    } catch (const std::exception &) {
        // Each newline acts as Enter: first the command, then its Extents option.
        doc.SendCommand(QStringLiteral("ZOOM\nE\n"));
    }
    vm::cad::pace(0.15);
}

// With xd 0.95 and steps (0.9, 0.95) and (0.8, 0.9125) the corners are (0.95, 0.95), (0.9, 0.95),
// (0.9, 0.9125), (0.8, 0.9125) and (0.8, 0.8). The first tread takes its height from xd, not from
// the step's own y.
std::vector<EquilPoint> staircase_corners(const FigCalSolution &s)
{
    const auto &steps = s.theoretical_steps;
    // Must come before the reads of steps[0] and steps.back(), which are undefined on an empty
    // vector.
    if (steps.empty())
        throw std::out_of_range("list index out of range");
    std::vector<EquilPoint> corners;
    corners.reserve(steps.size() * 2 + 1);
    corners.emplace_back(s.xd, s.xd);
    corners.emplace_back(steps[0].first, s.xd);
    for (size_t i = 1; i < steps.size(); ++i) {
        corners.emplace_back(corners.back().first, steps[i].second);
        corners.emplace_back(steps[i].first, steps[i].second);
    }
    corners.emplace_back(steps.back().first, steps.back().first);
    return corners;
}

}  // namespace vm::tab4
