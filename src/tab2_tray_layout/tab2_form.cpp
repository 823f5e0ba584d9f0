#include "tab2_tray_layout/tab2_form.h"

#include "init_resources.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_job.h"

namespace vm::tray {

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
