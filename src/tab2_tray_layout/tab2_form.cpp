/*
 * Wires the drawing job to the form; taban_path, declared before it, already exists.
 */
#include "tab2_tray_layout/tab2_form.h"

#include "init_resources.h"
#include "tab2_tray_layout/tab2_job.h"

namespace vm::tab2 {

Tab2Form::Tab2Form() : job(job_texts(), job_controls(*this), taban_path) { vm::init_resources(); }

}  // namespace vm::tab2
