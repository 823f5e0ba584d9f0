// Tab 5 window: form, check rules, live Gilliland coordinates, manual Y, calculate,
// report saving and the page hosted in the main window.
#include "UI/idrt_way_caltheoN_form.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "shell/main_window.h"
#include "tab5_shortcut/tab5_window.h"
#include "stages/stage_windows.h"
#include "support/docx_reader.h"
#include "support/seam_fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using vm::tab5::IntegratedMainWindow;
using vm_test::FixedClock;
using vm_test::OpenerCapture;
using vm_test::SaveDialog;

namespace {

// The time text a FixedClock yields. Tests that compare whole display texts create that clock
// before they trigger any report, otherwise the stamp would be the real time.
const QString kT = vm_test::kFixedTimeText;
const QString kHeader = QStringLiteral("\nℹ️数据检查完成，结果如下：\n");
const QString kRefusal = QStringLiteral("\n......❌数据检查不通过，无法计算......");

// Texts rather than numbers, so a test can feed malformed input. The order is q, r, alpha here,
// while the checkRules rows use alpha, q, R/Rmin, so values can't be copied across by position.
struct Inputs {
    QString xf, xd, xw, q, r, alpha;
};
// The reference case behind 0.208 and 0.451. The expected figures follow from rounding each step
// to three decimals: yq = 2.5*0.5/(1 + 1.5*0.5) = 0.714, Rmin = (0.95 - 0.714)/(0.714 - 0.5) =
// 1.103, R = 1.5*1.103 = 1.655, X = (1.655 - 1.103)/(1.655 + 1) = 0.208.
const Inputs kExample{"0.5", "0.95", "0.05", "1", "1.5", "2.5"};

// One tab window with short names for its widgets.
struct Tab5 {
    // Must stay the first member: the references below are bound through it, and members are
    // initialised in declaration order.
    IntegratedMainWindow w;
    idrt_way_caltheoN::Ui_MainWindow &ui = *w.ui;
    vm::tab5::JililanPlotWidget &chart = *w.jililan_widget;

    QString display() const { return ui.idc_plainTextEdit_display->toPlainText(); }
    QString x() const { return ui.idc_lineEdit_jllx->text(); }
    QString y() const { return ui.idc_lineEdit_jlly->text(); }
    // The chart holds a null marked_point while no mark is shown, so this tells a cleared mark
    // from one that is merely out of date.
    bool marked() const { return chart.marked_point != nullptr; }
    // Empty when the chart has no tag, so a comparison with an expected tag fails cleanly instead
    // of following a null pointer.
    QString tag() const { return chart.coord_text ? chart.coord_text->text() : QString(); }

    // Replaces whole texts. A field whose text really changes signals it and restarts the
    // debounce; setting the text a field already has signals nothing, so setting identical inputs
    // twice leaves no recompute pending.
    void set(const Inputs &in)
    {
        ui.idc_lineEdit_XF_LK->setText(in.xf);
        ui.idc_lineEdit_XD_LK->setText(in.xd);
        ui.idc_lineEdit_XW_LK->setText(in.xw);
        ui.idc_lineEdit_q->setText(in.q);
        ui.idc_lineEdit_rvsrmin->setText(in.r);
        ui.idc_lineEdit_alpha->setText(in.alpha);
    }
    // Sends one key event per character, as a user would. Keys are inserted into whatever the
    // field already holds, so call it on empty fields; use set to replace values.
    void type(const Inputs &in)
    {
        QTest::keyClicks(ui.idc_lineEdit_XF_LK, in.xf);
        QTest::keyClicks(ui.idc_lineEdit_XD_LK, in.xd);
        QTest::keyClicks(ui.idc_lineEdit_XW_LK, in.xw);
        QTest::keyClicks(ui.idc_lineEdit_q, in.q);
        QTest::keyClicks(ui.idc_lineEdit_rvsrmin, in.r);
        QTest::keyClicks(ui.idc_lineEdit_alpha, in.alpha);
    }
    // Lets the pending debounce fire.
    bool settle()
    {
        // The event loop has to run for the timer to fire. The extra 200 ms is a margin over the
        // debounce time for a slow machine.
        QTest::qWait(IntegratedMainWindow::kDebounceMs + 200);
        // Covers a timer that is still running after the margin. The result is false if it never
        // stops within five seconds, which is why callers wrap settle in QVERIFY.
        return QTest::qWaitFor([this] { return !w.debounce_timer->isActive(); }, 5000);
    }
    // Runs the connected handlers before it returns, so results can be checked on the next line.
    // Qt ignores the call on a disabled button, and on the check box it also toggles the state.
    void click(QAbstractButton *b) { b->click(); }
};

// Builds the exact text a reporting check must show. No messages gives stamp, header and one
// approval line. Otherwise the messages are numbered from 1 and followed by a blank line, a second
// stamp and the refusal, so a failing report reads the clock twice.
QString report(const QStringList &messages)
{
    if (messages.isEmpty())
        return kT + kHeader + QStringLiteral("       ✅基本数据合理\n");
    QString lines;
    // The number is filled in before the message is joined on, so a percent sign in a message
    // could not be taken for a placeholder.
    for (int i = 0; i < messages.size(); ++i)
        lines += QStringLiteral("    ❌%1.").arg(i + 1) + messages[i] + QStringLiteral("\n");
    return kT + kHeader + lines + QStringLiteral("\n") + kT + kRefusal;
}

// Returns a marker in angle brackets instead of failing, so the caller's QCOMPARE prints what went
// wrong. Neither marker can equal a real calculation text, which starts with "1.计算Nmin".
QString read_docx_text(const QString &path)
{
    bool ok = false;
    const QJsonObject o = vm_test::read_docx(path, &ok);
    if (!ok)
        return QStringLiteral("<unreadable>");
    // The report is expected as a single paragraph, with the line breaks of the calculation inside
    // it.
    if (o.value("paragraphs").toInt() != 1)
        return QStringLiteral("<not one paragraph>");
    return o.value("text").toString();
}

// Result line for kExample. Nmin = ln(19*19)/ln(2.5) - 1 = 5.427. Solving (NT - Nmin)/(NT + 1) =
// 0.451 gives NT = (5.427 + 0.451)/(1 - 0.451) = 10.7, shown as 11 stages.
const QString kSummary = QStringLiteral(
    "理论板数NT(不包括再沸器)：11块，进料板位置NF：第4块，最小回流比Rmin：1.103;回流比R：1.655，"
    "最小理论板数Nmin：5.427，吉利兰图X值：0.208，吉利兰图Y值：0.451。");

}  // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test builds its own window, so apart from the fonts
// loaded at the start no test depends on another.
class TestTab5Window : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void startState();
    void formTexts_data();
    void formTexts();
    void formFontsAndSizes();

    void checkRules_data();
    void checkRules();
    void checkReplacesDisplay();

    void nothingBeforeFirstEdit();
    void typingRecomputesOnce();
    void twoInputsOneRecompute();
    void exampleYieldsCoordinates();
    void failedCheckClearsMarkKeepsBoxes();
    void zeroXWrittenNotMarked();
    void failingRunKeepsCoordinates();

    void manualCheckEnablesOnly();
    void manualYMovesMarkAtOnce();
    void manualModeRecomputesXOnly();
    void manualYNotANumber();
    void uncheckRecomputesAtOnce();
    void uncheckWithInvalidInputs();
    void stateSetByCodeRunsNothing();

    void clicksRunOnce_data();
    void clicksRunOnce();

    void calculateShowsResult();
    void actionsSeeCurrentInputs_data();
    void actionsSeeCurrentInputs();
    void calculateRefusedKeepsText();
    void calculateFailureShowsReason_data();
    void calculateFailureShowsReason();
    void calculateManualY();

    void saveOutcomes_data();
    void saveOutcomes();
    void saveKeepsLastCalculation();

    void hostedInMainWindow();
};

