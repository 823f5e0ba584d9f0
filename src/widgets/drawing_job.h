#pragma once
// The road every drawing tab takes from its draw button to a saved drawing, and back to
// the drawing when it is reopened: preflight outcome, save-path choice, panel lock, the
// progress dialog, the worker's start and result lines, unlock. Each tab gives its texts,
// its controls and its worker; its named handlers are thin calls into this. GUI thread only.
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <utility>

#include "core/worker.h"
#include "widgets/progress_dialog.h"

class QObject;
class QPlainTextEdit;
class QWidget;

namespace vm {

// Board lines; those named "timed" follow a time stamp.
struct DrawingJobTexts {
    QString default_name;   // proposed by the save dialog
    QString filter;         // the save dialog's one filter
    QString template_path;  // the tab's template: never accepted as a save target
    QString choose_line = QStringLiteral(
        "\n......ℹ️选择保存位置......");  // timed, replaces the board; "" keeps it
    QString chosen_line = QStringLiteral("\n......✅选择完成......");
    QString path_cancelled_line = QStringLiteral("\n......ℹ️取消选择保存位置......");
    QString check_failed_line =
        QStringLiteral("\n......❌数据检查不通过，不可以绘制......");  // timed; "" says nothing
    QString check_passed_line;  // timed, before the dialog; "" says nothing
    QString draw_cancelled_line = QStringLiteral("\n......ℹ️取消绘制......");
    QString draw_start_line;  // timed, after a chosen path; "" says nothing
    QString work_start_line = QStringLiteral("\n......⏳正在绘制......\n");
    QString done_line = QStringLiteral("\n......✅绘制完成......");  // timed
    QString failed_line;                                            // timed
    bool progress_dialog = true;
};

// What the runner reaches of the tab's form; each is asked when needed.
struct DrawingJobControls {
    std::function<QWidget *()> window;          // parent of the save and progress dialogs
    std::function<QObject *()> context;         // GUI-thread receiver of the workers' signals
    std::function<QPlainTextEdit *()> board;    // the tab's message board
    std::function<void(int mode)> set_control;  // the tab's panel: 2 locks it, 0 unlocks it
};

inline const QString kTemplateRefusedLine =
    QStringLiteral("\n......❌不能覆盖绘图模板文件，请另选保存位置......");
inline const QString kCauseHead = QStringLiteral("\n原因：");

// Reopens a saved drawing with the desktop's default application, on its own thread.
class OpenDrawingThread : public QThread {
    Q_OBJECT
public:
    // prepare runs on the worker first, settle after a successful open (the tab's pauses).
    explicit OpenDrawingThread(QString path, std::function<void()> prepare = {},
                               std::function<void()> settle = {});
    const QString path;
    // Why the open failed when the file is there but nothing opened it; "" otherwise.
    QString failure_reason() const;

signals:
    void open_drawpic_start();
    void open_drawpic_nofile();
    void open_drawpic_failed();
    void open_drawpic_sucessed();

protected:
    void run() override;

private:
    std::function<void()> m_prepare, m_settle;
    mutable QMutex m_reason_mutex;
    QString m_reason;
};

// The worker maker of one tab: the real one by default, replaceable in tests.
template <class Worker, class... Args> class JobFactory {
public:
    using Fn = std::function<Worker *(Args...)>;
    explicit JobFactory(Fn real) : m_real(std::move(real)), m_current(m_real) {}
    // An empty function restores the real maker; returns the previous one.
    Fn set(Fn f)
    {
        Fn previous = m_current;
        m_current = f ? std::move(f) : m_real;
        return previous;
    }
    Worker *make(Args... args) const
    {
        Worker *w = m_current(std::forward<Args>(args)...);
        if (!w)
            throw std::runtime_error("未能创建绘图线程");
        return w;
    }

private:
    Fn m_real;
    Fn m_current;
};

class DrawingJob {
public:
    // savepath is the tab's own named member (the drawing the next job saves and the
    // reopen button opens); the runner reads and writes it.
    DrawingJob(DrawingJobTexts texts, DrawingJobControls controls, QString &savepath);
    DrawingJob(const DrawingJob &) = delete;
    DrawingJob &operator=(const DrawingJob &) = delete;

    const DrawingJobTexts texts;

    // The latest worker and its dialog while they exist: vm::jobs owns the worker, the
    // dialog closes itself after the job.
    QPointer<DrawThread> thread;
    QPointer<ProgressDialog> progress_dialog;
    QPointer<OpenDrawingThread> reopen_thread;

    QString time() const;
    void append(const QString &text) const;
    void set_board(const QString &text) const;
    void lock() const;
    void unlock() const;

    // ---- preflight: the outcome of the tab's input check, then the save dialog.
    // True when a job may start; otherwise the board says why and savepath is as the
    // road left it (kept when the check failed). `note`: a line of the passed check the
    // board shows under the choose line while the dialog is open.
    bool check_before_draw(bool data_right, const QString &note = {});
    // The save dialog; "" when cancelled or when the tab's template was chosen.
    void choose_savepath(const QString &note = {});

    // ---- the job
    struct Hooks {
        std::function<void()> started, succeeded, failed;
    };
    // Adopts the worker, builds its progress dialog (connected before the worker runs),
    // connects the hooks through the tab's context and starts it.
    void start(DrawThread *worker, Hooks hooks);

    // The usual reactions, for hooks to call.
    void on_started();                       // lock, work line, progress dialog shown
    void on_succeeded(const QString &done);  // time + done line, unlock
    void on_failed(const QString &failed);   // time + failed line, the cause when known, unlock
    // No worker could be started: time + the tab's line, unlock.
    void on_launch_failed(const QString &line);
    // "\n原因：<reason>" of the latest worker, or "" when it gave none.
    QString cause_line() const;

    // ---- reopening the saved drawing
    struct ReopenHooks {
        std::function<void()> start, nofile, succeeded, failed;
    };
    void reopen(ReopenHooks hooks, std::function<void()> prepare = {},
                std::function<void()> settle = {});
    void on_reopen_start();
    void on_reopen_nofile();
    void on_reopen_succeeded();
    void on_reopen_failed();  // time + failed line, the cause when the worker knows it, unlock

private:
    DrawingJobControls m_controls;
    QString &m_savepath;
};

inline const QString kOpenStartLine =
    QStringLiteral("\n......⏳正在打开绘图结果(请勿进行其他操作)......");
inline const QString kOpenNoFileLine = QStringLiteral("\n......❌打开失败:未找到该文件......");
inline const QString kOpenDoneLine = QStringLiteral("\n......✅打开成功......");
inline const QString kOpenFailedLine = QStringLiteral(
    "\n......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......");
// The cause after kOpenFailedLine when the saved file exists and the desktop opened nothing.
inline const QString kNoOpenerReason = QStringLiteral("系统中没有可以打开该文件的程序: ");

// True when path names the same file as the template (relative to the working folder).
bool is_template_path(const QString &path, const QString &template_path);

}  // namespace vm
