// The real tray drawing job from the form: the saved drawing read back by ezdxf, the hole
// count on the form and the board, the exact progress and pacing, failures, and the job's
// own refusals of trays it cannot draw.
#include <QtTest>

#include <QFile>
#include <QMutex>

#include <atomic>

#include "cad/cad.h"
#include "widgets/progress_dialog.h"
#include "support/ezdxf_read.h"
#include "support/seam_fixtures.h"
#include "tab2_fixture.h"
#include "tab2_tray_layout/tab2_worker.h"
#include "tab2_tray_layout/tab2_job.h"
#include "tab2_tray_layout/tab2_window.h"

using namespace vm::tab2;

namespace {

// What a job answered, and whether its thread still had a CAD session when it ended.
struct Seen {
    // The fields are atomic because the job's thread writes them while the test's thread resets
    // and reads them.
    std::atomic<bool> saved{false};
    // -1, set again by init(), means draw_taban() has not returned. A refused drawing gives 0, so
    // the two cases stay apart.
    std::atomic<int> holes{-1};
    // Starts as true so that a job that never reaches the end of run() fails the check for a
    // closed session.
    std::atomic<bool> session_left{true};
};

// The real drawing job with its outcome copied into a Seen. Both overrides run the base code and
// leave its answer unchanged.
class ObservedJob : public TrayDrawingJob {
public:
    // The Seen is borrowed, not owned. It belongs to the test object, and cleanup() waits for the
    // jobs before a test ends, so it outlives them.
    ObservedJob(const TrayDrawParams &p, Seen *seen) : TrayDrawingJob(p), seen(seen) {}
    Seen *seen;

protected:
    std::pair<bool, int> draw_taban() override
    {
        // Both halves are kept because they can disagree: when saving fails after the holes are
        // drawn, the answer is false together with the full count, such as 2573.
        const auto answer = TrayDrawingJob::draw_taban();
        seen->saved = answer.first;
        seen->holes = answer.second;
        return answer;
    }
    void run() override
    {
        // The probe has to follow the base run and stay on this thread, since it asks what the
        // finished job left behind there.
        TrayDrawingJob::run();
        bool session = true;
        try {
            // attach() throwing is the wanted outcome here: it means no session is open to attach
            // to.
            vm::cad::Application::attach();
        } catch (const std::exception &) {
            session = false;
        }
        seen->session_left = session;
    }
};

const QString kTemplate = QStringLiteral("kovex/c-tb.dxf");
const QString kFailedLine = QStringLiteral(
    "......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......");

// The whole sequence is compared, so a step added, dropped or moved in the job has to be entered
// here too. A refused job stops partway, at 28 or 56 in the refusal rows.
const QList<int> kProgress = {5,  6,  7,  8,  9,  10, 11, 12, 13, 20, 25, 26,
                              27, 28, 33, 34, 35, 36, 37, 56, 80, 90, 100};

QList<double> expected_paces()
{
    // The pauses the job asks the pacer for, in order: 18 of 1.0, then five single ones, 23 in
    // total. The 22nd is the last 1.0, which the "asked to stop" row relies on.
    QList<double> p;
    for (int i = 0; i < 9 + 4 + 5; ++i)
        p << 1.0;
    return p << 0.02 << 0.5 << 0.5 << 1.0 << 0.5;
}

}  // namespace

// QtTest runs init() and cleanup() around every data row, so each row has a new window, save
// dialog and template copy. The log, the pacer and the job factory are set once for the whole run.
class TestTab2CadJob : public QObject {
    Q_OBJECT

    std::unique_ptr<tbMainWindow> win;
    std::shared_ptr<tab2_test::CapturedLog> log;
    std::unique_ptr<vm_test::SaveDialog> save;
    Seen seen;
    // Filled through a connection with this object as context, so the values arrive on the test's
    // thread and need no lock, but they do need its event loop to run.
    QList<int> progress;
    // Guards paces, which the pacer appends to on the thread that calls it, the job's, while the
    // test reads it.
    QMutex pace_mutex;
    QList<double> paces;
    int interrupt_at_pace = -1;  // the pace call on which the job is asked to stop