void TestTab5Window::initTestCase()
{
    // The program's own fonts, as start-up registers them from the run folder.
    const QString here = QDir::currentPath();
    // The working directory is changed only around the font loading and then put back.
    // hostedInMainWindow saves its screenshots under relative names, which would otherwise end up
    // in the run folder.
    QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR));
    vm::FontManager::load_fonts();
    QDir::setCurrent(here);
}

// ---------------------------------------------------------------- form

void TestTab5Window::startState()
{
    Tab5 t;
    QCOMPARE(t.w.windowTitle(),
             QStringLiteral("MainWindow"));  // the form's title replaces the window's
    QCOMPARE(t.w.objectName(), QStringLiteral("MainWindow"));
    // Size, minimum and maximum are equal, so the window cannot be resized.
    QCOMPARE(t.w.size(), QSize(1050, 500));
    QCOMPARE(t.w.minimumSize(), QSize(1050, 500));
    QCOMPARE(t.w.maximumSize(), QSize(1050, 500));
    QVERIFY(t.w.centralWidget() == t.w.central_widget);
    QVERIFY(t.w.statusBar() != nullptr);
    // A window built on its own has no parent; hostedInMainWindow checks the other case, where the
    // main window is the parent.
    QVERIFY(t.w.parent() == nullptr);

    // X and Y start locked because the program fills them in. Y opens only through a click on the
    // manual box, and X stays locked even then.
    QVERIFY(!t.ui.idc_lineEdit_jllx->isEnabled());
    QVERIFY(!t.ui.idc_lineEdit_jlly->isEnabled());
    for (QWidget *wdg : std::initializer_list<QWidget *>{
             t.ui.idc_lineEdit_XF_LK, t.ui.idc_lineEdit_XD_LK, t.ui.idc_lineEdit_XW_LK,
             t.ui.idc_lineEdit_q, t.ui.idc_lineEdit_rvsrmin, t.ui.idc_lineEdit_alpha, t.ui.checkBox,
             t.ui.idc_pushButton_check, t.ui.idc_pushButton_cal, t.ui.idc_pushButton_savedocx,
             t.ui.idc_pushButton_exit})
        QVERIFY2(wdg->isEnabled(), qPrintable(wdg->objectName()));
    // Searches by type, so a line edit added to the window later is covered without being named
    // here.
    for (QLineEdit *e : t.w.findChildren<QLineEdit *>())
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    QVERIFY(!t.ui.checkBox->isChecked());
    QVERIFY(t.display().isEmpty());
    QVERIFY(t.ui.idc_plainTextEdit_display->isReadOnly());
    QVERIFY(!t.w.debounce_timer->isActive());
    // Single shot makes one pause in typing give one recompute; a repeating timer would go on
    // recomputing by itself.
    QVERIFY(t.w.debounce_timer->isSingleShot());
    // With no parent, the timer is not deleted through Qt's object tree, so its lifetime has to be
    // managed by whoever holds it.
    QVERIFY(t.w.debounce_timer->parent() == nullptr);
    QVERIFY(!t.marked());
    QVERIFY(!t.w.docx_path.has_value());
    QVERIFY(t.w.jllsol->cal_text.isEmpty());

    // The page: the form's block on the left (stretch 1), the chart on the right (stretch 2).
    QCOMPARE(t.w.main_layout->count(), 2);
    QVERIFY(t.w.main_layout->itemAt(0)->widget() == t.w.left_widget);
    QVERIFY(t.w.main_layout->itemAt(1)->widget() == t.w.jililan_widget);
    QCOMPARE(t.w.main_layout->stretch(0), 1);
    QCOMPARE(t.w.main_layout->stretch(1), 2);
    QVERIFY(t.ui.layoutWidget->parentWidget() == t.w.left_widget);
    QCOMPARE(t.w.left_layout->indexOf(t.ui.layoutWidget), 0);
}

void TestTab5Window::formTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("value");
    // The rich text wrapper shared by the tool tips; only the %1 part differs between them.
    const QString tip = QStringLiteral(
        "<html><head/><body><p><span style=\" font-family:'Source Han Sans SC','sans-serif'; "
        "font-size:8pt;\">%1</span></p></body></html>");
    QTest::newRow("groupBox") << "groupBox" << QByteArray("title") << "分离要求及进料热状态";
    QTest::newRow("label_7") << "label_7" << QByteArray("text") << "摩尔分率  ";
    QTest::newRow("label_5") << "label_5" << QByteArray("text") << "轻组分";
    QTest::newRow("label") << "label" << QByteArray("text") << "进料组成xf ";
    QTest::newRow("label_2") << "label_2" << QByteArray("text") << "塔顶组成xd ";
    QTest::newRow("label_3") << "label_3" << QByteArray("text") << "塔底组成xw ";
    QTest::newRow("label_13") << "label_13" << QByteArray("text") << "进料热状态q";
    QTest::newRow("groupBox_4") << "groupBox_4" << QByteArray("title") << "其他操作条件";
    QTest::newRow("label_14") << "label_14" << QByteArray("text") << "   回流比倍数R/Rmin";
    QTest::newRow("label_10") << "label_10" << QByteArray("text") << "   平均相对挥发度α";
    QTest::newRow("label_11") << "label_11" << QByteArray("text") << "   吉利兰X值";
    QTest::newRow("label_9") << "label_9" << QByteArray("text") << "   吉利兰Y值";
    QTest::newRow("checkBox") << "checkBox" << QByteArray("text") << "手动";
    QTest::newRow("groupBox_5") << "groupBox_5" << QByteArray("title") << "计算";
    QTest::newRow("check") << "idc_pushButton_check" << QByteArray("text") << "检查数据";
    QTest::newRow("cal") << "idc_pushButton_cal" << QByteArray("text") << "计算";
    QTest::newRow("cal tip empty") << "idc_pushButton_cal" << QByteArray("toolTip") << "";
    QTest::newRow("savedocx") << "idc_pushButton_savedocx" << QByteArray("text") << "保存docx";
    QTest::newRow("savedocx tip") << "idc_pushButton_savedocx" << QByteArray("toolTip")
                                  << tip.arg("请计算后再使用");
    QTest::newRow("exit") << "idc_pushButton_exit" << QByteArray("text") << "退出";
    QTest::newRow("xf tip") << "idc_lineEdit_XF_LK" << QByteArray("toolTip")
                            << tip.arg("摩尔分率，如0.5");
    QTest::newRow("xd tip") << "idc_lineEdit_XD_LK" << QByteArray("toolTip")
                            << tip.arg("摩尔分率，如0.5");
    QTest::newRow("xw tip") << "idc_lineEdit_XW_LK" << QByteArray("toolTip")
                            << tip.arg("摩尔分率，如0.5");
    QTest::newRow("q no tip") << "idc_lineEdit_q" << QByteArray("toolTip") << "";
    QTest::newRow("placeholder") << "idc_plainTextEdit_display" << QByteArray("placeholderText")
                                 << "计算结果和运行中的问题在此显示";
}

