/*
 * Ends the program by request: the last call returns, so the caller's code runs on.
 */
#include "widgets/app.h"

#include "widgets/progress_dialog.h"
#include "core/worker.h"

#include <QCoreApplication>

namespace vm {

void exit_program(int code)
{
    ProgressDialog::close_all();
    jobs::request_stop_all();
    QCoreApplication::exit(code);
}

}  // namespace vm
