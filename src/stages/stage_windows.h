#pragma once
// What the calculation tabs' windows share: their buttons switched by mode, the start of
// their save handlers and the "退出" buttons' action.
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QPlainTextEdit;

namespace vm::stages {

// Mode 0 enables the controls, any other mode disables them.
void set_btn_is_disable(std::initializer_list<QWidget *> controls, int mode);

// Whether a save handler goes on once its dialog has run: a path was chosen and there is a
// result to write. Without a path nothing more is said; without a result the display gets
// the no-result line, after the local time when stamped.
bool ready_to_write(const std::optional<QString> &path, bool has_result, QPlainTextEdit *display,
                    const QString &no_result_line, bool stamped);

// What "退出" does: by default it ends the program with the code (vm::exit_program);
// tests replace it. An empty handler restores the default; the previous one is returned.
using ExitHandler = std::function<void(int)>;
ExitHandler set_exit_handler(ExitHandler handler);
void exit_with(int code);

}  // namespace vm::stages
