/*
 * Carries a drawing tab from its input check to a saved drawing, and later back to that file.
 * check_before_draw() settles m_savepath, a reference to the tab's own member; start() then
 * connects a worker to the tab's hooks. Those hooks are expected to call the on_ methods, which
 * write the board lines and lock or unlock the panel. reopen() follows the same pattern with an
 * OpenDrawingThread on the same path. Once on_started() or on_reopen_start() has locked the panel,
 * it stays locked until a result method unlocks it.
 */
#include "widgets/drawing_job.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QWidget>

#include "core/textnum.h"
#include "widgets/seams.h"

namespace vm {

namespace {

// The form a path takes for comparing: absolute, cleaned, links resolved where it exists.
QString comparable(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so a new name falls back to its
    // cleaned absolute path: in folder /w, "a/../b" becomes "/w/b".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A slot that calls the tab's hook, if it gave one.
std::function<void()> hook(const std::function<void()> &f)
{
    // Captures a copy of the function, because the Hooks object it came from is gone once start()
    // or reopen() returns.
    return [f] {
        if (f)
            f();
    };
}

}  // namespace

bool is_template_path(const QString &path, const QString &template_path)
{
    // An empty path names no file, so a cancelled save dialog is not taken for the template.
    if (path.isEmpty() || template_path.isEmpty())
        return false;
    return comparable(path) == comparable(template_path);
}

// ------------------------------------------------------------------ reopen worker

OpenDrawingThread::OpenDrawingThread(QString p, std::function<void()> prepare,
                                     std::function<void()> settle)
    : QThread(nullptr), path(std::move(p)), m_prepare(std::move(prepare)),
      m_settle(std::move(settle))
{}

QString OpenDrawingThread::failure_reason() const
{
    // run() writes the reason on the worker thread while the GUI thread may read it here.
    QMutexLocker lock(&m_reason_mutex);
    return m_reason;
}

void OpenDrawingThread::run()
{
    emit open_drawpic_start();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        emit open_drawpic_nofile();
        return;
    }
    try {
        if (m_prepare)
            m_prepare();
        const QString file = info.absoluteFilePath();
        if (!desktop::open_file(file)) {
            // Still there, so what is missing is a program for it (no desktop handler).
            if (QFileInfo::exists(file)) {
                // The lock ends with this block, before the signal goes out, and the reason is
                // already stored when a receiver asks for it.
                QMutexLocker lock(&m_reason_mutex);
                m_reason = kNoOpenerReason + file;
            }
            emit open_drawpic_failed();
            return;
        }
        if (m_settle)
            m_settle();
        emit open_drawpic_sucessed();
    } catch (...) {
        // An exception leaving run() would end the whole program. One thrown by settle also lands
        // here, although the file has been opened by then.
        emit open_drawpic_failed();
    }
}

// ------------------------------------------------------------------ the runner

DrawingJob::DrawingJob(DrawingJobTexts t, DrawingJobControls c, QString &savepath)
    : texts(std::move(t)), m_controls(std::move(c)), m_savepath(savepath)
{}

QString DrawingJob::time() const { return asctime_now(); }

void DrawingJob::append(const QString &text) const { m_controls.board()->appendPlainText(text); }

void DrawingJob::set_board(const QString &text) const { m_controls.board()->setPlainText(text); }

void DrawingJob::lock() const { m_controls.set_control(2); }

void DrawingJob::unlock() const { m_controls.set_control(0); }

bool DrawingJob::check_before_draw(bool data_right, const QString &note)
{
    if (!data_right) {
        if (!texts.check_failed_line.isEmpty())
            append(time() + texts.check_failed_line);
        return false;
    }
    if (!texts.check_passed_line.isEmpty())
        append(time() + texts.check_passed_line);
    choose_savepath(note);
    // Empty after a cancel and after a refused template alike; in both cases the previous
    // drawing's path has been overwritten.
    if (m_savepath.isEmpty()) {
        append(texts.draw_cancelled_line);
        return false;
    }
    if (!texts.draw_start_line.isEmpty())
        append(time() + texts.draw_start_line);
    return true;
}

void DrawingJob::choose_savepath(const QString &note)
{
    if (!texts.choose_line.isEmpty())
        set_board(time() + texts.choose_line);
    // Appended after set_board(), which replaces the whole text and would wipe the note.
    if (!note.isEmpty())
        append(note);
    m_savepath = dialogs::save_file_name(m_controls.window(), QStringLiteral("选择文件保存位置"),
                                         texts.default_name, texts.filter);
    // Saving over the template would make every later drawing start from this one.
    if (is_template_path(m_savepath, texts.template_path)) {
        m_savepath.clear();
        append(kTemplateRefusedLine);
        return;
    }
    append(m_savepath.isEmpty() ? texts.path_cancelled_line : texts.chosen_line);
}

void DrawingJob::start(DrawThread *worker, Hooks hooks)
{
    // Refused before any member changes, so thread and progress_dialog still refer to the previous
    // job.
    if (!worker)
        throw std::runtime_error("未能创建绘图线程");
    jobs::adopt(worker);
    thread = worker;

    // Built and connected before the worker runs, so none of its reports is missed; shown
    // when the worker reports its start.
    if (texts.progress_dialog) {
        auto *dialog = new ProgressDialog(worker, m_controls.window());
        // Closing deletes the dialog; progress_dialog is a QPointer and turns null then, which
        // on_started() checks for.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        progress_dialog = dialog;
    }

    // With the context as receiver, Qt runs the hooks in its thread rather than the worker's, and
    // drops the connections when it is destroyed.
    QObject *context = m_controls.context();
    QObject::connect(worker, &DrawThread::start_signal, context, hook(hooks.started));
    QObject::connect(worker, &DrawThread::draw_successed_signal, context, hook(hooks.succeeded));
    QObject::connect(worker, &DrawThread::draw_failed_signal, context, hook(hooks.failed));
    worker->start();
}

void DrawingJob::on_started()
{
    lock();
    append(texts.work_start_line);
    if (progress_dialog)
        progress_dialog->show();
}

void DrawingJob::on_succeeded(const QString &done)
{
    append(time() + done);
    unlock();
}

void DrawingJob::on_failed(const QString &failed)
{
    append(time() + failed + cause_line());
    unlock();
}

void DrawingJob::on_launch_failed(const QString &line)
{
    append(time() + line);
    unlock();
}

QString DrawingJob::cause_line() const
{
    // The worker may already be deleted, which leaves the QPointer null; the failure line then
    // simply carries no cause.
    const QString reason = thread ? thread->failure_reason() : QString();
    return reason.isEmpty() ? QString() : kCauseHead + reason;
}

// ------------------------------------------------------------------ reopening

void DrawingJob::reopen(ReopenHooks hooks, std::function<void()> prepare,
                        std::function<void()> settle)
{
    // The worker keeps its own copy of the path, so a later choice of save path does not affect an
    // open in progress.
    auto *worker = new OpenDrawingThread(m_savepath, std::move(prepare), std::move(settle));
    reopen_thread = worker;
    QObject *context = m_controls.context();
    QObject::connect(worker, &OpenDrawingThread::open_drawpic_start, context, hook(hooks.start));
    QObject::connect(worker, &OpenDrawingThread::open_drawpic_nofile, context, hook(hooks.nofile));
    QObject::connect(worker, &OpenDrawingThread::open_drawpic_sucessed, context,
                     hook(hooks.succeeded));
    QObject::connect(worker, &OpenDrawingThread::open_drawpic_failed, context, hook(hooks.failed));
    // Started only after the connections are made, so that open_drawpic_start, the first signal
    // run() emits, is not lost.
    jobs::start(worker);
}

void DrawingJob::on_reopen_start()
{
    lock();
    // Clears the earlier text; the result line is later appended below this one.
    set_board(time() + kOpenStartLine);
}

void DrawingJob::on_reopen_nofile()
{
    append(time() + kOpenNoFileLine);
    unlock();
}

void DrawingJob::on_reopen_succeeded()
{
    append(time() + kOpenDoneLine);
    unlock();
}

void DrawingJob::on_reopen_failed()
{
    const QString reason = reopen_thread ? reopen_thread->failure_reason() : QString();
    append(time() + kOpenFailedLine + (reason.isEmpty() ? QString() : kCauseHead + reason));
    unlock();
}

}  // namespace vm
