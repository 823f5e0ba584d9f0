#pragma once
// Tab 1 (process condition diagram): the form's start-up state, its wiring and the
// handlers that keep it consistent, the operation panel, the input check and the draw
// preflight. Every handler takes the form object and reads the widget states it needs
// itself; all of them run on the GUI thread. They read the form, call the pure rules
// (tab1_derived.h, tab1_check.h) or the drawing job (tab1_job.h) and write the form.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "tab1_condition_diagram/tab1_check.h"
#include "tab1_condition_diagram/tab1_form.h"
#include "widgets/resources_manager.h"

class QComboBox;
class QLineEdit;
class QSvgWidget;

namespace vm::tab1 {

// Dynamic properties recording what the tab showed, for tests and tools to read back.
using vm::kStatusIconProperty;
using vm::kSvgPathProperty;

// ---- start-up and wiring
// Start-up state and defaults. On a failure logs "错误: ..." and throws vm::ExitRequest(1).
void init_main_ui(Tab1Form &ui);
void bind_control(Tab1Form &ui);

// ---- simple field handlers (total height, automatic manhole trays)
void spinbox_np_on_value_changed(Tab1Form &ui);
void spinbox_nf_on_value_changed(Tab1Form &ui);
void combobox_hf_on_value_changed(Tab1Form &ui);
void lineedit_ht_on_text_changed(Tab1Form &ui);
void lineedit_hd_on_text_changed(Tab1Form &ui);
void lineedit_hb_on_text_changed(Tab1Form &ui);
void lineedit_h2_on_text_changed(Tab1Form &ui);
void lineedit_H1_on_text_changed(Tab1Form &ui);
void lineedit_h1_on_text_changed(Tab1Form &ui);
void spinbox_nr_on_value_changed(Tab1Form &ui);
void combobox_hr_on_value_changed(Tab1Form &ui);
void lineEdit_RK_FBU_on_changed(Tab1Form &ui);

// ---- operation panel, help buttons, clearing
void pushbutton_draw_on_clicked(Tab1Form &ui);
void pushbutton_check_on_clicked(Tab1Form &ui);
void pushbutton_opendrawpic_on_clicked(Tab1Form &ui);
void pushbutton_how_set_kfbb_on_clicked(Tab1Form &ui);
void pushButton_how_H_on_clicked(Tab1Form &ui);
void pushButton_how_tube_on_clicked(Tab1Form &ui);
void pushButton_how_taban_on_clicked(Tab1Form &ui);
void pushButton_clean_input_clicked(Tab1Form &ui);

// ---- head, manhole trays, total height
void update_ft(Tab1Form &ui);
void checkbox_sta_ft_on_clicked(Tab1Form &ui, bool checked);
std::pair<int, std::vector<int>> cal_rk_num_fbu(Tab1Form &ui);
void update_rk_num_fbu(Tab1Form &ui);
void checkbox_rksk_numfbu_on_clicked(Tab1Form &ui, bool checked);
QString cal_total_h(Tab1Form &ui);
void update_total_h(Tab1Form &ui);
void combobox_d_on_textchanged(Tab1Form &ui);
void radioButton_manhole_toggled(Tab1Form &ui);

// ---- tray sizes and wall thicknesses
void radioButton_base_lw_on_toggled(Tab1Form &ui);
void comboBox_syplx_on_textchanged(Tab1Form &ui);
void checkBox_IF_jky_toggled(Tab1Form &ui);
void checkBox_IF_no_tbcc_toggled(Tab1Form &ui);
void checkBox_IF_Wdsame_toggled(Tab1Form &ui);
void checkBox_IF_lwsame_toggled(Tab1Form &ui);
void lineEdit_Wd1_textChanged(Tab1Form &ui);
void lineEdit_Wd2_textChanged(Tab1Form &ui);
void lineEdit_lw1_textChanged(Tab1Form &ui);
void lineEdit_lw2_textChanged(Tab1Form &ui);
void checkBox_IF_no_th_toggled(Tab1Form &ui);
void checkBox_IF_Thsame_toggled(Tab1Form &ui);
void lineEdit_cylinder_th_changed(Tab1Form &ui);

// ---- nozzle rows
void setup_DN_updaters(Tab1Form &ui);
void setup_PN_updaters(Tab1Form &ui);
void setup_fllx_pn_updaters(Tab1Form &ui);
void update_mfmlx(QComboBox *fllx_combo, QComboBox *pn_combo, QComboBox *mfmlx_combo);
void update_pn(QComboBox *fllx_combo, QComboBox *pn_combo);
void update_dn(QComboBox *pn_combo, QComboBox *fllx_combo, QComboBox *dn_combo);
void update_tube(QComboBox *dn_combo, QLineEdit *tube_do_line_edit, QLineEdit *tube_th_line_edit);

// ---- davit
void update_dz_s(Tab1Form &ui);
void combobox_dz_w_on_textchanged(Tab1Form &ui);
void update_david(Tab1Form &ui);
void checkbox_if_nodz_on_clicked(Tab1Form &ui, bool checked);
void checkbox_if_autodz_on_toggled(Tab1Form &ui, bool checked);

// ---- input check
CheckInput read_check_input(Tab1Form &ui);
// The form's check, then the sheet rule's (its trial drawings), on the board. The sheet's
// choice is waited for 100 ms at most; one that takes longer goes on off the GUI thread while
// the board says so and the panel waits, and is reported when it ends.
void check_data(Tab1Form &ui);

// ---- draw preflight
// Input check, then the save dialog; `then` learns whether the drawing may start (at once, or
// once the sheet's trial drawings ended).
void check_before_draw(Tab1Form &ui, const std::function<void(bool)> &then);
void choose_savepath(Tab1Form &ui);

// ---- message board
// The local time in the asctime form, put directly in front of a line that begins with "\n".
QString time_prefix();
void append_board(Tab1Form &ui, const QString &text);

// Loads a compiled picture into an SVG widget and records its path (once: see vm::show_svg).
void load_svg(QSvgWidget *widget, const QString &path);

}  // namespace vm::tab1
