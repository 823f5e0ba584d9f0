// Tab-1 form behaviour: start-up state, derived fields, nozzle and davit choices, the
// panel lock, help buttons, clearing, and the draw road with its dialog and messages.
#include <QtTest>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSvgWidget>
#include <QTabWidget>

#include <memory>

#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "widgets/app.h"
#include "widgets/help_hook.h"
#include "core/logging.h"
#include "widgets/progress_dialog.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"
#include "support/widget_text.h"
#include "tab1_fixture.h"

using namespace vm::tab1;
using tab1_test::Form;
using vm::tab1::Tab1Form;
using vm_test::combo_items;

namespace {

// Every board line starts with a time stamp. The clock is stopped in initTestCase, so the expected
// stamp is a constant and whole board texts can be compared for equality.
const QString kTime = vm_test::kFixedTimeText;
// The failure text ends without a line break. A known cause is appended as a new line behind it,
// and drawRun and drawLaunchFails build their expected boards that way.
const QString kFailedLine = QStringLiteral(
    "\n......❌绘制失败：可能有其他操作干扰了绘图，请稍后再试，或重启应用并按下方原因处理后再次绘制......");
// The pictures of the tray page: the tray, and the seal pan (flat with or without an inlet
// weir, or recessed).
const QString kTrayPicture = QStringLiteral(":/icon/icons/5_taban_lw_wd.svg");
// The three pan pictures stand for two inputs: the pan type in comboBox_syplx and, for a flat pan,
// the inlet weir box. A recessed pan has one picture because its weir box is forced off.
const QString kFlatPanPicture = QStringLiteral(":/icon/icons/7_1taban_jyg.svg");
const QString kInletWeirPicture = QStringLiteral(":/icon/icons/7_2taban_jyg.svg");
const QString kRecessedPanPicture = QStringLiteral(":/icon/icons/7_3taban_jyg.svg");

// QSvgWidget has no getter for the file it loaded, so the path is read from the dynamic property
// the form keeps beside the picture. A picture loaded without updating that property would look
// unchanged here.
QString svg(const QSvgWidget *w) { return w->property(kSvgPathProperty).toString(); }

QString board(Tab1Form &ui) { return ui.plainTextEdit_messageboard->toPlainText(); }

// The widgets that set_control_ifdisabled switches as one panel while a job runs. A control added
// to the lock has to be added here too, otherwise the lock tests pass without looking at it.
QList<QWidget *> lock_set(Tab1Form &ui)
{
    return {ui.pushButton_check, ui.pushButton_opendrawpic, ui.pushButton_draw,
            ui.pushButton_exit,  ui.comboBox_sheetsize,     ui.pushButton_clean_input};
}

// True when no widget of the set is enabled. This is not the opposite of panel_unlocked: a
// half-switched panel makes both return false, so a test that checks either one also catches a
// partial lock.
bool panel_locked(Tab1Form &ui)
{
    for (QWidget *w : lock_set(ui))
        if (w->isEnabled())
            return false;
    return true;
}

// Counterpart of panel_locked, true when no widget of the set is disabled. Tests call it after a
// refused, cancelled, failed or finished job to see that the panel came back whole.
bool panel_unlocked(Tab1Form &ui)
{
    for (QWidget *w : lock_set(ui))
        if (!w->isEnabled())
            return false;
    return true;
}

// Module log lines, level and message.
struct LogCapture : vm_test::LogCapture {
    // Lines are formatted as level, space, message, with no time or logger name. That is why the
    // tests can look for a start such as "ERROR 错误: ".
    LogCapture()
        : vm_test::LogCapture(QStringLiteral("module"), QStringLiteral("%(levelname)s %(message)s"))
    {}
};

// A host window with the help entry point of the main window.
class HelpHostWindow : public QMainWindow, public vm::HelpHost {
public:
    // Section and anchor of each help request, in the order of the calls. The size is checked as
    // well as the content, so a button wired twice shows up as two entries.
    QList<QPair<QString, QString>> calls;
    void show_help_window(const QString &section, const QString &anchor) override
    {
        calls << qMakePair(section, anchor);
    }
};

// A drawing worker that reports its start, waits to be released, then succeeds or fails.
class FakeWorker : public vm::DrawThread {
public:
    // The initialisers read the parameters, not the members of the same name, so moving from
    // reason empties the argument and leaves the member filled.
    FakeWorker(bool succeed, QString reason) : succeed(succeed), reason(std::move(reason)) {}
    // Both settings are const and set before the thread starts, so run() can read them from the
    // worker thread without a lock.
    const bool succeed;
    const QString reason;  // a failure's cause, when it gives one
    // Starts with no permits, which holds run() right after its start signal. A test that starts
    // this worker has to release it once, otherwise the thread does not end and cleanup() waits
    // for it in vain.
    QSemaphore go;

protected:
    // Runs in the worker thread. The pause between the start signal and the progress signal gives
    // the test a steady state to look at: job started, panel locked, no result yet. One of three
    // endings follows: success, failure with a cause, or failure without one.
    void run() override
    {
        emit start_signal();
        go.acquire();
        emit progress_signal(40);
        if (succeed)
            emit draw_successed_signal();
        else if (!reason.isEmpty())
            fail(reason);
        else
            emit draw_failed_signal();
    }
};

}  // namespace

// Each test builds its own form on the stack, drives it through its widgets and compares texts and
// states. The file dialog and the message boxes are replaced by members that live as long as the
// test object, so init() has to empty them between tests. Signals from a drawing thread reach the
// form only while the event loop runs, which is why job tests wait with the QTRY macros.
class TestTab1Handlers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupDefaults();
    void startupFailureEndsProcess();
    void headByDiameter_data();
    void headByDiameter();
    void standardHeadSwitch();
    void automaticManholes_data();
    void automaticManholes();
    void manholeCountAlone();
    void totalHeight_data();
    void totalHeight();
    void openingType();
    void chord_data();
    void chord();
    void chordSameSections();
    void baseSwitch();
    void diameterRecomputesChord();
    void sealPanAndPictures();
    void pageSwitches();
    void thicknessCopies();
    void flangeRefill_data();
    void flangeRefill();
    void flangeRefillNesting();
    void pipeSizes_data();
    void pipeSizes();
    void davitByDiameter_data();
    void davitByDiameter();
    void davitModes();
    void clearing_data();
    void clearing();
    void lock_data();
    void lock();
    void helpButtons_data();
    void helpButtons();
    void helpUnavailable();
    void drawRefused();
    void drawCancelled();
    void drawRefusesTemplate();
    void drawLaunchFails();
    void drawRun_data();
    void drawRun();
    void checkLeavesTextsByHand();
    void checkAfterTheFormChanged();
    void openDrawing();
    void exitButton();
    void screenshots();

private:
    // Stands in for the save dialog: each request is stored in asked, and answer is handed back as
    // the chosen path. An empty answer is a cancelled dialog.
    vm_test::SaveDialog m_save;
    vm_test::MessageBoxCapture m_boxes;
    // The references are shorthand for fields of the two fixtures above. Members are initialised
    // in order of declaration, so the fixtures have to stay in front of them.
    QList<vm::dialogs::FileRequest> &m_save_requests = m_save.asked;
    QString &m_save_answer = m_save.answer;
    QList<vm::dialogs::MessageRequest> &m_messages = m_boxes.boxes;
};

// Runs once before the first test. Without the stopped clock, each comparison with kTime would
// fail.
void TestTab1Handlers::initTestCase() { vm_test::fix_clock(); }

// Runs before every test and every data row. It wipes the requests and the answer left by the row
// before, so a test that sets no answer gets a cancelled save dialog.
void TestTab1Handlers::init()
{
    m_save_requests.clear();
    m_messages.clear();
    m_save_answer.clear();
}

void TestTab1Handlers::cleanup()
{
    // The factory lambdas capture local variables of the test by reference, and those are gone
    // once the test has returned. Resetting the factory keeps a later draw from calling into them.
    set_cad_thread_factory({});
    // QTRY_COMPARE keeps the event loop turning while it waits, so signals queued by a worker are
    // still delivered. A test that failed half way can leave a job behind, and this keeps it out
    // of the next test.
    QTRY_COMPARE(vm::jobs::running(), 0);
    vm::jobs::wait_all(5000);
}

// ------------------------------------------------------------------ start-up

