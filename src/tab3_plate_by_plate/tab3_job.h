#pragma once
// The two outputs of a finished tab-3 calculation: the staircase picture (a PNG handed to the
// picture viewer, CalSolution::plot_curve) and the Word report (CalSolution::write_to_docx),
// both declared with the solver; here the figure they draw from.
#include "tab3_plate_by_plate/tab3_solver.h"

#include <vector>

namespace vm::stages {
class OffscreenFigure;
}  // namespace vm::stages

namespace vm::tab3 {

// The figure of the staircase picture, drawn but not saved (for the picture and its tests).
void draw_staircase(const CalSolution &s, stages::OffscreenFigure &figure);

// 100 evenly spaced values from a to b, both ends included.
std::vector<double> linspace(double a, double b, int count = 100);

}  // namespace vm::tab3
