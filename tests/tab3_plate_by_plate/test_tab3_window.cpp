// Tab-3 window: the form, the numbered input check, the calculate run with its display
// texts, the mended failures, and the picture and report commands with their dialogs.
#include "widgets/seams.h"
#include "core/textnum.h"
#include "tab3_plate_by_plate/tab3_window.h"
#include "stages/stage_windows.h"
#include "stages/offscreen_figure.h"
#include "support/docx_reader.h"
#include "support/seam_fixtures.h"
#include "tab3_fixture.h"
#include "ui_theo_stage_ui.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using vm::tab3::caltnMainWindow;
using vm_test::read_docx;

namespace {

// Display texts are compared whole, so the time stamp in them has to be a constant. It matches
// only while the clock set in initTestCase is in force.
const QString T = vm_test::kFixedTimeText;
// Same order as inputs(). These lines narrowly miss (xd, xd): 0.6667×0.95+0.3167 = 0.950065, shown
// as 0.9501, so the expected result below ends with the plate 1 note.
const QStringList kWorked = {"0.5", "0.95", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"};
// Built from T, so it must stay below it: objects at namespace scope in one source file are
// initialised in the order they are defined.
const QString kWorkedResult =
    T +
    QStringLiteral("\n......✅计算完成！......\n理论板数(不包括再沸器)：10块,其中精馏段：5块,"
                   "提馏段(包括进料板、不包括再沸器)：5块;进料板在第6块") +
    "\n" + "\n计算过程如下：\n" + "\n" + tab3_test::worked_text + "\n" +
    QStringLiteral(
        "\n......ℹ️精馏线不经过点(xd,xd)，第1块板按y₁=0.9501计算......");

// Fixes the field order that the text lists for fill() follow: xf, xd, xw, alpha, then slope and
// intercept of the rectifying line, then of the stripping line. Reordering it would silently put
// values in the wrong fields.
QList<QLineEdit *> inputs(caltnMainWindow &w)
{
    return {w.ui->lineEdit_XF_LK,       w.ui->lineEdit_XD_LK,      w.ui->lineEdit_XW_LK,
            w.ui->lineEdit_alpha,       w.ui->lineEdit_distill_k,  w.ui->lineEdit_distill_b,
            w.ui->lineEdit_stripping_k, w.ui->lineEdit_stripping_b};
}

// Overwrites all eight fields. QStringList::value gives an empty string past the end, so a list
// that is too short clears the remaining fields instead of asserting.
void fill(caltnMainWindow &w, const QStringList &texts)
{
    const auto edits = inputs(w);
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(texts.value(i));
}

QString display(caltnMainWindow &w) { return w.ui->plainTextEdit_display->toPlainText(); }

// Builds the full text of a refused check. Problems are numbered from 1 in list order, so the
// order in which the window finds them is tested too. The last problem's line break plus the extra
// one leave a blank line before the second time stamp.
QString report(const QStringList &problems)
{
    QString lines;
    for (int i = 0; i < problems.size(); ++i)
        lines += QStringLiteral("    ❌") + QString::number(i + 1) + "." + problems[i] + "\n";
    return T + QStringLiteral("\nℹ️数据检查完成，存在以下问题：\n") + lines +
           "\n" + T + QStringLiteral("\n......❌数据检查不通过，无法计算......");
}

// Used after runs that succeed, are refused or fail, to prove that no path leaves a button
// disabled.
bool all_enabled(caltnMainWindow &w)
{
    return w.ui->pushButton_cal->isEnabled() && w.ui->pushButton_savedocx->isEnabled() &&
           w.ui->pushButton_savecurve->isEnabled() && w.ui->pushButton_exit->isEnabled();
}

// Answers the save dialogs and captures the desktop opener for one test.
struct Seams {
    vm_test::SaveDialog save;
    vm_test::OpenerCapture opener;
    // The references are short names for parts of the two members above, which must stay declared
    // first because members are initialised in declaration order. Assigning to answer sets the
    // path the next save dialog returns; an empty one means cancel.
    QString &answer = save.answer;
    QList<vm::dialogs::FileRequest> &requests = save.asked;
    QList<QUrl> &opened = opener.urls;
};

}  // namespace

// Test slots build their own window, so no result or path passes from one to the next. What they
// share is process-wide: the fixed clock and the current folder. A slot ending in _data supplies
// the rows for the slot of the same name, which Qt Test runs once per row.
class TestTab3Window : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after the last test and takes back the fixed clock that initTestCase installed.
    void cleanupTestCase() { vm::set_clock({}); }
    void formAsBuilt();
    void formTexts_data();
    void formTexts();
    void checkReport_data();
    void checkReport();
    void acceptedCheckLeavesDisplay();
    void workedExampleDisplay();
    void plateOneNote_data();
    void plateOneNote();
    void refusedRunKeepsLastResult();
    void failedStepping_data();
    void failedStepping();
    void cancelledDialogs();
    void commandsWithoutResult();
    void savesReport();
    void reportFailure();
    void drawsPicture();
    void pictureFailure();
    void exitButton();
};