void TestTab1Handlers::startupDefaults()
{
    Form f;
    Tab1Form &ui = *f.ui;
    QCOMPARE(ui.comboBox_D->currentText(), QString("1200"));
    QCOMPARE(ui.comboBox_HF->currentText(), QString("800"));
    QCOMPARE(ui.comboBox_HR->currentText(), QString("800"));
    QCOMPARE(ui.comboBox_DR->currentText(), QString("450"));
    QCOMPARE(ui.comboBox_anchor_bolt_spec->currentText(), QString("M48X5"));
    // The standard-head box itself is disabled at D 1200, and with it on, H1, h1 and the derived H
    // cannot be typed. The davit boxes are disabled because the automatic choice starts switched
    // on.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.checkBox_sta_FT, ui.lineEdit_H1, ui.lineEdit_h1, ui.lineEdit_H, ui.comboBox_DZ_useT,
             ui.comboBox_DZ_W, ui.comboBox_DZ_S})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(ui.comboBox_29->isEnabled());
    QCOMPARE(ui.lineEdit_h1->text(), QString("25"));
    // A quarter of the diameter plus h1: 1200 / 4 + 25 = 325.
    QCOMPARE(ui.lineEdit_H1->text(), QString("325"));
    // The tray spacings are still empty, so the total height shows the text for incomplete input
    // instead of a number.
    QCOMPARE(ui.lineEdit_H->text(), QString("输入不完整"));
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("500"));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("900"));
    QCOMPARE(svg(ui.label_tbsvg), kTrayPicture);
    QCOMPARE(svg(ui.label_jygsvg), kInletWeirPicture);
    // Untouched by the start-up: spin boxes, nozzle rows, board.
    QCOMPARE(ui.spinBox_NP->value(), 20);
    QCOMPARE(ui.spinBox_NF->value(), 10);
    QCOMPARE(ui.spinBox_NR->value(), 3);
    QCOMPARE(ui.comboBox_tubeN1_DN->count(), 29);
    QCOMPARE(ui.comboBox_tubeN1_PN->currentText(), QString("2.5"));
    // A pipe size is filled in when the user picks a DN, not when code sets one, so the default DN
    // leaves the pipe fields empty.
    QVERIFY(ui.lineEdit_tubeN1_DO->text().isEmpty());
    QVERIFY(board(ui).isEmpty());
    QVERIFY(panel_unlocked(ui));
    QVERIFY(!ui.is_data_right);
}

// A start-up state that cannot be set is logged and ends the process with status 1.
void TestTab1Handlers::startupFailureEndsProcess()
{
    LogCapture log;
    QMainWindow window;
    Tab1Form *ui = Tab1Form::setup_on(&window);
    // setup_on builds the widgets without setting their start values, so the diameter list can be
    // spoiled before init_main_ui reads it. "abc" becomes the sole entry and gives the head and
    // davit rules no number to work with.
    ui->comboBox_D->clear();
    ui->comboBox_D->addItem("abc");
    try {
        init_main_ui(*ui);
        QFAIL("no exit requested");
    } catch (const vm::ExitRequest &e) {
        QCOMPARE(e.code(), 1);
    }
    // Exactly one line: the error is logged once on its way to the exit request, not again by an
    // outer handler.
    QCOMPARE(log.handler->lines().size(), 1);
    QVERIFY(log.handler->lines()[0].startsWith("ERROR 错误: "));
}

// ------------------------------------------------------------------ head, manholes, height

void TestTab1Handlers::headByDiameter_data()
{
    // H1 is D / 4 + h1, and h1 steps from 25 to 40 between D 2000 and D 2100. So 2000 gives 500 +
    // 25 = 525 and 2100 gives 525 + 40 = 565. The two middle rows hold that boundary from both
    // sides.
    QTest::addColumn<QString>("D");
    QTest::addColumn<QString>("h1");
    QTest::addColumn<QString>("H1");
    QTest::newRow("400") << "400"
                         << "25"
                         << "125";
    QTest::newRow("2000") << "2000"
                          << "25"
                          << "525";
    QTest::newRow("2100") << "2100"
                          << "40"
                          << "565";
    QTest::newRow("5000") << "5000"
                          << "40"
                          << "1290";
}

void TestTab1Handlers::headByDiameter()
{
    QFETCH(QString, D);
    QFETCH(QString, h1);
    QFETCH(QString, H1);
    Form f;
    f.ui->comboBox_D->setCurrentText(D);
    QCOMPARE(f.ui->lineEdit_h1->text(), h1);
    QCOMPARE(f.ui->lineEdit_H1->text(), H1);
}

void TestTab1Handlers::standardHeadSwitch()
{
    Form f;
    Tab1Form &ui = *f.ui;
    // The box is disabled at the default diameter, and click() does nothing on a disabled button.
    // Without this line the head fields would stay locked and the test would fail at the next
    // check.
    ui.checkBox_sta_FT->setEnabled(true);
    ui.checkBox_sta_FT->click();  // off: the head fields are typed
    QVERIFY(ui.lineEdit_H1->isEnabled() && ui.lineEdit_h1->isEnabled());
    ui.lineEdit_H1->setText("300");
    ui.comboBox_D->setCurrentText("2100");  // the rule is off: nothing rewritten
    QCOMPARE(ui.lineEdit_H1->text(), QString("300"));
    ui.checkBox_sta_FT->click();  // on again: disabled and rewritten for D 2100
    QVERIFY(!ui.lineEdit_H1->isEnabled() && !ui.lineEdit_h1->isEnabled());
    QCOMPARE(ui.lineEdit_h1->text(), QString("40"));
    QCOMPARE(ui.lineEdit_H1->text(), QString("565"));
}

void TestTab1Handlers::automaticManholes_data()
{
    // After the first entry the trays are eight apart and in step with the feed tray NF. NF 9 with
    // NP 30 gives 9, 17, 25 behind tray 2, so the first gap may be shorter than eight. NF 10 gives
    // 2, 10, 18. With NF 1 the list starts at 2 and goes on with 9. A single tray gets manhole 1,
    // and NF 0 with seven trays gives an empty list and a count of 0.
    QTest::addColumn<int>("NP");
    QTest::addColumn<int>("NF");
    QTest::addColumn<int>("NR");
    QTest::addColumn<QString>("list");
    QTest::newRow("20,10") << 20 << 10 << 3 << "2,10,18";
    QTest::newRow("30,9") << 30 << 9 << 4 << "2,9,17,25";
    QTest::newRow("20,1") << 20 << 1 << 3 << "2,9,17";
    QTest::newRow("1,1") << 1 << 1 << 1 << "1";
    QTest::newRow("7,0") << 7 << 0 << 0 << "";
    QTest::newRow("20,25") << 20 << 25 << 4 << "2,9,17,25";
}

void TestTab1Handlers::automaticManholes()
{
    QFETCH(int, NP);
    QFETCH(int, NF);
    QFETCH(int, NR);
    QFETCH(QString, list);
    Form f;
    Tab1Form &ui = *f.ui;
    // Count and list are filled with values the rule would not produce, so the check after the
    // click proves that both were overwritten.
    ui.spinBox_NR->setValue(9);
    ui.lineEdit_RK_FBU->setText("typed");
    ui.checkBox_RKSK_NUMFBU->click();  // on: overwrites both at once
    QVERIFY(!ui.spinBox_NR->isEnabled() && !ui.lineEdit_RK_FBU->isEnabled());
    QCOMPARE(ui.lineEdit_RK_FBU->text(), QString("2,10,18"));
    // Each setValue runs the rule again on its own, so an in-between list for the new NP and the
    // old NF exists for a moment. The expected values are those after both are set.
    ui.spinBox_NP->setValue(NP);
    ui.spinBox_NF->setValue(NF);
    QCOMPARE(ui.spinBox_NR->value(), NR);
    // The shown text is checked beside the value, since the text is what the user reads in the
    // disabled box.
    QCOMPARE(ui.spinBox_NR->text(), QString::number(NR));
    QCOMPARE(ui.lineEdit_RK_FBU->text(), list);
    ui.checkBox_RKSK_NUMFBU->click();  // off: contents stay for editing
    QVERIFY(ui.spinBox_NR->isEnabled() && ui.lineEdit_RK_FBU->isEnabled());
    QCOMPARE(ui.lineEdit_RK_FBU->text(), list);
}

// NR alone recomputes the total height only; the list is the user's.
void TestTab1Handlers::manholeCountAlone()
{
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    QCOMPARE(ui.lineEdit_H->text(), QString("15625.0"));
    // The count now says 4 while the typed list still has three entries. The height rule needs the
    // two to agree, so it falls back to the text for incomplete input.
    ui.spinBox_NR->setValue(4);
    QCOMPARE(ui.lineEdit_RK_FBU->text(), QString("2,10,18"));
    QCOMPARE(ui.lineEdit_H->text(), QString("输入不完整"));
    // With the automatic trays on, a new tray count rewrites the list before the height.
    ui.checkBox_RKSK_NUMFBU->click();
    // Ten more trays at 450 and one more manhole, which replaces a gap of 450 by one of 800: 15625
    // + 10 * 450 + 350 = 20475. If the height were computed before the list was rewritten, count
    // and list would disagree and the incomplete text would show.
    ui.spinBox_NP->setValue(30);
    QCOMPARE(ui.lineEdit_RK_FBU->text(), QString("2,10,18,26"));
    QCOMPARE(ui.lineEdit_H->text(), QString("20475.0"));
}