void TestTab5Window::formTexts()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, value);
    Tab5 t;
    // Widgets are looked up by object name and read through the property system, so one function
    // can compare titles, texts, tool tips and placeholders. Renaming a widget in the form breaks
    // its row.
    QObject *o = t.w.findChild<QObject *>(object);
    QVERIFY2(o, qPrintable(object));
    QCOMPARE(o->property(property.constData()).toString(), value);
    // The lengths differ only by the inserted words: "摩尔分率，如0.5" has 9 characters and "请计算后再使用"
    // has 7, around 124 characters of markup. This pins the wrapper's length apart from the string
    // comparison.
    if (property == "toolTip" && value.startsWith(QLatin1String("<html>")))
        QCOMPARE(value.size(), value.contains(QStringLiteral("0.5")) ? 133 : 131);
}

void TestTab5Window::formFontsAndSizes()
{
    Tab5 t;
    int with_font = 0;
    for (QWidget *wdg : t.ui.layoutWidget->findChildren<QWidget *>()) {
        // WA_SetFont is set on a widget that was given a font of its own, and not on one that
        // merely inherits it. Reading font() alone could not tell the two apart.
        const bool own = wdg->testAttribute(Qt::WA_SetFont);
        // The check box is the one widget that must not carry its own font, so it is checked for
        // that and left out of the count.
        if (wdg == t.ui.checkBox) {
            QVERIFY(!own);
            continue;
        }
        if (!own)
            continue;
        ++with_font;
        const QFont f = wdg->font();
        QCOMPARE(f.families(), QStringList{QStringLiteral("Source Han Sans SC")});
        QCOMPARE(f.pointSize(), 9);
        QVERIFY(f.bold());
        QVERIFY(f.kerning());
    }
    // Without the exact count, widgets that lost their font would just be skipped above and the
    // test would still pass. Adding or removing a widget with its own font means changing this
    // number.
    QCOMPARE(with_font, 26);
    for (QLineEdit *e : {t.ui.idc_lineEdit_alpha, t.ui.idc_lineEdit_jllx, t.ui.idc_lineEdit_jlly})
        QCOMPARE(e->maximumWidth(), 80);
    QCOMPARE(t.ui.idc_lineEdit_rvsrmin->maximumWidth(), QWIDGETSIZE_MAX);
    // Only the width limit is Qt's default QWIDGETSIZE_MAX (16777215). The height limit is a
    // different number, 14777215, so the two must not be merged into one constant.
    for (QPushButton *b : t.w.findChildren<QPushButton *>())
        QCOMPARE(b->maximumSize(), QSize(16777215, 14777215));
    QCOMPARE(t.ui.idc_pushButton_check->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(t.ui.idc_pushButton_check->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(t.ui.idc_plainTextEdit_display->minimumHeight(), 160);
    QCOMPARE(t.ui.label_5->alignment(), Qt::AlignCenter);
}

// ---------------------------------------------------------------- check

void TestTab5Window::checkRules_data()
{
    QTest::addColumn<QStringList>("texts");  // xf, xd, xw, alpha, q, R/Rmin, X, Y
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("messages");
    // The silent outcome depends on the six inputs alone, while the reporting check also judges X
    // and Y. Rows where the two differ, such as an X out of range, have a message and still expect
    // true here.
    QTest::addColumn<bool>("silent");  // outcome of the silent check

    const QStringList ok{"0.5", "0.95", "0.05", "2.5", "1", "1.5", "0.208", "0.451"};
    // Copies the valid row and replaces texts by index: {{1, "0.4"}, {2, "0.6"}} leaves xf at 0.5
    // and gives xd 0.4 and xw 0.6. fromUtf8 is needed for the row with a full-width digit.
    auto with = [&](std::initializer_list<std::pair<int, const char *>> changes) {
        QStringList l = ok;
        for (const auto &[i, v] : changes)
            l[i] = QString::fromUtf8(v);
        return l;
    };
    const QString nan = QStringLiteral("中含有非数字(或空)");
    const QStringList empty{"", "", "", "", "", "", "", ""};
    // The messages follow the column order of the texts. The Y message, when it applies, comes
    // before the X message.
    const QStringList sixEmpty{"进料组成" + nan,       "塔顶组成" + nan,   "塔底组成" + nan,
                               "平均相对挥发度" + nan, "进料热状态" + nan, "R/Rmin" + nan};

    QTest::newRow("empty form") << empty << false << (sixEmpty + QStringList{"吉利兰X值" + nan})
                                << false;
    QTest::newRow("empty form, manual")
        << empty << true << (sixEmpty + QStringList{"自定义吉利兰Y值" + nan, "吉利兰X值" + nan})
        << false;
    QTest::newRow("valid") << ok << false << QStringList{} << true;
    // The silent check must pass here. It decides whether the live recompute may run, and that
    // recompute is what fills X; if an empty X counted, the first coordinates could never appear.
    QTest::newRow("X not computed yet")
        << with({{6, ""}, {7, ""}}) << false << QStringList{"吉利兰X值" + nan} << true;
    // One pair of changes breaks all three order rules: 0.5 <= 0.6, 0.5 >= 0.4 and 0.6 >= 0.4.
    // Each rule reports on its own, the first failure does not stop the others.
    QTest::newRow("order 0.5/0.4/0.6")
        << with({{1, "0.4"}, {2, "0.6"}}) << false
        << QStringList{"轻组分xf不能小于等于xw", "轻组分xf不能大于等于xd", "轻组分xw不能大于等于xd"}
        << false;
    // Equal compositions are refused as well; this row and the next two hold the border of each
    // order rule.
    QTest::newRow("xf equal to xw")
        << with({{0, "0.05"}}) << false << QStringList{"轻组分xf不能小于等于xw"} << false;
    QTest::newRow("xf equal to xd")
        << with({{0, "0.95"}}) << false << QStringList{"轻组分xf不能大于等于xd"} << false;
    // Raising xw to 0.95 also puts it above xf = 0.5, hence two messages.
    QTest::newRow("xw equal to xd")
        << with({{2, "0.95"}}) << false
        << QStringList{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd"} << false;
    // A single value can break an order rule and a range rule: 1.2 is above xd = 0.9 and also
    // outside 0 to 1. Order messages come before range messages.
    QTest::newRow("xf 1.2") << with({{0, "1.2"}, {1, "0.9"}, {2, "0.1"}}) << false
                            << QStringList{"轻组分xf不能大于等于xd", "进料组成要大于0小于1"}
                            << false;
    // A composition that can't be read takes part in no comparison, so xf = 1.2 is not reported
    // against xd, but its own range rule still applies.
    QTest::newRow("xd not a number keeps the range rules")
        << with({{0, "1.2"}, {1, "abc"}}) << false
        << QStringList{"塔顶组成" + nan, "进料组成要大于0小于1"} << false;
    // The limits 0 and 1 are themselves refused. The order 0 < 0.5 < 1 is correct, so only the
    // range rules speak.
    QTest::newRow("compositions 0 and 1")
        << with({{1, "1"}, {2, "0"}}) << false
        << QStringList{"塔顶组成要大于0小于1", "塔底组成要大于0小于1"} << false;
    QTest::newRow("R/Rmin 1") << with({{5, "1"}}) << false << QStringList{"R/Rmin要大于1"} << false;
    QTest::newRow("alpha 1") << with({{3, "1"}}) << false << QStringList{"相对挥发度要大于1"}
                             << false;
    // The limits of q are exclusive: 100 and -100 are refused, while 99.999 passes below.
    QTest::newRow("q 100") << with({{4, "100"}}) << false << QStringList{"进料热状态q过大"}
                           << false;
    QTest::newRow("q -100") << with({{4, "-100"}}) << false << QStringList{"进料热状态q过小"}
                            << false;
    QTest::newRow("q 99.999") << with({{4, "99.999"}}) << false << QStringList{} << true;
    // X may lie on either limit: 0.01 and 1 pass, 0.0099 and 1.001 do not.
    QTest::newRow("X 0.01 passes") << with({{6, "0.01"}}) << false << QStringList{} << true;
    QTest::newRow("X 1 passes") << with({{6, "1"}}) << false << QStringList{} << true;
    QTest::newRow("X 0.0099") << with({{6, "0.0099"}}) << false
                              << QStringList{"计算出的吉利兰X值超出范围，请检查参数设置"} << true;
    QTest::newRow("X 1.001") << with({{6, "1.001"}}) << false
                             << QStringList{"计算出的吉利兰X值超出范围，请检查参数设置"} << true;
    // The same Y is worded as user-defined or as computed depending on the manual box, so this row
    // and the next differ only in that flag and the message.
    QTest::newRow("Y 1.5 manual") << with({{7, "1.5"}}) << true
                                  << QStringList{"自定义吉利兰Y值超出范围，请检查参数设置"} << true;
    QTest::newRow("Y 1.5 computed")
        << with({{7, "1.5"}}) << false << QStringList{"计算出的吉利兰Y值超出范围，请检查参数设置"}
        << true;
    // The upper limit differs by mode: a typed Y of 1 is refused while a computed one passes. At Y
    // = 1 the relation (NT - Nmin)/(NT + 1) = Y has no finite solution.
    QTest::newRow("manual Y 1 refused")
        << with({{7, "1"}}) << true << QStringList{"自定义吉利兰Y值超出范围，请检查参数设置"}
        << true;
    QTest::newRow("manual Y 0.01 and 0.9999 pass")
        << with({{7, "0.9999"}}) << true << QStringList{} << true;
    QTest::newRow("computed Y 1 passes") << with({{7, "1"}}) << false << QStringList{} << true;
    // An empty Y matters only when the user is responsible for it, so automatic mode stays silent
    // about it and manual mode reports it.
    QTest::newRow("empty Y, automatic") << with({{7, ""}}) << false << QStringList{} << true;
    QTest::newRow("empty Y, manual")
        << with({{7, ""}}) << true << QStringList{"自定义吉利兰Y值" + nan} << true;
    // Not finite is not a number (inf and nan used to pass every order rule).
    QTest::newRow("xf inf") << with({{0, "inf"}}) << false << QStringList{"进料组成" + nan}
                            << false;
    QTest::newRow("alpha nan") << with({{3, "nan"}}) << false << QStringList{"平均相对挥发度" + nan}
                               << false;
    QTest::newRow("q -Infinity") << with({{4, "-Infinity"}}) << false
                                 << QStringList{"进料热状态" + nan} << false;
    // A number too large for a double gets its own message, unlike a typed "inf", which is
    // reported as not a number.
    QTest::newRow("R/Rmin overflows")
        << with({{5, "1e999"}}) << false << QStringList{"R/Rmin数值过大"} << false;
    QTest::newRow("manual Y nan") << with({{7, "NaN"}}) << true
                                  << QStringList{"自定义吉利兰Y值" + nan} << true;
    QTest::newRow("X inf") << with({{6, "inf"}}) << false << QStringList{"吉利兰X值" + nan} << true;
    // Number forms.
    QTest::newRow("blanks around") << with({{0, " 0.5 "}}) << false << QStringList{} << true;
    QTest::newRow("point first") << with({{0, ".5"}}) << false << QStringList{} << true;
    QTest::newRow("exponent") << with({{0, "5e-1"}}) << false << QStringList{} << true;
    // "1_5." is read as 15: an underscore between digits is skipped and nothing has to follow the
    // point. 15 is above 1, so the R/Rmin rule passes.
    QTest::newRow("point last, underscore")
        << with({{5, "1_5."}}) << false << QStringList{} << true;
    QTest::newRow("full-width digits") << with({{0, "０.５"}}) << false << QStringList{} << true;
    QTest::newRow("decimal comma")
        << with({{0, "0,5"}}) << false << QStringList{"进料组成" + nan} << false;
    QTest::newRow("hexadecimal") << with({{5, "0x10"}}) << false << QStringList{"R/Rmin" + nan}
                                 << false;
    QTest::newRow("lone minus") << with({{4, "-"}}) << false << QStringList{"进料热状态" + nan}
                                << false;
    QTest::newRow("lone point") << with({{3, "."}}) << false << QStringList{"平均相对挥发度" + nan}
                                << false;
    // Numbers run on across the groups of rules, from 1 to 3 here, and do not restart for the X
    // and Y messages.
    QTest::newRow("numbering across rules")
        << with({{0, ""}, {6, "2"}, {7, ""}}) << true
        << QStringList{"进料组成" + nan, "自定义吉利兰Y值" + nan,
                       "计算出的吉利兰X值超出范围，请检查参数设置"}
        << false;
}

void TestTab5Window::checkRules()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, manual);
    QFETCH(QStringList, messages);
    QFETCH(bool, silent);
    FixedClock clock;
    Tab5 t;
    // Must keep the column order of texts, because the loop below pairs the two by index.
    QLineEdit *edits[] = {t.ui.idc_lineEdit_XF_LK, t.ui.idc_lineEdit_XD_LK,
                          t.ui.idc_lineEdit_XW_LK, t.ui.idc_lineEdit_alpha,
                          t.ui.idc_lineEdit_q,     t.ui.idc_lineEdit_rvsrmin,
                          t.ui.idc_lineEdit_jllx,  t.ui.idc_lineEdit_jlly};
    for (int i = 0; i < 8; ++i)
        edits[i]->setText(texts[i]);
    // Sets only the state. No click is involved, so no recompute runs that could replace the Y
    // text of the row.
    t.ui.checkBox->setChecked(manual);
    // Filling the inputs started the debounce. A recompute still pending could overwrite the X and
    // Y texts the row has just put in.
    t.w.debounce_timer->stop();

    // A known text in the display shows that the silent check writes nothing there and that the
    // reporting check then replaces it.
    t.ui.idc_plainTextEdit_display->setPlainText(QStringLiteral("earlier"));
    QCOMPARE(t.w.check_data(0), silent);
    QCOMPARE(t.display(), QStringLiteral("earlier"));

    // Called without an argument the check reports, and its result is true only when no message
    // was produced at all.
    QCOMPARE(t.w.check_data(), messages.isEmpty());
    QCOMPARE(t.display(), report(messages));
}

void TestTab5Window::checkReplacesDisplay()
{
    FixedClock clock;
    Tab5 t;
    // The form is empty, so both checks fail. The header appearing once shows that a report
    // replaces the one before, and that a failed check does not disable the calculate button.
    t.click(t.ui.idc_pushButton_check);
    t.click(t.ui.idc_pushButton_check);
    QCOMPARE(t.display().count(QStringLiteral("数据检查完成")), 1);
    QVERIFY(t.ui.idc_pushButton_cal->isEnabled());
    QVERIFY(t.w.jllsol->cal_text.isEmpty());
}

// ---------------------------------------------------------------- live coordinates

void TestTab5Window::nothingBeforeFirstEdit()
{
    Tab5 t;
    // Building the window may already have drawn the chart, so the tests compare with this
    // starting count and not with zero.
    const int redraws = t.chart.redraw_count();
    QTest::qWait(IntegratedMainWindow::kDebounceMs + 200);
    QCOMPARE(t.chart.redraw_count(), redraws);
    QVERIFY(t.x().isEmpty() && t.y().isEmpty());
    QVERIFY(!t.marked());
}

void TestTab5Window::typingRecomputesOnce()
{
    Tab5 t;
    const int redraws = t.chart.redraw_count();
    // Four keystrokes, each restarting the debounce. One redraw at the end, not four, is what the
    // test is after.
    QTest::keyClicks(t.ui.idc_lineEdit_XF_LK, QStringLiteral("0.45"));
    QVERIFY(t.w.debounce_timer->isActive());
    QCOMPARE(t.chart.redraw_count(), redraws);  // nothing on the keystroke path
    QVERIFY(t.settle());
    // The other inputs are empty: the one recompute fails its silent check and clears once.
    QCOMPARE(t.chart.redraw_count(), redraws + 1);
    QVERIFY(t.x().isEmpty() && t.y().isEmpty());
    QVERIFY(t.display().isEmpty());
}

void TestTab5Window::twoInputsOneRecompute()
{
    Tab5 t;
    const int redraws = t.chart.redraw_count();
    // Both fields share one debounce timer: the second edit postpones the recompute started by the
    // first, so there is one redraw for the two.
    QTest::keyClicks(t.ui.idc_lineEdit_XF_LK, QStringLiteral("0.5"));
    QTest::keyClicks(t.ui.idc_lineEdit_XD_LK, QStringLiteral("0.95"));
    QVERIFY(t.settle());
    QCOMPARE(t.chart.redraw_count(), redraws + 1);
}

void TestTab5Window::exampleYieldsCoordinates()
{
    Tab5 t;
    t.type(kExample);
    // keyClicks does not wait for the debounce, so nothing has been computed yet.
    QVERIFY(t.x().isEmpty());
    QVERIFY(t.settle());
    QCOMPARE(t.x(), QStringLiteral("0.208"));
    QCOMPARE(t.y(), QStringLiteral("0.451"));
    QVERIFY(t.marked());
    // The tag shows three decimals whatever the boxes hold, so a typed Y of 0.5 appears as 0.500
    // in the manual tests.
    QCOMPARE(t.tag(), QStringLiteral("(0.208, 0.451)"));
    QCOMPARE(t.chart.canvas->graphCount(), 2);  // the curve and one marker
    QCOMPARE(t.chart.canvas->itemCount(), 3);   // two cross lines and the tag
    // The live recompute is quiet: it touches the boxes and the chart but not the display or the
    // stored calculation text, which only a calculation fills.
    QVERIFY(t.display().isEmpty());
    QVERIFY(t.w.jllsol->cal_text.isEmpty());
}

void TestTab5Window::failedCheckClearsMarkKeepsBoxes()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    // 0.4 is below xf = 0.5, so the recompute stops at the silent check. That removes the mark and
    // leaves the last X and Y in their boxes.
    t.ui.idc_lineEdit_XD_LK->setText(QStringLiteral("0.4"));
    QVERIFY(t.settle());
    QVERIFY(!t.marked());
    QCOMPARE(t.x(), QStringLiteral("0.208"));
    QCOMPARE(t.y(), QStringLiteral("0.451"));
    // Back to the same coordinates: no text changes, yet the mark returns.
    t.ui.idc_lineEdit_XD_LK->setText(QStringLiteral("0.95"));
    QVERIFY(t.settle());
    QVERIFY(t.marked());
    // Still the curve and one marker: the old marker is removed before a new one is drawn, so they
    // do not pile up.
    QCOMPARE(t.chart.canvas->graphCount(), 2);
}