// Runs once before the other slots. The clock must be fixed before any window writes a time stamp,
// and the folder change makes relative paths resolve against the run folder.
void TestTab3Window::initTestCase()
{
    vm_test::fix_clock();
    QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR));
}

void TestTab3Window::formAsBuilt()
{
    caltnMainWindow w;
    QCOMPARE(w.centralWidget(), w.ui->centralwidget);
    QCOMPARE(w.statusBar(), w.ui->statusbar);
    QCOMPARE(w.size(), QSize(611, 357));
    QVERIFY(all_enabled(w));
    // The two paths are optionals, so "never asked" (no value) differs from "cancelled" (an empty
    // string), which cancelledDialogs checks.
    QVERIFY(!w.calsloution && !w.docx_path && !w.jieti_path);
    QCOMPARE(vm::stages::chart_sans_serif(), QStringList{"SimHei"});  // the unit's chart default
    for (QLineEdit *e : inputs(w)) {
        QVERIFY(e->text().isEmpty());
        QVERIFY(e->placeholderText().isEmpty());
        QCOMPARE(e->minimumWidth(), 80);
        QCOMPARE(e->maximumWidth(), 80);
        // This is Qt's largest widget size, meaning that the height is not limited while the width
        // is pinned to 80.
        QCOMPARE(e->maximumHeight(), 16777215);
    }
    QVERIFY(w.ui->plainTextEdit_display->isReadOnly());
    QCOMPARE(w.ui->plainTextEdit_display->minimumHeight(), 160);
    QCOMPARE(w.ui->pushButton_cal->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(w.ui->pushButton_cal->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // Compared with a fresh button rather than with fixed values, so the check holds whatever
    // default policy the Qt in use has.
    for (QPushButton *b :
         {w.ui->pushButton_savedocx, w.ui->pushButton_savecurve, w.ui->pushButton_exit})
        QCOMPARE(b->sizePolicy(), QPushButton().sizePolicy());
    for (QPushButton *b : {w.ui->pushButton_cal, w.ui->pushButton_savedocx,
                           w.ui->pushButton_savecurve, w.ui->pushButton_exit}) {
        QCOMPARE(b->maximumHeight(), 14777215);
        QCOMPARE(b->maximumWidth(), 16777215);
    }
    const QFont f = w.ui->label_9->font();
    QCOMPARE(f.families(), QStringList{"Source Han Sans SC"});
    QCOMPARE(f.pointSize(), 9);
    QVERIFY(f.bold() && f.kerning());
    QCOMPARE(w.ui->label_5->alignment(), Qt::AlignCenter);
    QCOMPARE(w.ui->label_11->alignment(), Qt::AlignCenter);
    QCOMPARE(w.ui->label_12->alignment(), Qt::AlignCenter);
    // The empty header cell keeps its place so the column heads stand over the columns.
    QCOMPARE(w.ui->horizontalLayout_8->indexOf(w.ui->label_10), 0);
    QCOMPARE(w.ui->horizontalLayout_9->indexOf(w.ui->lineEdit_distill_k), 1);
    QCOMPARE(w.ui->horizontalLayout_5->indexOf(w.ui->groupBox_5), 2);
}

// Each row names an object, one of its properties and the expected text. Use exact property names,
// above all in rows that expect an empty text: QObject::property gives an invalid value for an
// unknown name, and that also converts to an empty string.
void TestTab3Window::formTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    // The three composition fields share this tip, markup included; the comparison is on the raw
    // HTML, not on the visible words.
    const QString mole = QStringLiteral(
        "<html><head/><body><p><span style=\" font-family:'Source Han Sans SC','sans-serif'; "
        "font-size:8pt;\">摩尔分率，如0.5</span></p></body></html>");
    // Shared by the two save buttons, which need a finished calculation before they have anything
    // to write.
    const QString first = QStringLiteral(
        "<html><head/><body><p><span style=\" font-family:'Source Han Sans SC','sans-serif'; "
        "font-size:8pt;\">请计算后再使用</span></p></body></html>");
    QTest::newRow("title") << "MainWindow"
                           << "windowTitle"
                           << "MainWindow";
    QTest::newRow("groupBox") << "groupBox"
                              << "title"
                              << "分离要求";
    QTest::newRow("label_7") << "label_7"
                             << "text"
                             << "摩尔分率  ";
    QTest::newRow("label_5") << "label_5"
                             << "text"
                             << "轻组分";
    QTest::newRow("label") << "label"
                           << "text"
                           << "进料组成xf";
    QTest::newRow("xf tip") << "lineEdit_XF_LK"
                            << "toolTip" << mole;
    QTest::newRow("label_2") << "label_2"
                             << "text"
                             << "塔顶组成xd ";
    QTest::newRow("xd tip") << "lineEdit_XD_LK"
                            << "toolTip" << mole;
    QTest::newRow("label_3") << "label_3"
                             << "text"
                             << "塔底组成xw ";
    QTest::newRow("xw tip") << "lineEdit_XW_LK"
                            << "toolTip" << mole;
    QTest::newRow("groupBox_4") << "groupBox_4"
                                << "title"
                                << "操作线与平均相对挥发度";
    QTest::newRow("label_10") << "label_10"
                              << "text"
                              << "";
    QTest::newRow("label_11") << "label_11"
                              << "text"
                              << "斜率";
    QTest::newRow("label_12") << "label_12"
                              << "text"
                              << "截距";
    QTest::newRow("label_13") << "label_13"
                              << "text"
                              << "   精馏线";
    QTest::newRow("label_14") << "label_14"
                              << "text"
                              << "   提馏线";
    QTest::newRow("label_9") << "label_9"
                             << "text"
                             << "相对挥发度α";
    QTest::newRow("groupBox_5") << "groupBox_5"
                                << "title"
                                << "计算";
    QTest::newRow("cal") << "pushButton_cal"
                         << "text"
                         << "计算";
    QTest::newRow("docx tip") << "pushButton_savedocx"
                              << "toolTip" << first;
    QTest::newRow("docx") << "pushButton_savedocx"
                          << "text"
                          << "保存docx";
    QTest::newRow("curve tip") << "pushButton_savecurve"
                               << "toolTip" << first;
    QTest::newRow("curve") << "pushButton_savecurve"
                           << "text"
                           << "画阶梯图";
    QTest::newRow("exit") << "pushButton_exit"
                          << "text"
                          << "退出";
    QTest::newRow("display") << "plainTextEdit_display"
                             << "placeholderText"
                             << "计算结果和运行问题在此显示";
    QTest::newRow("no other tip") << "lineEdit_alpha"
                                  << "toolTip"
                                  << "";
}

void TestTab3Window::formTexts()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, text);
    caltnMainWindow w;
    // findChild searches only below the window and never returns the window itself, so the title
    // row needs its own case.
    QObject *o =
        object == "MainWindow" ? static_cast<QObject *>(&w) : w.findChild<QObject *>(object);
    // A misspelt object name gives null; this ends the row before the pointer is used.
    QVERIFY(o);
    QCOMPARE(o->property(property.toLatin1()).toString(), text);
}

