#pragma once
// Tab 2 (tray layout): the handlers of the form. Every handler takes the tab's form object and
// reads the widget states it needs itself; all of them run on the GUI thread. They read the
// form, call the pure check (tab2_check.h) or the drawing job (tab2_job.h) and write the form.
#include <QString>

#include "tab2_tray_layout/tab2_form.h"
#include "widgets/resources_manager.h"

namespace vm::tab2 {

// Dynamic properties recording what the tab showed, for tests and tools to read back.
using vm::kStatusIconProperty;
using vm::kSvgPathProperty;

// The text of a derived length that has no real value.
inline const QString kNoRealRoot = QStringLiteral("无实数解");

// Style sheet of the inner tab bar, exactly as the tab has always used it.
inline const QString kTabBarStyle =
    QStringLiteral("QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
                   "QTabBar::tab:selected { font-size: 13px; font-weight: bold; }");

// ---- input check
void tb_check_data(Tab2Form &ui);
void tb_pushbutton_check_on_clicked(Tab2Form &ui);

// ---- downcomer width and weir length
void update_tb_lineEdit_lw_BI_D(Tab2Form &ui);
void update_wd(Tab2Form &ui);
void update_lw(Tab2Form &ui);
void on_D_changed(Tab2Form &ui);
void on_lw_chanded(Tab2Form &ui);
void on_wd_chanded(Tab2Form &ui);
void on_base_lw_clicked(Tab2Form &ui);
void on_base_wd_clicked(Tab2Form &ui);

// ---- tray division, zone pictures, tab-bar style
void on_if_auto_tbfk_clicked(Tab2Form &ui);
void update_tb_fenkuaishu(Tab2Form &ui);
void update_tb_svg(Tab2Form &ui);
void update_tb_tabWidget_font(Tab2Form &ui);

// ---- hole-pattern fields, calming-zone widths, clearing
void on_hole_layout_changed(Tab2Form &ui);
void on_if_auto_ws_same_clicked(Tab2Form &ui);
void on_yly_frt_Ws_changed(Tab2Form &ui);
void tb_clean_input(Tab2Form &ui);

// ---- draw preflight: the input check, then the save dialog; true when the drawing may start
bool tb_check_before_draw(Tab2Form &ui);
void tb_choose_savepath(Tab2Form &ui);

// ---- operation panel (its lock, tb_set_control_ifdisabled, is the job's: tab2_job.h)
void tb_pushbutton_draw_on_clicked(Tab2Form &ui);
void tb_pushbutton_opendrawpic_on_clicked(Tab2Form &ui);

// The local time that begins a board block (asctime form, no line end).
QString board_time();

}  // namespace vm::tab2
