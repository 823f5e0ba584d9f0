#include "tab1_condition_diagram/tab1_job.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

#include "cad/pacing.h"
#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_worker.h"

namespace vm::tab1 {

namespace {

// The real maker: the parameter set read once, the column checked against its sheet, then
// the worker that saves at the form's drawing path.
DrawThread *make_cad_thread(Tab1Form &ui)
{
    Tab1Params params = read_tab1_params(ui);
    SheetChoice choice;
    try {
        // The check of this click found it for the same set: the memo hands it on.
        choice = ui.sheet_memo->of(condition_template(), params);
    } catch (...) {
        // A template that is missing or cannot draw the column: the worker's drawing fails
        // and reports why.
    }
    if (choice.refusal)
        throw DrawRefused(*choice.refusal);
    return new CADThread(std::move(params), ui.conditiondiagram_path, std::move(choice));
}

JobFactory<DrawThread, Tab1Form &> &factory()
{
    static JobFactory<DrawThread, Tab1Form &> f(make_cad_thread);
    return f;
}

}  // namespace

QString by_hand_line(const std::vector<QString> &texts)
{
    return texts.empty() ? QString()
                         : QStringLiteral("\n......⚠️") + by_hand_warning(texts) +
                               QStringLiteral("......");
}

DrawingJobTexts job_texts()
{
    DrawingJobTexts t;
    t.default_name = kDefaultDrawingName;
    t.filter = kDrawingFilter;
    t.template_path = kConditionTemplate;
    t.draw_start_line = kDrawStartLine;
    t.failed_line = kDrawFailedLine;
    return t;
}

DrawingJobControls job_controls(Tab1Form &ui)
{
    return {[&ui] { return ui.centralwidget->window(); },
            [&ui] { return static_cast<QObject *>(ui.centralwidget); },
            [&ui] { return ui.plainTextEdit_messageboard; },
            [&ui](int mode) { set_control_ifdisabled(ui, mode); }};
}

// ------------------------------------------------------------------ panel lock

void set_control_ifdisabled(Tab1Form &ui, int mode)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.pushButton_check, ui.pushButton_opendrawpic, ui.pushButton_draw, ui.pushButton_exit,
             ui.comboBox_sheetsize, ui.pushButton_clean_input})
        w->setDisabled(mode != 0);
}

// ------------------------------------------------------------------ the drawing job

DrawRefused::DrawRefused(const QString &reason) : std::runtime_error(reason.toStdString()) {}

QString DrawRefused::board_line() const
{
    return QStringLiteral("\n......❌绘制失败：") + reason() + QStringLiteral("......");
}

CadThreadFactory set_cad_thread_factory(CadThreadFactory f) { return factory().set(std::move(f)); }

DrawThread *cad_thread(const Tab1Form &ui) { return ui.job.thread.data(); }

void start_cad_thread(Tab1Form &ui)
{
    ui.job.start(factory().make(ui), {[&ui] { on_cad_thread_start(ui); },
                                      [&ui] { on_cad_thread_draw_successed_signal(ui); },
                                      [&ui] { on_cad_thread_draw_failed_signal(ui); }});
}

void on_cad_thread_start(Tab1Form &ui) { ui.job.on_started(); }

void on_cad_thread_draw_successed_signal(Tab1Form &ui)
{
    const auto *worker = qobject_cast<const CADThread *>(cad_thread(ui));
    ui.job.on_succeeded(ui.job.texts.done_line +
                        (worker ? by_hand_line(worker->by_hand()) : QString()));
}

void on_cad_thread_draw_failed_signal(Tab1Form &ui) { ui.job.on_failed(kDrawFailedLine); }

// ------------------------------------------------------------------ reopening

void start_opendrawpic(Tab1Form &ui)
{
    ui.job.reopen(
        {[&ui] { on_open_drawpic_start(ui); }, [&ui] { on_open_drawpic_open_drawpic_nofile(ui); },
         [&ui] { on_open_drawpic_sucessed(ui); }, [&ui] { on_open_drawpic_failed(ui); }},
        // The pauses of the CAD application: before the file is opened, and after.
        [] { vm::cad::pace(6.0); }, [] { vm::cad::pace(3.0); });
}

void on_open_drawpic_start(Tab1Form &ui) { ui.job.on_reopen_start(); }
void on_open_drawpic_open_drawpic_nofile(Tab1Form &ui) { ui.job.on_reopen_nofile(); }
void on_open_drawpic_sucessed(Tab1Form &ui) { ui.job.on_reopen_succeeded(); }
void on_open_drawpic_failed(Tab1Form &ui) { ui.job.on_reopen_failed(); }

}  // namespace vm::tab1
