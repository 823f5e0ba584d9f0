// The drawing-job road every drawing tab takes, on a stand-in tab with a fake worker: the
// preflight's board lines and save dialog, the template refusal, the panel lock, the
// progress dialog (connected before the worker starts), the start and result lines with
// their time, the launch failures, and reopening the saved drawing through the opener.
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <stdexcept>

#include "support/seam_fixtures.h"
#include "widgets/drawing_job.h"

namespace {

const QString T = vm_test::kFixedTimeText;  // every board time, the clock being fixed

// The times in expected board lines are written "T".
QStringList timed(QStringList lines)
{
    for (QString &l : lines)
        if (l == u"T")
            l = T;
    return lines;
}

// A tab's own texts beside the road's defaults, as tabs 1 and 2 give them.
vm::DrawingJobTexts drawing_tab_texts()
{
    vm::DrawingJobTexts t;
    t.default_name = QStringLiteral("测试图.dxf");
    t.filter = QStringLiteral("图形文件 (*.dxf)");
    t.template_path = QStringLiteral("kovex//t.dxf");
    t.draw_start_line = QStringLiteral("\n......✅数据检查通过，正在绘制测试图......");
    t.failed_line = QStringLiteral("\n......❌绘制失败：测试图......");
    return t;
}

// As tab 4 gives them: its check reports itself, the board is kept, no progress dialog.
vm::DrawingJobTexts board_tab_texts()
{
    vm::DrawingJobTexts t = drawing_tab_texts();
    t.choose_line.clear();
    t.chosen_line = QStringLiteral("\n......ℹ️选择完成......");
    t.check_failed_line.clear();
    t.check_passed_line = QStringLiteral("\n......✅数据检查通过......");
    t.draw_start_line.clear();
    t.progress_dialog = false;
    return t;
}

// What a tab gives the road: a window, a board, a signal context, a save-path member and a
// panel whose every switch is recorded with the board's last line at that moment.
struct Tab {
    QWidget window;
    QPlainTextEdit *board = new QPlainTextEdit(&window);
    QObject context;
    QString savepath;
    QStringList panel;
    vm::DrawingJob job;

    explicit Tab(vm::DrawingJobTexts texts = drawing_tab_texts())
        : job(std::move(texts),
              vm::DrawingJobControls{[this] { return &window; }, [this] { return &context; },
                                     [this] { return board; },
                                     [this](int mode) {
                                         panel << (mode == 2 ? QStringLiteral("lock after ")
                                                             : QStringLiteral("unlock after ")) +
                                                      board->document()->lastBlock().text();
                                     }},
              savepath)
    {}
    QStringList lines() const { return board->toPlainText().split(QLatin1Char('\n')); }

    // The tab's handlers: the road's usual reactions with the tab's result lines.
    vm::DrawingJob::Hooks hooks()
    {
        return {[this] { job.on_started(); },
                [this] { job.on_succeeded(QStringLiteral("\n......✅绘制完成......")); },
                [this] { job.on_failed(job.texts.failed_line); }};
    }
};

// A drawing worker that plays a script: start, progress 40, (the gate,) 100, then its end.
class FakeWorker : public vm::DrawThread {
public:
    enum End { Succeeds, FailsWithReason, FailsSilently };
    FakeWorker(End end, QString reason = {}, QSemaphore *gate = nullptr, QObject *parent = nullptr)
        : vm::DrawThread(parent), m_end(end), m_reason(std::move(reason)), m_gate(gate)
    {}

protected:
    void run() override
    {
        emit start_signal();
        emit progress_signal(40);
        if (m_gate)
            m_gate->acquire();
        emit progress_signal(100);
        if (m_end == Succeeds)
            emit draw_successed_signal();
        else if (m_end == FailsWithReason)
            fail(m_reason);
        else
            emit draw_failed_signal();
    }

private:
    End m_end;
    QString m_reason;
    QSemaphore *m_gate;
};

}  // namespace

Q_DECLARE_METATYPE(FakeWorker::End)

class TestDrawingJob : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void preflight_data();
    void preflight();
    void job_data();
    void job();
    void secondJobTellsItsOwnCause();
    void launchFailures();
    void tabClosedDuringJob();
    void reopen_data();
    void reopen();
    void templatePaths_data();
    void templatePaths();

private:
    std::unique_ptr<vm_test::FixedClock> clock;
    std::unique_ptr<vm_test::SaveDialog> save;
    QSemaphore gate;  // where paused workers wait; opened for good when a test ends
};

