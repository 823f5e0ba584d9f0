#pragma once
// The nozzles (pipe stub, flange, mark) and the top davit of the condition diagram. They run
// on the drawing job's worker thread, touch no widget, keep no state and fail with a
// std::exception whose what() is readable UTF-8.
#include <QString>
#include <array>
#include <optional>

#include "cad/cad.h"

namespace vm::tab1 {

struct TubeSize { double DN = 0, DO = 0, Th = 0; QString PN, flange_type, mfm_type; };
struct WallSet { double cylinder_th = 0, head_th1 = 0, head_th2 = 0, skirt_th = 0; };
using Bhsj = std::optional<WallSet>;                 // empty: walls drawn without thickness
struct DavitSize { double W = 0, S = 0, L = 0, H = 0, OD = 0, Th = 0, R = 0, e = 0, l = 0, mass = 0;
                   QString No; std::array<double, 35> A{}; };   // A[0] is A1
void draw_tube_fl(vm::cad::Block &model_space, const TubeSize &tube_size, const vm::cad::Point &pos,
                  const QString &direction, const QString &tube_num, double ktbh, double offset = 0);
void draw_david(vm::cad::Block &model_space, double R, const DavitSize &david, const Bhsj &bhsj);

}  // namespace vm::tab1
