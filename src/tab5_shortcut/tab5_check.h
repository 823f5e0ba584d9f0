#pragma once
// The tab-5 input check, free of widgets: the form's texts in, the problems out in the order
// the display numbers them.
#include <QString>

#include "core/problems.h"

namespace vm::tab5 {

// The form's texts as typed: the six inputs, the Gilliland X and Y boxes, and whether Y is
// given by hand.
struct Tab5Inputs {
    QString xf, xd, xw, alpha, q, r_vs_rmin;
    QString jll_x, jll_y;
    bool manual = false;
};

// Every problem of the inputs. Silent (report false), as the live recompute checks, the
// rules of the two Gilliland boxes are left out.
vm::Problems check_tab5(const Tab5Inputs &in, bool report);

}  // namespace vm::tab5
