#pragma once
// The graphical-solution parameter set of tab 4: what the solve reads from the form and the
// accepted equilibrium table, and from which the solver is built. The diagram worker takes
// the stepped solver, with the drawing path and the PDF choice, by value.
#include <utility>
#include <vector>

namespace fig_stage_ui {
class Ui_MainWindow;
}

namespace vm::tab4 {

// (x, y) light-component mole fractions of liquid and vapour, in table column order.
using EquilPoint = std::pair<double, double>;
using EquilData = std::vector<EquilPoint>;

struct FigParams {
    double xd = 0;
    double xw = 0;
    EquilData equil_data;
    double distill_k = 0;
    double distill_b = 0;
    double strip_k = 0;
    double strip_b = 0;
};

// The parameter set of the form's texts (they passed the input check) and the equilibrium
// data the check accepted.
FigParams fig_params_from_form(const fig_stage_ui::Ui_MainWindow &ui, EquilData equil_data);

}  // namespace vm::tab4