    Tab2Form &ui() { return win->ui; }

    // Splitting keeps empty lines, so the spacing between board blocks counts in the indexes used
    // by the tests.
    QStringList board() { return ui().tb_plainTextEdit_messageboard->toPlainText().split('\n'); }

    bool idle()
    {
        return ui().tb_pushButton_draw->isEnabled() && ui().tb_pushButton_check->isEnabled() &&
               ui().tb_comboBox_sheetsize->isEnabled() && ui().tb_pushButton_exit->isEnabled();
    }

    QList<double> recorded_paces()
    {
        // Returns a copy made under the lock, so the comparison can run without holding it.
        QMutexLocker l(&pace_mutex);
        return paces;
    }

    void wait_for_jobs()
    {
        // The macro keeps the event loop turning while it waits, which lets the job's signals
        // reach the form. If the minute runs out, it marks the test failed and returns from this
        // helper alone.
        QTRY_VERIFY_WITH_TIMEOUT(vm::jobs::running() == 0, 60000);
        // A finished job can still have signals waiting in the test thread's event queue. Without
        // this pause the last progress value or board line could be absent when it is compared.
        QTest::qWait(20);  // the queued reports
    }

    // A drawing from the draw button, saved at `path`.
    void draw(const QString &path)
    {
        // The answer must be in place before the click, because the click is what asks for the
        // file to save to.
        save->answer = path;
        ui().tb_pushButton_draw->click();
        wait_for_jobs();
    }

    void fill(const QString &layout, const QString &pieces, const QString &cat,
              const QMap<QString, QString> &overrides = {})
    {
        tab2_test::fill(ui(), layout, overrides);
        ui().tb_comboBox_taban_fenkuai->setCurrentText(pieces);
        ui().tb_comboBox_yxckp_ab->setCurrentText(cat);
    }

private slots:
    void initTestCase()
    {
        // Board blocks begin with the time, and whole_job() compares that line with kTime exactly.
        tab2_test::fix_clock();
        log = tab2_test::capture_log();
        // Records the length asked for and returns at once, so the job's pauses cost the test no
        // time.
        vm::cad::set_pacer([this](double s) {
            QMutexLocker l(&pace_mutex);
            paces << s;
            // The size is read after the append, so pauses count from 1 and neither -1 nor 0 can
            // match. The interruption is requested on the calling thread, which is the job itself.
            if (paces.size() == interrupt_at_pace)
                QThread::currentThread()->requestInterruption();
        });
        // From here on, jobs started by the form are ObservedJobs, whether through the draw button
        // or tb_start_cad_thread().
        set_cad_thread_factory([this](const TrayDrawParams &p) {
            auto *job = new ObservedJob(p, &seen);
            connect(job, &tbCADThread::progress_signal, this, [this](int v) { progress << v; });
            return job;
        });
    }

    void cleanupTestCase()
    {
        // Both callbacks capture this test object, so they are taken out before it goes away.
        vm::cad::set_pacer({});
        set_cad_thread_factory({});
    }