void TestTab5Window::zeroXWrittenNotMarked()
{
    Tab5 t;
    // yq = 1.25/1.75 is rounded to 0.714 before it is compared with xd, so Rmin = 0, R = 0 and X =
    // 0/1 = 0. Without the rounding Rmin would be slightly negative.
    t.set({"0.5", "0.714", "0.05", "1", "1.5", "2.5"});  // yq equals xd: Rmin 0
    QVERIFY(t.settle());
    QCOMPARE(t.x(), QStringLiteral("0.0"));
    QCOMPARE(t.y(), QStringLiteral("0.734"));
    QVERIFY(!t.marked());
}

void TestTab5Window::failingRunKeepsCoordinates()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    const int redraws = t.chart.redraw_count();
    // Nmin = ln(9*9)/ln(81) - 1 = 0. The inputs obey the check rules, so the error arises inside
    // the solver and not in the check.
    t.set(
        {"0.5", "0.9", "0.1", "1", "1.5", "81"});  // passes the check, Nmin 0 fails the feed stage
    QVERIFY(t.settle());
    QCOMPARE(t.x(), QStringLiteral("0.208"));
    QCOMPARE(t.y(), QStringLiteral("0.451"));
    QVERIFY(t.marked());
    // A failed run leaves the chart untouched, unlike a failed check, which clears the mark and
    // redraws.
    QCOMPARE(t.chart.redraw_count(), redraws);
    // The window stays usable: the next good inputs recompute normally.
    t.set({"0.5", "0.95", "0.05", "1", "2", "2.5"});
    QVERIFY(t.settle());
    // Doubling Rmin gives R = 2.206 and X = (2.206 - 1.103)/3.206 = 0.344.
    QCOMPARE(t.x(), QStringLiteral("0.344"));
}

