#pragma once
// The drawing jobs' thread contract and the keeper of running worker threads.
#include <QMutex>
#include <QString>
#include <QThread>

namespace vm {

// Base of the drawing-job threads (tabs 1, 2 and 4). A run emits start_signal first, then any
// number of progress_signal (0..100, never decreasing), then exactly one of
// draw_successed_signal / draw_failed_signal. Workers never touch widgets.
class DrawThread : public QThread {
    Q_OBJECT
public:
    explicit DrawThread(QObject *parent = nullptr) : QThread(parent) {}

    // Why the run failed, as fail() recorded it; "" when the worker gave no reason.
    QString failure_reason() const;

protected:
    // Records the reason, then emits draw_failed_signal (so a receiver of the signal reads it).
    void fail(const QString &reason);

signals:
    void start_signal();
    void draw_successed_signal();
    void draw_failed_signal();
    void progress_signal(int percent);

private:
    mutable QMutex m_reason_mutex;
    QString m_reason;
};

// Worker threads are handed over here so that none is destroyed while it runs: an adopted
// thread deletes itself (deleteLater) once it has finished. Keep at most a QPointer to it.
// GUI thread only.
namespace jobs {
// Takes the thread over. Connect its signals before starting it.
void adopt(QThread *thread);
// adopt() and start().
void start(QThread *thread, QThread::Priority priority = QThread::InheritPriority);
// Asks every adopted thread that still runs to stop (QThread::requestInterruption).
void request_stop_all();
// Waits for the adopted threads, deleting those that have finished; false when one still
// runs after timeout_ms (a negative timeout waits as long as it takes).
bool wait_all(int timeout_ms = -1);
// Number of adopted threads that are still running.
int running();
}  // namespace jobs

}  // namespace vm
