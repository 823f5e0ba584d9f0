#include "tab1_condition_diagram/tab1_job.h"

#include "cad/pacing.h"
#include "tab1_condition_diagram/tab1_worker.h"
#include "tab1_condition_diagram/tab1_handlers.h"

namespace vm::tab1 {

namespace {

DrawThread *drawing_worker(Tab1Form &ui) { return make_cad_thread(ui, ui.conditiondiagram_path); }

JobFactory<DrawThread, Tab1Form &> &factory()
{
    static JobFactory<DrawThread, Tab1Form &> f(drawing_worker);
    return f;
}

}  // namespace

DrawingJobTexts job_texts()
{
    DrawingJobTexts t;
    t.default_name = kDefaultDrawingName;
    t.filter = kDrawingFilter;
    t.template_path = kTemplatePath;
    t.draw_start_line = kDrawStartLine;
    t.failed_line = kDrawFailedLine;
    return t;
}

// ------------------------------------------------------------------ preflight

bool check_before_draw(Tab1Form &ui)
{
    check_data(ui);
    return ui.job.check_before_draw(ui.is_data_right);
}

void choose_savepath(Tab1Form &ui) { ui.job.choose_savepath(); }

// ------------------------------------------------------------------ the drawing job

CadThreadFactory set_cad_thread_factory(CadThreadFactory f) { return factory().set(std::move(f)); }

DrawThread *cad_thread(const Tab1Form &ui) { return ui.job.thread.data(); }

void start_cad_thread(Tab1Form &ui)
{
    ui.job.start(factory().make(ui), {[&ui] { on_cad_thread_start(ui); },
                                      [&ui] { on_cad_thread_draw_successed_signal(ui); },
                                      [&ui] { on_cad_thread_draw_failed_signal(ui); }});
}

void on_cad_thread_start(Tab1Form &ui) { ui.job.on_started(); }

void on_cad_thread_draw_successed_signal(Tab1Form &ui) { ui.job.on_succeeded(ui.job.texts.done_line); }

void on_cad_thread_draw_failed_signal(Tab1Form &ui) { ui.job.on_failed(kDrawFailedLine); }

// ------------------------------------------------------------------ reopening

void start_opendrawpic(Tab1Form &ui)
{
    ui.job.reopen({[&ui] { on_open_drawpic_start(ui); }, [&ui] { on_open_drawpic_open_drawpic_nofile(ui); },
                   [&ui] { on_open_drawpic_sucessed(ui); }, [&ui] { on_open_drawpic_failed(ui); }},
                  // The pauses of the CAD application: before the file is opened, and after.
                  [] { vm::cad::pace(6.0); }, [] { vm::cad::pace(3.0); });
}

void on_open_drawpic_start(Tab1Form &ui) { ui.job.on_reopen_start(); }
void on_open_drawpic_open_drawpic_nofile(Tab1Form &ui) { ui.job.on_reopen_nofile(); }
void on_open_drawpic_sucessed(Tab1Form &ui) { ui.job.on_reopen_succeeded(); }
void on_open_drawpic_failed(Tab1Form &ui) { ui.job.on_reopen_failed(); }

}  // namespace vm::tab1
