/*
 * Turns a filled form into a drawing worker and carries the drawing out. make_cad_thread reads the
 * form and asks the layout whether the column can be drawn, throwing before a worker exists if it
 * is refused. run() then draws and saves, passing the drawing's progress on as signals, and ends
 * the CAD session before it reports success.
 */
#include "condition_diagram/tab1_cad_thread.h"

#include "cad/cad.h"
#include "condition_diagram/tab1_layout.h"
#include "core/logging.h"

namespace vm::tab1 {

namespace {
vm::log::Logger &module_log() { return vm::log::Logger::get(QStringLiteral("module")); }
}  // namespace

CADThread::CADThread(Tab1Params p, QString path)
    : vm::DrawThread(nullptr), params(std::move(p)), save_path(std::move(path))
{
}

void CADThread::drawing_started() { emit start_signal(); }

void CADThread::progress(int value) { emit progress_signal(value); }

void CADThread::progress_in_time(int secs, int progress_cur_value)
{
    // Both ends count: secs = 3 from 45 emits 45, 46, 47 and 48 and paces four times.
    for (int c = progress_cur_value; c <= progress_cur_value + secs; ++c) {
        emit progress_signal(c);
        vm::cad::pace(1.0);
    }
}

void CADThread::run()
{
    try {
        QString cause;
        if (!draw_conditiondiagram(params, save_path, *this, &cause)) {
            fail(cause);
            return;
        }
        // The drawing is saved; whatever the session still holds is saved and closed with it.
        try {
            auto acad = vm::cad::Application::attach();
            try {
                if (acad->Documents().Count() > 0)
                    for (const auto &d : acad->Documents().all())
                        d->Close(true);
            } catch (const std::exception &e) {
                // Logged and swallowed here so that Quit still runs when a document fails to
                // close.
                module_log().error(QStringLiteral("工艺条件图：关闭cad时出错: ") + QString::fromUtf8(e.what()));
            }
            acad->Quit();
        } catch (const std::exception &e) {
            // The diagram is already on disk, so trouble in closing does not turn the run into a
            // failure.
            module_log().error(QStringLiteral("工艺条件图：关闭cad时出错: ") + QString::fromUtf8(e.what()));
        }
        emit draw_successed_signal();
    } catch (...) {
        // An exception leaving run() would end the whole program, so even unknown types stop here.
        fail(QStringLiteral("未知错误"));
    }
}

// toStdString writes UTF-8, which reason() decodes again, so Chinese text survives the trip
// through what().
DrawRefused::DrawRefused(const QString &reason) : std::runtime_error(reason.toStdString()) {}

QString DrawRefused::board_line() const
{
    return QStringLiteral("\n......❌绘制失败：") + reason() + QStringLiteral("......");
}

CADThread *make_cad_thread(const Tab1Form &ui, const QString &save_path)
{
    Tab1Params params = read_tab1_params(ui);
    const WorkingValues w = working_values(params);
    std::optional<QString> refusal;
    try {
        refusal = layout_refusal(condition_template(), params, w);
    } catch (...) {
        // A template that is missing or cannot draw the column: the worker's drawing fails
        // and reports why.
    }
    // Thrown outside the try block, whose catch-all would otherwise swallow the refusal and let
    // the worker be made.
    if (refusal)
        throw DrawRefused(*refusal);
    return new CADThread(std::move(params), save_path);
}

}  // namespace vm::tab1
