/*
 * Tears down open progress dialogs and asks jobs to stop before ending the event loop.
 */
#include "shell/core/app.h"

#include "shell/core/progress_dialog.h"
#include "shell/core/worker.h"

#include <QCoreApplication>

namespace vm {

void exit_program(int code)
{
    ProgressDialog::close_all();
    jobs::request_stop_all();
    QCoreApplication::exit(code);
}

}  // namespace vm
