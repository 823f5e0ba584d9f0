/*
 * Runs the drawing and reopening jobs of the tab from its form. check_before_draw validates the
 * data and asks for a save path, then start_cad_thread gets a worker from a replaceable factory,
 * and the worker's signals lead to handlers that write to the message board and switch the
 * controls. Both jobs take their file from conditiondiagram_path, so the path must be chosen
 * before either is started.
 */
#include "condition_diagram/tab1_job.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

#include "condition_diagram/tab1_cad_thread.h"
#include "condition_diagram/tab1_controller.h"
#include "shell/core/progress_dialog.h"
#include "shell/core/seams.h"

namespace vm::tab1 {

QString conditiondiagram_path;

namespace {

DrawThread *drawing_worker(Tab1Form &ui)
{
    return make_cad_thread(ui, conditiondiagram_path);
}

CadThreadFactory &factory()
{
    // Built on first use, so it is ready whatever the order in which other static objects are
    // initialised.
    static CadThreadFactory f = drawing_worker;
    return f;
}

// The latest worker; vm::jobs owns it and keeps a replaced one alive until it has finished.
QPointer<DrawThread> g_cad_thread;
QPointer<QThread> g_opendrawpic;

}  // namespace

// ------------------------------------------------------------------ preflight

bool check_before_draw(Tab1Form &ui)
{
    // The verdict comes back through the shared is_data_right, so the check has to run just before
    // it is read. A failed check returns before the save dialog and leaves the earlier path
    // untouched.
    check_data(ui);
    if (!is_data_right) {
        append_board(ui, time_prefix() + kCheckFailedLine);
        return false;
    }
    choose_savepath(ui);
    if (conditiondiagram_path.isEmpty()) {
        append_board(ui, kDrawCancelledLine);
        return false;
    }
    append_board(ui, time_prefix() + kDrawStartLine);
    return true;
}

void choose_savepath(Tab1Form &ui)
{
    // Replaces the board's text, while the lines after it are appended; a choice therefore starts
    // a fresh board.
    ui.plainTextEdit_messageboard->setPlainText(time_prefix() + kChoosePathLine);
    // Overwritten on each choice: a cancelled dialog leaves it empty, which check_before_draw
    // takes as the sign to stop.
    conditiondiagram_path = vm::dialogs::save_file_name(ui.centralwidget->window(), kSaveDialogTitle,
                                                        kDefaultDrawingName, kDrawingFilter);
    append_board(ui, conditiondiagram_path.isEmpty() ? kPathCancelledLine : kPathChosenLine);
}

// ------------------------------------------------------------------ the drawing job

CadThreadFactory set_cad_thread_factory(CadThreadFactory f)
{
    CadThreadFactory previous = factory();
    // An empty f puts the standard worker back. The previous factory is returned so that a caller
    // can restore it later.
    factory() = f ? std::move(f) : CadThreadFactory(drawing_worker);
    return previous;
}

DrawThread *cad_thread()
{
    return g_cad_thread.data();
}

void start_cad_thread(Tab1Form &ui)
{
    // Called before any state changes: if the factory throws, for instance on a refused column,
    // the earlier worker stays registered and no dialog is made.
    DrawThread *worker = factory()(ui);
    if (!worker)
        throw std::runtime_error("工艺条件图的绘图程序未能创建");
    vm::jobs::adopt(worker);
    g_cad_thread = worker;

    // Built and connected before the worker runs, so none of its reports is missed; shown
    // when the worker reports its start.
    QPointer<ProgressDialog> dialog = new ProgressDialog(worker, ui.centralwidget->window());
    // Closing deletes the dialog, which is why it is held and captured through a QPointer that
    // then turns null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    QWidget *context = ui.centralwidget;
    // With the central widget as context, reports from the worker's thread are queued to the
    // widget's thread, and the connections end with the widget, so the captured ui is not used
    // after the form is gone.
    QObject::connect(worker, &DrawThread::start_signal, context, [&ui, worker, dialog] {
        if (dialog)
            ui.progress_dialog = dialog.data();
        on_cad_thread_start(ui, worker);
    });
    QObject::connect(worker, &DrawThread::draw_successed_signal, context,
                     [&ui] { on_cad_thread_draw_successed_signal(ui); });
    QObject::connect(worker, &DrawThread::draw_failed_signal, context,
                     [&ui] { on_cad_thread_draw_failed_signal(ui); });
    worker->start();
}

void on_cad_thread_start(Tab1Form &ui, DrawThread *CAD_thread)
{
    // State 2 holds while a job runs; both the success and the failure handler set it back to 0.
    set_control_ifdisabled(ui, 2);
    append_board(ui, kWorkStartLine);
    // start_cad_thread leaves the run's dialog here; a caller without one gets a new dialog.
    ProgressDialog *dialog = ui.progress_dialog.data();
    // The stored dialog may belong to an earlier run, or be null because it was closed, so it is
    // reused only if it follows this very worker.
    if (!dialog || dialog->progress_thread != CAD_thread) {
        dialog = new ProgressDialog(CAD_thread, ui.centralwidget->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        ui.progress_dialog = dialog;
    }
    dialog->show();
}

void on_cad_thread_draw_successed_signal(Tab1Form &ui)
{
    append_board(ui, time_prefix() + kDrawDoneLine);
    set_control_ifdisabled(ui, 0);
}

void on_cad_thread_draw_failed_signal(Tab1Form &ui)
{
    append_board(ui, time_prefix() + kDrawFailedLine);
    set_control_ifdisabled(ui, 0);
}

// ------------------------------------------------------------------ reopening

void start_opendrawpic(Tab1Form &ui)
{
    // The worker gets its own copy of the path, so choosing another one later does not affect this
    // job.
    auto *worker = new OPENDRAWPIC(conditiondiagram_path);
    g_opendrawpic = worker;
    QWidget *context = ui.centralwidget;
    QObject::connect(worker, &OPENDRAWPIC::open_drawpic_start, context, [&ui] { on_open_drawpic_start(ui); });
    QObject::connect(worker, &OPENDRAWPIC::open_drawpic_nofile, context,
                     [&ui] { on_open_drawpic_open_drawpic_nofile(ui); });
    QObject::connect(worker, &OPENDRAWPIC::open_drawpic_sucessed, context, [&ui] { on_open_drawpic_sucessed(ui); });
    QObject::connect(worker, &OPENDRAWPIC::open_drawpic_failed, context, [&ui] { on_open_drawpic_failed(ui); });
    // Started after all four connections, since a signal emitted before its connection would be
    // lost.
    vm::jobs::start(worker);
}

void on_open_drawpic_start(Tab1Form &ui)
{
    set_control_ifdisabled(ui, 2);
    ui.plainTextEdit_messageboard->setPlainText(time_prefix() + kOpenStartLine);
}

void on_open_drawpic_open_drawpic_nofile(Tab1Form &ui)
{
    append_board(ui, time_prefix() + kOpenNoFileLine);
    // Each of the three endings has to do this, or the controls would stay in the state set at the
    // start.
    set_control_ifdisabled(ui, 0);
}

void on_open_drawpic_sucessed(Tab1Form &ui)
{
    append_board(ui, time_prefix() + kOpenDoneLine);
    set_control_ifdisabled(ui, 0);
}

void on_open_drawpic_failed(Tab1Form &ui)
{
    append_board(ui, time_prefix() + kOpenFailedLine);
    set_control_ifdisabled(ui, 0);
}

}  // namespace vm::tab1