void TestTab1Handlers::totalHeight_data()
{
    // A manhole or the feed widens a tray gap. When the feed tray 10 is also a manhole tray, the
    // two share one wide gap. With the manhole at 11 there is one more gap of 800 in place of 450,
    // so the height grows by 350 to 15975. An HT2 of 400 takes 50 off each of nine gaps, 450 in
    // all.
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("NR");
    QTest::addColumn<int>("NF");
    QTest::addColumn<QString>("HT2");
    QTest::addColumn<QString>("H");
    QTest::newRow("feed manhole") << "2,10,18" << 3 << 10 << "450"
                                  << "15625.0";
    QTest::newRow("feed without manhole") << "2,11,18" << 3 << 10 << "450"
                                          << "15975.0";
    QTest::newRow("HT2 400") << "2,10,18" << 3 << 10 << "400"
                             << "15175.0";
    QTest::newRow("NF 1") << "2,9,17" << 3 << 1 << "450"
                          << "15975.0";
    QTest::newRow("full-width commas") << "2，10，18" << 3 << 10 << "450"
                                       << "15625.0";
    QTest::newRow("leading zero") << "2,010,18" << 3 << 10 << "450"
                                  << "15625.0";
    QTest::newRow("count differs") << "2,10" << 3 << 10 << "450"
                                   << "输入不完整";
    QTest::newRow("HT2 inf") << "2,10,18" << 3 << 10 << "inf"
                             << "输入不完整";
    // The empty item passes the completeness test, fails the integer reading: text kept.
    QTest::newRow("2,,18 keeps the old text") << "2,,18" << 3 << 10 << "450"
                                              << "15625.0";
    QTest::newRow("2,,18 with NR 2") << "2,,18" << 2 << 10 << "450"
                                     << "输入不完整";
}

void TestTab1Handlers::totalHeight()
{
    QFETCH(QString, list);
    QFETCH(int, NR);
    QFETCH(int, NF);
    QFETCH(QString, HT2);
    QFETCH(QString, H);
    Form f;
    Tab1Form &ui = *f.ui;
    LogCapture log;
    // The good input gives the known height 15625.0 first. The rows that expect the old text to be
    // kept depend on this value being there before the bad list arrives.
    tab1_test::fill(ui, tab1_test::good_input());
    QCOMPARE(ui.lineEdit_H->text(), QString("15625.0"));
    // The list is set last, so the final height follows from the whole row. In the row "2,,18 with
    // NR 2" the count alone already breaks the match with the three-entry list, and the new list,
    // which also splits into three, does not mend it.
    ui.lineEdit_HT_2->setText(HT2);
    ui.spinBox_NF->setValue(NF);
    ui.spinBox_NR->setValue(NR);
    ui.lineEdit_RK_FBU->setText(list);
    QCOMPARE(ui.lineEdit_H->text(), H);
}

void TestTab1Handlers::openingType()
{
    Form f;
    Tab1Form &ui = *f.ui;
    // Changing the opening type replaces the whole size list and selects its first entry. A size
    // from the other list does not survive, since the two have no entry in common.
    ui.radioButton_handhole->setChecked(true);
    QCOMPARE(combo_items(ui.comboBox_DR), QStringList({"100", "150", "200", "250"}));
    QCOMPARE(ui.comboBox_DR->currentText(), QString("100"));
    ui.radioButton_manhole->setChecked(true);
    QCOMPARE(combo_items(ui.comboBox_DR), QStringList({"450", "500", "600"}));
    QCOMPARE(ui.comboBox_DR->currentText(), QString("450"));
}

// ------------------------------------------------------------------ tray sizes, thicknesses

void TestTab1Handlers::chord_data()
{
    // For radius R = D / 2, the chord is lw = 2 * sqrt(R² - (R - Wd)²), and in the other direction
    // Wd = R - sqrt(R² - (lw / 2)²). D 1200 and Wd 150 give 2 * sqrt(360000 - 202500) = 793.725. D
    // 1200 and lw 720 give 600 - sqrt(360000 - 129600) = 120.0. A negative value under the root
    // shows 无实数解.
    QTest::addColumn<bool>("base_lw");
    QTest::addColumn<QString>("D");
    QTest::addColumn<QStringList>("typed");  // typed one after the other into section 1
    QTest::addColumn<QString>("derived");
    using L = QStringList;
    QTest::newRow("Wd 150") << false << "1200" << L{"150"} << "793.725";
    QTest::newRow("Wd 1300") << false << "1200" << L{"1300"} << "无实数解";
    // Three outcomes for input that gives no number: an empty field, a word, inf or nan empties
    // the derived field, while full-width digits, a leading zero or an overflow leave the old
    // result standing. Those rows type a good value first so that there is an old result to keep
    // or lose.
    QTest::newRow("Wd cleared") << false << "1200" << L{"150", ""} << "";
    QTest::newRow("Wd word") << false << "1200" << L{"150", "abc"} << "";
    QTest::newRow("Wd inf is no number") << false << "1200" << L{"150", "inf"} << "";
    // "0" gives a chord of 0.0. "08" and "080" do not change it, although 8 and 80 would give a
    // chord above zero.
    QTest::newRow("Wd 080 keeps 0.0") << false << "1200" << L{"0", "08", "080"} << "0.0";
    QTest::newRow("Wd full-width keeps text") << false << "1200" << L{"150", "１５０"} << "793.725";
    QTest::newRow("Wd overflow keeps text") << false << "1200" << L{"150", "1e200"} << "793.725";
    QTest::newRow("D 2000 Wd 250") << false << "2000" << L{"250"} << "1322.876";
    QTest::newRow("lw 800") << true << "1200" << L{"800"} << "152.786";
    QTest::newRow("lw 720") << true << "1200" << L{"720"} << "120.0";
    QTest::newRow("lw 1300") << true << "1200" << L{"1300"} << "无实数解";
    QTest::newRow("lw nan") << true << "1200" << L{"800", "nan"} << "";
    QTest::newRow("D 2000 lw 1400") << true << "2000" << L{"1400"} << "285.857";
}

void TestTab1Handlers::chord()
{
    QFETCH(bool, base_lw);
    QFETCH(QString, D);
    QFETCH(QStringList, typed);
    QFETCH(QString, derived);
    Form f;
    Tab1Form &ui = *f.ui;
    LogCapture log;
    ui.comboBox_D->setCurrentText(D);
    // The Wd mode is the start state, so its rows need no switch.
    if (base_lw)
        ui.radioButton_base_lw->setChecked(true);
    // Input and output swap roles with the mode: the typed pair is enabled and the derived pair is
    // disabled. The same steps can therefore test both directions.
    QLineEdit *in1 = base_lw ? ui.lineEdit_lw1 : ui.lineEdit_Wd1;
    QLineEdit *out1 = base_lw ? ui.lineEdit_Wd1 : ui.lineEdit_lw1;
    QLineEdit *in2 = base_lw ? ui.lineEdit_lw2 : ui.lineEdit_Wd2;
    QLineEdit *out2 = base_lw ? ui.lineEdit_Wd2 : ui.lineEdit_lw2;
    QVERIFY(in1->isEnabled() && !out1->isEnabled());
    // Each text runs the rule at once, so the order in the list matters: a row that keeps a result
    // needs the earlier entry to have produced it.
    for (const QString &t : typed)
        in1->setText(t);
    QCOMPARE(out1->text(), derived);
    QVERIFY(out2->text().isEmpty());  // section 2 is not touched
    // Section 2 follows the same rule on its own.
    in2->setText(typed.last());
    // Section 2 gets just the last text. In rows with several texts its result may differ from
    // section 1, because it had no earlier result to keep: 1e200 typed into a fresh section leaves
    // the derived field empty, not at 793.725.
    if (typed.size() == 1)
        QCOMPARE(out2->text(), derived);
}