// Each row lists the complete set of problems, so it also proves which rules stay silent. Problems
// with numbers come first, in field order, then the broken rules. Many rows use the worked lines,
// which cross at xe = (0.3167+0.02)/(1.4-0.6667) ≈ 0.4591, ye ≈ 0.6228.
void TestTab3Window::checkReport_data()
{
    QTest::addColumn<QStringList>("fields");  // xf, xd, xw, alpha, kd, bd, ks, bs
    QTest::addColumn<QStringList>("problems");

    const QStringList pinch = {"0.5", "0.95", "0.05", "2.5", "0.6", "0.4142", "1.4", "0.0142"};
    // Eight empty fields give eight problems and nothing more: no rule is tried on a value that is
    // not a number.
    QTest::newRow("all empty")
        << QStringList(8, QString())
        << QStringList{"进料组成中含有非数字(或空)",   "塔顶组成中含有非数字(或空)",
                       "塔底组成中含有非数字(或空)",   "平均相对挥发度中含有非数字(或空)",
                       "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
                       "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)"};
    // Not finite is not a number: nan, inf and overflowing literals never reach the rules.
    QTest::newRow("nan inf overflow")
        << QStringList{"nan", "0.95", "0.05", "inf", "0.6667", "-Infinity", "1e999", "-0.02"}
        << QStringList{"进料组成中含有非数字(或空)", "平均相对挥发度中含有非数字(或空)",
                       "精馏线截距中含有非数字(或空)", "提馏线斜率数值过大"};
    // A decimal comma, a second point and a hexadecimal prefix are each refused rather than read
    // up to the odd character.
    QTest::newRow("malformed") << QStringList{"0,5",    "0.9.5",  "0x1", "2.5",
                                              "0.6667", "0.3167", "1.4", "-0.02"}
                               << QStringList{"进料组成中含有非数字(或空)",
                                              "塔顶组成中含有非数字(或空)",
                                              "塔底组成中含有非数字(或空)"};
    // The bounds are strict, so equality is refused. xe ≈ 0.4591 still lies between 0.05 and 0.95,
    // which leaves this as the only problem.
    QTest::newRow("xf equals xw") << QStringList{"0.05",   "0.95",   "0.05", "2.5",
                                                 "0.6667", "0.3167", "1.4",  "-0.02"}
                                  << QStringList{"轻组分xf不能小于等于xw"};
    QTest::newRow("xf equals xd") << QStringList{"0.95",   "0.95",   "0.05", "2.5",
                                                 "0.6667", "0.3167", "1.4",  "-0.02"}
                                  << QStringList{"轻组分xf不能大于等于xd"};
    // The empty alpha does not stop the composition rules, and all three comparisons are reported
    // together. No xe message appears, although 0.4591 lies outside the empty interval from 0.5 to
    // 0.5.
    QTest::newRow("all three equal, after a number problem")
        << QStringList{"0.5", "0.5", "0.5", "", "0.6667", "0.3167", "1.4", "-0.02"}
        << QStringList{"平均相对挥发度中含有非数字(或空)", "轻组分xf不能小于等于xw",
                       "轻组分xf不能大于等于xd", "轻组分xw不能大于等于xd"};
    // With xf unreadable, the message that xw is not below xd is missing although 0.6 > 0.2. The
    // crossing point is still tested, and no xe can lie above 0.6 and below 0.2.
    QTest::newRow("xf not a number, xw above xd")
        << QStringList{"a", "0.2", "0.6", "2.5", "0.6667", "0.3167", "1.4", "-0.02"}
        << QStringList{"进料组成中含有非数字(或空)", "操作线交点xe必须在xw与xd之间"};
    // The lines cross at xe = (0.4142-0.0142)/(1.4-0.6) = 0.5, ye = 0.7142. The curve gives
    // 1.25/1.75 = 0.714286, which is above ye, but rounded to 0.714 it is below. The row therefore
    // passes only while the rounding is kept.
    QTest::newRow("pinch: y_eq rounded to 3 places")
        << pinch << QStringList{"操作线与相平衡线相交（R≤Rmin）"};
    // The same lines as the pinch row, but without alpha there is no curve to compare with, so
    // just the number problem remains.
    QTest::newRow("alpha not a number: no intersection test")
        << QStringList{"0.5", "0.95", "0.05", "α", "0.6", "0.4142", "1.4", "0.0142"}
        << QStringList{"平均相对挥发度中含有非数字(或空)"};
    // The pinch test needs only alpha and the two lines, so missing compositions do not hide it.
    QTest::newRow("compositions empty, lines pinch")
        << QStringList{"", "", "", "2.5", "0.6", "0.4142", "1.4", "0.0142"}
        << QStringList{"进料组成中含有非数字(或空)", "塔顶组成中含有非数字(或空)",
                       "塔底组成中含有非数字(或空)", "操作线与相平衡线相交（R≤Rmin）"};
    // Equal slopes would make the divisor of xe zero (0.8-0.8), so this is reported alone and
    // nothing that depends on xe follows.
    QTest::newRow("parallel lines")
        << QStringList{"0.5", "0.95", "0.05", "2.5", "0.8", "0.3", "0.8", "-0.02"}
        << QStringList{"操作线斜率不能相等"};
    // The order xw < xf < xd holds and xe is inside, so only the range rule can catch these
    // values. Each end is reported separately.
    QTest::newRow("compositions outside 0..1")
        << QStringList{"0.5", "1.5", "-0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"}
        << QStringList{"塔顶组成xd必须在0到1之间", "塔底组成xw必须在0到1之间"};
    // xf 0.3 is in order, but xe ≈ 0.4591 is just above xd 0.45.
    QTest::newRow("intersection above xd")
        << QStringList{"0.3", "0.45", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"}
        << QStringList{"操作线交点xe必须在xw与xd之间"};
    // The opposite side: xe ≈ 0.4591 is below xw 0.5, and the message is the same.
    QTest::newRow("intersection below xw")
        << QStringList{"0.6", "0.95", "0.5", "2.5", "0.6667", "0.3167", "1.4", "-0.02"}
        << QStringList{"操作线交点xe必须在xw与xd之间"};
    // At xe = 0.5 the denominator is 1+(-1-1)×0.5 = 0. The row expects the alpha problem alone,
    // with no failed division and no pinch message.
    QTest::newRow("alpha -1, the equilibrium denominator zero at xe")
        << QStringList{"0.5", "0.95", "0.05", "-1", "0.6", "0.4142", "1.4", "0.0142"}
        << QStringList{"相对挥发度α必须大于1"};
    // Here the curve formula gives about 1.89 at xe, well above ye 0.6228, so the pinch test would
    // let it through and only the rule alpha > 1 refuses it.
    QTest::newRow("alpha -2.5") << QStringList{"0.5",    "0.95",   "0.05", "-2.5",
                                               "0.6667", "0.3167", "1.4",  "-0.02"}
                                << QStringList{"相对挥发度α必须大于1"};
}

void TestTab3Window::checkReport()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, problems);
    caltnMainWindow w;
    fill(w, fields);
    // Old text in the display shows that the report replaces it instead of being added below it.
    w.ui->plainTextEdit_display->setPlainText(QStringLiteral("earlier"));
    QCOMPARE(w.check_data(), false);
    QCOMPARE(display(w), report(problems));

    // The calculate run shows the same report, keeps no solver and enables its buttons again.
    w.on_cal_start();
    QCOMPARE(display(w), report(problems));
    QVERIFY(!w.calsloution);
    QVERIFY(all_enabled(w));
}

