#pragma once
// The nozzles (pipe stub, flange, mark) and the top davit of the condition diagram. They run
// on the drawing job's worker thread, touch no widget, keep no state and fail with a
// std::exception whose what() is readable UTF-8.
#include <QString>
#include <array>
#include <optional>

#include "cad/cad.h"

namespace vm::tab1 {

// One nozzle as its form row gives it: nominal diameter, the pipe's outside diameter and
// wall, the nominal pressure as text, the flange type ("PL", "SO") and the sealing face.
struct FlangedNozzle {
    double DN = 0, DO = 0, Th = 0;
    QString PN, flange_type, mfm_type;
    bool operator==(const FlangedNozzle &) const = default;
};
// The walls of shell, upper and lower head and skirt; a drawing without them (an empty
// std::optional) draws every wall as a single line.
struct WallThicknesses {
    double cylinder_th = 0, head_th1 = 0, head_th2 = 0, skirt_th = 0;
    bool operator==(const WallThicknesses &) const = default;
};
struct DavitSize {
    double W = 0, S = 0, L = 0, H = 0, OD = 0, Th = 0, R = 0, e = 0, l = 0, mass = 0;
    QString No;
    std::array<double, 35> A{};  // A[0] is A1
    bool operator==(const DavitSize &) const = default;
};
void draw_tube_fl(vm::cad::Block &model_space, const FlangedNozzle &tube_size,
                  const vm::cad::Point &pos, const QString &direction, const QString &tube_num,
                  double ktbh, double offset = 0);
void draw_david(vm::cad::Block &model_space, double R, const DavitSize &david,
                const std::optional<WallThicknesses> &bhsj);

}  // namespace vm::tab1