void TestDrawingJob::init()
{
    gate.tryAcquire(gate.available());
    clock = std::make_unique<vm_test::FixedClock>();
    save = std::make_unique<vm_test::SaveDialog>();
}

void TestDrawingJob::cleanup()
{
    gate.release(100);  // also when a check failed before the test opened it
    QVERIFY(vm::jobs::wait_all(10000));
    vm::ProgressDialog::close_all();
    QCoreApplication::processEvents();
    save.reset();
    clock.reset();
}

// ------------------------------------------------------------------ preflight

void TestDrawingJob::preflight_data()
{
    QTest::addColumn<bool>("board_tab");
    QTest::addColumn<bool>("data_right");
    QTest::addColumn<QString>("answer");  // what the save dialog answers; "" cancels
    QTest::addColumn<bool>("may_draw");
    QTest::addColumn<QStringList>("board");  // after the check's report "报告"
    QTest::addColumn<QString>("savepath");   // the tab's member after; it held "earlier.dxf"
    const QString out = QStringLiteral("/tmp/out/测试图");
    QTest::newRow("data wrong") << false << false << out << false
                                << QStringList{"报告", "T",
                                               "......❌数据检查不通过，不可以绘制......"}
                                << "earlier.dxf";
    QTest::newRow("dialog cancelled")
        << false << true << "" << false
        << QStringList{"T", "......ℹ️选择保存位置......",
                       "",  "......ℹ️取消选择保存位置......",
                       "",  "......ℹ️取消绘制......"}
        << "";
    // Taken exactly as the dialog answered it: no extension is added.
    QTest::newRow("path chosen") << false << true << out << true
                                 << QStringList{"T", "......ℹ️选择保存位置......",
                                                "",  "......✅选择完成......",
                                                "T", "......✅数据检查通过，正在绘制测试图......"}
                                 << out;
    QTest::newRow("the template chosen")
        << false << true << "./kovex/../kovex/t.dxf" << false
        << QStringList{"T", "......ℹ️选择保存位置......",
                       "",  "......❌不能覆盖绘图模板文件，请另选保存位置......",
                       "",  "......ℹ️取消绘制......"}
        << "";
    QTest::newRow("board kept, data wrong")
        << true << false << out << false << QStringList{"报告"} << "earlier.dxf";
    QTest::newRow("board kept, path chosen")
        << true << true << out << true
        << QStringList{"报告", "T", "......✅数据检查通过......", "",
                       "......ℹ️选择完成......"}
        << out;
    QTest::newRow("board kept, dialog cancelled")
        << true << true << "" << false
        << QStringList{"报告",
                       "T",
                       "......✅数据检查通过......",
                       "",
                       "......ℹ️取消选择保存位置......",
                       "",
                       "......ℹ️取消绘制......"}
        << "";
    QTest::newRow("board kept, the template chosen")
        << true << true << "kovex/t.dxf" << false
        << QStringList{"报告",
                       "T",
                       "......✅数据检查通过......",
                       "",
                       "......❌不能覆盖绘图模板文件，请另选保存位置......",
                       "",
                       "......ℹ️取消绘制......"}
        << "";
}

void TestDrawingJob::preflight()
{
    QFETCH(bool, board_tab);
    QFETCH(bool, data_right);
    QFETCH(QString, answer);
    QFETCH(bool, may_draw);
    QFETCH(QStringList, board);
    QFETCH(QString, savepath);
    Tab tab(board_tab ? board_tab_texts() : drawing_tab_texts());
    tab.savepath = QStringLiteral("earlier.dxf");
    tab.board->setPlainText(QStringLiteral("报告"));
    save->answer = answer;

    QCOMPARE(tab.job.check_before_draw(data_right), may_draw);
    QCOMPARE(tab.lines(), timed(board));
    QCOMPARE(tab.savepath, savepath);
    QVERIFY(tab.panel.isEmpty());  // the tab locks and unlocks around the preflight
    QVERIFY(!tab.job.thread);
    QCOMPARE(save->asked.size(), data_right ? 1 : 0);
    for (const vm::dialogs::FileRequest &r : save->asked) {
        QCOMPARE(r.parent, &tab.window);
        QCOMPARE(r.caption, QStringLiteral("选择文件保存位置"));
        QCOMPARE(QFileInfo(r.path).fileName(),
                 QStringLiteral("测试图.dxf"));  // the proposal, never the last path
        QVERIFY2(QFileInfo(r.path).isAbsolute(), qPrintable(r.path));
        QCOMPARE(r.filter, QStringLiteral("图形文件 (*.dxf)"));
    }
}