    void init()
    {
        // No lock is needed for paces here: cleanup() has already waited for the jobs of the
        // previous row.
        log->clear();
        progress.clear();
        paces.clear();
        interrupt_at_pace = -1;
        seen.saved = false;
        seen.holes = -1;
        seen.session_left = true;
        QDir().mkpath(QStringLiteral("kovex"));
        QDir().mkpath(QStringLiteral("out"));
        // QFile::copy does not overwrite, so the old copy goes first. A fresh one is needed
        // because failures() removes or alters the template.
        QFile::remove(kTemplate);
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_RUN_DIR "/kovex/c-tb.dxf"), kTemplate));
        save = std::make_unique<vm_test::SaveDialog>();
        win = std::make_unique<tbMainWindow>();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }

    void cleanup()
    {
        // Jobs report to the window and its dialogs, so they must have ended before either is
        // closed or destroyed.
        vm::jobs::wait_all();
        vm::ProgressDialog::close_all();
        win.reset();
        save.reset();
    }

    // ---------------------------------------------------------------- the whole job

    void whole_job_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<int>("holes");
        const struct {
            const QString &layout;
            const char *name;
            // In the order the loops below walk: one piece A, one piece B, four pieces A, four
            // pieces B. For staggered, four pieces, A, k is 2 and the count is 2408, the same
            // number two_jobs_in_a_row() expects.
            int counts[4];
        } rows[] = {{kLayoutInLine, "in line", {2563, 2566, 2360, 2364}},
                    {kLayoutStaggered, "staggered", {2573, 2560, 2408, 2396}},
                    {kLayoutIsosceles, "isosceles", {1499, 1510, 1406, 1418}}};
        for (const auto &r : rows) {
            int k = 0;
            for (const char *pieces : {"整块式", "4"})
                for (const char *cat : {"A", "B"})
                    QTest::addRow("%s, %s, %s", r.name, pieces, cat)
                        << r.layout << QString::fromUtf8(pieces) << QString::fromUtf8(cat)
                        << r.counts[k++];
        }
    }

    void whole_job()
    {
        QFETCH(QString, layout);
        QFETCH(QString, pieces);
        QFETCH(QString, cat);
        QFETCH(int, holes);
        fill(layout, pieces, cat);
        // The row's name becomes the file name, so every row leaves its own drawing in the out
        // folder.
        const QString path = QStringLiteral("out/%1.dxf").arg(QTest::currentDataTag());
        QFile::remove(path);
        draw(path);

        QVERIFY(idle());
        QVERIFY(seen.saved);
        QVERIFY(!seen.session_left);
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QString::number(holes));
        // The first six board lines are left out of the comparison. From there on the text must
        // match to the end, so an extra line also fails.
        QCOMPARE(board().mid(6),
                 (QStringList{"", "......⏳正在绘制......", "", tab2_test::kTime,
                              QStringLiteral("......✅绘制完成，实际孔数为%1个......").arg(holes)}));
        QCOMPARE(progress, kProgress);
        QCOMPARE(recorded_paces(), expected_paces());

        QString error;
        const QJsonObject read = vm_test::ezdxf_read(path, &error);
        QVERIFY2(!read.isEmpty(), qPrintable(error));
        QCOMPARE(read.value("errors").toArray().size(), 0);
        const QJsonObject counts = read.value("counts").toObject();
        QCOMPARE(counts.value("CIRCLE").toInt(), holes + 1);  // the holes and the tray
        QCOMPARE(counts.value("INSERT").toInt(), 0);          // the frame was exploded
        // Each radius is listed once however many circles share it, so a single hole of another
        // size would add an entry.
        QCOMPARE(read.value("radii").toArray(), (QJsonArray{0.3125, 62.5}));  // 2.5 and 500 at 1:8
        QStringList texts;
        for (const QJsonValue &t : read.value("texts").toArray())
            texts << t.toString();
        QVERIFY(texts.contains(QStringLiteral("1:8")));
        QVERIFY(texts.contains(QStringLiteral("26")));
        // No text of the saved drawing may still hold the word "factor"; the scale must stand
        // there as 1:8.
        QVERIFY(!texts.join('|').contains(QStringLiteral("factor")));
        // The six dimensions read full-size millimetres, also where the style's factor is ignored.
        QCOMPARE(read.value("dimensions").toArray().size(), 6);
        QVERIFY2(vm_test::untrue_dimension(read).isEmpty(),
                 qPrintable(vm_test::untrue_dimension(read)));
    }

    void two_jobs_in_a_row()
    {
        fill(kLayoutStaggered, kOnePiece, "A");
        draw(QStringLiteral("out/first.dxf"));
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("2573"));
        // A QPointer turns null when its dialog is deleted. A plain pointer could equal the second
        // dialog by chance if that one were created at the same address.
        const QPointer<vm::ProgressDialog> first = ui().job.progress_dialog;
        ui().tb_comboBox_taban_fenkuai->setCurrentText(QStringLiteral("4"));
        ui().tb_comboBox_sheetsize->setCurrentText(QStringLiteral("A1"));  // D 1000 on A1: 1:4
        // Cleared so that the comparison below sees the second job's values alone. The paces are
        // not cleared, as this test does not compare them.
        progress.clear();
        draw(QStringLiteral("out/second.dxf"));
        QVERIFY(idle());
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("2408"));
        QVERIFY(ui().job.progress_dialog != first);
        QCOMPARE(progress, kProgress);
        QCOMPARE(board().last(), QStringLiteral("......✅绘制完成，实际孔数为2408个......"));
        QString error;
        const QJsonObject read = vm_test::ezdxf_read(QStringLiteral("out/second.dxf"), &error);
        // The same tray at 1:4: 2.5 / 4 = 0.625 for the holes and 500 / 4 = 125 for the tray. The
        // circle count below is 2408 holes plus the tray.
        QCOMPARE(read.value("radii").toArray(), (QJsonArray{0.625, 125}));
        QCOMPARE(read.value("counts").toObject().value("CIRCLE").toInt(), 2409);
    }

    // ---------------------------------------------------------------- failures

    void failures_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // What draw_taban() reports on failure: 0 when it stops before the holes are finished, the
        // full count when only the saving fails.
        QTest::addColumn<int>("holes");
        QTest::newRow("template missing") << "template"
                                          << "out/never.dxf"
                                          << "c-tb.dxf" << 0;
        QTest::newRow("dimension style missing") << "style"
                                                 << "out/never.dxf"
                                                 << "tb1-8" << 0;
        // A folder nobody may write to, root included; the file there stays as it was.
        QTest::newRow("folder without write access") << ""
                                                     << "/proc/version"
                                                     << "cannot save" << 2573;
    }

    void failures()
    {
        QFETCH(QString, broken);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QFETCH(int, holes);
        if (broken == QLatin1String("template")) {
            QVERIFY(QFile::remove(kTemplate));
        } else if (broken == QLatin1String("style")) {
            // The style is renamed in the template file itself, through a session of the test's
            // own that is closed again before the job starts.
            auto app = vm::cad::Application::attach_or_start();
            auto doc = app->Documents().Open(kTemplate);
            doc->DimStyles().Item(QStringLiteral("tb1-8")).name = QStringLiteral("tb1-8-old");
            doc->SaveAs(kTemplate);
            app->Quit();
        }
        // For a path that already exists the content is kept for comparison after the failure; for
        // a new path the test demands that no file appears.
        QFile earlier(path);
        const bool had = earlier.exists() && earlier.open(QIODevice::ReadOnly);
        const QByteArray before = had ? earlier.readAll() : QByteArray();
        earlier.close();
        fill(kLayoutStaggered, kOnePiece, "A");
        // A marker no real count would give: a failed job must leave the number on the form as it
        // was.
        ui().tb_lineEdit_real_holes->setText(QStringLiteral("7"));
        draw(path);

        QVERIFY(idle());
        const QStringList lines = board();
        // A failure ends the board with two lines, the general message and then the reason.
        QCOMPARE(lines.at(lines.size() - 2), kFailedLine);
        QVERIFY(lines.last().startsWith(QStringLiteral("原因：")) && lines.last().contains(reason));
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("7"));
        QVERIFY(!seen.saved);
        QCOMPARE(seen.holes.load(), holes);
        QVERIFY(!seen.session_left);  // no document is left open
        const QString logged = log->lines().join('\n');
        QVERIFY2(logged.contains(QStringLiteral("绘制塔板时出错: ")) && logged.contains(reason),
                 qPrintable(logged));
        if (had) {
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), before);
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }

    // ---------------------------------------------------------------- the job's refusals

    void refusals_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("reason");
        // Tells where the job gave up: 28 is the last value before the template is opened, 56 the
        // last before the holes are done.
        QTest::addColumn<int>("last_progress");
        // Symbols not named in a row keep the values of tab2_test::fill(), with D 1000. In the
        // first row 2Wd + Ws + Ws' = 600 + 250 + 250 = 1100, which is not below 1000.
        const auto f = tab2_test::texts;
        // Refused before the template is opened.
        QTest::newRow("calming-zone lines cross")
            << kLayoutStaggered << f({{"Wd", "300"}, {"Ws", "250"}, {"Ws'", "250"}})
            << "【安定区】两侧安定区边线重合或交叉，须满足2Wd+Ws+Ws'<D" << 28;
        QTest::newRow("calming-zone line off the circle")
            << kLayoutStaggered << f({{"Wc", "200"}, {"Wd", "100"}})
            << "【安定区】溢流堰前安定区边线超出开孔区" << 28;
        // Holes in one row are 6 apart, more than d0 = 5, but those of neighbouring rows are only
        // √(3² + 2²) ≈ 3.6 apart, so the slanted distance is what refuses this tray.
        QTest::newRow("isosceles holes overlap")
            << kLayoutIsosceles << f({{"t'", "6"}, {"h'", "2"}})
            << "【开孔区】等腰三角形排列的相邻孔中心距不能小于等于孔直径d0" << 28;
        // Refused while the holes are added.
        QTest::newRow("too many holes") << kLayoutStaggered
                                        << f({{"D", "4000"},
                                              {"Wc", "100"},
                                              {"Wd", "560"},
                                              {"Ws", "120"},
                                              {"Ws'", "120"},
                                              {"d0", "1"},
                                              {"t", "2"}})
                                        << "【开孔区】开孔数超过2000000个，请增大孔间距" << 56;
        // "stop" is no field of the form but the number of the pause at which to interrupt;
        // refusals() takes it out of the map before filling.
        QTest::newRow("asked to stop")
            << kLayoutStaggered << f({{"stop", "22"}}) << "绘图已中止" << 56;
    }

    void refusals()
    {
        QFETCH(QString, layout);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, reason);
        QFETCH(int, last_progress);
        QMap<QString, QString> overrides = tab2_test::overrides(fields);
        // Without a "stop" entry, take() gives an empty text and toInt() gives 0, which no pause
        // count equals, so the job is not interrupted.
        interrupt_at_pace = overrides.take(QStringLiteral("stop")).toInt();
        // D is not among the fields fill() writes from the overrides, and fill() sets it to 1000
        // itself. It is therefore taken out here and chosen after the fill.
        const QString D = overrides.take(QStringLiteral("D"));
        fill(layout, kOnePiece, "A", overrides);
        if (!D.isEmpty())
            ui().tb_comboBox_D->setCurrentText(D);  // the widths typed stay as they are
        // The job is started past the check, which would refuse most of these itself.
        ui().taban_path = QStringLiteral("out/refused.dxf");
        // A file left from an earlier run would make the later check for a missing file fail.
        QFile::remove(ui().taban_path);
        tb_set_control_ifdisabled(ui(), 2);
        tb_start_cad_thread(ui());
        wait_for_jobs();

        QVERIFY(idle());
        const QStringList lines = board();
        QCOMPARE(lines.at(lines.size() - 2), kFailedLine);
        QVERIFY(lines.last().startsWith(QStringLiteral("原因：") +
                                        reason));  // the refusal in the user's words
        QVERIFY(!QFile::exists(ui().taban_path));
        QVERIFY(!seen.saved);
        // 0 rather than -1 shows that draw_taban() returned an answer and let no exception escape.
        QCOMPARE(seen.holes.load(), 0);
        QVERIFY(!seen.session_left);
        QCOMPARE(progress.last(), last_progress);
        const QString logged = log->lines().join('\n');
        // The log must hold the reason directly after the prefix, in the same words the board
        // shows.
        QVERIFY2(logged.contains(QStringLiteral("绘制塔板时出错: ") + reason), qPrintable(logged));
    }
};

QTEST_MAIN(TestTab2CadJob)
#include "test_tab2_cad_job.moc"
