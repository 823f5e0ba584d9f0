#pragma once
// The worked example of tab 4 and the run that never reaches xw, shared by the tab-4 tests.
#include "tab4_graphical/tab4_solver.h"

namespace tab4_test {

// Table (0,0) (0.1,0.3) (0.3,0.6) (0.6,0.85) (1,1); xd 0.95, xw 0.05; lines 0.6/0.38 and
// 1.5/-0.025: xe 0.45, ye 0.65, eight pairs, 3 rectifying and 4 stripping stages.
inline vm::tab4::FigParams worked()
{
    vm::tab4::FigParams p;
    p.xd = 0.95;
    p.xw = 0.05;
    p.equil_data = {{0, 0}, {0.1, 0.3}, {0.3, 0.6}, {0.6, 0.85}, {1, 1}};
    p.distill_k = 0.6;
    p.distill_b = 0.38;
    p.strip_k = 1.5;
    p.strip_b = -0.025;
    return p;
}

// The texts of the same example as typed into the form (the table without its corners).
inline const char *const kWorkedX[] = {"0.1", "0.3", "0.6"};
inline const char *const kWorkedY[] = {"0.3", "0.6", "0.85"};
inline const char *const kWorkedFields[] = {"0.95", "0.05", "0.6", "0.38", "1.5", "-0.025"};

// The stripping line meets the curve's kink at (0.45, 0.625) between table points: it passes
// the check, and the stepping creeps towards the meeting point for ever.
inline vm::tab4::FigParams tangent()
{
    vm::tab4::FigParams p;
    p.xd = 0.95;
    p.xw = 0.05;
    p.equil_data = {{0, 0}, {0.3, 0.5}, {0.6, 0.75}, {1, 1}};
    p.distill_k = 0.65;
    p.distill_b = 0.3325;
    p.strip_k = 1.4375;
    p.strip_b = -0.021875;
    return p;
}
inline const char *const kTangentX[] = {"0", "0.3", "0.6", "1"};
inline const char *const kTangentY[] = {"0", "0.5", "0.75", "1"};
inline const char *const kTangentFields[] = {"0.95",   "0.05",   "0.65",
                                             "0.3325", "1.4375", "-0.021875"};

}  // namespace tab4_test
