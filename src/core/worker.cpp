/*
 * Stores a drawing job's failure text behind a mutex and keeps one process-wide list of worker
 * threads from hand-over to deletion. The list holds QPointers, which turn null once a thread
 * deletes itself, so null entries are pruned as the list is used. At shutdown request_stop_all()
 * belongs before wait_all(), since waiting interrupts nothing.
 */
#include "core/worker.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <vector>

namespace vm {

QString DrawThread::failure_reason() const
{
    QMutexLocker lock(&m_reason_mutex);
    return m_reason;
}

void DrawThread::fail(const QString &reason)
{
    {
        QMutexLocker lock(&m_reason_mutex);
        m_reason = reason;
    }
    // Emitted after the lock is released: a directly connected slot that calls failure_reason()
    // would otherwise deadlock on the non-recursive mutex.
    emit draw_failed_signal();
}

}  // namespace vm

namespace vm::jobs {

namespace {
std::vector<QPointer<QThread>> &adopted()
{
    static std::vector<QPointer<QThread>> list;
    return list;
}

void prune()
{
    auto &l = adopted();
    std::erase_if(l, [](const QPointer<QThread> &t) { return t.isNull(); });
}
}  // namespace

void adopt(QThread *thread)
{
    if (!thread)
        return;
    prune();
    for (const auto &t : adopted())
        if (t == thread)
            return;
    // Without a parent, no other object's destruction can delete the thread while it runs.
    thread->setParent(nullptr);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    adopted().emplace_back(thread);
}

void start(QThread *thread, QThread::Priority priority)
{
    adopt(thread);
    if (thread)
        thread->start(priority);
}

void request_stop_all()
{
    prune();
    for (const auto &t : adopted())
        if (t && t->isRunning())
            t->requestInterruption();
}

bool wait_all(int timeout_ms)
{
    prune();
    // One deadline covers all threads: with 3000 ms, a first wait of 2000 ms leaves 1000 ms for
    // the rest.
    QDeadlineTimer deadline =
        timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout_ms);
    bool all_done = true;
    // Copy: deleting a thread must not disturb the walk.
    const auto list = adopted();
    for (const auto &t : list) {
        if (!t)
            continue;
        if (!t->wait(deadline)) {
            all_done = false;
            continue;
        }
        delete t.data();  // the event loop may be gone, so do not rely on deleteLater
    }
    prune();
    return all_done;
}

int running()
{
    prune();
    int n = 0;
    for (const auto &t : adopted())
        if (t && t->isRunning())
            ++n;
    return n;
}

}  // namespace vm::jobs