void TestTab1Handlers::chordSameSections()
{
    Form f;
    Tab1Form &ui = *f.ui;
    ui.checkBox_IF_Wdsame->setChecked(true);
    QVERIFY(!ui.lineEdit_Wd2->isEnabled());
    // Each write as it happens, with what the other fields held at that moment.
    QStringList order;
    // Slots run in the order they were connected, and this one is connected after the form's own.
    // Each entry therefore shows the fields as the form left them at that change. textChanged is
    // not emitted for an equal text, so a rewrite with the same value adds no entry.
    const auto record = [&order, &ui](QLineEdit *e) {
        QObject::connect(e, &QLineEdit::textChanged, e, [&order, &ui, e] {
            order << e->objectName() + " Wd2=" + ui.lineEdit_Wd2->text() +
                         " lw2=" + ui.lineEdit_lw2->text() + " lw1=" + ui.lineEdit_lw1->text();
        });
    };
    record(ui.lineEdit_lw1);
    record(ui.lineEdit_lw2);
    // One edit of Wd1 sets off a chain: Wd2 is copied, its change derives lw2, and lw1 comes last.
    // The first recorded entry still has an empty lw1, which proves that order.
    ui.lineEdit_Wd1->setText("150");
    // Wd2 first (lw2 is derived from it), lw1 last.
    QCOMPARE(order, QStringList({"lineEdit_lw2 Wd2=150 lw2=793.725 lw1=",
                                 "lineEdit_lw1 Wd2=150 lw2=793.725 lw1=793.725"}));
    QCOMPARE(ui.lineEdit_Wd2->text(), QString("150"));
    QCOMPARE(ui.lineEdit_lw1->text(), QString("793.725"));
    QCOMPARE(ui.lineEdit_lw2->text(), QString("793.725"));
    ui.checkBox_IF_Wdsame->setChecked(false);
    QVERIFY(ui.lineEdit_Wd2->isEnabled());
    QCOMPARE(ui.lineEdit_Wd2->text(), QString("150"));

    // The lw mode mirrors it: lw2 follows lw1, Wd2 before Wd1.
    ui.radioButton_base_lw->setChecked(true);
    // Ticking the box copies lw1 to lw2 at once, without waiting for an edit. Both already hold
    // 793.725 from the Wd mode, so the text stays the same.
    ui.checkBox_IF_lwsame->setChecked(true);
    QVERIFY(!ui.lineEdit_lw2->isEnabled());
    QCOMPARE(ui.lineEdit_lw2->text(), QString("793.725"));
    ui.lineEdit_lw1->setText("720");
    QCOMPARE(ui.lineEdit_lw2->text(), QString("720"));
    QCOMPARE(ui.lineEdit_Wd2->text(), QString("120.0"));
    QCOMPARE(ui.lineEdit_Wd1->text(), QString("120.0"));
}

void TestTab1Handlers::baseSwitch()
{
    Form f;
    Tab1Form &ui = *f.ui;
    ui.checkBox_IF_Wdsame->setChecked(true);
    ui.radioButton_base_lw->setChecked(true);
    // Changing the base unticks the "same" box of the side left behind. Otherwise it would still
    // be ticked on return and would lock Wd2 again.
    QVERIFY(!ui.checkBox_IF_Wdsame->isChecked());
    QVERIFY(!ui.lineEdit_Wd1->isEnabled() && !ui.lineEdit_Wd2->isEnabled());
    QVERIFY(!ui.checkBox_IF_Wdsame->isEnabled());
    QVERIFY(ui.lineEdit_lw1->isEnabled() && ui.lineEdit_lw2->isEnabled() &&
            ui.checkBox_IF_lwsame->isEnabled());
    ui.radioButton_base_wd->setChecked(true);
    QVERIFY(ui.lineEdit_Wd1->isEnabled() && ui.lineEdit_Wd2->isEnabled());
    QVERIFY(ui.checkBox_IF_Wdsame->isEnabled() && !ui.checkBox_IF_Wdsame->isChecked());
    QVERIFY(!ui.lineEdit_lw1->isEnabled() && !ui.checkBox_IF_lwsame->isEnabled());
}

void TestTab1Handlers::diameterRecomputesChord()
{
    Form f;
    Tab1Form &ui = *f.ui;
    ui.lineEdit_Wd1->setText("250");
    QCOMPARE(ui.lineEdit_lw1->text(), QString("974.679"));
    // The spies are attached after Wd1 was typed, so they count just the changes that follow from
    // the new diameter.
    QSignalSpy wd1(ui.lineEdit_Wd1, &QLineEdit::textChanged);
    QSignalSpy wd2(ui.lineEdit_Wd2, &QLineEdit::textChanged);
    ui.comboBox_D->setCurrentText("2000");
    // The typed Wd 250 is kept and the chord is worked out for the new radius: 2 * sqrt(1000² -
    // 750²) = 1322.876. At D 1200 it was 2 * sqrt(600² - 350²) = 974.679.
    QCOMPARE(ui.lineEdit_lw1->text(), QString("1322.876"));
    // The new lw1 text runs the lw handlers too. If they wrote back in the Wd mode, the rounded
    // chord would replace the user's Wd and could start a loop.
    QCOMPARE(wd1.count(), 0);  // the lw handlers write nothing in the Wd mode
    QCOMPARE(wd2.count(), 0);
    // Still at work while the tray-size groups are switched off.
    ui.checkBox_IF_no_tbcc->setChecked(true);
    ui.comboBox_D->setCurrentText("1200");
    QCOMPARE(ui.lineEdit_lw1->text(), QString("974.679"));
}

void TestTab1Handlers::sealPanAndPictures()
{
    Form f;
    Tab1Form &ui = *f.ui;
    // A recessed pan has no inlet weir, so the box is both unticked and disabled. Going back to
    // flat enables it and ticks it again.
    ui.comboBox_syplx->setCurrentText("凹形");
    QVERIFY(!ui.checkBox_IF_jky->isChecked() && !ui.checkBox_IF_jky->isEnabled());
    QCOMPARE(svg(ui.label_jygsvg), kRecessedPanPicture);
    ui.comboBox_syplx->setCurrentText("平形");
    QVERIFY(ui.checkBox_IF_jky->isChecked() && ui.checkBox_IF_jky->isEnabled());
    QCOMPARE(svg(ui.label_jygsvg), kInletWeirPicture);
    ui.checkBox_IF_jky->setChecked(false);
    QCOMPARE(svg(ui.label_jygsvg), kFlatPanPicture);
    // A flat pan chosen again does not keep "no inlet weir".
    ui.comboBox_syplx->setCurrentText("凹形");
    ui.comboBox_syplx->setCurrentText("平形");
    QVERIFY(ui.checkBox_IF_jky->isChecked());
    QCOMPARE(svg(ui.label_jygsvg), kInletWeirPicture);
}

void TestTab1Handlers::pageSwitches()
{
    Form f;
    Tab1Form &ui = *f.ui;
    ui.lineEdit_Wd1->setText("150");
    ui.checkBox_IF_no_tbcc->setChecked(true);
    QVERIFY(!ui.groupBox_tblx->isEnabled() && !ui.groupBox_ylzzcc->isEnabled());
    ui.checkBox_IF_no_tbcc->setChecked(false);
    QVERIFY(ui.groupBox_tblx->isEnabled() && ui.groupBox_ylzzcc->isEnabled());
    // Disabling a group box disables its children, but enabling it again does not wake a child
    // that was disabled on its own account. That is why Wd1 returns and the derived lw fields stay
    // locked.
    QVERIFY(ui.lineEdit_Wd1->isEnabled());
    QVERIFY(!ui.lineEdit_lw1->isEnabled() && !ui.lineEdit_lw2->isEnabled());
    QCOMPARE(ui.lineEdit_Wd1->text(), QString("150"));

    ui.lineEdit_cylinder_th->setText("8");
    ui.checkBox_IF_no_th->setChecked(true);
    QVERIFY(!ui.groupBox_6->isEnabled());
    ui.checkBox_IF_no_th->setChecked(false);
    QVERIFY(ui.groupBox_6->isEnabled());
    // Same rule as on the tray page: the copies were disabled by the "same thickness" box, and
    // switching the group off and on leaves that in force.
    QVERIFY(!ui.lineEdit_head_th1->isEnabled());
    QCOMPARE(ui.lineEdit_skirt_th->text(), QString("8"));
}

void TestTab1Handlers::thicknessCopies()
{
    Form f;
    Tab1Form &ui = *f.ui;
    const QList<QLineEdit *> copies = {ui.lineEdit_head_th1, ui.lineEdit_head_th2,
                                       ui.lineEdit_skirt_th};
    ui.lineEdit_cylinder_th->setText("12");
    for (QLineEdit *e : copies) {
        QCOMPARE(e->text(), QString("12"));
        QVERIFY(!e->isEnabled());
    }
    ui.lineEdit_cylinder_th->setText("x");  // copied as typed, unchecked
    QCOMPARE(ui.lineEdit_skirt_th->text(), QString("x"));
    ui.lineEdit_cylinder_th->setText("12");
    // Unticking opens the three fields and keeps their last copies as a starting point. From here
    // on a new shell thickness no longer reaches them.
    ui.checkBox_IF_Thsame->setChecked(false);
    for (QLineEdit *e : copies) {
        QCOMPARE(e->text(), QString("12"));
        QVERIFY(e->isEnabled());
    }
    ui.lineEdit_head_th2->setText("14");
    ui.lineEdit_cylinder_th->setText("10");
    QCOMPARE(ui.lineEdit_head_th2->text(), QString("14"));
    // Ticking the box again overwrites what was typed meanwhile: the 14 in head_th2 becomes 10.
    ui.checkBox_IF_Thsame->setChecked(true);
    for (QLineEdit *e : copies) {
        QCOMPARE(e->text(), QString("10"));
        QVERIFY(!e->isEnabled());
    }
}