// ------------------------------------------------------------------ the job

void TestDrawingJob::job_data()
{
    QTest::addColumn<FakeWorker::End>("end");
    QTest::addColumn<bool>("paused");          // the worker waits after its first progress
    QTest::addColumn<bool>("dialog");          // the tab shows the progress dialog
    QTest::addColumn<bool>("closed_by_hand");  // the user closes it while the worker waits
    QTest::addColumn<QStringList>("result");   // the board's lines after the work line
    const QStringList done{"T", "......✅绘制完成......"};
    QTest::newRow("success") << FakeWorker::Succeeds << true << true << false << done;
    QTest::newRow("failure with its cause")
        << FakeWorker::FailsWithReason << true << true << false
        << QStringList{"T", "......❌绘制失败：测试图......", "原因：无法写入文件: 'a.dxf'"};
    QTest::newRow("failure without a cause") << FakeWorker::FailsSilently << true << true << false
                                             << QStringList{"T", "......❌绘制失败：测试图......"};
    // Done before the GUI heard its start: the dialog, connected before the start, still closes.
    QTest::newRow("over at once") << FakeWorker::Succeeds << false << true << false << done;
    QTest::newRow("no progress dialog") << FakeWorker::Succeeds << true << false << false << done;
    // Closing the dialog stops nothing: the result and the unlock still follow the worker.
    QTest::newRow("dialog closed by hand") << FakeWorker::Succeeds << true << true << true << done;
}

void TestDrawingJob::job()
{
    QFETCH(FakeWorker::End, end);
    QFETCH(bool, paused);
    QFETCH(bool, dialog);
    QFETCH(bool, closed_by_hand);
    QFETCH(QStringList, result);
    vm::DrawingJobTexts texts = drawing_tab_texts();
    texts.progress_dialog = dialog;
    Tab tab(texts);
    tab.board->setPlainText(QStringLiteral("报告"));
    save->answer = QStringLiteral("/tmp/out/测试图.dxf");
    QList<QThread *> hook_threads;
    vm::DrawingJob::Hooks hooks = tab.hooks();
    for (auto *h : {&hooks.started, &hooks.succeeded, &hooks.failed})
        *h = [&hook_threads, inner = *h] {
            hook_threads << QThread::currentThread();
            inner();
        };

    // The tab's draw button: lock, preflight, start.
    tab.job.lock();
    QVERIFY(tab.job.check_before_draw(true));
    // A worker made as a child of the tab is taken over, so closing the tab cannot destroy it.
    QPointer<FakeWorker> worker = new FakeWorker(end, QStringLiteral("无法写入文件: 'a.dxf'"),
                                                 paused ? &gate : nullptr, &tab.context);
    tab.job.start(worker, hooks);
    QCOMPARE(tab.job.thread.data(), static_cast<vm::DrawThread *>(worker.data()));
    QVERIFY(!worker->parent());
    QCOMPARE(bool(tab.job.progress_dialog), dialog);
    const QPointer<vm::ProgressDialog> progress = tab.job.progress_dialog;

    const QStringList before_work{"T", "......ℹ️选择保存位置......",
                                  "",  "......✅选择完成......",
                                  "T", "......✅数据检查通过，正在绘制测试图......"};
    const QStringList work{"", "......⏳正在绘制......", ""};
    if (paused) {
        QTRY_COMPARE(tab.lines(), timed(before_work + work));
        QCOMPARE(tab.panel, (QStringList{"lock after 报告",
                                         "lock after ......✅数据检查通过，正在绘制测试图......"}));
        if (dialog) {
            QVERIFY(progress->isVisible());
            QTRY_COMPARE(progress->bar->value(), 40);  // reported before the GUI heard the start
            if (closed_by_hand) {
                progress->close();
                QTRY_VERIFY(!progress);
            }
        }
        gate.release();
    }
    QTRY_COMPARE(tab.lines(), timed(before_work + work + result));
    QCOMPARE(tab.panel,
             (QStringList{"lock after 报告", "lock after ......✅数据检查通过，正在绘制测试图......",
                          "unlock after " + tab.lines().last()}));
    QCOMPARE(hook_threads, (QList<QThread *>{qApp->thread(), qApp->thread()}));
    QTRY_VERIFY(!worker);  // finished, then deleted by the keeper
    if (dialog)
        QTRY_VERIFY_WITH_TIMEOUT(!progress, 3000);  // closed a second after the end, and released
    QCOMPARE(tab.savepath, QStringLiteral("/tmp/out/测试图.dxf"));
}

