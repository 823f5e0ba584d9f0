#pragma once
// Tab 2 (tray layout): the shared state of the tab and the handlers that keep its form
// consistent. Every handler takes the tab's form object and reads the widget states it
// needs itself; they run on the GUI thread only.
#include <QtCore/QString>

#include "core/logging.h"
#include "widgets/resources_manager.h"
#include "tab2_tray_layout/tab2_form.h"
#include "tab2_tray_layout/tab2_holes.h"

namespace vm::tray {

// Dynamic properties recording what the tab showed, for tests and tools to read back.
using vm::kStatusIconProperty;
using vm::kSvgPathProperty;

// The tab's logger "module_tb"; its records go through the process-wide log.
vm::log::Logger &logger();

// Texts that are also values.
inline const QString kOnePiece = QStringLiteral("整块式");
inline const QString kNoRealRoot = QStringLiteral("无实数解");

// Style sheet of the inner tab bar, exactly as the tab has always used it.
inline const QString kTabBarStyle = QStringLiteral(
    "QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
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

// ---- operation panel
// Disables (mode != 0) or enables (mode == 0) the six action controls.
void tb_set_control_ifdisabled(TbForm &ui, int mode);
void tb_pushbutton_draw_on_clicked(TbForm &ui);
void tb_pushbutton_opendrawpic_on_clicked(TbForm &ui);

// The local time that begins a board block (asctime form, no line end).
QString board_time();

}  // namespace vm::tray