// ------------------------------------------------------------------ nozzle rows

void TestTab1Handlers::flangeRefill_data()
{
    // A change of flange type or PN refills the lists that depend on it. The old choice is kept if
    // the new list still has it, otherwise the first entry is taken. So DN 1000 falls back to 10
    // when SO goes from PN 16 to PN 25, whose list ends at 600. PL offers two faces and SO at PN
    // 16 offers eight, which is why TG(T) becomes FF on the way back to PL.
    QTest::addColumn<QStringList>("steps");  // on row N1: fllx=, pn=, mfmlx=, dn=, DO=, activate
    QTest::addColumn<QString>("pn");
    QTest::addColumn<QStringList>("pnItems");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("faceCount");
    QTest::addColumn<QString>("dn");
    QTest::addColumn<QString>("dnLast");
    QTest::addColumn<QString>("DO");
    QTest::addColumn<QString>("Th");
    using L = QStringList;
    const L all = {"2.5", "6", "10", "16", "25"}, so = {"6", "10", "16", "25"};
    QTest::newRow("PL to SO at 2.5") << L{"dn=1000", "fllx=SO"} << "6" << so << "FF" << 2 << "10"
                                     << "300"
                                     << ""
                                     << "";
    // Removing "2.5" in front of the shown PN re-emits its text, so the DN list follows SO 16.
    QTest::newRow("PL to SO at 16")
        << L{"pn=16", "mfmlx=RF", "dn=1400", "fllx=SO"} << "16" << so << "RF" << 8 << "10"
        << "1000"
        << ""
        << "";
    QTest::newRow("SO to PL, DN up to 1200 stays")
        << L{"fllx=SO", "pn=16", "mfmlx=TG(T)", "dn=1000", "fllx=PL"} << "16" << all << "FF" << 2
        << "1000"
        << "2000"
        << ""
        << "";
    QTest::newRow("SO to PL at 25 keeps DN 600")
        << L{"fllx=SO", "pn=25", "dn=600", "fllx=PL"} << "25" << all << "FF" << 2 << "600"
        << "800"
        << ""
        << "";
    QTest::newRow("SO 16 to 25, DN 1000 falls back")
        << L{"fllx=SO", "pn=16", "mfmlx=OSG(OG)", "dn=1000", "pn=25"} << "25" << so << "OSG(OG)"
        << 8 << "10"
        << "600"
        << ""
        << "";
    QTest::newRow("SO PN 6 to 10")
        << L{"fllx=SO", "mfmlx=RF", "pn=10"} << "10" << so << "RF" << 8 << "10"
        << "600"
        << ""
        << "";
    // The pipe fields keep 1422 and 14.2, the values picked for DN 1400, even though the refill
    // moved the DN to 10. A refill is a change made by code and does not count as a choice by the
    // user.
    QTest::newRow("refill keeps the pipe texts")
        << L{"pn=6", "dn=1400", "activate", "pn=25"} << "25" << all << "FF" << 2 << "10"
        << "800"
        << "1422"
        << "14.2";
    QTest::newRow("choosing the shown DN rewrites typed pipe texts")
        << L{"DO=999", "activate"} << "2.5" << all << "FF" << 2 << "10"
        << "2000"
        << "17.2"
        << "2.3";
}

void TestTab1Handlers::flangeRefill()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, pn);
    QFETCH(QStringList, pnItems);
    QFETCH(QString, face);
    QFETCH(int, faceCount);
    QFETCH(QString, dn);
    QFETCH(QString, dnLast);
    QFETCH(QString, DO);
    QFETCH(QString, Th);
    Form f;
    Tab1Form &ui = *f.ui;
    // The steps run in the order given, because each refill depends on the lists left by the step
    // before. "activate" has no equals sign, so its value part is empty.
    for (const QString &s : steps) {
        const QString key = s.section('=', 0, 0), v = s.section('=', 1);
        if (key == "fllx")
            ui.comboBox_tubeN1_fllx->setCurrentText(v);
        else if (key == "pn")
            ui.comboBox_tubeN1_PN->setCurrentText(v);
        else if (key == "mfmlx")
            ui.comboBox_tubeN1_mfmlx->setCurrentText(v);
        else if (key == "dn")
            ui.comboBox_tubeN1_DN->setCurrentText(v);
        else if (key == "DO")
            ui.lineEdit_tubeN1_DO->setText(v);
        else if (key == "activate")
            emit ui.comboBox_tubeN1_DN->activated(ui.comboBox_tubeN1_DN->currentIndex());
    }
    // Kept choice, list length and last entry are checked together: a right text in a wrongly
    // filled list would otherwise go unnoticed.
    QCOMPARE(ui.comboBox_tubeN1_PN->currentText(), pn);
    QCOMPARE(combo_items(ui.comboBox_tubeN1_PN), pnItems);
    QCOMPARE(ui.comboBox_tubeN1_mfmlx->currentText(), face);
    QCOMPARE(ui.comboBox_tubeN1_mfmlx->count(), faceCount);
    QCOMPARE(ui.comboBox_tubeN1_DN->currentText(), dn);
    QCOMPARE(combo_items(ui.comboBox_tubeN1_DN).last(), dnLast);
    QCOMPARE(ui.lineEdit_tubeN1_DO->text(), DO);
    QCOMPARE(ui.lineEdit_tubeN1_Th->text(), Th);
    // The other rows are not touched.
    QCOMPARE(ui.comboBox_tubeN2_PN->count(), 5);
    QCOMPARE(ui.comboBox_tubeN2_DN->count(), 29);
    QCOMPARE(ui.comboBox_tubeN2_fllx->currentText(), QString("PL"));
}

// A change of flange type from SO to PL runs the PN refill nested in its own handlers.
void TestTab1Handlers::flangeRefillNesting()
{
    Form f;
    Tab1Form &ui = *f.ui;
    // PN 16 exists for both flange types, so it can survive the change to SO and back again. That
    // makes the final entry of the record an old choice restored, not a first entry taken by
    // default.
    ui.comboBox_tubeN3_PN->setCurrentText("16");
    ui.comboBox_tubeN3_fllx->setCurrentText("SO");
    QStringList seen;  // PN text and DN count each time the row's PN text changes
    // Connected after the form's own slots, so each record is taken once the form has dealt with
    // that PN text.
    QObject::connect(ui.comboBox_tubeN3_PN, &QComboBox::currentTextChanged, ui.comboBox_tubeN3_PN,
                     [&] {
                         seen << ui.comboBox_tubeN3_PN->currentText() + ":" +
                                     QString::number(ui.comboBox_tubeN3_DN->count()) + ":" +
                                     QString::number(ui.comboBox_tubeN3_mfmlx->count());
                     });
    ui.comboBox_tubeN3_fllx->setCurrentText("PL");
    // The PN text is empty while the list is cleared, then 2.5 as the first new item goes in, then
    // 16 as the old choice is restored. The DN list is refilled on the way and holds 25 entries
    // for a moment before it ends at 29. A DN beyond that shorter list would be lost in passing,
    // so the order of these steps decides which DN survives.
    QCOMPARE(seen, QStringList({":29:2", "2.5:25:2", "16:29:2"}));
}

void TestTab1Handlers::pipeSizes_data()
{
    // Outside diameter and wall thickness are shown as text exactly as stored. Trailing zeros
    // belong to the expected value, so 4.0 and 16 stand side by side and a number format would
    // break the comparison.
    QTest::addColumn<QString>("dn");
    QTest::addColumn<QString>("DO");
    QTest::addColumn<QString>("Th");
    QTest::newRow("10") << "10"
                        << "17.2"
                        << "2.3";
    QTest::newRow("50") << "50"
                        << "60.3"
                        << "4.0";
    QTest::newRow("65") << "65"
                        << "73.0"
                        << "5.0";
    QTest::newRow("300") << "300"
                         << "323.9"
                         << "10.0";
    QTest::newRow("450") << "450"
                         << "457"
                         << "11.0";
    QTest::newRow("1600") << "1600"
                          << "1626"
                          << "16";
}

