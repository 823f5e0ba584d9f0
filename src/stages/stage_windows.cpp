/*
 * Helpers for window buttons, save checks and exit, the last through one handler shared by the
 * whole process: set_exit_handler swaps it and exit_with reads it at each call.
 */
#include "stages/stage_windows.h"

#include <QPlainTextEdit>

#include <utility>

#include "core/textnum.h"
#include "widgets/app.h"

namespace vm::stages {

namespace {
ExitHandler &handler()
{
    static ExitHandler h;
    return h;
}
}  // namespace

void set_btn_is_disable(std::initializer_list<QWidget *> controls, int mode)
{
    for (QWidget *w : controls)
        w->setDisabled(mode != 0);
}

bool ready_to_write(const std::optional<QString> &path, bool has_result, QPlainTextEdit *display,
                    const QString &no_result_line, bool stamped)
{
    if (!path || path->isEmpty())
        return false;
    if (!has_result) {
        // The display is used only here, so it must be non-null whenever a path comes without a
        // result.
        display->appendPlainText(stamped ? vm::asctime_now() + no_result_line : no_result_line);
        return false;
    }
    return true;
}

ExitHandler set_exit_handler(ExitHandler h) { return std::exchange(handler(), std::move(h)); }

void exit_with(int code)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (handler())
        handler()(code);
    else
        vm::exit_program(code);
}

}  // namespace vm::stages
