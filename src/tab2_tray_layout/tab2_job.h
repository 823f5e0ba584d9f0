#pragma once
// Tab 2 on the shared drawing-job road: what the tab hands vm::DrawingJob (its texts, its
// controls with the operation panel lock, the worker's maker), the start of the worker and
// its result handlers, and the reopening of the saved drawing. The workers report through
// their signals only; every function here runs on the GUI thread. The tab's state lives in
// its form object.
#include <QString>

#include <functional>

#include "tab2_tray_layout/tab2_form.h"
#include "tab2_tray_layout/tab2_worker.h"
#include "widgets/drawing_job.h"

namespace vm::tab2 {

// The texts tab 2 gives the drawing-job road.
vm::DrawingJobTexts job_texts();
// The form's parts the road reaches: the window, the signal context, the board, the panel lock.
vm::DrawingJobControls job_controls(Tab2Form &ui);

// ---- operation panel lock
// Disables (mode != 0) or enables (mode == 0) the six action controls.
void tb_set_control_ifdisabled(Tab2Form &ui, int mode);

// ---- workers

// Creates the drawing worker of one job: the tray drawing job (TrayDrawingJob) unless a
// test has put another maker in its place.
using CadThreadFactory = std::function<tbCADThread *(const TrayDrawParams &)>;
CadThreadFactory set_cad_thread_factory(CadThreadFactory factory);  // empty restores the default

// Reopens the saved drawing with the desktop's default application.
using tbOPENDRAWPIC = vm::OpenDrawingThread;

// The workers of the latest jobs, while they exist: a worker is handed to vm::jobs, which
// deletes it once its thread has finished.
tbCADThread *tb_cad_thread(const Tab2Form &ui);
tbOPENDRAWPIC *tb_opendrawpic(const Tab2Form &ui);

// ---- the drawing job
// Reads the parameter set from the form (throws vm::CalcError before any worker exists when
// a field does not convert), makes the worker and starts it on the road.
void tb_start_cad_thread(Tab2Form &ui);
void tb_on_cad_thread_start(Tab2Form &ui);
void tb_on_cad_thread_draw_successed_signal(Tab2Form &ui, int holes);
void tb_on_cad_thread_draw_failed_signal(Tab2Form &ui);
// The draw road ended with an error instead of an answer: board line, log, idle.
void report_draw_start_failure(Tab2Form &ui, const QString &error);

// ---- reopening the drawing
void tb_start_opendrawpic(Tab2Form &ui);
void tb_on_open_drawpic_start(Tab2Form &ui);
void tb_on_open_drawpic_open_drawpic_nofile(Tab2Form &ui);
void tb_on_open_drawpic_sucessed(Tab2Form &ui);
void tb_on_open_drawpic_failed(Tab2Form &ui);

}  // namespace vm::tab2
