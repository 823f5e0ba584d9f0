#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "UI/main_draw_tb_form.h"
#include "widgets/progress_dialog.h"

namespace vm::tray {

// The tab-2 form object: the generated widgets of MAIN_DRAW_TB.ui under their object
// names, plus the progress dialog of the latest tray drawing job.
class TbForm : public MAIN_DRAW_TB::Ui_MainWindow
{
public:
    // Registers the compiled pictures, so the page icon resolves in setupUi.
    TbForm();

    // Null until the first drawing job is started; afterwards that job's dialog.
    QPointer<vm::ProgressDialog> progress_dialog;

    // Context of every connection that calls a handler with this form: it goes with the
    // form object, so no signal reaches a handler after the form is gone.
    QObject context;
};

}  // namespace vm::tray