void TestTab3Window::acceptedCheckLeavesDisplay()
{
    caltnMainWindow w;
    // Blanks, an ideographic space, full-width digits, underscores and exponents are numbers.
    fill(w, {" 0.5\t", "\u3000０.９５", "5e-2", "2.5", "0.666_7", "+.3167", "1.40", "-0.02\n"});
    w.ui->plainTextEdit_display->setPlainText(QStringLiteral("earlier"));
    QVERIFY(w.check_data());
    QCOMPARE(display(w), QStringLiteral("earlier"));
    // Underflow to zero still counts as a number, unlike the overflowing 1e999 in the refused
    // rows.
    QVERIFY(caltnMainWindow::is_number(QStringLiteral("1e-999")));
    QVERIFY(!caltnMainWindow::is_number(QStringLiteral("nan")));
    QVERIFY(!caltnMainWindow::is_number(QStringLiteral(" ")));
    // The run converts the same texts: the worked example's result.
    w.on_cal_start();
    QCOMPARE(display(w), kWorkedResult);
}

void TestTab3Window::plateOneNote_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("plate1");  // how the calculation text begins
    QTest::addColumn<QString>("note");    // the board's last line, or empty for none
    // 0.6234×0.95+0.3578 = 0.95003, which equals xd at four decimals. The text then writes y₁=xd
    // and no note is expected.
    QTest::newRow("line through (xd, xd)")
        << QStringList{"0.5", "0.95", "0.05", "2.5", "0.6234", "0.3578", "1.3767", "-0.0188"}
        << "\n第1块板，y₁=xd=0.95;代入相平衡方程求x₁:0.95=2.5x₁/(1+(2.5-1)x₁)⇒x₁=0.8837。\n"
        << QString();
    // 0.714×0.974+0.278 = 0.973436, shown as 0.9734 and so different from xd 0.974. The text
    // spells out the substitution and the note gives the value used.
    QTest::newRow("line that misses it")
        << QStringList{"0.5", "0.974", "0.05", "2.47", "0.714", "0.278", "1.4", "-0.02"}
        << "\n第1块板，带入精馏线，y₁=0.714xd+0.278=0.714×0.974+0.278=0.9734;"
           "代入相平衡方程求x₁:0.9734=2.47x₁/(1+(2.47-1)x₁)⇒x₁=0.9368。\n"
        << "......ℹ️精馏线不经过点(xd,xd)，第1块板按y₁=0.9734计算......";
}

