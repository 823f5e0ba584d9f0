#pragma once
#include <QtCore/QCoreApplication>

// uic would take "MAIN_DRAW::MainWindow" as the translation context of the tab-1 form;
// its texts belong to the plain "MainWindow" context (set through uic's --tr).
inline QString main_draw_tr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}
