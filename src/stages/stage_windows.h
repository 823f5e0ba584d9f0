#pragma once
// What the calculation tabs' windows share: their buttons switched by mode and the
// "退出" buttons' action.
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace vm::stages {

// Mode 0 enables the controls, any other mode disables them.
void set_btn_is_disable(std::initializer_list<QWidget *> controls, int mode);

// What "退出" does: by default it ends the program with the code (vm::exit_program);
// tests replace it. An empty handler restores the default; the previous one is returned.
using ExitHandler = std::function<void(int)>;
ExitHandler set_exit_handler(ExitHandler handler);
void exit_with(int code);

}  // namespace vm::stages