// ---------------------------------------------------------------- manual Y

void TestTab5Window::manualCheckEnablesOnly()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    const int redraws = t.chart.redraw_count();
    // Switching to manual only unlocks the Y box. The computed Y stays as a starting value, and
    // nothing is recomputed or redrawn.
    t.click(t.ui.checkBox);
    QVERIFY(t.ui.checkBox->isChecked());
    QVERIFY(t.ui.idc_lineEdit_jlly->isEnabled());
    QVERIFY(!t.ui.idc_lineEdit_jllx->isEnabled());
    QCOMPARE(t.y(), QStringLiteral("0.451"));
    QVERIFY(!t.w.debounce_timer->isActive());
    QCOMPARE(t.chart.redraw_count(), redraws);
    QVERIFY(t.marked());
}

void TestTab5Window::manualYMovesMarkAtOnce()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    // Y has no number any more, so the mark goes at once, without waiting for the debounce.
    t.ui.idc_lineEdit_jlly->clear();
    QVERIFY(!t.marked());
    QTest::keyClicks(t.ui.idc_lineEdit_jlly, QStringLiteral("0.5"));
    QCOMPARE(t.tag(), QStringLiteral("(0.208, 0.500)"));
    QCOMPARE(t.x(), QStringLiteral("0.208"));
    // Editing Y affects only the mark, so it never starts the debounce that the six inputs use.
    QVERIFY(!t.w.debounce_timer->isActive());
    // The key is added to the existing text, giving "0.5x", which is not a number.
    QTest::keyClicks(t.ui.idc_lineEdit_jlly, QStringLiteral("x"));
    QVERIFY(!t.marked());
    // After a failed check cleared the mark, typing Y marks again from the old X.
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.6"));
    t.ui.idc_lineEdit_XF_LK->setText(QString());
    QVERIFY(t.settle());
    QVERIFY(!t.marked());
    // Marking needs only a readable X and Y in the boxes. X is still 0.208 because the failed
    // check left it there, even though xf is now empty.
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.55"));
    QCOMPARE(t.tag(), QStringLiteral("(0.208, 0.550)"));
}

