#include "stages/stage_windows.h"

#include <utility>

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

ExitHandler set_exit_handler(ExitHandler h) { return std::exchange(handler(), std::move(h)); }

void exit_with(int code)
{
    if (handler())
        handler()(code);
    else
        vm::exit_program(code);
}

}  // namespace vm::stages
