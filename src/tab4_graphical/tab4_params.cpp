/*
 * Gathers the six numbers of the form and the equilibrium points into one FigParams. on_cal_start
 * calls it only after check_data has passed, so the texts are known to be numbers.
 */
#include "tab4_graphical/tab4_params.h"

#include "core/textnum.h"
#include "ui_fig_stage_ui.h"

namespace vm::tab4 {

FigParams fig_params_from_form(const fig_stage_ui::Ui_MainWindow &ui, EquilData equil_data)
{
    FigParams p;
    p.xd = vm::to_float(ui.fig_lineEdit_XD_LK->text());
    p.xw = vm::to_float(ui.fig_lineEdit_XW_LK->text());
    p.equil_data = std::move(equil_data);
    p.distill_k = vm::to_float(ui.fig_lineEdit_distill_k->text());
    p.distill_b = vm::to_float(ui.fig_lineEdit_distill_b->text());
    p.strip_k = vm::to_float(ui.fig_lineEdit_stripping_k->text());
    p.strip_b = vm::to_float(ui.fig_lineEdit_stripping_b->text());
    return p;
}

}  // namespace vm::tab4
