// The keeper of worker threads (vm::jobs) and the drawing workers' failure reason: a thread
// handed over is never destroyed while it runs, whoever held it lets go; it deletes itself
// once finished; stopping and waiting reach every thread, and a wait that runs out leaves
// the running ones alone.
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include "core/worker.h"

namespace {

// A thread that runs the given body.
class Body : public QThread {
public:
    explicit Body(std::function<void(QThread &)> body, QObject *parent = nullptr)
        : QThread(parent), m_body(std::move(body))
    {}

protected:
    void run() override { m_body(*this); }

private:
    std::function<void(QThread &)> m_body;
};

// Blocks until the gate opens.
Body *gated(QSemaphore &gate, QObject *parent = nullptr)
{
    return new Body([&gate](QThread &) { gate.acquire(); }, parent);
}

// Runs until asked to stop.
Body *until_stopped()
{
    return new Body([](QThread &t) {
        while (!t.isInterruptionRequested())
            QThread::msleep(1);
    });
}

// A drawing worker that fails, with the reason or without one.
class FailingWorker : public vm::DrawThread {
public:
    explicit FailingWorker(QString reason, bool through_fail)
        : m_reason(std::move(reason)), m_through_fail(through_fail)
    {}

protected:
    void run() override
    {
        if (m_through_fail)
            fail(m_reason);
        else
            emit draw_failed_signal();
    }

private:
    QString m_reason;
    bool m_through_fail;
};

}  // namespace

class TestJobs : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void runningThreadOutlivesItsHolder_data();
    void runningThreadOutlivesItsHolder();
    void adoptedOnce();
    void stopAndWaitReachEveryThread();
    void waitThatRunsOutLeavesThemRunning();
    void failureReasonReadInTheSignal_data();
    void failureReasonReadInTheSignal();
};

void TestJobs::cleanup()
{
    vm::jobs::request_stop_all();
    QVERIFY(vm::jobs::wait_all(10000));
    QCOMPARE(vm::jobs::running(), 0);
}

void TestJobs::runningThreadOutlivesItsHolder_data()
{
    QTest::addColumn<bool>("parent");  // the thread was made as a child of its holder
    QTest::newRow("holder with a parent") << true;
    QTest::newRow("holder without") << false;
}

void TestJobs::runningThreadOutlivesItsHolder()
{
    QFETCH(bool, parent);
    QSemaphore gate;
    auto holder = std::make_unique<QObject>();
    QPointer<QThread> t = gated(gate, parent ? holder.get() : nullptr);
    vm::jobs::start(t);
    QVERIFY(t->isRunning());
    holder.reset();  // the tab window closes, or the next job replaces the holder's pointer
    QTest::qWait(50);
    QVERIFY(t);
    QVERIFY(t->isRunning());
    QCOMPARE(vm::jobs::running(), 1);
    gate.release();
    QTRY_VERIFY(!t);  // finished, then deleted by itself
    QCOMPARE(vm::jobs::running(), 0);
}

void TestJobs::adoptedOnce()
{
    vm::jobs::adopt(nullptr);
    vm::jobs::start(nullptr);
    QCOMPARE(vm::jobs::running(), 0);
    QSemaphore gate;
    QPointer<QThread> t = gated(gate);
    vm::jobs::adopt(t);
    vm::jobs::start(t);
    vm::jobs::adopt(t);
    QCOMPARE(vm::jobs::running(), 1);
    gate.release();
    QTRY_VERIFY(!t);
    QCOMPARE(vm::jobs::running(), 0);
}

void TestJobs::stopAndWaitReachEveryThread()
{
    QList<QPointer<QThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads << QPointer<QThread>(until_stopped());
        vm::jobs::start(threads.last());
    }
    QSemaphore gate;
    QPointer<QThread> finished = gated(gate);
    vm::jobs::start(finished);
    gate.release();
    QVERIFY(finished->wait(5000));  // done, its deleteLater not yet run
    QCOMPARE(vm::jobs::running(), 3);

    vm::jobs::request_stop_all();
    // No event loop runs here (the program is closing): the wait deletes them itself.
    QVERIFY(vm::jobs::wait_all(10000));
    for (const auto &t : threads)
        QVERIFY(!t);
    QVERIFY(!finished);
    QCOMPARE(vm::jobs::running(), 0);
    QCoreApplication::processEvents();  // the queued deleteLater of a deleted thread does nothing
}

void TestJobs::waitThatRunsOutLeavesThemRunning()
{
    QSemaphore gate;
    QPointer<QThread> t = gated(gate);  // deaf to a stop request
    vm::jobs::start(t);
    vm::jobs::request_stop_all();
    QVERIFY(!vm::jobs::wait_all(50));
    QVERIFY(t);
    QVERIFY(t->isRunning());
    QCOMPARE(vm::jobs::running(), 1);
    gate.release();
    QVERIFY(vm::jobs::wait_all());
    QVERIFY(!t);
}

void TestJobs::failureReasonReadInTheSignal_data()
{
    QTest::addColumn<bool>("through_fail");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fail with a reason") << true << QStringLiteral("磁盘已满: 'a.dxf'");
    QTest::newRow("signal alone") << false << QString();
}

void TestJobs::failureReasonReadInTheSignal()
{
    QFETCH(bool, through_fail);
    QFETCH(QString, reason);
    FailingWorker w(QStringLiteral("磁盘已满: 'a.dxf'"), through_fail);
    QString seen = QStringLiteral("no signal");
    // Read on the worker's thread the moment the signal is emitted.
    connect(
        &w, &vm::DrawThread::draw_failed_signal, this, [&] { seen = w.failure_reason(); },
        Qt::DirectConnection);
    w.start();
    QVERIFY(w.wait(5000));
    QCOMPARE(seen, reason);
    QCOMPARE(w.failure_reason(), reason);
}

QTEST_GUILESS_MAIN(TestJobs)
#include "test_jobs.moc"
