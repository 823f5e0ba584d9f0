/*
 * Connects the form's drawing job to its texts, widgets and save path, then registers the
 * pictures.
 */
#include "tray_layout/tb_form.h"

#include "init_resources.h"
#include "tray_layout/module_tb.h"
#include "tray_layout/tb_jobs.h"

namespace vm::tray {

// The job gets lambdas because the widgets exist only after setupUi.
TbForm::TbForm()
    : job(tb_job_texts(),
          vm::DrawingJobControls{[this] { return centralwidget->window(); }, [this] { return &context; },
                                 [this] { return tb_plainTextEdit_messageboard; },
                                 [this](int mode) { tb_set_control_ifdisabled(*this, mode); }},
          taban_path)
{
    vm::init_resources();
}

}  // namespace vm::tray