// The board says when plate 1 is not stepped from xd itself; the report holds the same text.
void TestTab3Window::plateOneNote()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, plate1);
    QFETCH(QString, note);
    caltnMainWindow w;
    fill(w, fields);
    w.on_cal_start();
    // Stops the row when the run kept no solver, because the lines below dereference it.
    QVERIFY(w.calsloution);
    QVERIFY(w.calsloution->cal_text.startsWith(plate1));
    const QString shown = display(w);
    QVERIFY(shown.contains(QStringLiteral("\n计算过程如下：\n\n") + w.calsloution->cal_text));
    if (note.isEmpty()) {
        QVERIFY(shown.endsWith(w.calsloution->cal_text));
        QVERIFY(!shown.contains(QStringLiteral("精馏线不经过点")));
    } else {
        QVERIFY(shown.endsWith(w.calsloution->cal_text + "\n\n" + note));
    }
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("r.docx"));
    w.on_savedocx();
    // The report holds the calculation text alone; the note belongs to the display and must not
    // reach the document.
    QCOMPARE(read_docx(seams.answer)["text"].toString(), w.calsloution->cal_text);
}

void TestTab3Window::workedExampleDisplay()
{
    caltnMainWindow w;
    fill(w, kWorked);
    // A real click also tests that the button is connected, which calling on_cal_start directly
    // would not show.
    QTest::mouseClick(w.ui->pushButton_cal, Qt::LeftButton);
    QCOMPARE(display(w), kWorkedResult);
    QVERIFY(w.calsloution);
    QCOMPARE(w.calsloution->cal_text, tab3_test::worked_text);
    QVERIFY(all_enabled(w));

    // A second accepted run replaces the first one's display and solver.
    const vm::tab3::CalSolution *first = w.calsloution.get();
    // With xd 0.5, plate 1 has y₁ = 0.65005 and x₁ = 0.65005/(2.5-1.5×0.65005) ≈ 0.4263. That is
    // already below xe 0.4591, so plate 1 is the feed plate and the rectifying section has none.
    fill(w, {"0.3", "0.5", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"});
    w.on_cal_start();
    QVERIFY(w.calsloution && w.calsloution.get() != first);
    QVERIFY(display(w).startsWith(
        T + QStringLiteral("\n......✅计算完成！......\n理论板数(不包括再沸器)：6块,其中精馏段：0块,"
                           "提馏段(包括进料板、不包括再沸器)：6块;进料板在第1块\n")));
    QCOMPARE(display(w).count(QStringLiteral("计算完成")), 1);
}

void TestTab3Window::refusedRunKeepsLastResult()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    const vm::tab3::CalSolution *kept = w.calsloution.get();
    w.ui->lineEdit_alpha->clear();
    w.on_cal_start();
    // A refused check leaves the earlier solver untouched, unlike a run that fails while stepping,
    // which drops it (see failedStepping).
    QCOMPARE(w.calsloution.get(), kept);
    QCOMPARE(display(w), report({"平均相对挥发度中含有非数字(或空)"}));

    // The commands still save the last accepted calculation.
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("r.docx"));
    w.on_savedocx();
    QCOMPARE(read_docx(seams.answer)["text"].toString(), tab3_test::worked_text);
}