void TestTab5Window::manualModeRecomputesXOnly()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.5"));
    // Changing an input in manual mode still goes through the debounce, but the run takes Y from
    // the box instead of computing it.
    t.ui.idc_lineEdit_rvsrmin->setText(QStringLiteral("2"));
    QVERIFY(t.settle());
    QCOMPARE(t.x(), QStringLiteral("0.344"));
    QCOMPARE(t.y(), QStringLiteral("0.5"));
    // An exact comparison is fine because 0.5 has an exact binary form and the typed value is used
    // without rounding.
    QVERIFY(t.w.jllsol->jll_Y == 0.5);
    QCOMPARE(t.tag(), QStringLiteral("(0.344, 0.500)"));
}

void TestTab5Window::manualYNotANumber()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("abc"));
    t.ui.idc_lineEdit_rvsrmin->setText(QStringLiteral("2"));
    QVERIFY(t.settle());
    QCOMPARE(t.x(), QStringLiteral("0.344"));
    QCOMPARE(t.y(), QStringLiteral("abc"));
    // With an unreadable manual Y the solver falls back to the correlation for X = 0.344, while
    // the box keeps what the user typed. The two therefore differ on purpose.
    QCOMPARE(vm::tab5::num_text(t.w.jllsol->jll_Y),
             QStringLiteral("0.352"));  // from the correlation
    QVERIFY(!t.marked());
    // A manual Y of exactly 1 makes the run fail: nothing moves.
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("1"));
    // The chart accepts Y = 1 as a point; it is only the solver that cannot use it.
    QVERIFY(t.marked());
    const int redraws = t.chart.redraw_count();
    t.ui.idc_lineEdit_rvsrmin->setText(QStringLiteral("3"));
    QVERIFY(t.settle());
    // A successful run would have written X = (3.309 - 1.103)/4.309 = 0.512. The old value shows
    // that the failed run wrote nothing.
    QCOMPARE(t.x(), QStringLiteral("0.344"));
    QCOMPARE(t.tag(), QStringLiteral("(0.344, 1.000)"));
    QCOMPARE(t.chart.redraw_count(), redraws);
}

void TestTab5Window::uncheckRecomputesAtOnce()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.5"));
    // The second click returns to automatic mode, and the recompute replaces the typed 0.5.
    t.click(t.ui.checkBox);
    QVERIFY(!t.ui.idc_lineEdit_jlly->isEnabled());
    QCOMPARE(t.y(), QStringLiteral("0.451"));  // at once, no debounce
    QCOMPARE(t.tag(), QStringLiteral("(0.208, 0.451)"));
}

void TestTab5Window::uncheckWithInvalidInputs()
{
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.5"));
    t.ui.idc_lineEdit_XD_LK->setText(QStringLiteral("abc"));
    // The recompute on leaving manual mode passes through the silent check first. Here xd is
    // unreadable, so the mark is cleared and the typed Y stays, now in a locked box.
    t.click(t.ui.checkBox);
    QVERIFY(!t.ui.idc_lineEdit_jlly->isEnabled());
    QCOMPARE(t.y(), QStringLiteral("0.5"));
    QVERIFY(!t.marked());
}

void TestTab5Window::stateSetByCodeRunsNothing()
{
    Tab5 t;
    t.ui.checkBox->setChecked(true);
    QVERIFY(!t.ui.idc_lineEdit_jlly->isEnabled());  // only a click switches the mode
    const int redraws = t.chart.redraw_count();
    // The X box is not one of the six inputs: a change there redraws the mark directly and does
    // not start the debounce.
    t.ui.idc_lineEdit_jllx->setText(QStringLiteral("0.3"));
    QCOMPARE(t.chart.redraw_count(), redraws + 1);  // X box: straight to the mark, cleared (no Y)
    t.ui.idc_lineEdit_jllx->setText(QStringLiteral("0.3"));
    QCOMPARE(t.chart.redraw_count(), redraws + 1);  // the same text signals nothing
    QVERIFY(!t.w.debounce_timer->isActive());
}

// ---------------------------------------------------------------- clicks

void TestTab5Window::clicksRunOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("check") << "idc_pushButton_check";
    QTest::newRow("calculate") << "idc_pushButton_cal";
    QTest::newRow("save") << "idc_pushButton_savedocx";
    QTest::newRow("manual box") << "checkBox";
    QTest::newRow("exit") << "idc_pushButton_exit";
}

// Each control must run its handler once per click. A doubled connection would show up as two
// dialogs, two exits, extra clock reads or an extra redraw.
void TestTab5Window::clicksRunOnce()
{
    QFETCH(QString, control);
    FixedClock clock;
    SaveDialog dialog;
    int exits = 0, code = -1;
    // Replaces the handler that ends the program, so the exit button can be tested without ending
    // the test run. The lambda refers to local variables, so the previous handler has to be put
    // back before they go out of scope.
    auto previous = vm::stages::set_exit_handler([&](int c) {
        ++exits;
        code = c;
    });
    Tab5 t;
    // A real mouse click on the page as the user sees it.
    t.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w));
    auto *button = t.w.findChild<QAbstractButton *>(control);
    QVERIFY(button);
    const auto user_click = [button] {
        // Clicks near the left edge and not in the centre, because a check box reacts only on its
        // indicator and label, which may cover just part of the widget.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    };
    const int redraws = t.chart.redraw_count();
    if (control == QLatin1String("checkBox")) {
        user_click();  // on: enables only
        QVERIFY(button->isChecked());
        QCOMPARE(t.chart.redraw_count(), redraws);
        user_click();  // off: one recompute, which clears the (absent) mark once
        QVERIFY(!button->isChecked());
        QCOMPARE(t.chart.redraw_count(), redraws + 1);
    } else {
        user_click();
        // The dialog is given no answer, which counts as cancelling. The text starts with one line
        // break here, since the display was empty.
        if (control == QLatin1String("idc_pushButton_savedocx")) {
            QCOMPARE(dialog.asked.size(), 1);
            QCOMPARE(t.display(), QStringLiteral("\n......ℹ️取消选择保存位置......"));
        } else if (control == QLatin1String("idc_pushButton_exit")) {
            QCOMPARE(exits, 1);
            QCOMPARE(code, 0);
        } else {
            // On an empty form check and calculate give the same report, because calculate runs
            // the reporting check first and stops when it fails.
            QCOMPARE(clock.reads, 2);  // one failing report: its header and its refusal line
            QCOMPARE(
                t.display(),
                report(QStringList{"进料组成中含有非数字(或空)", "塔顶组成中含有非数字(或空)",
                                   "塔底组成中含有非数字(或空)", "平均相对挥发度中含有非数字(或空)",
                                   "进料热状态中含有非数字(或空)", "R/Rmin中含有非数字(或空)",
                                   "吉利兰X值中含有非数字(或空)"}));
        }
    }
    vm::stages::set_exit_handler(previous);
}

// ---------------------------------------------------------------- calculate