void TestTab1Handlers::pipeSizes()
{
    QFETCH(QString, dn);
    QFETCH(QString, DO);
    QFETCH(QString, Th);
    Form f;
    Tab1Form &ui = *f.ui;
    ui.comboBox_tubeN5_DN->setCurrentText(dn);
    QVERIFY(ui.lineEdit_tubeN5_DO->text().isEmpty());  // code changes do not fill the pipe
    // Qt emits activated for a choice made by the user, also when the shown entry is picked again,
    // and not for setCurrentText. The test emits it by hand to play the user's part.
    emit ui.comboBox_tubeN5_DN->activated(ui.comboBox_tubeN5_DN->currentIndex());
    QCOMPARE(ui.lineEdit_tubeN5_DO->text(), DO);
    QCOMPARE(ui.lineEdit_tubeN5_Th->text(), Th);
    QVERIFY(ui.lineEdit_tubeN4_DO->text().isEmpty());
}

// ------------------------------------------------------------------ davit

void TestTab1Handlers::davitByDiameter_data()
{
    // The davit width W goes from 500 to 1000 at D 2000, and the list of reaches S is exchanged
    // with it: 26 entries below, 14 from there on. The rows 1900 and 2000 hold that boundary.
    QTest::addColumn<QString>("D");
    QTest::addColumn<QString>("W");
    QTest::addColumn<QString>("S");
    QTest::addColumn<int>("reaches");
    QTest::newRow("800") << "800"
                         << "500"
                         << "800" << 26;
    QTest::newRow("1000") << "1000"
                          << "500"
                          << "800" << 26;
    QTest::newRow("1900") << "1900"
                          << "500"
                          << "1200" << 26;
    QTest::newRow("2000") << "2000"
                          << "1000"
                          << "1400" << 14;
    QTest::newRow("3500") << "3500"
                          << "1000"
                          << "2200" << 14;
    QTest::newRow("5000") << "5000"
                          << "1000"
                          << "3000" << 14;
}

void TestTab1Handlers::davitByDiameter()
{
    QFETCH(QString, D);
    QFETCH(QString, W);
    QFETCH(QString, S);
    QFETCH(int, reaches);
    Form f;
    Tab1Form &ui = *f.ui;
    ui.comboBox_D->setCurrentText(D);
    QCOMPARE(ui.comboBox_DZ_W->currentText(), W);
    QCOMPARE(ui.comboBox_DZ_S->currentText(), S);
    QCOMPARE(ui.comboBox_DZ_S->count(), reaches);
    // And back across the W boundary.
    ui.comboBox_D->setCurrentText("1900");
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("500"));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("1200"));
    QCOMPARE(ui.comboBox_DZ_S->count(), 26);
}

void TestTab1Handlers::davitModes()
{
    Form f;
    Tab1Form &ui = *f.ui;
    const QList<QWidget *> davit = {ui.comboBox_DZ_useT, ui.comboBox_DZ_W, ui.comboBox_DZ_S};

    // Manual: the boxes open, diameter changes leave W and S alone.
    ui.checkBox_IF_autoDZ->setChecked(false);
    for (QWidget *w : davit)
        QVERIFY(w->isEnabled());
    ui.comboBox_D->setCurrentText("3000");
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("500"));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("900"));
    // Picking W by hand refills the reaches and selects a default: 1000 for W 1000 and 800 for W
    // 500. The reach chosen before is not carried over, even where the new list might have it.
    ui.comboBox_DZ_W->setCurrentText("1000");
    QCOMPARE(ui.comboBox_DZ_S->count(), 14);
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("1000"));
    QCOMPARE(combo_items(ui.comboBox_DZ_S).last(), QString("3000"));
    ui.comboBox_DZ_W->setCurrentText("500");
    QCOMPARE(ui.comboBox_DZ_S->count(), 26);
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("800"));

    // Automatic again: an immediate choice for D 3000.
    ui.checkBox_IF_autoDZ->setChecked(true);
    for (QWidget *w : davit)
        QVERIFY(!w->isEnabled());
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("1000"));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("2000"));

    // No davit: everything in the group but the no-davit box is off; W and S stay.
    ui.checkBox_IF_noDZ->click();
    QVERIFY(!ui.checkBox_IF_autoDZ->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{ui.checkBox_IF_autoDZ, ui.comboBox_DZ_useT,
                                                       ui.comboBox_DZ_W, ui.comboBox_DZ_S,
                                                       ui.comboBox_29, ui.comboBox_30})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("2000"));
    // With no davit the automatic rule is off as well, so the new diameter does not touch W. The
    // rule catches up when the no-davit box is cleared below.
    ui.comboBox_D->setCurrentText("1200");
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("1000"));

    // Leaving it always returns to the automatic choice.
    ui.checkBox_IF_noDZ->click();
    QVERIFY(ui.checkBox_IF_autoDZ->isChecked() && ui.checkBox_IF_autoDZ->isEnabled());
    for (QWidget *w : davit)
        QVERIFY(!w->isEnabled());
    QVERIFY(ui.comboBox_29->isEnabled() && ui.comboBox_30->isEnabled());
    QCOMPARE(ui.comboBox_DZ_W->currentText(), QString("500"));
    QCOMPARE(ui.comboBox_DZ_S->currentText(), QString("900"));
}

// ------------------------------------------------------------------ clearing

void TestTab1Handlers::clearing_data()
{
    // The two flags pick who owns a field: the user or a rule. Clearing empties what the user
    // typed, while a field under a rule ends up with whatever the rule makes of the remaining
    // input.
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("base_lw");
    QTest::newRow("typed list, Wd given") << false << false;
    QTest::newRow("automatic list, lw given") << true << true;
}

void TestTab1Handlers::clearing()
{
    QFETCH(bool, automatic);
    QFETCH(bool, base_lw);
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    if (automatic)
        ui.checkBox_RKSK_NUMFBU->click();
    if (base_lw) {
        ui.radioButton_base_lw->setChecked(true);
        ui.lineEdit_lw1->setText("800");
        ui.lineEdit_lw2->setText("720");
    }
    // Diameter and the DN of N2 are moved off their defaults. If clearing reset the choices, the
    // checks at the end would find the start values instead.
    ui.comboBox_D->setCurrentText("1500");
    ui.comboBox_tubeN2_DN->setCurrentText("80");
    ui.plainTextEdit_messageboard->setPlainText("board");
    // Set by hand to see that clearing leaves the flag and the board as they were. It does not say
    // that the emptied form has passed a check.
    ui.is_data_right = true;

    ui.pushButton_clean_input->click();

    for (QLineEdit *e : {ui.lineEdit_HT_1, ui.lineEdit_HT_2, ui.lineEdit_HD, ui.lineEdit_HB,
                         ui.lineEdit_H2, ui.lineEdit_tubeN1_DO, ui.lineEdit_tubeN5_DO,
                         ui.lineEdit_tubeN1_Th, ui.lineEdit_tubeN5_Th, ui.lineEdit_hw1,
                         ui.lineEdit_hw2, ui.lineEdit_h01, ui.lineEdit_h02, ui.lineEdit_cylinder_th,
                         ui.lineEdit_head_th1, ui.lineEdit_head_th2, ui.lineEdit_skirt_th})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    // The automatic list depends on tray count and feed tray, and clearing touches neither, so
    // 2,10,18 stays. A typed list is the user's input and goes.
    QCOMPARE(ui.lineEdit_RK_FBU->text(), automatic ? QString("2,10,18") : QString());
    // The typed pair is emptied; the derived pair follows its rule and is emptied too.
    for (QLineEdit *e : {ui.lineEdit_Wd1, ui.lineEdit_Wd2, ui.lineEdit_lw1, ui.lineEdit_lw2})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    QCOMPARE(ui.lineEdit_H->text(), QString("输入不完整"));
    // Untouched.
    QCOMPARE(ui.comboBox_D->currentText(), QString("1500"));
    // Still the head rule for the kept diameter: 1500 / 4 + 25 = 400.
    QCOMPARE(ui.lineEdit_H1->text(), QString("400"));
    QCOMPARE(ui.lineEdit_h1->text(), QString("25"));
    QCOMPARE(ui.spinBox_NP->value(), 20);
    QCOMPARE(ui.spinBox_NR->value(), 3);
    QCOMPARE(ui.comboBox_tubeN2_DN->currentText(), QString("80"));
    QCOMPARE(ui.comboBox_HR->currentText(), QString("800"));
    QCOMPARE(board(ui), QString("board"));
    QVERIFY(ui.is_data_right);
    QVERIFY(panel_unlocked(ui));
}

// ------------------------------------------------------------------ lock and help

void TestTab1Handlers::lock_data()
{
    // Zero unlocks; the rows for 2 and 7 show that another value locks.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("locked");
    QTest::newRow("2 locks") << 2 << true;
    QTest::newRow("0 unlocks") << 0 << false;
    QTest::newRow("7 locks too") << 7 << true;
}