void TestTab3Window::failedStepping_data()
{
    // Rows here must satisfy every input rule, or the run would stop at the check and never reach
    // the stepping. The second column is the last line the failed run adds to the display.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("line");
    // Passes the check, then crawls past 100 plates.
    QTest::newRow("101st plate")
        << QStringList{"0.5", "0.95", "0.05", "1.01", "1", "-0.001", "2", "-0.5"}
        << QStringLiteral(
               "......❌计算失败：逐板计算超过100块塔板(包括再沸器)仍未达到塔底组成xw......");
    // The rectifying line gives plate 1 a vapour of 2, where alpha 2 puts the equilibrium
    // denominator at zero.
    QTest::newRow("division by zero")
        << QStringList{"0.5", "0.95", "0.05", "2", "4", "-1.8", "0.5", "-0.05"}
        << QStringLiteral("......❌计算失败：相平衡方程分母为零(float division by zero)......");
}

void TestTab3Window::failedStepping()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, line);
    caltnMainWindow w;
    fill(w, kWorked);
    // A good run first, so that there is a solver for the failing run to drop.
    w.on_cal_start();
    fill(w, fields);
    QVERIFY(w.check_data());
    w.ui->plainTextEdit_display->setPlainText(QStringLiteral("shown before"));
    w.on_cal_start();
    // A failure is added below the existing text, whereas a check report or a result replaces the
    // display.
    QCOMPARE(display(w), QStringLiteral("shown before\n") + T + "\n" + line);
    QVERIFY(!w.calsloution);  // no partial result for the picture and the report
    QVERIFY(all_enabled(w));

    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("p.png"));
    // The save dialog comes before the search for a result, so the message that a place was chosen
    // precedes the one that nothing can be drawn.
    w.on_plot();
    QVERIFY(display(w).endsWith(QStringLiteral("\n......ℹ️选择完成......\n") + T +
                                "\n......ℹ️无法绘制：无计算结果......"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestTab3Window::cancelledDialogs()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    Seams seams;  // answers "" (cancel)
    w.ui->plainTextEdit_display->setPlainText(QStringLiteral("x"));
    // The click order decides the indexes below: request 0 is the picture, request 1 the report.
    QTest::mouseClick(w.ui->pushButton_savecurve, Qt::LeftButton);
    QTest::mouseClick(w.ui->pushButton_savedocx, Qt::LeftButton);
    QCOMPARE(
        display(w),
        QStringLiteral(
            "x\n\n......ℹ️取消选择保存位置......\n\n......ℹ️取消选择保存位置......"));
    QVERIFY(seams.opened.isEmpty());
    QCOMPARE(seams.requests.size(), 2);
    QCOMPARE(seams.requests[0].parent, w.ui->centralwidget->window());
    QCOMPARE(seams.requests[0].caption, QStringLiteral("选择文件保存位置"));
    QCOMPARE(seams.requests[0].path, vm::dialogs::start_path(QStringLiteral("阶梯图.png")));
    QCOMPARE(seams.requests[0].filter, QStringLiteral("图形文件 (*.png)"));
    QCOMPARE(seams.requests[1].path, vm::dialogs::start_path(QStringLiteral("逐板计算过程.docx")));
    QCOMPARE(seams.requests[1].filter, QStringLiteral("WORD文档 (*.docx)"));
    // Cancelling stores the empty answer instead of leaving the optional without a value.
    QCOMPARE(w.docx_path, std::optional<QString>(QString()));
    QCOMPARE(w.jieti_path, std::optional<QString>(QString()));
}

void TestTab3Window::commandsWithoutResult()
{
    caltnMainWindow w;
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("out"));
    w.on_plot();
    w.on_savedocx();
    QCOMPARE(display(w), QStringLiteral("\n......ℹ️选择完成......\n") + T +
                             "\n......ℹ️无法绘制：无计算结果......\n" +
                             "\n......ℹ️选择完成......\n" + T +
                             "\n......ℹ️无计算结果可以保存......");
    // A chosen path alone must not create a file, not even an empty one.
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(seams.opened.isEmpty());
}

