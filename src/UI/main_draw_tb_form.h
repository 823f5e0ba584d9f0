#pragma once
// The tab-2 form class MAIN_DRAW_TB::Ui_MainWindow. Include this header (or
// tab2_tray_layout/tab2_form.h) instead of "ui_MAIN_DRAW_TB.h": a direct include would make the
// including library's AUTOUIC compile the form again without the --tr option set here.
#include "ui_MAIN_DRAW_TB.h"
