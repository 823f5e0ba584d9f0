#pragma once
#include <QtCore/QCoreApplication>

// uic would use "MAIN_DRAW_TB::MainWindow" as the translation context of the tab-2 form;
// its texts belong to the plain "MainWindow" context (given to uic through --tr).
inline QString main_draw_tb_tr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}