void TestTab1Handlers::lock()
{
    QFETCH(int, mode);
    QFETCH(bool, locked);
    Form f;
    Tab1Form &ui = *f.ui;
    // Locking first gives the row with mode 0 something to undo. On a fresh form the panel is
    // already unlocked and that row would prove nothing.
    set_control_ifdisabled(ui, 2);
    set_control_ifdisabled(ui, mode);
    QCOMPARE(panel_locked(ui), locked);
    QCOMPARE(panel_unlocked(ui), !locked);
    // The lock covers the action buttons and the sheet size. Input fields and help buttons stay
    // usable during a job, so the form can change while one is running, which
    // checkAfterTheFormChanged relies on.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.pushButton_how_H, ui.pushButton_how_tube,
                                                       ui.lineEdit_HT_1, ui.comboBox_D,
                                                       ui.comboBox_anchor_bolt_spec, ui.spinBox_NP})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

void TestTab1Handlers::helpButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("manholes") << "pushButton_how_set_kfbb"
                              << "3.2"
                              << "_1.4";
    QTest::newRow("total height") << "pushButton_how_H"
                                  << "3.3"
                                  << "_1";
    QTest::newRow("nozzles") << "pushButton_how_tube"
                             << "3.2"
                             << "_2";
    QTest::newRow("tray sizes") << "pushButton_how_taban"
                                << "3.2"
                                << "_3";
}

void TestTab1Handlers::helpButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, section);
    QFETCH(QString, anchor);
    HelpHostWindow host;
    // The form is put together by hand because the window has to be a HelpHost. The order is
    // widgets, start values, then signal connections.
    Tab1Form *ui = Tab1Form::setup_on(&host);
    init_main_ui(*ui);
    bind_control(*ui);
    set_control_ifdisabled(*ui, 2);  // help stays usable while a job runs
    // The button is looked up by object name, so a renamed button gives a null pointer here and
    // the test crashes instead of reporting a failed comparison.
    ui->centralwidget->findChild<QPushButton *>(button)->click();
    QCOMPARE(host.calls.size(), 1);
    QCOMPARE(host.calls[0].first, section);
    QCOMPARE(host.calls[0].second, anchor);
    QVERIFY(m_messages.isEmpty());
}

void TestTab1Handlers::helpUnavailable()
{
    Form f;
    // The window of a plain Form offers no help entry point, so the click ends in a message box
    // that belongs to the form's window.
    f.ui->pushButton_how_tube->click();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].icon, QMessageBox::Information);
    QCOMPARE(m_messages[0].title, QString("提示"));
    QCOMPARE(m_messages[0].text, QString("帮助功能不可用"));
    QCOMPARE(m_messages[0].parent, &f.window);
}

// ------------------------------------------------------------------ the draw road

void TestTab1Handlers::drawRefused()
{
    // The fresh form has no tray spacings, so the data check fails at its first line. The check
    // comes before the save dialog, so the user is not asked for a path in vain, and the path of
    // an earlier drawing stays valid.
    Form f;
    Tab1Form &ui = *f.ui;
    ui.conditiondiagram_path = "/earlier/工艺条件图.dxf";
    ui.pushButton_draw->click();
    const QString text = board(ui);
    QVERIFY(text.startsWith(
        kTime +
        "\nℹ️数据检查完成,结果如下：\n    ❌1.【主要尺寸】精馏段塔板间距HT1中含有非数字(或空)\n"));
    QVERIFY(text.endsWith("\n" + kTime + "\n......❌数据检查不通过，不可以绘制......"));
    QVERIFY(m_save_requests.isEmpty());
    QCOMPARE(ui.conditiondiagram_path, QString("/earlier/工艺条件图.dxf"));
    QVERIFY(panel_unlocked(ui));
    QVERIFY(!ui.is_data_right);
}

void TestTab1Handlers::drawCancelled()
{
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    ui.conditiondiagram_path = "/earlier/工艺条件图.dxf";
    // An empty answer is what a cancelled save dialog returns.
    m_save_answer.clear();
    ui.pushButton_draw->click();
    QCOMPARE(
        board(ui),
        kTime +
            "\n......ℹ️选择保存位置......\n\n......ℹ️取消选择保存位置......\n\n......ℹ️取消绘制......");
    QCOMPARE(m_save_requests.size(), 1);
    QCOMPARE(m_save_requests[0].parent, &f.window);
    QCOMPARE(m_save_requests[0].caption, QString("选择文件保存位置"));
    QCOMPARE(m_save_requests[0].path, vm::dialogs::start_path("工艺条件图.dxf"));
    QCOMPARE(m_save_requests[0].filter, QString("图形文件 (*.dxf)"));
    // Unlike a refused check, a cancelled dialog drops the earlier path. The path is replaced by
    // the dialog's answer, and here the answer is empty.
    QVERIFY(ui.conditiondiagram_path.isEmpty());
    QVERIFY(panel_unlocked(ui));
}

// Saving over the tab's template would turn the next drawing's template into this one.
void TestTab1Handlers::drawRefusesTemplate()
{
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    // Stays null unless the factory is called, which is how the test sees that no worker was made.
    QPointer<FakeWorker> worker;
    set_cad_thread_factory([&](Tab1Form &) {
        worker = new FakeWorker(true, QString());
        return worker.data();
    });
    // The answer names the template by a relative path with a doubled slash. It has to be
    // recognised in this spelling too.
    m_save_answer = "kovex//c - COPY.dxf";
    ui.pushButton_draw->click();
    QCOMPARE(
        board(ui),
        kTime +
            "\n......ℹ️选择保存位置......\n\n......❌不能覆盖绘图模板文件，请另选保存位置......"
            "\n\n......ℹ️取消绘制......");
    QVERIFY(!worker);
    QVERIFY(ui.conditiondiagram_path.isEmpty());
    QVERIFY(panel_unlocked(ui));
}

// A form the launch cannot read (a head flange that is no number; the check does not look
// at it) ends an accepted preflight in the failure line, and the panel comes back.
void TestTab1Handlers::drawLaunchFails()
{
    Form f;
    Tab1Form &ui = *f.ui;
    LogCapture log;
    tab1_test::fill(ui, tab1_test::good_input());
    // h1 feeds the drawing but not the data check. The form therefore passes the check, the save
    // dialog is answered, and the error appears only when the launch reads the numbers.
    ui.lineEdit_h1->setText("x");
    m_save_answer = "/tmp/out dir/图.dxf";
    ui.pushButton_draw->click();
    QCOMPARE(board(ui),
             kTime + "\n......ℹ️选择保存位置......\n\n......✅选择完成......\n" +
                 kTime + "\n......✅数据检查通过，正在绘制工艺条件图（请勿进行其他操作）......\n" +
                 kTime + kFailedLine + "\n原因：could not convert string to float: 'x'");
    // The hint names no CAD application; it points at the cause below it.
    QVERIFY(!board(ui).contains("CAD"));
    // The save place was accepted before the launch failed, so the path is kept. cad_thread is
    // empty because no worker came into being, and the panel has to be unlocked by the error path
    // itself, since no worker signal will do it.
    QCOMPARE(ui.conditiondiagram_path, QString("/tmp/out dir/图.dxf"));
    QVERIFY(panel_unlocked(ui));
    QVERIFY(!cad_thread(ui));
    QCOMPARE(log.handler->lines().size(), 1);
    QVERIFY(log.handler->lines()[0].startsWith("ERROR 工艺条件图：启动绘图出错: "));
}

void TestTab1Handlers::drawRun_data()
{
    // The cause column is the text expected behind the result line. An empty reason means that the
    // worker fails without saying why, and then no cause line may appear.
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("cause");
    QTest::newRow("success") << true << QString() << QString();
    QTest::newRow("failure") << false << QString() << QString();
    QTest::newRow("failure with its cause")
        << false << QString("图层不存在: 标注") << QString("\n原因：图层不存在: 标注");
}