void TestDrawingJob::secondJobTellsItsOwnCause()
{
    Tab tab;
    tab.job.start(new FakeWorker(FakeWorker::FailsWithReason, QStringLiteral("first cause")),
                  tab.hooks());
    QTRY_COMPARE(tab.lines().last(), QStringLiteral("原因：first cause"));
    const QPointer<vm::ProgressDialog> first = tab.job.progress_dialog;
    tab.job.start(new FakeWorker(FakeWorker::FailsSilently), tab.hooks());
    QVERIFY(tab.job.progress_dialog != first);
    QTRY_COMPARE(tab.lines().mid(6),
                 timed({"", "......⏳正在绘制......", "", "T", "......❌绘制失败：测试图......"}));
    QTRY_VERIFY_WITH_TIMEOUT(!first && !tab.job.progress_dialog, 3000);
}

void TestDrawingJob::launchFailures()
{
    Tab tab;
    tab.board->setPlainText(QStringLiteral("报告"));
    tab.job.lock();
    save->answer = QStringLiteral("/tmp/a.dxf");
    QVERIFY(tab.job.check_before_draw(true));
    // No worker could be made: the road refuses before anything is built or connected.
    try {
        tab.job.start(nullptr, tab.hooks());
        QFAIL("a missing worker was started");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("未能创建绘图线程"));
    }
    QVERIFY(!tab.job.thread);
    QVERIFY(!tab.job.progress_dialog);
    // The tab reports it with its line; the panel comes back.
    tab.job.on_launch_failed(QStringLiteral("\n......❌绘制失败：未能创建绘图线程......"));
    QCOMPARE(tab.lines().mid(6), timed({"T", "......❌绘制失败：未能创建绘图线程......"}));
    QCOMPARE(tab.panel, (QStringList{"lock after 报告",
                                     "unlock after ......❌绘制失败：未能创建绘图线程......"}));
    QCOMPARE(tab.job.cause_line(), QString());

    // The tabs' worker makers refuse the same way when they make nothing.
    vm::JobFactory<vm::DrawThread, int> factory([](int) -> vm::DrawThread * { return nullptr; });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, factory.make(1));
    FakeWorker made(FakeWorker::Succeeds);
    const auto previous = factory.set([&made](int) -> vm::DrawThread * { return &made; });
    QCOMPARE(factory.make(2), static_cast<vm::DrawThread *>(&made));
    QVERIFY(!previous(3));  // set() hands back the maker it replaced
    factory.set({});        // back to the real maker
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, factory.make(4));
}

void TestDrawingJob::tabClosedDuringJob()
{
    QPointer<FakeWorker> worker;
    {
        Tab tab;
        worker = new FakeWorker(FakeWorker::Succeeds, {}, &gate);
        tab.job.start(worker, tab.hooks());
        QTRY_VERIFY(tab.job.progress_dialog && tab.job.progress_dialog->isVisible());
    }  // the window, its board, dialog and handlers go; the worker still runs
    QVERIFY(worker && worker->isRunning());
    gate.release();
    QTRY_VERIFY(!worker);  // its reports reach nobody, and it ends and goes
}

// ------------------------------------------------------------------ reopening

void TestDrawingJob::reopen_data()
{
    QTest::addColumn<QString>("chosen");  // the save-path member; "@" a file that exists
    QTest::addColumn<QString>(
        "opener");  // opens, refuses, throws, removes the file; or the pause fails
    QTest::addColumn<QStringList>("end");  // the board's lines after the start line; "@" the file
    QTest::addColumn<QStringList>("steps");
    const QString failed = QStringLiteral(
        "......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......");
    const QString none = QStringLiteral("......❌打开失败:未找到该文件......");
    QTest::newRow("nothing chosen") << ""
                                    << "opens" << QStringList{"T", none} << QStringList{};
    QTest::newRow("file gone") << "gone.dxf"
                               << "opens" << QStringList{"T", none} << QStringList{};
    QTest::newRow("opened") << "@"
                            << "opens" << QStringList{"T", "......✅打开成功......"}
                            << QStringList{"prepare", "open @", "settle"};
    // The file is there and nothing opened it: the cause names the file.
    QTest::newRow("no program for it")
        << "@"
        << "refuses" << QStringList{"T", failed, "原因：系统中没有可以打开该文件的程序: @"}
        << QStringList{"prepare", "open @"};
    QTest::newRow("opener throws")
        << "@"
        << "throws" << QStringList{"T", failed} << QStringList{"prepare", "open @"};
    QTest::newRow("gone while opening")
        << "@"
        << "removes" << QStringList{"T", failed} << QStringList{"prepare", "open @"};
    QTest::newRow("the pause fails")
        << "@"
        << "pause fails" << QStringList{"T", failed} << QStringList{"prepare"};
}

