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
void tb_check_data(TbForm &ui);
void tb_pushbutton_check_on_clicked(TbForm &ui);

// ---- downcomer width and weir length
void update_tb_lineEdit_lw_BI_D(TbForm &ui);
void update_wd(TbForm &ui);
void update_lw(TbForm &ui);
void on_D_changed(TbForm &ui);
void on_lw_chanded(TbForm &ui);
void on_wd_chanded(TbForm &ui);
void on_base_lw_clicked(TbForm &ui);
void on_base_wd_clicked(TbForm &ui);

// ---- tray division, zone pictures, tab-bar style
void on_if_auto_tbfk_clicked(TbForm &ui);
void update_tb_fenkuaishu(TbForm &ui);
void update_tb_svg(TbForm &ui);
void update_tb_tabWidget_font(TbForm &ui);

// ---- hole-pattern fields, calming-zone widths, clearing
void on_hole_layout_changed(TbForm &ui);
void on_if_auto_ws_same_clicked(TbForm &ui);
void on_yly_frt_Ws_changed(TbForm &ui);
void tb_clean_input(TbForm &ui);

// ---- draw preflight: the input check, then the save dialog; true when the drawing may start
bool tb_check_before_draw(TbForm &ui);
void tb_choose_savepath(TbForm &ui);

// ---- operation panel (its lock, tb_set_control_ifdisabled, is the job's: tab2_job.h)
void tb_pushbutton_draw_on_clicked(TbForm &ui);
void tb_pushbutton_opendrawpic_on_clicked(TbForm &ui);

// The local time that begins a board block (asctime form, no line end).
QString board_time();

}  // namespace vm::tab2
