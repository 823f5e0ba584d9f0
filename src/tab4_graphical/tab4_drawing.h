#pragma once
// The tab-4 diagram's drawing primitives through the CAD layer: points, polylines and lines
// in mole-fraction units of model space, the staircase's corners, zoom and the unused
// scaling. Run on the diagram job's worker thread.
#include <optional>
#include <vector>

#include "cad/geom.h"
#include "tab4_graphical/tab4_solver.h"

namespace vm::cad {
class Application;
class Block;
class Document;
class Line;
class Polyline;
}  // namespace vm::cad

namespace vm::tab4 {

// One point exactly as given (three numbers: x, y, z).
vm::cad::Point fig_to_point_variant(const std::vector<double> &pt);
// x, y, z of every point in turn; only items 0 and 1 of a point are read.
std::vector<double> fig_to_points_variant(const std::vector<EquilPoint> &points, double z = 0);
// One open polyline through the points; a colour of 0 or none keeps the default.
vm::cad::Polyline *fig_draw_polyline(vm::cad::Document &doc, const std::vector<EquilPoint> &points,
                                     std::optional<int> color = std::nullopt);
vm::cad::Line *fig_draw_line(vm::cad::Document &doc, const EquilPoint &pt1, const EquilPoint &pt2,
                             std::optional<int> color = std::nullopt);
// Scales every entity of a model space about the base point (x, y, z). Nothing calls it:
// the diagram keeps the coordinates it was drawn with.
void cad_scaling(vm::cad::Block &model_space, double SCfactor,
                 const std::vector<double> &base_point);
// ZoomExtents of the application, else the ZOOM command; fails only when both fail.
void zoom_extents(vm::cad::Application &acad, vm::cad::Document &doc);

// The corners of the staircase: (xd, xd), (x0, xd), then per further stage (x of the last
// corner, yi), (xi, yi), and last (x(N-1), x(N-1)): 2N + 1 corners. Throws without a stage.
std::vector<EquilPoint> staircase_corners(const FigCalSolution &s);

}  // namespace vm::tab4