void TestTab5Window::calculateShowsResult()
{
    FixedClock clock;
    Tab5 t;
    t.type(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.idc_pushButton_cal);
    // Assembled partly from the solver's own text, so the start and end of that text are checked
    // separately below.
    const QString expected = kT + QStringLiteral("\n......✅计算完成！......\n") + kSummary +
                             QStringLiteral("\n\n计算过程如下：\n\n") + t.w.jllsol->cal_text;
    QCOMPARE(t.display(), expected);
    QVERIFY(t.w.jllsol->cal_text.startsWith(QStringLiteral("1.计算Nmin\n")));
    QVERIFY(t.w.jllsol->cal_text.endsWith(QStringLiteral("4.486 ≈ 4")));
    // No button may be left disabled after a run; the refused and the failing calculation are
    // tested for the same.
    for (QPushButton *b : t.w.findChildren<QPushButton *>())
        QVERIFY(b->isEnabled());
    // Again with the same inputs: the same display, the text does not grow.
    t.click(t.ui.idc_pushButton_cal);
    QCOMPARE(t.display(), expected);
}

void TestTab5Window::actionsSeeCurrentInputs_data()
{
    QTest::addColumn<bool>("calculate");
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("shows");  // the whole check report, or a piece of the result
    QTest::newRow("检查数据 right after typing") << false << "1.5"
                                                 << "0.208" << report({});
    // R = 1.001*1.103 is rounded to 1.104, so X = 0.001/2.104, which rounds to 0.0 and falls below
    // the lower limit of 0.01. The six inputs themselves are valid.
    QTest::newRow("检查数据 sees the new X out of range")
        << false << "1.001"
        << "0.0" << report({"计算出的吉利兰X值超出范围，请检查参数设置"});
    QTest::newRow("计算 right after typing") << true << "1.5"
                                             << "0.208" << kSummary;
    QTest::newRow("计算 sees the new X") << true << "2"
                                         << "0.344"
                                         << "吉利兰图X值：0.344，";
}

// The user types the last field and clicks within the debounce: the real timer is still
// pending, and the action must check the X and Y of what was typed, not of the inputs before.
void TestTab5Window::actionsSeeCurrentInputs()
{
    QFETCH(bool, calculate);
    QFETCH(QString, r);
    QFETCH(QString, x);
    QFETCH(QString, shows);
    FixedClock clock;
    Tab5 t;
    Inputs in = kExample;
    in.r = r;
    t.type(in);
    // Confirms the situation under test: if the debounce had already fired, the rest would pass
    // without proving anything.
    QVERIFY(t.w.debounce_timer->isActive());
    t.click(calculate ? t.ui.idc_pushButton_cal : t.ui.idc_pushButton_check);
    // The action carries out the pending recompute itself and stops the timer before it checks the
    // data.
    QVERIFY(!t.w.debounce_timer->isActive());
    QCOMPARE(t.x(), x);
    if (calculate)
        QVERIFY2(t.display().contains(shows), qPrintable(t.display()));
    else
        QCOMPARE(t.display(), shows);
    // Nothing is left to fire later and change the boxes behind the report.
    QTest::qWait(IntegratedMainWindow::kDebounceMs + 200);
    QCOMPARE(t.x(), x);
}

void TestTab5Window::calculateRefusedKeepsText()
{
    FixedClock clock;
    Tab5 t;
    t.set(kExample);
    // No settle is needed before the click, since the action performs the pending recompute first.
    t.click(t.ui.idc_pushButton_cal);
    const QString text = t.w.jllsol->cal_text;
    QVERIFY(!text.isEmpty());
    t.ui.idc_lineEdit_XF_LK->clear();
    t.click(t.ui.idc_pushButton_cal);
    // Only xf is reported. X still holds 0.208 from the first calculation, so its own rule passes.
    QCOMPARE(t.display(), report(QStringList{"进料组成中含有非数字(或空)"}));
    // A refused calculation keeps the last good text, so it can still be saved.
    QCOMPARE(t.w.jllsol->cal_text, text);
    for (QPushButton *b : t.w.findChildren<QPushButton *>())
        QVERIFY(b->isEnabled());
}

void TestTab5Window::calculateFailureShowsReason_data()
{
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<QString>("xd");
    QTest::addColumn<QString>("xw");
    QTest::addColumn<QString>("line");
    // ln(9*9)/ln(81) - 1 makes Nmin 0, and the error appears in the feed stage step.
    QTest::newRow("Nmin 0")
        << "81"
        << "0.9"
        << "0.1"
        << "\n......❌计算失败，确定进料板位置NF时出错: float division by zero......";
    // yq = 0.5005/1.0005 is rounded to 0.500, which equals xf, so yq - xf, the divisor for Rmin,
    // is 0.
    QTest::newRow("q-line meets the curve at its own coordinates")
        << "1.001"
        << "0.95"
        << "0.05"
        << "\n......❌计算失败，计算最小回流比Rmin时出错: float division by zero......";
}

void TestTab5Window::calculateFailureShowsReason()
{
    QFETCH(QString, alpha);
    QFETCH(QString, xd);
    QFETCH(QString, xw);
    QFETCH(QString, line);
    FixedClock clock;
    Tab5 t;
    t.set(kExample);
    // A good calculation first: it gives X a valid value, without which the later click would stop
    // at the check, and a text whose survival can be tested.
    t.click(t.ui.idc_pushButton_cal);
    const QString text = t.w.jllsol->cal_text;
    // The live recompute fails on these, so X keeps its earlier (valid) value and the check passes.
    t.set({"0.5", xd, xw, "1", "1.5", alpha});
    t.click(t.ui.idc_pushButton_cal);
    // The reason replaces the whole display; nothing of the earlier result stays on screen.
    QCOMPARE(t.display(), kT + line);
    QCOMPARE(t.w.jllsol->cal_text, text);
    for (QPushButton *b : t.w.findChildren<QPushButton *>())
        QVERIFY(b->isEnabled());
}

void TestTab5Window::calculateManualY()
{
    FixedClock clock;
    Tab5 t;
    t.set(kExample);
    QVERIFY(t.settle());
    t.click(t.ui.checkBox);
    // Four decimals on purpose: the summary and the worked steps must show the Y as typed, not
    // rounded to three places like a computed one.
    t.ui.idc_lineEdit_jlly->setText(QStringLiteral("0.1234"));
    t.click(t.ui.idc_pushButton_cal);
    QVERIFY2(t.display().contains(QStringLiteral("吉利兰图X值：0.208，吉利兰图Y值：0.1234。")),
             qPrintable(t.display()));
    QVERIFY(t.w.jllsol->cal_text.contains(QStringLiteral("(NT - Nmin)/(NT + 1) = 0.1234，")));
}

// ---------------------------------------------------------------- report

void TestTab5Window::saveOutcomes_data()
{
    QTest::addColumn<bool>("calculated");
    QTest::addColumn<QString>(
        "answer");  // the dialog's answer: "" cancels, a name inside the scratch folder
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("lines");  // what the display gains
    QTest::addColumn<bool>("written");

    // Starts with one more line break than the message in clicksRunOnce, because the display
    // already holds text and the addition begins on a new line.
    const QString chosen = QStringLiteral("\n\n......ℹ️选择完成......\n");
    QTest::newRow("cancelled") << true << "" << true
                               << "\n\n......ℹ️取消选择保存位置......" << false;
    QTest::newRow("nothing calculated")
        << false << "r.docx" << true
        << chosen + kT + "\n......ℹ️无计算结果可以保存......" << false;
    QTest::newRow("written and opened")
        << true << "r.docx" << true << chosen + kT + "\n......ℹ️计算过程成功保存......"
        << true;
    // The folder "missing" does not exist inside the scratch folder, so the file can't be created.
    // The row holds only the fixed start of the line; the reason after it is not compared.
    QTest::newRow("cannot be written")
        << true << "missing/r.docx" << true
        << chosen + kT + "\n......ℹ️保存docx文件时出错: " << false;
    // The file is complete on disk, but a failure to open it is reported with the same line as a
    // failure to write.
    QTest::newRow("written, not opened")
        << true << "r.docx" << false
        << chosen + kT + "\n......ℹ️保存docx文件时出错: " << true;
}

