#pragma once
// The tab-2 form object: the generated widgets and the state the handlers share.
#include <QObject>
#include <QString>

#include "UI/main_draw_tb_form.h"
#include "widgets/drawing_job.h"

namespace vm::tab2 {

// The tab-2 form object: the generated widgets of MAIN_DRAW_TB.ui under their object
// names, plus the tab's state, which every handler reaches through it.
class Tab2Form : public MAIN_DRAW_TB::Ui_MainWindow {
public:
    // Registers the compiled pictures, so the page icon resolves in setupUi.
    Tab2Form();

    // Context of every connection that calls a handler with this form: it goes with the
    // form object, so no signal reaches a handler after the form is gone.
    QObject context;

    // Outcome of the latest input check (false until the first one).
    bool tb_is_data_right = false;
    // Output path chosen in the latest save dialog; empty when none was chosen.
    QString taban_path;
    // The draw and reopen road, with the latest worker and its progress dialog.
    vm::DrawingJob job;
};

}  // namespace vm::tab2
