#include <QtTest>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include "widgets/progress_dialog.h"

using vm::DrawThread;
using vm::ProgressDialog;

// Emits a fixed run: start, the progress values, then success or failure.
class ScriptedThread : public DrawThread {
public:
    ScriptedThread(QList<int> steps, bool success) : m_steps(std::move(steps)), m_success(success)
    {}
    QSemaphore go;  // released by the test to let the remaining steps run

protected:
    void run() override
    {
        emit start_signal();
        for (int i = 0; i < m_steps.size(); ++i) {
            if (i == 1)
                go.acquire();
            emit progress_signal(m_steps[i]);
            msleep(20);
        }
        if (m_success)
            emit draw_successed_signal();
        else
            emit draw_failed_signal();
    }

private:
    QList<int> m_steps;
    bool m_success;
};

class TestProgressDialog : public QObject {
    Q_OBJECT
private slots:
    void window();
    void followsThread_data();
    void followsThread();
    void closeAllClosesEveryDialog();
    void repaintsOncePerFrame_data();
    void repaintsOncePerFrame();
};

void TestProgressDialog::window()
{
    ScriptedThread t({}, true);
    ProgressDialog d(&t);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("绘图进度"));
    QCOMPARE(d.size(), QSize(560, 100));
    QCOMPARE(d.minimumSize(), QSize(560, 100));
    QCOMPARE(d.maximumSize(), QSize(560, 100));
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(d.windowModality(), Qt::ApplicationModal);
    QCOMPARE(d.bar->minimum(), 0);
    QCOMPARE(d.bar->maximum(), 100);
    QCOMPARE(d.bar->value(), 3);
    QVERIFY(d.findChild<QLabel *>()->text() ==
            QStringLiteral("正在绘制图纸，稍后绘制结果会发送至消息面板......"));
    QVERIFY(d.font().bold());
    QCOMPARE(d.font().pointSize(), 9);
}

void TestProgressDialog::followsThread_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("closeEarly");
    QTest::newRow("success") << QList<int>{10, 40, 100} << true << false;
    QTest::newRow("failure keeps last value") << QList<int>{20, 45} << false << false;
    QTest::newRow("closed early, still follows") << QList<int>{5, 60, 100} << true << true;
}

void TestProgressDialog::followsThread()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, success);
    QFETCH(bool, closeEarly);

    auto *t = new ScriptedThread(steps, success);
    QPointer<ScriptedThread> guard(t);
    // Built and connected before the thread starts, shown when it reports its start.
    ProgressDialog d(t);
    QObject::connect(t, &DrawThread::start_signal, &d, [&d] { d.show(); });
    QList<int> seen;
    QObject::connect(d.bar, &QProgressBar::valueChanged, &d, [&seen](int v) { seen << v; });
    QElapsedTimer since_end;
    QObject::connect(&d, &ProgressDialog::progress_finished, &d,
                     [&since_end] { since_end.start(); });
    qint64 closed_after = -1;
    QObject::connect(&d, &QDialog::finished, &d, [&] {
        if (since_end.isValid())
            closed_after = since_end.elapsed();
    });

    vm::jobs::start(t);
    QTRY_VERIFY(d.isVisible());
    QTRY_COMPARE(d.bar->value(), steps.first());
    if (closeEarly) {
        d.close();  // the title-bar button only hides it; the job goes on
        QVERIFY(!d.isVisible());
    }
    t->go.release();
    QTRY_VERIFY(since_end.isValid());
    QCOMPARE(seen, steps);
    QCOMPARE(d.bar->value(), steps.last());
    if (!closeEarly) {
        QVERIFY(d.isVisible());  // open for one more second
        QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 5000);
        QVERIFY2(closed_after >= 990, qPrintable(QString::number(closed_after)));
    } else {
        QTest::qWait(1200);  // the delayed close of a closed dialog changes nothing
        QVERIFY(!d.isVisible());
    }
    QVERIFY(vm::jobs::wait_all(5000));
    QVERIFY(guard.isNull());  // a finished worker is deleted, never a running one
}

void TestProgressDialog::closeAllClosesEveryDialog()
{
    ScriptedThread a({}, true), b({}, true);
    ProgressDialog da(&a), db(&b);
    da.show();
    db.show();
    ProgressDialog::close_all();
    QVERIFY(!da.isVisible());
    QVERIFY(!db.isVisible());
}

namespace {
// Counts the bar's paints and keeps the value each one showed.
class PaintLog : public QObject {
public:
    QList<int> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            shown << static_cast<QProgressBar *>(watched)->value();
        return false;
    }
};
}  // namespace

void TestProgressDialog::repaintsOncePerFrame_data()
{
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("gapMs");  // between reports, the event loop turning; -1: none
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("burst") << 90 << -1 << false;
    QTest::newRow("spread over frames") << 48 << 3 << false;
    QTest::newRow("burst, closed right after") << 90 << -1 << true;
}

// Many reports in quick succession paint the bar at most once a frame, the last paint
// showing the last report; the bar's value follows every report in order.
void TestProgressDialog::repaintsOncePerFrame()
{
    QFETCH(int, reports);
    QFETCH(int, gapMs);
    QFETCH(bool, closeAtOnce);
    auto *d = new ProgressDialog(nullptr);
    d->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ProgressDialog> alive(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTest::qWait(50);  // the first paints of the window are done
    PaintLog paints;
    d->bar->installEventFilter(&paints);
    QList<int> seen, sent;
    QObject::connect(d->bar, &QProgressBar::valueChanged, d->bar, [&seen](int v) { seen << v; });

    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= reports; ++i) {
        sent << 3 + i * 97 / reports;  // each report moves the bar (by more than 1), up to 100
        emit d->update_progress(sent.last());
        if (gapMs >= 0)
            QTest::qWait(gapMs);
    }
    const qint64 reporting = clock.elapsed();
    QCOMPARE(seen, sent);
    QCOMPARE(d->bar->value(), 100);
    if (closeAtOnce) {
        emit d->progress_finished();
        d->close();  // deleted on close, its pending paint with it
        QTRY_VERIFY(alive.isNull());
        QVERIFY2(paints.shown.size() <= 1, qPrintable(QString::number(paints.shown.size())));
        return;
    }
    QTRY_VERIFY(!paints.shown.isEmpty() && paints.shown.last() == 100);
    QTest::qWait(50);  // nothing more to paint
    QCOMPARE(paints.shown.last(), 100);
    // One paint per report would be `reports` paints; a frame is 16 ms.
    const qsizetype bound = reporting / 16 + 2;
    QVERIFY2(
        paints.shown.size() <= bound,
        qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.shown.size()).arg(reporting)));
    delete d;
}

QTEST_MAIN(TestProgressDialog)
#include "test_progress_dialog.moc"
