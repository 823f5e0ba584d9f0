#pragma once
// The start of the look-only picture programs (not tests): the output folder, the icon
// theme and the program's own font, as the program's start-up sets them.
#include <QApplication>
#include <QDir>
#include <QString>

#include "core/atomic_file.h"
#include "shell/startup.h"
#include "widgets/resources_manager.h"

namespace vm_test {

// The folder given as the first argument (else the working folder), made absolute and created.
inline QString start_picture_program(QApplication &app, int argc, char **argv)
{
    vm::ignore_file_size_signal();
    const QString out =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath();
    QDir().mkpath(out);
    vm::setup_icon_theme();
    vm::shell::set_font(app);
    return out;
}

}  // namespace vm_test