void TestDrawingJob::reopen()
{
    QFETCH(QString, chosen);
    QFETCH(QString, opener);
    QFETCH(QStringList, end);
    QFETCH(QStringList, steps);
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString file = QDir(dir.path()).absoluteFilePath(QStringLiteral("已保存.dxf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    Tab tab;
    tab.savepath = chosen == u"@" ? QStringLiteral("已保存.dxf")
                                  : chosen;  // relative, as the dialog may answer
    tab.board->setPlainText(QStringLiteral("earlier"));
    QMutex m;
    QStringList seen;
    auto step = [&](const QString &s) {
        QMutexLocker l(&m);
        seen << s;
    };
    vm::desktop::set_opener([&](const QUrl &u) -> bool {
        step(QStringLiteral("open ") + u.toLocalFile());
        if (opener == u"throws")
            throw std::runtime_error("no desktop");
        if (opener == u"removes")
            QFile::remove(u.toLocalFile());
        return opener == u"opens";
    });
    vm::DrawingJob &job = tab.job;
    job.reopen(
        {[&] { job.on_reopen_start(); }, [&] { job.on_reopen_nofile(); },
         [&] { job.on_reopen_succeeded(); }, [&] { job.on_reopen_failed(); }},
        [&] {
            step(QStringLiteral("prepare"));
            if (opener == u"pause fails")
                throw std::runtime_error("paused badly");
        },
        [&] { step(QStringLiteral("settle")); });
    QTRY_COMPARE(tab.panel.size(), 2);
    QVERIFY(vm::jobs::wait_all(5000));
    vm::desktop::set_opener({});
    QDir::setCurrent(old);

    for (QStringList *l : {&end, &steps})
        l->replaceInStrings(QStringLiteral("@"), file);
    QCOMPARE(tab.lines(),
             timed(QStringList{"T", "......⏳正在打开绘图结果(请勿进行其他操作)......"} + end));
    // Locked before the board is replaced, unlocked after the end line.
    QCOMPARE(tab.panel, (QStringList{"lock after earlier", "unlock after " + tab.lines().last()}));
    QCOMPARE(seen, steps);
    QCOMPARE(tab.savepath, chosen == u"@" ? QStringLiteral("已保存.dxf") : chosen);
}

// ------------------------------------------------------------------ the template

void TestDrawingJob::templatePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("is_template");
    // The template as the program names it, relative to the working folder.
    QTest::newRow("as named") << QStringLiteral("kovex//c - COPY.dxf") << true;
    QTest::newRow("single slash") << QStringLiteral("kovex/c - COPY.dxf") << true;
    QTest::newRow("through a detour") << QStringLiteral("./kovex/../kovex/c - COPY.dxf") << true;
    QTest::newRow("absolute") << QStringLiteral("@/kovex/c - COPY.dxf") << true;
    QTest::newRow("through a link") << QStringLiteral("@/link/c - COPY.dxf") << true;
    QTest::newRow("another name") << QStringLiteral("kovex/c - COPY (2).dxf") << false;
    QTest::newRow("other folder") << QStringLiteral("c - COPY.dxf") << false;
    QTest::newRow("other case") << QStringLiteral("kovex/C - COPY.DXF") << false;
    QTest::newRow("nothing chosen") << QString() << false;
}

void TestDrawingJob::templatePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, is_template);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kovex")));
    QFile t(dir.filePath(QStringLiteral("kovex/c - COPY.dxf")));
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.close();
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("kovex")), dir.filePath(QStringLiteral("link"))));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    path.replace(QLatin1Char('@'), dir.path());
    const bool answer = vm::is_template_path(path, QStringLiteral("kovex//c - COPY.dxf"));
    QDir::setCurrent(old);
    QCOMPARE(answer, is_template);
}

QTEST_MAIN(TestDrawingJob)
#include "test_drawing_job.moc"