void TestTab1Handlers::drawRun()
{
    QFETCH(bool, succeed);
    QFETCH(QString, reason);
    QFETCH(QString, cause);
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    m_save_answer = "/tmp/工艺条件图.dxf";
    // A QPointer turns null when the worker is deleted, so the test does not keep a stale address
    // after the job has been cleaned up.
    QPointer<FakeWorker> worker;
    set_cad_thread_factory([&](Tab1Form &) {
        worker = new FakeWorker(succeed, reason);
        return worker.data();
    });

    ui.pushButton_draw->click();
    QVERIFY(worker);
    QCOMPARE(cad_thread(ui), worker.data());
    // No event has been processed since the click, so no worker signal can have arrived yet. The
    // lock is therefore set by the click itself, and a second click cannot start a second drawing.
    QVERIFY(panel_locked(ui));  // locked from the click on

    // The line comes from the worker's start signal, which needs the event loop to reach the form.
    // The worker is now waiting at its semaphore, so the state checked below cannot change in the
    // meantime.
    QTRY_VERIFY(board(ui).endsWith("\n......⏳正在绘制......\n"));
    QVERIFY(panel_locked(ui));
    QVERIFY(ui.job.progress_dialog);
    QVERIFY(ui.job.progress_dialog->isVisible());
    QCOMPARE(ui.job.progress_dialog->windowTitle(), QString("绘图进度"));

    // Lets the worker go on to its progress signal and its ending.
    worker->go.release();
    const QString result = (succeed ? QString("\n......✅绘制完成......") : kFailedLine) + cause;
    QTRY_VERIFY(board(ui).endsWith(result));
    QCOMPARE(board(ui),
             kTime + "\n......ℹ️选择保存位置......\n\n......✅选择完成......\n" +
                 kTime +
                 "\n......✅数据检查通过，正在绘制工艺条件图（请勿进行其他操作）......\n"
                 "\n......⏳正在绘制......\n\n" +
                 kTime + result);
    QVERIFY(panel_unlocked(ui));
    // The bar keeps the last progress that was reported, whether the drawing succeeded or failed.
    // It can still be read because the dialog is open for a moment longer.
    QCOMPARE(ui.job.progress_dialog->bar->value(), 40);
    // The dialog closes one second after the result.
    QTRY_VERIFY_WITH_TIMEOUT(!ui.job.progress_dialog, 5000);
}

namespace {

// Shown on the board while trial drawings are still running. It is replaced by the report, not
// added to it, so the tests can compare the board with either text.
const QString kTrialLine = QStringLiteral("\n......⏳正在按所选图幅试画工艺条件图，请稍候......");
const QString kReportHead =
    QStringLiteral("\nℹ️数据检查完成,结果如下：\n       ✅数据合理\n");

// The sheet check draws from the template in the run folder.
struct InRunFolder {
    // Initialised before the constructor body runs, so it holds the folder from before the change.
    const QString was = QDir::currentPath();
    InRunFolder() { QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)); }
    // A failed QVERIFY returns from the test function, and the destructor still restores the
    // folder. The guard is declared before the form in each test and so is destroyed after it.
    ~InRunFolder() { QDir::setCurrent(was); }
};

}  // namespace

// A column no factor of its sheet draws with every text clear passes the check with the
// warning that names the texts left to place by hand, the sheet page showing the prompt icon.
// Its trial drawings take longer than the check waits: meanwhile the board says that it tries
// and the panel waits. The same form checked again answers at once, from the memo.
void TestTab1Handlers::checkLeavesTextsByHand()
{
    InRunFolder run;
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::crowded_input());
    ui.pushButton_check->click();
    // Whether this line is seen depends on the speed of the machine: trials that end within the
    // check's wait lead straight to the report. The state in between is checked only when it
    // occurs.
    if (board(ui) == kTime + kTrialLine) {
        QVERIFY(panel_locked(ui));
        QVERIFY(!ui.is_data_right);
    }
    QTRY_VERIFY_WITH_TIMEOUT(board(ui).startsWith(kTime + kReportHead), 60000);
    QVERIFY(panel_unlocked(ui));
    QVERIFY(ui.is_data_right);
    // The memo is asked with the template and the parameters as the form holds them now. The entry
    // found must have a factor and no refusal, with some texts left over, otherwise the form would
    // not be the case this test is about.
    const auto choice = ui.sheet_memo->known(condition_template(), read_tab1_params(ui));
    QVERIFY(choice && choice->SCfactor && !choice->refusal);
    QVERIFY(!choice->by_hand.empty());
    // The warning is built from the names in the memo, in their order there, so the test need not
    // know which texts are left over.
    const QString report =
        kTime + kReportHead +
        "    ⚠️【绘图设置】注意：以下文字无处清楚标注，请在图中手工调整：" +
        QStringList(choice->by_hand.begin(), choice->by_hand.end()).join("、") + "\n";
    QCOMPARE(board(ui), report);
    // The leftover texts are a warning and not an error. The data still counts as right, and just
    // the drawing-settings page shows the different icon.
    QCOMPARE(ui.tabWidget->widget(5)->property(kStatusIconProperty).toString(),
             QString(":/icon/icons/3_setup_changed.svg"));
    QCOMPARE(ui.tabWidget->widget(0)->property(kStatusIconProperty).toString(),
             QString(":/icon/icons/1_setup_right.svg"));

    const int made = ui.sheet_memo->made();
    ui.plainTextEdit_messageboard->clear();
    ui.pushButton_check->click();
    // Compared straight after the click with no waiting, so the answer has to come within the
    // click itself. The unchanged count then shows that no new trial was made.
    QCOMPARE(board(ui), report);
    QCOMPARE(ui.sheet_memo->made(), made);
}

// A form changed while its sheet is still being tried is checked again as it stands then.
void TestTab1Handlers::checkAfterTheFormChanged()
{
    InRunFolder run;
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::crowded_input());
    ui.pushButton_check->click();
    // The case needs trials that are still running. On a machine where they end within the wait
    // there is nothing to change in the middle, so the test is skipped instead of failed.
    if (board(ui) != kTime + kTrialLine)
        QSKIP("the trial drawings ended within the check's wait");
    // The running trials belong to the crowded form. Their result must not be reported for this
    // one.
    tab1_test::fill(ui, tab1_test::good_input());
    QTRY_VERIFY_WITH_TIMEOUT(board(ui).startsWith(kTime + kReportHead), 60000);
    // The crowded form would add the warning about texts to place by hand. A report that ends
    // after its head therefore belongs to the new input.
    QCOMPARE(board(ui), kTime + kReportHead);
    QVERIFY(panel_unlocked(ui));
    QVERIFY(ui.is_data_right);
    QCOMPARE(ui.tabWidget->widget(5)->property(kStatusIconProperty).toString(),
             QString(":/icon/icons/1_setup_right.svg"));
}

void TestTab1Handlers::openDrawing()
{
    Form f;
    Tab1Form &ui = *f.ui;
    ui.plainTextEdit_messageboard->setPlainText("earlier");
    ui.pushButton_opendrawpic->click();
    // No drawing was made, so there is no file to open. QTRY is used because the second line may
    // come after the click has returned.
    QTRY_COMPARE(board(ui), kTime + "\n......⏳正在打开绘图结果(请勿进行其他操作)......\n" + kTime +
                                "\n......❌打开失败:未找到该文件......");
    QVERIFY(panel_unlocked(ui));
}

void TestTab1Handlers::exitButton()
{
    Form f;
    QEventLoop loop;
    // A timer of zero fires once the loop is running. A click before exec() would ask a loop to
    // quit that has not started yet.
    QTimer::singleShot(0, f.ui->pushButton_exit, [&] { f.ui->pushButton_exit->click(); });
    // If the exit button does nothing, the loop ends after five seconds with 99 instead of
    // hanging, and the comparison with 0 fails. The timer is bound to the loop and goes away with
    // it.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
    QCOMPARE(loop.exec(), 0);
}

// The form after a check with problems on three pages, for a look.
void TestTab1Handlers::screenshots()
{
    for (const char *name : {"SourceHanSansSC-Regular.otf", "SourceHanSansSC-Bold.otf"}) {
        const QString path = QStringLiteral(VELMORA_RUN_DIR "/fonts/") + QLatin1String(name);
        // The fonts are optional. Without them the pictures use whatever the system offers, and
        // Chinese text may show as boxes where no suitable font is installed.
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    vm::setup_icon_theme();
    Form f;
    Tab1Form &ui = *f.ui;
    tab1_test::fill(ui, tab1_test::good_input());
    ui.lineEdit_RK_FBU->setText("2,,18");
    ui.lineEdit_hw1->setText("500");
    ui.lineEdit_skirt_th->setText("0");
    // While the box is ticked the skirt thickness is a copy of the shell's. The 0 is set again
    // after unticking, so it stands as the user's own value.
    ui.checkBox_IF_Thsame->setChecked(false);
    ui.lineEdit_skirt_th->setText("0");
    ui.pushButton_check->click();
    f.window.resize(850, 850);
    f.window.show();
    // A window that has not been shown yet may not have its final layout, so grabbing waits until
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR", QDir::currentPath());
    for (int i : {0, 2}) {
        ui.tabWidget->setCurrentIndex(i);
        // Handles the pending layout and paint events of the page just opened, before its picture
        // is taken.
        QCoreApplication::processEvents();
        QVERIFY(f.window.grab().save(QStringLiteral("%1/tab1_checked_page%2.png").arg(dir).arg(i)));
    }
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code, needed here because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(TestTab1Handlers)
#include "test_tab1_handlers.moc"