void TestTab3Window::savesReport()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("逐板计算过程.docx"));
    w.ui->plainTextEdit_display->clear();
    w.on_savedocx();
    QCOMPARE(display(w), QStringLiteral("\n......ℹ️选择完成......\n") + T +
                             "\n......ℹ️计算过程成功保存......");
    // The path is reset once the save is over, so the next command starts without one.
    QVERIFY(!w.docx_path);
    QVERIFY(!w.jieti_path);
    QCOMPARE(seams.opened, QList<QUrl>{QUrl::fromLocalFile(seams.answer)});

    const QJsonObject doc = read_docx(seams.answer);
    // The whole calculation goes into a single paragraph, not one for each plate.
    QCOMPARE(doc["paragraphs"].toInt(), 1);
    QCOMPARE(doc["text"].toString(), tab3_test::worked_text);

    // Saving again over the same path replaces the report.
    fill(w, {"0.3", "0.5", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"});
    w.on_cal_start();
    w.on_savedocx();
    QCOMPARE(read_docx(seams.answer)["text"].toString(), w.calsloution->cal_text);
}

void TestTab3Window::reportFailure()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    QTemporaryDir dir;
    Seams seams;
    // The folder "missing" is never created, so writing there fails.
    seams.answer = dir.filePath(QStringLiteral("missing/r.docx"));
    w.ui->plainTextEdit_display->clear();
    w.on_savedocx();
    const QString shown = display(w);
    // The reason in the middle comes from the failed save and can vary by platform, so only the
    // fixed start and end are compared.
    QVERIFY2(shown.startsWith(QStringLiteral("\n......ℹ️选择完成......\n") + T +
                              "\n......ℹ️保存docx文件时出错: "),
             qPrintable(shown));
    QVERIFY(shown.endsWith(QStringLiteral("......")));
    // The report path is cleared even after a failure; pictureFailure shows that the picture path
    // is not.
    QVERIFY(!w.docx_path);
    QVERIFY(seams.opened.isEmpty());
}

