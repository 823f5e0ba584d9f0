#pragma once
// Nozzle pipe sizes: nominal diameter DN -> outside diameter and wall thickness (mm).
#include <QString>
#include <vector>

namespace vm::tab1 {

struct PipeSize {
    int dn;
    // Display forms as the form shows them: "273.0" keeps its ".0", "457" has none.
    QString outside_diameter;
    QString wall_thickness;
};

// All 29 rows, DN 10 to 2000, in ascending order.
const std::vector<PipeSize> &tube_def_db();
// The row of a DN compared as a number ("300" and "300.0" find the same row), or nullptr.
const PipeSize *pipe_size(double dn);

}  // namespace vm::tab1
