// What tab 2 gives the drawing-job road (the road itself is tested on its floor,
// tests/widgets/test_drawing_job.cpp): its check before the save dialog and its texts, the
// parameter set, the worker through its factory, the hole count in its result handlers, its
// own launch-failure line, the busy state of its draw button, its reopen handlers.
#include <QtTest>

#include <QFile>
#include <QSemaphore>

#include "widgets/progress_dialog.h"
#include "widgets/seams.h"
#include "support/seam_fixtures.h"
#include "tab2_fixture.h"
#include "tab2_tray_layout/tab2_worker.h"
#include "tab2_tray_layout/tab2_job.h"
#include "tab2_tray_layout/tab2_window.h"

using namespace vm::tab2;

namespace {

// A drawing worker that plays a script instead of drawing.
class FakeCadThread : public tbCADThread {
public:
    FakeCadThread(const TrayDrawParams &p, bool saved, int holes, QSemaphore *gate)
        : tbCADThread(p), saved(saved), holes(holes), gate(gate)
    {}
    const bool saved;
    const int holes;
    QSemaphore *gate;  // when set, the drawing waits here after its start signal
    bool throws = false;

protected:
    // Plays one drawing: start signal, 50 percent, the gate, then either the exception or 100
    // percent and the scripted pair. The start signal comes before the gate so that a test can
    // look at the busy form while the job is held. The gate is not owned and must outlive the
    // drawing; this has to run off the test's thread, since the test that holds the gate releases
    // it only later.
    std::pair<bool, int> draw_taban() override
    {
        emit start_signal();
        emit progress_signal(50);
        if (gate)
            gate->acquire();
        if (throws)
            throw std::runtime_error("scripted failure");
        emit progress_signal(100);
        return {saved, holes};
    }
};

// A test fills this before it clicks; the factory reads it when it builds the worker, so a later
// change reaches only the next job. The defaults describe a drawing that is saved with 0 holes and
// does not wait.
struct Script {
    bool saved = true;
    int holes = 0;
    QSemaphore *gate = nullptr;
    bool throws = false;
    // One entry for each fake worker built, in order; an empty list shows that the road stopped
    // before the worker.
    QList<TrayDrawParams> made;
};

// Blank lines stay in the list as empty strings, so tests can count lines from the top with mid().
// An empty board gives one empty string, not an empty list.
QStringList board_lines(Tab2Form &ui)
{
    return ui.tb_plainTextEdit_messageboard->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace

// The drawing tests follow one path: fill the form, set the dialog's answer and the script, click
// the draw button, wait with wait_for_jobs(), then read the board, the hole count and busy(). The
// factory and the file opener are global, so cleanup() resets them for the next test.
class TestTab2Jobs : public QObject {
    Q_OBJECT

    std::unique_ptr<tbMainWindow> win;
    std::shared_ptr<tab2_test::CapturedLog> log;
    vm_test::SaveDialog save;
    // This and the next member are references into save, so they must stay declared after it. An
    // empty answer, which init() sets, plays a cancelled dialog.
    QList<vm::dialogs::FileRequest> &dialogs = save.asked;
    QString &answer = save.answer;  // what the save dialog answers
    Script script;

    Tab2Form &ui() { return win->ui; }

    // Counts the disabled ones among the six action controls. Six give true and none gives false;
    // a number between also gives false, with a warning in the output that shows the mixed state.
    bool busy()
    {
        const QList<QWidget *> controls = {
            ui().tb_pushButton_check,   ui().tb_pushButton_opendrawpic,
            ui().tb_pushButton_draw,    ui().tb_pushButton_exit,
            ui().tb_comboBox_sheetsize, ui().tb_pushButton_clean_input};
        int off = 0;
        for (QWidget *w : controls)
            off += w->isEnabled() ? 0 : 1;
        if (off != 0 && off != 6)
            qWarning("action controls are neither all on nor all off");
        return off == 6;
    }

    void use_fake_worker()
    {
        // The factory captures this test object and reads script at the time of the call, so it
        // must not stay installed after the test. The worker is handed over to the caller; the
        // test keeps no pointer to it.
        set_cad_thread_factory([this](const TrayDrawParams &p) {
            script.made << p;
            auto *t = new FakeCadThread(p, script.saved, script.holes, script.gate);
            t->throws = script.throws;
            return t;
        });
    }

    void wait_for_jobs()
    {
        // Spins the event loop until no job runs or the time limit passes. At the limit the macro
        // leaves only this helper, and the calling test goes on although it is marked as failed.
        QTRY_VERIFY(vm::jobs::running() == 0);
        QTest::qWait(20);  // the queued reports
    }

private slots:
    void initTestCase() { log = tab2_test::start_session(); }

    void init()
    {
        log->clear();
        dialogs.clear();
        answer.clear();
        script = Script();
        win = std::make_unique<tbMainWindow>();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }

    void cleanup()
    {
        // The order matters: jobs are waited for while the window, the script and the factory
        // still exist, and the window goes last. Setting an empty function brings back the
        // built-in maker and opener.
        vm::jobs::wait_all();
        set_cad_thread_factory({});
        vm::desktop::set_opener({});
        vm::ProgressDialog::close_all();
        win.reset();
    }

    // ---------------------------------------------------------------- preflight

    void preflight_with_bad_data()
    {
        // A path from an earlier drawing serves as a marker: a refused check must not overwrite
        // it, as the reopen button works from this same field.
        ui().taban_path = QStringLiteral("earlier.dxf");
        tab2_test::fill(ui(), kLayoutStaggered, {{"Wc", ""}});
        QVERIFY(!tb_check_before_draw(ui()));
        QVERIFY(dialogs.isEmpty());
        QCOMPARE(ui().taban_path, QStringLiteral("earlier.dxf"));
        const QString board = ui().tb_plainTextEdit_messageboard->toPlainText();
        QVERIFY(board.startsWith(
            tab2_test::kTime +
            QStringLiteral(
                "\nℹ️数据检查完成,结果如下：\n    ❌1.【无效区】")));
        QVERIFY(board.endsWith(QStringLiteral("\n") + tab2_test::kTime +
                               QStringLiteral("\n......❌数据检查不通过，不可以绘制......")));
    }

    void preflight_with_a_path()
    {
        tab2_test::fill(ui(), kLayoutStaggered);
        answer = QStringLiteral("/tmp/out/tray");
        QVERIFY(tb_check_before_draw(ui()));
        // The chosen path is taken over as answered: no suffix is added, although the answer has
        // none and the filter asks for dxf.
        QCOMPARE(ui().taban_path, answer);
        // The check's report gives way to the road's lines with tab 2's start line.
        QCOMPARE(
            board_lines(ui()),
            (QStringList{tab2_test::kTime, "......ℹ️选择保存位置......", "",
                         "......✅选择完成......", tab2_test::kTime,
                         "......✅数据检查通过，正在绘制塔板布置图（请勿进行其他操作）......"}));
        QCOMPARE(dialogs.size(), 1);
        const vm::dialogs::FileRequest &r = dialogs.first();
        QCOMPARE(r.caption, QStringLiteral("选择文件保存位置"));
        QCOMPARE(r.path, vm::dialogs::start_path(QStringLiteral("塔板布置图.dxf")));
        QCOMPARE(r.filter, QStringLiteral("图形文件 (*.dxf)"));
        QCOMPARE(r.parent, ui().centralwidget->window());
    }

    // ---------------------------------------------------------------- trays that cannot be drawn

    void draw_refused_for_an_undrawable_tray_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("error_pages");
        const auto f = tab2_test::texts;
        const QString S = kLayoutStaggered, I = kLayoutIsosceles;
        const QString outlet = "【安定区】溢流堰前安定区边线超出开孔区，须满足Wc<Wd+Ws<D-Wc",
                      inlet = "【安定区】进口堰后安定区边线超出开孔区，须满足Wc<Wd+Ws'<D-Wc",
                      cross = "【安定区】两侧安定区边线重合或交叉，须满足2Wd+Ws+Ws'<D",
                      overlap = "【开孔区】等腰三角形排列的相邻孔中心距不能小于等于孔直径d0",
                      too_many = "【开孔区】开孔数超过2000000个，请增大孔间距";
        // D 1000 unless given; Wd + Ws against Wc and D − Wc decides a line's fate.
        QTest::newRow("outlet-side line inside the edge zone")
            << S << f({{"Wc", "200"}, {"Wd", "100"}, {"Ws", "70"}, {"Ws'", "150"}})
            << QStringList{outlet} << "2";
        // Wd + Ws' is 170, below Wc 200, while Wd + Ws is 250 and lies between 200 and D − Wc =
        // 800. So only the inlet side is reported.
        QTest::newRow("inlet-side line inside the edge zone")
            << S << f({{"Wc", "200"}, {"Wd", "100"}, {"Ws", "150"}, {"Ws'", "70"}})
            << QStringList{inlet} << "2";
        QTest::newRow("both lines inside the edge zone")
            << S << f({{"Wc", "200"}, {"Wd", "100"}, {"Ws", "70"}, {"Ws'", "70"}})
            << QStringList{outlet, inlet} << "2";
        // 100 + 70 equals Wc 170: the comparison is strict, so a line that just touches the edge
        // zone is refused.
        QTest::newRow("line ending on the edge zone")
            << S << f({{"Wc", "170"}, {"Wd", "100"}, {"Ws", "70"}, {"Ws'", "150"}})
            << QStringList{outlet} << "2";
        // 2·300 + 200 + 200 is exactly D 1000, and meeting is refused like crossing. The row after
        // next takes 1 off one width, and 999 is let through.
        QTest::newRow("lines meet")
            << S << f({{"Wd", "300"}, {"Ws", "200"}, {"Ws'", "200"}}) << QStringList{cross} << "2";
        QTest::newRow("lines cross")
            << S << f({{"Wd", "300"}, {"Ws", "250"}, {"Ws'", "250"}}) << QStringList{cross} << "2";
        QTest::newRow("lines just apart")
            << S << f({{"Wd", "300"}, {"Ws", "199"}, {"Ws'", "200"}}) << QStringList() << "";
        // Neighbours in adjoining rows are √((t'/2)² + h'²) apart: √(9 + 4) ≈ 3.6, less than d0 5,
        // although t' itself is larger.
        QTest::newRow("d0 5, t' 6, h' 2")
            << I << f({{"t'", "6"}, {"h'", "2"}}) << QStringList{overlap} << "1";
        // Holes two rows apart stand in line at a distance of 2h', here exactly 5 like d0, however
        // wide t' is.
        QTest::newRow("holes of a line touch")
            << I << f({{"t'", "20"}, {"h'", "2.5"}}) << QStringList{overlap} << "1";
        // Half of t' is 4, and 4 and 3 give a distance of exactly 5, which is refused; the next
        // row's 3.01 gives about 5.006 and passes.
        QTest::newRow("holes of the next line touch")
            << I << f({{"t'", "8"}, {"h'", "3"}}) << QStringList{overlap} << "1";
        QTest::newRow("holes just apart")
            << I << f({{"t'", "8"}, {"h'", "3.01"}}) << QStringList() << "";
        const auto big = [&](const char *t) {
            return f({{"D", "4000"},
                      {"Wc", "100"},
                      {"Wd", "560"},
                      {"Ws", "120"},
                      {"Ws'", "120"},
                      {"d0", "1"},
                      {"t", t}});
        };
        // Each hole of a regular triangular grid takes about 0.866·t², so t 2 gives roughly 1.44
        // times as many holes as t 2.4 on the same tray. The two rows thus lie on either side of
        // the bound.
        QTest::newRow("more than 2000000 holes") << S << big("2") << QStringList{too_many} << "1";
        QTest::newRow("near the bound") << S << big("2.4") << QStringList() << "";
        // Wd + Ws is too small here as well (170 against 200), yet only the blank d0 is reported:
        // the geometry rules stay silent while a field fails the older ones.
        QTest::newRow("the older rules come first")
            << S << f({{"Wc", "200"}, {"Wd", "100"}, {"d0", ""}})
            << QStringList{"【开孔区】孔径d0中含有非数字(或空)"} << "1";
    }

    void draw_refused_for_an_undrawable_tray()
    {
        QFETCH(QString, layout);
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, messages);
        QFETCH(QString, error_pages);
        use_fake_worker();
        QMap<QString, QString> overrides = tab2_test::overrides(fields);
        // D is chosen in a combo box, so it is taken out of the field texts and set after fill().
        // take() gives an empty string when the row names no D, and the form then keeps what
        // fill() left.
        const QString D = overrides.take(QStringLiteral("D"));
        tab2_test::fill(ui(), layout, overrides);
        ui().tb_comboBox_taban_fenkuai->setCurrentText(kOnePiece);
        if (!D.isEmpty())
            ui().tb_comboBox_D->setCurrentText(D);
        ui().taban_path = QStringLiteral("earlier.dxf");
        // An answer is ready for refused rows too, so a missing worker there comes from the check
        // and not from a cancelled dialog.
        answer = QStringLiteral("/tmp/tray.dxf");
        ui().tb_pushButton_draw->click();
        if (messages.isEmpty()) {  // drawable: the road goes on to the save dialog and the job
            QCOMPARE(dialogs.size(), 1);
            QCOMPARE(script.made.size(), 1);
            wait_for_jobs();
            return;
        }
        QVERIFY(!busy());
        QVERIFY(dialogs.isEmpty());
        QVERIFY(script.made.isEmpty());
        QCOMPARE(ui().taban_path, QStringLiteral("earlier.dxf"));
        QString expected =
            tab2_test::kTime + QStringLiteral("\nℹ️数据检查完成,结果如下：\n");
        for (int i = 0; i < messages.size(); ++i)
            expected += QStringLiteral("    ❌%1.%2\n").arg(i + 1).arg(messages[i]);
        expected += QStringLiteral("\n") + tab2_test::kTime +
                    QStringLiteral("\n......❌数据检查不通过，不可以绘制......");
        QCOMPARE(ui().tb_plainTextEdit_messageboard->toPlainText(), expected);
        for (int page = 0; page < 5; ++page) {
            // error_pages holds single digits, so "2" marks page 2 and leaves the other four
            // right, and an empty text marks none.
            const bool bad = error_pages.contains(QString::number(page));
            QCOMPARE(ui().tb_tabWidget->widget(page)->property(kStatusIconProperty).toString(),
                     bad ? vm::PicManager::setup_err : vm::PicManager::setup_right);
        }
    }