void TestTab3Window::drawsPicture()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("阶梯图.png"));
    w.ui->plainTextEdit_display->clear();
    w.on_plot();
    QCOMPARE(display(w), QStringLiteral("\n......ℹ️选择完成......\n") + T +
                             "\n......✅绘制完成......\n" + "\n......ℹ️打开成功......");
    QVERIFY(!w.jieti_path);
    QVERIFY(!w.docx_path);
    QCOMPARE(seams.opened, QList<QUrl>{QUrl::fromLocalFile(seams.answer)});
    // Image resolution is stored per metre: 300 dots per inch is 300/0.0254 ≈ 11811. An image that
    // could not be loaded would give 0, so this also proves that the file is readable.
    QCOMPARE(QImage(seams.answer).dotsPerMeterX(), 11811);
}

void TestTab3Window::pictureFailure()
{
    caltnMainWindow w;
    fill(w, kWorked);
    w.on_cal_start();
    QTemporaryDir dir;
    Seams seams;
    seams.answer = dir.filePath(QStringLiteral("missing/阶梯图.png"));
    w.ui->plainTextEdit_display->clear();
    w.on_plot();
    const QString shown = display(w);
    QVERIFY2(shown.startsWith(QStringLiteral("\n......ℹ️选择完成......\n") + T +
                              "\n......❌绘制失败："),
             qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("绘制完成")));
    QCOMPARE(w.jieti_path, std::optional<QString>(seams.answer));  // kept, as after any failed draw
    QVERIFY(seams.opened.isEmpty());
    // The tab stays usable.
    seams.answer = dir.filePath(QStringLiteral("ok.png"));
    // Draws on the same window with the failed path still stored; the new answer must take its
    // place.
    w.on_plot();
    QVERIFY(display(w).endsWith(QStringLiteral("\n......ℹ️打开成功......")));
}

void TestTab3Window::exitButton()
{
    caltnMainWindow w;
    QList<int> codes;
    // Records the code instead of ending the test program. The lambda refers to the local list, so
    // it has to be removed before that list goes out of scope.
    vm::stages::set_exit_handler([&](int code) { codes << code; });
    QTest::mouseClick(w.ui->pushButton_exit, Qt::LeftButton);
    // Comes before the comparison because a failing QCOMPARE returns at once and would leave the
    // handler pointing at a dead list.
    vm::stages::set_exit_handler({});
    QCOMPARE(codes, QList<int>{0});
}

// Supplies main with the application object, which must exist before any window is built.
QTEST_MAIN(TestTab3Window)
#include "test_tab3_window.moc"