void TestTab5Window::saveOutcomes()
{
    QFETCH(bool, calculated);
    QFETCH(QString, answer);
    QFETCH(bool, opens);
    QFETCH(QString, lines);
    QFETCH(bool, written);
    FixedClock clock;
    QTemporaryDir dir;
    SaveDialog dialog;
    OpenerCapture opener;
    opener.answer = opens;
    Tab5 t;
    t.set(kExample);
    // Both branches leave text in the display, so the test can tell adding from replacing. Only
    // the first one produces a calculation text to save.
    if (calculated)
        t.click(t.ui.idc_pushButton_cal);
    else
        t.click(t.ui.idc_pushButton_check);
    const QString before = t.display();
    const QString path = answer.isEmpty() ? QString() : dir.filePath(answer);
    // Puts a file at the chosen path to show that saving without a result does not touch it. The
    // inner scope closes the file before the save runs.
    if (!calculated) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("left alone");
    }
    dialog.answer = path;
    t.click(t.ui.idc_pushButton_savedocx);

    // One press asks once, including when the save then fails or has nothing to write.
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.asked[0].caption, QStringLiteral("选择文件保存位置"));
    QCOMPARE(dialog.asked[0].path, vm::dialogs::start_path(QStringLiteral("简洁法计算过程.docx")));
    QCOMPARE(dialog.asked[0].filter, QStringLiteral("WORD文档 (*.docx)"));
    // Saving adds to the display, so the calculation result stays readable above the message.
    QVERIFY(t.display().startsWith(before));
    const QString gained = t.display().mid(before.size());
    QVERIFY2(gained.startsWith(lines), qPrintable(gained));
    // Holds for the error rows too, where the text between the fixed start and the closing dots
    // varies.
    QVERIFY(gained.endsWith(QStringLiteral("......")));
    if (written) {
        QCOMPARE(read_docx_text(path), t.w.jllsol->cal_text);
        QCOMPARE(opener.urls.size(), 1);
        // The chosen path is dropped once the file is written, even if opening it failed, so the
        // next press asks again.
        QVERIFY(!t.w.docx_path.has_value());
    } else if (!calculated) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("left alone"));
        QCOMPARE(t.w.docx_path.value_or(QString()), path);  // kept until the next press replaces it
    } else {
        // Nothing was written, so no file may be opened.
        QVERIFY(opener.urls.isEmpty());
    }
}

void TestTab5Window::saveKeepsLastCalculation()
{
    FixedClock clock;
    QTemporaryDir dir;
    SaveDialog dialog;
    OpenerCapture opener;
    Tab5 t;
    t.set(kExample);
    t.click(t.ui.idc_pushButton_cal);
    const QString first = t.w.jllsol->cal_text;
    t.ui.idc_lineEdit_rvsrmin->setText(QStringLiteral("2"));
    QVERIFY(t.settle());  // the live recompute reruns the solver, not its text
    // xd = 0.3 is below xf = 0.5, so the next calculation is refused and the stored text must
    // remain that of the first one.
    t.ui.idc_lineEdit_XD_LK->setText(QStringLiteral("0.3"));
    t.click(t.ui.idc_pushButton_cal);  // refused
    dialog.answer = dir.filePath(QStringLiteral("a.docx"));
    t.click(t.ui.idc_pushButton_savedocx);
    dialog.answer = dir.filePath(QStringLiteral("b.docx"));
    // The second save still finds the text: writing a report does not use it up. The file must
    // hold the steps for R/Rmin 1.5, although the form has changed twice since.
    t.click(t.ui.idc_pushButton_savedocx);
    QCOMPARE(read_docx_text(dir.filePath(QStringLiteral("b.docx"))), first);
    QCOMPARE(dialog.asked.size(), 2);
    QCOMPARE(dialog.asked[1].path,
             vm::dialogs::start_path(QStringLiteral("简洁法计算过程.docx")));  // no path remembered
}

// ---------------------------------------------------------------- hosted

void TestTab5Window::hostedInMainWindow()
{
    FixedClock clock;
    vm::shell::MainWindow main;
    QWidget *page = main.tab_windows[4].page;
    // The cast gives null if the fifth entry is another kind of window, which the next line
    // catches before the pointer is used.
    auto *tab5 = qobject_cast<IntegratedMainWindow *>(main.tab_windows[4].window.get());
    QVERIFY(tab5);
    // The tab shows the window's central widget, taken out of the window. The window object must
    // stay alive behind it, as it owns the logic the page's controls call.
    QVERIFY(page == tab5->central_widget);
    QVERIFY(tab5->parent() == &main);
    QCOMPARE(main.tabs->tabText(4), QStringLiteral("简洁计算理论板"));
    main.show();
    main.tabs->setCurrentIndex(4);
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.size(), QSize(1050, 500));
    QVERIFY(!tab5->isVisible());  // only its page is on screen
    QVERIFY(page->isVisible());
    // Gives the event loop time to paint before the screenshot is taken.
    QTest::qWait(100);
    QVERIFY(main.grab().save(QStringLiteral("tab5_start.png")));
    // The 1 : 2 split gives the form less than it needs: it keeps its minimum, the chart the rest.
    QCOMPARE(tab5->left_widget->width(), tab5->left_widget->minimumSizeHint().width());
    QVERIFY(tab5->jililan_widget->width() > 400);

    auto &ui = *tab5->ui;
    QTest::keyClicks(ui.idc_lineEdit_XF_LK, kExample.xf);
    QTest::keyClicks(ui.idc_lineEdit_XD_LK, kExample.xd);
    QTest::keyClicks(ui.idc_lineEdit_XW_LK, kExample.xw);
    QTest::keyClicks(ui.idc_lineEdit_q, kExample.q);
    QTest::keyClicks(ui.idc_lineEdit_rvsrmin, kExample.r);
    QTest::keyClicks(ui.idc_lineEdit_alpha, kExample.alpha);
    // The waiting from Tab5::settle is repeated here because that helper always builds a window of
    // its own, and this one belongs to the main window.
    QTest::qWait(IntegratedMainWindow::kDebounceMs + 200);
    QVERIFY(QTest::qWaitFor([&] { return !tab5->debounce_timer->isActive(); }, 5000));
    QCOMPARE(ui.idc_lineEdit_jllx->text(), QStringLiteral("0.208"));
    // A mouse event on the visible page, so the click also shows that the button can be reached
    // inside the tab.
    QTest::mouseClick(ui.idc_pushButton_cal, Qt::LeftButton);
    QVERIFY(ui.idc_plainTextEdit_display->toPlainText().contains(kSummary));
    QTest::qWait(100);
    QVERIFY(main.grab().save(QStringLiteral("tab5_calculated.png")));
}

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTab5Window)
#include "test_tab5_window.moc"