    // ---------------------------------------------------------------- parameter set

    void parameter_set_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<int>("kuaishu");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("h1");
        // Spacings that the chosen layout does not use are expected as 0: t' and h' here, t in the
        // row below. The one-piece text becomes the number 1.
        QTest::newRow("one piece, staggered")
            << kLayoutStaggered << kOnePiece << "A" << 1 << 15.0 << 0.0 << 0.0;
        QTest::newRow("4 pieces, isosceles, B") << kLayoutIsosceles << "4"
                                                << "B" << 4 << 0.0 << 20.0 << 17.0;
    }

    void parameter_set()
    {
        QFETCH(QString, layout);
        QFETCH(QString, pieces);
        QFETCH(QString, cat);
        QFETCH(int, kuaishu);
        QFETCH(double, t);
        QFETCH(double, t1);
        QFETCH(double, h1);
        tab2_test::fill(ui(), layout);
        ui().tb_comboBox_taban_fenkuai->setCurrentText(pieces);
        ui().tb_comboBox_yxckp_ab->setCurrentText(cat);
        const TrayDrawParams p = read_tab2_params(ui());
        QCOMPARE(p.taban.D, 1000.0);
        QCOMPARE(p.taban.Wd, 120.0);
        QCOMPARE(p.taban.Wc, 50.0);
        QCOMPARE(p.taban.Ws1, 70.0);
        QCOMPARE(p.taban.Ws2, 70.0);
        QCOMPARE(p.taban.taban_kuaishu, kuaishu);
        QCOMPARE(p.holes.arrangement, layout);
        // Records for all three layouts are built, whichever is chosen. The two regular ones share
        // the spacing t, while the isosceles one takes t' and h'.
        QCOMPARE(p.holes.records.size(), 3);
        for (const QString &name : {kLayoutStaggered, kLayoutInLine}) {
            QCOMPARE(p.holes.records[name].hole_space, t);
            QCOMPARE(p.holes.records[name].hole_diameter, 5.0);
            QCOMPARE(p.holes.records[name].hole_cat, cat);
        }
        QCOMPARE(p.holes.records[kLayoutIsosceles].row_space, t1);
        QCOMPARE(p.holes.records[kLayoutIsosceles].col_space, h1);
        QCOMPARE(p.holes.records[kLayoutIsosceles].hole_cat, cat);
        QCOMPARE(p.sheetsize, QStringLiteral("A4"));
        QCOMPARE(p.center, (std::array<double, 3>{0, 0, 0}));
    }

    void parameter_set_rejects_blanks()
    {
        tab2_test::fill(ui(), kLayoutStaggered);
        // The staggered layout does not use this field, and parameter_set() expects 0 for it
        // there. Two blanks are still text to convert, and the conversion fails with CalcError.
        ui().tb_lineEdit_dysjx_di->setText(QStringLiteral("  "));  // blanks are not empty
        QVERIFY_THROWS_EXCEPTION(vm::CalcError, read_tab2_params(ui()));
    }

    // ---------------------------------------------------------------- the draw button

    void draw_with_the_real_job()
    {
        // Without a test's maker the draw button starts the tray drawing job itself; here it
        // finds no template and says so under the failure line.
        tab2_test::fill(ui(), kLayoutStaggered);
        answer = QStringLiteral("tray.dxf");
        ui().tb_pushButton_draw->click();
        QVERIFY(qobject_cast<TrayDrawingJob *>(tb_cad_thread(ui())));
        wait_for_jobs();
        QVERIFY(!busy());
        const QStringList lines = board_lines(ui());
        QCOMPARE(
            lines.at(lines.size() - 2),
            QStringLiteral(
                "......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......"));
        QVERIFY(lines.last().startsWith(QStringLiteral("原因：")));
        QVERIFY(lines.last().contains(QStringLiteral("c-tb.dxf")));
        QVERIFY(!QFile::exists(QStringLiteral("tray.dxf")));
    }

    void draw_with_a_conversion_error()
    {
        use_fake_worker();
        tab2_test::fill(ui(), kLayoutStaggered);
        // With the staggered layout the check passes and the dialog is answered; the text fails
        // only when the parameters are read, before a worker exists. That is why the line carries
        // the conversion error instead of the usual advice.
        ui().tb_lineEdit_dysjx_h->setText(QStringLiteral("x"));  // not read by the check
        answer = QStringLiteral("/tmp/tray.dxf");
        ui().tb_pushButton_draw->click();
        QVERIFY(!busy());
        QVERIFY(script.made.isEmpty());
        QVERIFY(!tb_cad_thread(ui()));
        QVERIFY(board_lines(ui()).last().startsWith(
            QStringLiteral("......❌绘制失败：could not convert")));
    }

    void draw_refused_or_cancelled_goes_back_to_idle()
    {
        use_fake_worker();
        tab2_test::fill(ui(), kLayoutStaggered, {{"d0", ""}});
        ui().tb_pushButton_draw->click();
        QVERIFY(!busy());
        tab2_test::fill(ui(), kLayoutStaggered);
        ui().tb_pushButton_draw->click();  // dialog cancelled
        QVERIFY(!busy());
        QVERIFY(script.made.isEmpty());
    }

    void successful_job()
    {
        use_fake_worker();
        // Starts with no permit, so the worker stops at the gate until release() below; the checks
        // between see a job that is under way.
        QSemaphore gate;
        script.gate = &gate;
        script.holes = 1234;
        tab2_test::fill(ui(), kLayoutStaggered);
        ui().tb_lineEdit_real_holes->setText(QStringLiteral("7"));
        answer = QStringLiteral("/tmp/tray.dxf");

        ui().tb_pushButton_draw->click();
        QCOMPARE(script.made.size(), 1);
        QCOMPARE(script.made[0].savepath, answer);
        QVERIFY(busy());                    // through the preflight and the job start
        QVERIFY(ui().job.progress_dialog);  // tab 2 shows the road's progress dialog
        // mid(6) skips the six preflight lines listed in preflight_with_a_path(); the start
        // handler adds three, hence mid(9) for the result. The comparison is retried because the
        // start signal arrives through the event loop.
        QTRY_COMPARE(board_lines(ui()).mid(6), (QStringList{"", "......⏳正在绘制......", ""}));
        QVERIFY(busy());

        gate.release();
        wait_for_jobs();
        QVERIFY(!busy());
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("1234"));
        QCOMPARE(board_lines(ui()).mid(9),
                 (QStringList{tab2_test::kTime, "......✅绘制完成，实际孔数为1234个......"}));
    }

    void failed_job_keeps_the_hole_count()
    {
        use_fake_worker();
        script.saved = false;
        // A count from a drawing that was not saved: it must reach neither the field, which keeps
        // 7, nor the board.
        script.holes = 99;
        tab2_test::fill(ui(), kLayoutStaggered);
        ui().tb_lineEdit_real_holes->setText(QStringLiteral("7"));
        answer = QStringLiteral("/tmp/tray.dxf");
        ui().tb_pushButton_draw->click();
        wait_for_jobs();
        QVERIFY(!busy());
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("7"));
        QCOMPARE(
            board_lines(ui()).mid(9),
            (QStringList{
                tab2_test::kTime,
                "......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......"}));
    }

    void worker_failure_by_exception()
    {
        use_fake_worker();
        script.throws = true;
        tab2_test::fill(ui(), kLayoutStaggered);
        answer = QStringLiteral("/tmp/tray.dxf");
        ui().tb_pushButton_draw->click();
        wait_for_jobs();
        QVERIFY(!busy());
        // The failure line, then its cause on a line of its own.
        QCOMPARE(
            board_lines(ui()).mid(9),
            (QStringList{
                tab2_test::kTime,
                "......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......",
                "原因：scripted failure"}));
        QVERIFY(log->lines().join('\n').contains(
            QStringLiteral("塔板布置图：绘制出错: scripted failure")));
    }

    void second_job_gets_its_own_count()
    {
        use_fake_worker();
        tab2_test::fill(ui(), kLayoutStaggered);
        answer = QStringLiteral("/tmp/tray.dxf");
        script.holes = 0;
        ui().tb_pushButton_draw->click();
        wait_for_jobs();
        QCOMPARE(ui().tb_lineEdit_real_holes->text(),
                 QStringLiteral("0"));  // no hole is a count too
        script.holes = 55;
        ui().tb_pushButton_draw->click();
        wait_for_jobs();
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("55"));
        QCOMPARE(board_lines(ui()).last(), QStringLiteral("......✅绘制完成，实际孔数为55个......"));
        QCOMPARE(script.made.size(), 2);
    }

    void handlers_directly()
    {
        // The three result handlers on their own: busy switch and board lines.
        tb_set_control_ifdisabled(ui(), 1);  // any non-zero mode disables
        QVERIFY(busy());
        tb_on_cad_thread_draw_successed_signal(ui(), 42);
        QVERIFY(!busy());
        QCOMPARE(ui().tb_lineEdit_real_holes->text(), QStringLiteral("42"));
        tb_on_cad_thread_start(ui());
        QVERIFY(busy());
        tb_on_cad_thread_draw_failed_signal(ui());
        QVERIFY(!busy());
        // The handlers append: the success lines stay while a new start and a failure follow.
        // Called without a cause, the failure handler adds no cause line.
        QCOMPARE(
            board_lines(ui()),
            (QStringList{
                tab2_test::kTime, "......✅绘制完成，实际孔数为42个......", "",
                "......⏳正在绘制......", "", tab2_test::kTime,
                "......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......"}));
    }

    // ---------------------------------------------------------------- reopening

    void reopen_without_a_file()
    {
        // This text must be gone from the four expected lines, which shows that reopening clears
        // the board first. The test sets no drawing path, so there is no file to find.
        ui().tb_plainTextEdit_messageboard->setPlainText(QStringLiteral("earlier report"));
        ui().tb_pushButton_opendrawpic->click();
        wait_for_jobs();
        QVERIFY(!busy());
        QCOMPARE(board_lines(ui()),
                 (QStringList{tab2_test::kTime, "......⏳正在打开绘图结果(请勿进行其他操作)......",
                              tab2_test::kTime, "......❌打开失败:未找到该文件......"}));
    }

    void reopen_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("line");
        QTest::newRow("opened") << true << "......✅打开成功......";
        // The @ marks the place of the absolute path, known only at run time and put in by
        // reopen(). The line break in the text makes two board lines, so this row expects five
        // lines and the one above four.
        QTest::newRow("no program for it")
            << false
            << "......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......\n"
               "原因：系统中没有可以打开该文件的程序: @";
    }

    void reopen()
    {
        QFETCH(bool, opens);
        QFETCH(QString, line);
        QFile f(QStringLiteral("saved.dxf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ui().taban_path = QStringLiteral("saved.dxf");
        vm_test::OpenerCapture opener;
        opener.answer = opens;
        const QList<QUrl> &opened = opener.urls;
        ui().tb_pushButton_opendrawpic->click();
        wait_for_jobs();
        QVERIFY(!busy());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath())});
        line.replace('@', QFileInfo(f).absoluteFilePath());
        QCOMPARE(board_lines(ui()),
                 (QStringList{tab2_test::kTime, "......⏳正在打开绘图结果(请勿进行其他操作)......",
                              tab2_test::kTime} +
                  line.split('\n')));
    }
};

QTEST_MAIN(TestTab2Jobs)
#include "test_tab2_jobs.moc"
