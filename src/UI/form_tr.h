#pragma once
#include <QCoreApplication>

// uic would take "<module>::MainWindow" as the translation context of a namespaced form;
// the forms' texts belong to the plain "MainWindow" context (given to uic through --tr).
namespace vm {
inline QString form_tr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}
}  // namespace vm
