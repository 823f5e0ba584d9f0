#pragma once
#include <QtCore/QCoreApplication>

// uic would take "idrt_way_caltheoN::MainWindow" as the translation context of the tab-5
// form; its texts belong to the plain "MainWindow" context (set through uic's --tr).
inline QString idrt_way_caltheoN_tr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}
