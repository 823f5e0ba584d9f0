#pragma once
// The tab-3 input check, free of widgets: the eight texts of the form in, the problems out
// in the order the display numbers them.
#include <QString>

#include "core/problems.h"

namespace vm::tab3 {

// The form's texts as typed: the three compositions, the relative volatility and the
// slopes and intercepts of the two operating lines.
struct Tab3Inputs {
    QString xf, xd, xw, alpha;
    QString distill_k, distill_b, strip_k, strip_b;
};

// Every problem of the inputs; none when the solver may step them.
vm::Problems check_tab3(const Tab3Inputs &in);

}  // namespace vm::tab3
