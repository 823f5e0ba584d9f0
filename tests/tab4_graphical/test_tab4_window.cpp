// The tab-4 window: its form and table, the table reading and standardisation, the numbered
// input check with its mends, the solve road to the end of a real job, the job's messages,
// the Word report, the table editing from keys, shortcuts and menu, and the two data buttons.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tab4_graphical/tab4_worker.h"
#include "tab4_graphical/tab4_window.h"
#include "stages/stage_windows.h"
#include "tab4_graphical/tab4_vle_windows.h"
#include "support/seam_fixtures.h"
#include "tab4_fixture.h"
#include "ui_fig_stage_ui.h"

using vm::tab4::EquilData;
using vm::tab4::FigMainWindow;
using vm::tab4::TextMatrix;

// QTest carries data columns as QVariant, so addColumn and QFETCH need TextMatrix registered as a
// metatype. The macro must stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(TextMatrix)

namespace {

// Time text that the fixed clock puts on the board. The expected boards are compared as exact
// strings, so a running clock would break them.
const QString T = vm_test::kFixedTimeText;

// A window with the clock fixed, in a scratch run folder that holds the template.
struct Tab4 {
    // First member, so it is destroyed last: the folder is removed after the destructor body has
    // dropped the window and moved out of it.
    QTemporaryDir dir;
    // Read before the constructor body runs, hence still the folder the test program was in before
    // setCurrent.
    QString previous = QDir::currentPath();
    std::unique_ptr<FigMainWindow> w;
    Tab4()
    {
        // QFile::copy does not make folders, so kovex has to exist before the template is copied
        // into it.
        QDir(dir.path()).mkpath(QStringLiteral("kovex"));
        QFile::copy(QStringLiteral(VELMORA_RUN_DIR "/kovex/fig.dxf"),
                    dir.filePath(QStringLiteral("kovex/fig.dxf")));
        // Both this and the fixed clock come before the window is made: the window works with
        // relative paths such as Log, which must land in the scratch folder.
        QDir::setCurrent(dir.path());
        vm_test::fix_clock();
        w = std::make_unique<FigMainWindow>();
    }
    ~Tab4()
    {
        // The window goes while its folder is still current. The folder is left next, because some
        // platforms refuse to remove a directory that is in use as the current one.
        w.reset();
        QDir::setCurrent(previous);
    }
    fig_stage_ui::Ui_MainWindow &ui() { return *w->ui; }
    QTableWidget *table() { return w->ui->tableWidget; }
    // Takes exactly six texts, in the order xd, xw, slope and intercept of the upper line, slope
    // and intercept of the lower line. The data rows below use the same order.
    void fields(const char *const (&v)[6])
    {
        QLineEdit *e[] = {ui().fig_lineEdit_XD_LK,       ui().fig_lineEdit_XW_LK,
                          ui().fig_lineEdit_distill_k,   ui().fig_lineEdit_distill_b,
                          ui().fig_lineEdit_stripping_k, ui().fig_lineEdit_stripping_b};
        for (int i = 0; i < 6; ++i)
            e[i]->setText(QString::fromUtf8(v[i]));
    }
    // Same order as the array form. QStringList::value gives an empty text past the end, so a
    // short list blanks the remaining fields instead of failing.
    void fields(const QStringList &v)
    {
        QLineEdit *e[] = {ui().fig_lineEdit_XD_LK,       ui().fig_lineEdit_XW_LK,
                          ui().fig_lineEdit_distill_k,   ui().fig_lineEdit_distill_b,
                          ui().fig_lineEdit_stripping_k, ui().fig_lineEdit_stripping_b};
        for (int i = 0; i < 6; ++i)
            e[i]->setText(v.value(i));
    }
    // Puts one new item per text, starting at column from; the table takes ownership. An empty
    // text still makes an item, which is not the same as a cell that was never set.
    void row(int r, const QStringList &cells, int from = 0)
    {
        for (int c = 0; c < cells.size(); ++c)
            table()->setItem(r, from + c, new QTableWidgetItem(cells[c]));
    }
    // Keeps a cell without an item apart from a cell whose item has empty text; the paste and
    // clear tests depend on that difference.
    QString text(int r, int c)
    {
        return table()->item(r, c) ? table()->item(r, c)->text() : QStringLiteral("<none>");
    }
    QString board() { return ui().fig_plainTextEdit_display->toPlainText(); }
    // The six controls are expected to switch together. Six disabled means locked and none means
    // unlocked; a mixture, say three, is reported with a warning and counts as unlocked.
    bool locked()
    {
        QWidget *c[] = {ui().fig_pushButton_fig_solve,        ui().fig_checkBox_output_pdf,
                        ui().fig_pushButton_savefig_data,     ui().fig_pushButton_exit,
                        ui().fig_pushButton_upld_vle_by_xlsx, ui().fig_pushButton_choose_crt_vle};
        int off = 0;
        for (QWidget *x : c)
            off += !x->isEnabled();
        if (off != 0 && off != 6)
            qWarning("the six controls disagree");
        return off == 6;
    }
    // Enters three points without the corners (0,0) and (1,1), so a solve from here also passes
    // through the standardisation that adds them.
    void worked()
    {
        fields(tab4_test::kWorkedFields);
        row(0, {"0.1", "0.3", "0.6"});
        row(1, {"0.3", "0.6", "0.85"});
    }
    // Clicks solve and waits until the job (if any) has ended and the lock is off.
    void solve()
    {
        // The click handler, including the save dialog, has run by the time mouseClick returns.
        // The wait that follows keeps the event loop turning, so messages from the job can reach
        // the window and take the lock off.
        QTest::mouseClick(ui().fig_pushButton_fig_solve, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!locked(), 60000);
        // The lock can go off a little before the thread has ended, so the thread is waited for
        // before the test goes on or destroys the window. There is no thread when the solve
        // stopped early.
        if (auto *job = w->fig_cad_thread())
            job->wait(10000);
    }
};

// Empty parts are kept, so a text that ends with a line feed gives an empty last entry.
QStringList lines_of(const QString &s) { return s.split('\n'); }

}  // namespace

// QTest runs the private slots in this order and calls a slot named X_data to fill the rows for X.
// Tests that need a window build their own Tab4, so no table, board or lock state passes from one
// row to the next.
class TestTab4Window : public QObject {
    Q_OBJECT
private slots:
    void form();
    void tableReading_data();
    void tableReading();
    void standardisation_data();
    void standardisation();
    void pointListAndDuplicates();
    void check_data();
    void check();
    void checkReport();
    void workedSolve();
    void solveStops_data();
    void solveStops();
    void jobMessages();
    void roadThroughRunner();
    void saveReport_data();
    void saveReport();
    void paste_data();
    void paste();
    void clearAndBackspace();
    void keys();
    void shortcutsKeepOtherWidgets();
    void contextMenu();
    void dataButtons();
    void exitButton();
};

void TestTab4Window::form()
{
    Tab4 t;
    QTableWidget *tw = t.table();
    QCOMPARE(tw->rowCount(), 2);
    QCOMPARE(tw->columnCount(), 14);
    QCOMPARE(tw->verticalHeaderItem(0)->text(), QStringLiteral("x(Liq.)"));
    QCOMPARE(tw->verticalHeaderItem(1)->text(), QStringLiteral("y(Vap.)"));
    // No header items are set for the columns, which leaves the view to show its default column
    // numbers.
    QVERIFY(!tw->horizontalHeaderItem(0));
    QCOMPARE(tw->horizontalHeader()->sectionResizeMode(13), QHeaderView::ResizeToContents);
    QCOMPARE(tw->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(tw->contextMenuPolicy(), Qt::CustomContextMenu);
    // Pins the style sheet by its length alone, so an edit that adds or drops a character has to
    // be matched here.
    QCOMPARE(tw->styleSheet().size(), 589);
    // Restricted to direct children, so labels deeper inside the table's header or viewport cannot
    // be picked up by mistake.
    auto *corner = tw->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(corner);
    QCOMPARE(corner->text(), QStringLiteral("VLE"));
    QCOMPARE(corner->pos(), QPoint(0, 0));
    QCOMPARE(t.ui().label_10->text(), QString());
    // The two trailing spaces belong to the label text and are compared too.
    QCOMPARE(t.ui().label_7->text(), QStringLiteral("摩尔分率  "));
    QCOMPARE(t.ui().fig_checkBox_output_pdf->font().pointSize(), 7);
    QVERIFY(!t.ui().fig_checkBox_output_pdf->isChecked());
    QVERIFY(t.ui().fig_plainTextEdit_display->isReadOnly());
    QCOMPARE(t.ui().fig_plainTextEdit_display->placeholderText(),
             QStringLiteral("计算结果和运行问题在此显示"));
    QCOMPARE(t.ui().fig_lineEdit_XD_LK->toolTip(), t.ui().fig_lineEdit_XW_LK->toolTip());
    QVERIFY(t.ui().fig_lineEdit_XD_LK->toolTip().contains(QStringLiteral("摩尔分率，如0.5")));
    QCOMPARE(t.ui().fig_pushButton_fig_solve->maximumHeight(), 14777215);
    QCOMPARE(t.w->vle_table(), tw);
    QCOMPARE(vm::tab4::vle_table_of(t.w.get()), tw);
    // A relative path, resolved in the scratch folder: it shows that making the window also makes
    // Log.
    QVERIFY(QDir(QStringLiteral("Log")).exists());
}

void TestTab4Window::tableReading_data()
{
    QTest::addColumn<TextMatrix>("raw");
    QTest::addColumn<TextMatrix>("trimmed");
    // A null QString compares equal to an empty one, so it serves as the blank cell in the rows
    // below.
    const QString e;
    QTest::newRow("all empty") << TextMatrix{{e, e, e}, {e, e, e}} << TextMatrix{};
    // The ideographic space U+3000 and the control character 0x1c count as white space here, so a
    // table holding nothing else reads as empty.
    QTest::newRow("white space only")
        << TextMatrix{{" ", "\t", u8"\u3000"}, {e, "\x1c", e}} << TextMatrix{};
    QTest::newRow("no columns") << TextMatrix{{}, {}} << TextMatrix{};
    // Columns 0 and 4 are blank in both rows and are cut. Column 2 is blank as well but lies
    // between filled ones and stays. Cell texts are not trimmed: " 0.3 " keeps its spaces.
    QTest::newRow("edges cut, inner blank kept")
        << TextMatrix{{e, "0.1", e, " 0.3 ", " "}, {e, "0.2", "  ", "0.4", e}}
        << TextMatrix{{"0.1", e, " 0.3 "}, {"0.2", "  ", "0.4"}};
    // One filled cell is enough to keep a column: the second row is blank in columns 1 and 2, yet
    // both stay because the first row has values there.
    QTest::newRow("rows of different fill")
        << TextMatrix{{"1", "2", "3"}, {"4", e, e}} << TextMatrix{{"1", "2", "3"}, {"4", e, e}};
    // The kept column brings its blank upper cell along, so both rows still have the same length.
    QTest::newRow("one cell") << TextMatrix{{e, e, e}, {e, "x", e}} << TextMatrix{{e}, {"x"}};
}

void TestTab4Window::tableReading()
{
    QFETCH(TextMatrix, raw);
    QFETCH(TextMatrix, trimmed);
    QCOMPARE(FigMainWindow::process_table_data(raw), trimmed);
}

void TestTab4Window::standardisation_data()
{
    QTest::addColumn<TextMatrix>("in");
    QTest::addColumn<TextMatrix>("out");
    QTest::newRow("complete") << TextMatrix{{"0", "0.3", "0.7", "1"}, {"0", "0.5", "0.85", "1"}}
                              << TextMatrix{{"0", "0.3", "0.7", "1"}, {"0", "0.5", "0.85", "1"}};
    // Both rows rise and neither corner is present, so 0 is put in front and 1 at the end of each.
    QTest::newRow("rising, both corners")
        << TextMatrix{{"0.1", "0.3", "0.7"}, {"0.25", "0.5", "0.85"}}
        << TextMatrix{{"0", "0.1", "0.3", "0.7", "1"}, {"0", "0.25", "0.5", "0.85", "1"}};
    // A corner counts as present when both coordinates match. Here x starts at 0 but y at 0.05, so
    // (0,0) is still added and the x row then holds 0 twice.
    QTest::newRow("only x starts at 0")
        << TextMatrix{{"0", "0.2", "0.6"}, {"0.05", "0.4", "0.8"}}
        << TextMatrix{{"0", "0", "0.2", "0.6", "1"}, {"0", "0.05", "0.4", "0.8", "1"}};
    // A falling table gets its corners in falling order, (1,1) in front and (0,0) at the end, and
    // is not turned round.
    QTest::newRow("falling") << TextMatrix{{"0.9", "0.6", "0.3"}, {"0.95", "0.8", "0.5"}}
                             << TextMatrix{{"1", "0.9", "0.6", "0.3", "0"},
                                           {"1", "0.95", "0.8", "0.5", "0"}};
    // The corner is recognised by value: "1.0" is the same as 1, so nothing is added in front and
    // the cell keeps its own spelling.
    QTest::newRow("falling from 1")
        << TextMatrix{{"1", "0.8", "0.5"}, {"1.0", "0.9", "0.7"}}
        << TextMatrix{{"1", "0.8", "0.5", "0"}, {"1.0", "0.9", "0.7", "0"}};
    // A single point has no direction of its own and is treated as rising.
    QTest::newRow("one cell each")
        << TextMatrix{{"0.3"}, {"0.5"}} << TextMatrix{{"0", "0.3", "1"}, {"0", "0.5", "1"}};
    // The direction is judged from the filled cells, 0.1 and 0.4. The blank is passed through
    // unchanged for the later input check to report.
    QTest::newRow("blank skipped")
        << TextMatrix{{"0.1", " ", "0.4"}, {"0.2", "0.3", "0.5"}}
        << TextMatrix{{"0", "0.1", " ", "0.4", "1"}, {"0", "0.2", "0.3", "0.5", "1"}};
    // Two equal neighbours make the row neither strictly rising nor strictly falling, so the table
    // comes back without corners.
    QTest::newRow("equal neighbours") << TextMatrix{{"0.2", "0.2", "0.5"}, {"0.3", "0.4", "0.6"}}
                                      << TextMatrix{{"0.2", "0.2", "0.5"}, {"0.3", "0.4", "0.6"}};
    // The two rows have to run the same way; if they disagree, no corner fits and the table is
    // left as it is.
    QTest::newRow("x rises, y falls") << TextMatrix{{"0.1", "0.2", "0.3"}, {"0.6", "0.5", "0.4"}}
                                      << TextMatrix{{"0.1", "0.2", "0.3"}, {"0.6", "0.5", "0.4"}};
    QTest::newRow("one row") << TextMatrix{{"0.1", "0.2"}} << TextMatrix{{"0.1", "0.2"}};
}

void TestTab4Window::standardisation()
{
    QFETCH(TextMatrix, in);
    QFETCH(TextMatrix, out);
    QCOMPARE(FigMainWindow::standard_process(in), out);
}

void TestTab4Window::pointListAndDuplicates()
{
    // Column by column: (0,0) is kept, " 0.2 " is read despite its blanks, "x" and the empty y
    // drop their whole pair, and 9 has no partner. The pair 1.5, -0.2 stays because the range is
    // not tested here. The third row is ignored.
    const EquilData got = FigMainWindow::convert_to_equilibrium_format(
        {{"0", " 0.2 ", "x", "0.5", "1.5", "9"}, {"0", "0.4", "0.6", "", "-0.2"}, {"7", "7", "7"}});
    QCOMPARE(got, (EquilData{{0, 0}, {0.2, 0.4}, {1.5, -0.2}}));
    QVERIFY(FigMainWindow::convert_to_equilibrium_format({{"0.1"}}).empty());
    QVERIFY(FigMainWindow::has_duplicates_except({"0.3", "0.3"}));
    // Cells are compared as text: two single blanks count as a repeat, whereas empty cells in the
    // next line do not, and neither do 0.5 and 0.50.
    QVERIFY(FigMainWindow::has_duplicates_except({" ", " "}));
    QVERIFY(!FigMainWindow::has_duplicates_except({"", "", "0.5", "0.50"}));
    // The second argument names a value that may repeat, here the 0 that a corner can double.
    QVERIFY(!FigMainWindow::has_duplicates_except({"0", "0", "1"}, "0"));
}

void TestTab4Window::check_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("x");
    QTest::addColumn<QStringList>("y");
    QTest::addColumn<QStringList>("problems");
    // The lines meet where 0.6x + 0.38 = 1.5x - 0.025, so xe = 0.405 / 0.9 = 0.45 and y = 0.65.
    // The table gives 0.725 there, so the crossing lies below the curve. Many rows below change
    // one or two of these values.
    const QStringList good{"0.95", "0.05", "0.6", "0.38", "1.5", "-0.025"};
    const QStringList gx{"0.1", "0.3", "0.6"}, gy{"0.3", "0.6", "0.85"};
    const QString bad_cell =
        QStringLiteral("VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列");
    QTest::newRow("worked example passes") << good << gx << gy << QStringList();
    // Here xe = 0.354375 / 0.7875 = 0.45 and y = 0.625, exactly the table's value halfway between
    // (0.3, 0.5) and (0.6, 0.75). Touching the curve passes the check; the same input is stopped
    // later, in the stepping.
    QTest::newRow("tangent line passes")
        << QStringList{"0.95", "0.05", "0.65", "0.3325", "1.4375", "-0.021875"}
        << QStringList{"0", "0.3", "0.6", "1"} << QStringList{"0", "0.5", "0.75", "1"}
        << QStringList();
    // Each blank field and the blank table is reported. The comparisons that need numbers, such as
    // equal slopes or xw against xd, add nothing.
    QTest::newRow("everything empty")
        << QStringList{"", "", "", "", "", ""} << QStringList() << QStringList()
        << QStringList{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
                       "精馏线斜率中含有非数字(或空)", "精馏线截距中含有非数字(或空)",
                       "提馏线斜率中含有非数字(或空)", "提馏线截距中含有非数字(或空)",
                       "VLE数据为空白，请填入"};
    // Texts such as inf and nan parse as doubles in many readers but are refused as not numeric.
    // 1e999 is written as a number and overflows a double, so it has its own message.
    QTest::newRow("not finite is not a number; too large a literal says so")
        << QStringList{"inf", "nan", "1e999", "0.38", "-Infinity", "-0.025"} << gx << gy
        << QStringList{"塔顶组成xd中含有非数字(或空)", "塔底组成xw中含有非数字(或空)",
                       "精馏线斜率数值过大", "提馏线斜率中含有非数字(或空)"};
    // The limits and the slopes are compared as numbers, not as text: 1e0 is 1, -0 is 0, and 0.5
    // equals 0.50.
    QTest::newRow("xd 1, xw -0, equal slopes written apart")
        << QStringList{"1e0", "-0", "0.5", "0.38", "0.50", "-0.025"} << gx << gy
        << QStringList{"塔顶组成xd不能等于1", "塔顶组成xw不能等于O", "操作线斜率不能相等"};
    // The expected list holds the message twice; the repeat is part of the behaviour being fixed.
    QTest::newRow("one column: too few twice")
        << good << QStringList{"0.1"} << QStringList{"0.3"}
        << QStringList{"VLE数据：数据点过少", "VLE数据：数据点过少"};
    // Several problems at once fix the order of the messages. The x row has a blank and a repeated
    // 0.3, the y row a blank and 45, and xw = 0.4 is above xd = 0.3. The blanks give the cell
    // message twice.
    QTest::newRow("blank inner column, percentage, duplicate, xw above xd")
        << QStringList{"0.3", "0.4", "0.6", "0.38", "1.5", "-0.025"}
        << QStringList{"0.1", "", "0.3", "0.3"} << QStringList{"0.2", "", "45", "0.5"}
        << QStringList{bad_cell, "VLE数据：x或y数据行中含有重复值，请检查数据", bad_cell,
                       "VLE中存在小于0或大于1的数据，注：0~1，不是百分比",
                       "轻组分xw不能大于等于xd"};
    // A falling table gets its corners too, and then no segment holds xe.
    QTest::newRow("falling table")
        << good << QStringList{"0.6", "0.3", "0.1"} << QStringList{"0.85", "0.6", "0.3"}
        << QStringList{"操作线数据或VLE数据有误，请核验"};
    // The slopes 0.6 and 0.7 put the crossing at x = 0.18 / 0.1 = 1.8, beyond xd = 0.95. The
    // comparison with xd is what gets reported, not the missing table segment.
    QTest::newRow("lines meet outside the table")
        << QStringList{"0.95", "0.05", "0.6", "0.38", "0.7", "0.2"} << gx << gy
        << QStringList{"操作线交点xe不能大于塔顶组成xd"};
    // The crossing stays at 0.45 as in the worked example, but xd is lowered to 0.4.
    QTest::newRow("xe above xd") << QStringList{"0.4", "0.05", "0.6", "0.38", "1.5", "-0.025"} << gx
                                 << gy << QStringList{"操作线交点xe不能大于塔顶组成xd"};
    // The crossing lies at x = -0.08 / 0.1 = -0.8. That is below xd, so the xd comparison lets it
    // through and the search for a table segment around xe fails instead.
    QTest::newRow("xe left of the table")
        << QStringList{"0.95", "0.05", "0.6", "0.38", "0.5", "0.3"} << gx << gy
        << QStringList{"操作线数据或VLE数据有误，请核验"};
    // Differs from the passing example in the last intercept alone. With 0.0 the lower line runs
    // through (0,0), a corner of the curve, while the crossing itself, at x = 0.38 / 0.9 = 0.422,
    // still lies under the curve.
    QTest::newRow("pinch") << QStringList{"0.95", "0.05", "0.6", "0.38", "1.5", "0.0"} << gx << gy
                           << QStringList{"操作线与相平衡线相交（R≤Rmin）"};
}

void TestTab4Window::check()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, x);
    QFETCH(QStringList, y);
    QFETCH(QStringList, problems);
    Tab4 t;
    t.fields(fields);
    t.row(0, x);
    t.row(1, y);
    const bool ok = t.w->check_data();
    QCOMPARE(ok, problems.isEmpty());
    // A passing check writes nothing to the board and leaves the point list behind. Its ends are
    // the corners, even where the table was entered without them.
    if (ok) {
        QVERIFY(t.board().isEmpty());
        QVERIFY(t.w->equalibru_data.has_value());
        QCOMPARE(t.w->equalibru_data->front(), vm::tab4::EquilPoint(0, 0));
        QCOMPARE(t.w->equalibru_data->back(), vm::tab4::EquilPoint(1, 1));
        return;
    }
    QStringList got;
    // Keeps the numbered problem lines and leaves out the heading, times and closing line.
    // Everything after the first dot is taken, so the number falls away; the numbering itself is
    // tested in checkReport.
    for (const QString &l : lines_of(t.board()))
        if (l.startsWith(QStringLiteral("    ❌")))
            got << l.section('.', 1);
    QCOMPARE(got, problems);
}

void TestTab4Window::checkReport()
{
    Tab4 t;
    t.fields(QStringList{"", "0.05", "0.6", "0.38", "1.5", "-0.025"});
    t.row(0, {"0.1", "0.3", "0.6"});
    t.row(1, {"0.3", "45", "0.85"});
    // Old text that must be gone afterwards: the comparison below covers the whole board, so it
    // also proves that a check starts by clearing it.
    t.ui().fig_plainTextEdit_display->setPlainText("earlier");
    QVERIFY(!t.w->check_data());
    QCOMPARE(t.board(), T + "\nℹ️数据检查完成，存在以下问题：\n" +
                            "    ❌1.塔顶组成xd中含有非数字(或空)\n" +
                            "    ❌2.VLE中存在小于0或大于1的数据，注：0~1，不是百分比\n\n" + T +
                            "\n......❌数据检查不通过，无法计算......");
    QVERIFY(!t.w->equalibru_data.has_value());  // the line check did not run
}

void TestTab4Window::workedSolve()
{
    Tab4 t;
    vm_test::SaveDialog dialog;
    vm_test::OpenerCapture opener;
    t.worked();
    t.ui().fig_checkBox_output_pdf->setChecked(true);
    dialog.answer = t.dir.filePath(QStringLiteral("图解理论板数.dxf"));
    t.solve();
    QCOMPARE(dialog.last().caption, QStringLiteral("选择文件保存位置"));
    QCOMPARE(dialog.last().path, vm::dialogs::start_path(QStringLiteral("图解理论板数.dxf")));
    QCOMPARE(dialog.last().filter, QStringLiteral("图形文件(*.dxf)"));
    QVERIFY(QFile::exists(dialog.answer));
    // The PDF is written next to the drawing under the same base name, without a second dialog.
    QVERIFY(QFile::exists(t.dir.filePath(QStringLiteral("图解理论板数.pdf"))));

    // Plate 1 starts at y = xd = 0.95; the curve from (0.6, 0.85) to (1, 1) gives x = 0.6 + 0.4 ·
    // 0.1 / 0.15 = 0.8667, and the upper line then gives y = 0.9. x = 0.4421 is the first value
    // below xe = 0.45, so plate 4 is the feed and the next y is 1.5 · 0.4421 - 0.025 = 0.6381. The
    // steps end at 0.0479, under xw = 0.05.
    const QString distribution = QStringLiteral(
        "理论塔板1,(x₁,y₁)=(0.8667,0.95)\n理论塔板2,(x₂,y₂)=(0.7333,0.9)\n理论塔板3,(x₃,y₃)=(0.564,0.82)\n"
        "理论塔板4(进料板),(x₄,y₄)=(0.4421,0.7184)\n理论塔板5,(x₅,y₅)=(0.3457,0.6381)\n"
        "理论塔板6,(x₆,y₆)=(0.2291,0.4936)\n理论塔板7,(x₇,y₇)=(0.1124,0.3186)\n"
        "再沸器出口,(x₈,y₈)=(0.0479,0.1436)\n");
    QCOMPARE(t.w->calsloution->distribution, distribution);
    // Fixes the order of the whole road: check passed, place chosen, drawing started, PDF started,
    // done. Eight steps were taken, but the last is the reboiler, so seven plates are counted.
    QCOMPARE(t.board(),
             T + "\n......✅数据检查通过......\n\n......ℹ️选择完成......\n" + T +
                 "\n......ℹ️开始图解，请勿进行其他操作......\n\n"
                 "......ℹ️开始输出PDF，请勿进行其他操作......\n" +
                 T +
                 "\n......✅图解完成！......\n理论板数(不包括再沸器)：7块,其中精馏段：3块,"
                 "提馏段(包括进料板、不包括再沸器)：4块;进料板在第4块\n\n塔板分布如下：\n\n" +
                 distribution);

    // The report of that solve.
    t.ui().fig_plainTextEdit_display->clear();
    dialog.answer = t.dir.filePath(QStringLiteral("r.docx"));
    QTest::mouseClick(t.ui().fig_pushButton_savefig_data, Qt::LeftButton);
    QCOMPARE(dialog.last().path, vm::dialogs::start_path(QStringLiteral("塔板组成分布.docx")));
    QCOMPARE(dialog.last().filter, QStringLiteral("WORD文档 (*.docx)"));
    QCOMPARE(t.board(),
             QStringLiteral(
                 "\n......ℹ️选择完成......\n\n......ℹ️塔板分布成功保存......"));
    // The capture has been listening since before the solve, so a single URL means that the report
    // was opened and the drawing was not.
    QCOMPARE(opener.urls.size(), 1);
    // The path is dropped once the report is written, so a later report cannot silently reuse it.
    QVERIFY(!t.w->docx_path.has_value());

    // A second solve with its own distribution only.
    t.ui().fig_checkBox_output_pdf->setChecked(false);
    dialog.answer = t.dir.filePath(QStringLiteral("second.dxf"));
    t.solve();
    // Equal to the first text, not twice as long: a new solve builds its distribution afresh
    // instead of appending to the old one.
    QCOMPARE(t.w->calsloution->distribution, distribution);
}

void TestTab4Window::solveStops_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("answer");  // of the save dialog
    QTest::addColumn<QString>("last_line");
    QTest::newRow("check fails") << QStringList{"", "0.05", "0.6", "0.38", "1.5", "-0.025"}
                                 << "x.dxf"
                                 << "......❌数据检查不通过，无法计算......";
    // An empty answer from the dialog stands for cancel.
    QTest::newRow("dialog cancelled")
        << QStringList{"0.95", "0.05", "0.6", "0.38", "1.5", "-0.025"} << ""
        << "......ℹ️取消绘制......";
    // Line and curve touch at (0.45, 0.625), so the steps shrink towards that point and cannot get
    // past it to xw = 0.05. The bound of 1000 plates is what ends the loop.
    QTest::newRow("stepping bound")
        << QStringList{"0.95", "0.05", "0.65", "0.3325", "1.4375", "-0.021875"} << "x.dxf"
        << "......❌图解失败：超过1000块理论板仍未达到塔底组成xw，操作线可能与相平衡线相切......";
}

void TestTab4Window::solveStops()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, answer);
    QFETCH(QString, last_line);
    Tab4 t;
    vm_test::SaveDialog dialog;
    // An empty answer must stay empty: filePath would turn it into the path of the folder, which
    // no longer means cancel.
    dialog.answer = answer.isEmpty() ? answer : t.dir.filePath(answer);
    t.fields(fields);
    t.row(0, {"0", "0.3", "0.6", "1"});
    t.row(1, {"0", "0.5", "0.75", "1"});
    // A bare click rather than solve(): these stops happen inside the click handler, so the
    // controls have to be free again as soon as it returns, with no waiting.
    QTest::mouseClick(t.ui().fig_pushButton_fig_solve, Qt::LeftButton);
    QVERIFY(!t.locked());
    QCOMPARE(lines_of(t.board()).last(), last_line);
    QVERIFY(!t.w->fig_cad_thread());  // no job was started
    if (last_line.contains(QStringLiteral("图解失败"))) {
        QCOMPARE(lines_of(t.board()).value(lines_of(t.board()).size() - 2), T);
        // The solver object exists because the stepping had begun, but it carries no distribution
        // text that a report could use.
        QVERIFY(t.w->calsloution && t.w->calsloution->distribution.isEmpty());
    }
}

void TestTab4Window::jobMessages()
{
    Tab4 t;
    // The job's slots are called by hand, without a thread. This call sets the lock that a running
    // job would hold.
    t.w->set_btn_is_disable(2);
    t.w->on_fig_start();
    t.w->on_pdf_start();
    t.w->on_pdf_timeout();
    // Neither the start messages nor the PDF timeout may free the controls, since the job is still
    // going on at that point; the failure below does.
    QVERIFY(t.locked());
    t.w->on_figcad_failed();
    QVERIFY(!t.locked());
    QCOMPARE(t.board(),
             T + "\n......ℹ️开始图解，请勿进行其他操作......\n\n"
                 "......ℹ️开始输出PDF，请勿进行其他操作......\n\n"
                 "......ℹ️PDF输出超时，可能未成功生成，请稍后再试......\n"
                 "......❌图解失败：可能有其他操作，请稍后重试......");
}

void TestTab4Window::roadThroughRunner()
{
    Tab4 t;
    vm_test::SaveDialog dialog;
    t.worked();
    // The template itself is never a save target.
    dialog.answer = QStringLiteral("kovex//fig.dxf");
    // The doubled slash and the relative form make this differ from the template's usual spelling,
    // so the refusal has to compare the files the paths lead to and not the bare text.
    QTest::mouseClick(t.ui().fig_pushButton_fig_solve, Qt::LeftButton);
    QVERIFY(!t.locked());
    QVERIFY(t.board().endsWith(QStringLiteral(
        "\n......❌不能覆盖绘图模板文件，请另选保存位置......\n\n......ℹ️取消绘制......")));
    QVERIFY(!t.w->fig_cad_thread());

    // No worker could be made: the failure line, unlocked, the stepped solver kept.
    t.ui().fig_plainTextEdit_display->clear();
    dialog.answer = t.dir.filePath(QStringLiteral("a.dxf"));
    // The factory is shared by all windows, so the old one is kept and put back right after the
    // click. It is restored ahead of the checks because a failing QVERIFY leaves the function at
    // once and would hand the null factory to later tests.
    const auto old = FigMainWindow::set_cad_thread_factory(
        [](std::shared_ptr<const vm::tab4::FigCalSolution>, QString, bool) { return nullptr; });
    QTest::mouseClick(t.ui().fig_pushButton_fig_solve, Qt::LeftButton);
    FigMainWindow::set_cad_thread_factory(old);
    QVERIFY(!t.locked());
    QVERIFY(t.board().endsWith(T + QStringLiteral("\n......❌图解失败：未能创建绘图线程......")));
    // Stepping comes before the worker is made, so the seven plates and the reboiler are there.
    // The distribution text is still empty because the job did not finish.
    QCOMPARE(t.w->calsloution->theoretical_steps.size(), size_t(8));
    QVERIFY(t.w->calsloution->distribution.isEmpty());
}

void TestTab4Window::saveReport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("solved");
    QTest::addColumn<QString>("board");
    // Cancelling still leaves docx_path holding a value, the dialog's empty answer, as the last
    // check of the test expects.
    QTest::newRow("cancelled") << "" << true << "\n......ℹ️取消选择保存位置......";
    QTest::newRow("nothing to save")
        << "r.docx" << false
        << "\n......ℹ️选择完成......\n\n......ℹ️无计算结果可以保存......";
    // The folder missing does not exist, so the write fails. The text after the colon depends on
    // the system, which is why the board is compared by its beginning.
    QTest::newRow("cannot write")
        << "missing/r.docx" << true
        << "\n......ℹ️选择完成......\n\n......ℹ️保存docx文件时出错: ";
}

void TestTab4Window::saveReport()
{
    QFETCH(QString, answer);
    QFETCH(bool, solved);
    QFETCH(QString, board);
    Tab4 t;
    vm_test::SaveDialog dialog;
    vm_test::OpenerCapture opener;
    dialog.answer = answer.isEmpty() ? answer : t.dir.filePath(answer);
    if (solved) {
        // The solved state is planted directly, so the report can be tested without a drawing job.
        t.w->calsloution = std::make_shared<vm::tab4::FigCalSolution>(tab4_test::worked());
        t.w->calsloution->distribution = QStringLiteral("理论塔板1\n");
    }
    t.w->on_savedocx();
    QVERIFY2(t.board().startsWith(board), qPrintable(t.board()));
    QVERIFY(opener.urls.isEmpty());
    // A written (or failed) report clears the path; otherwise the dialog's answer stays.
    QCOMPARE(t.w->docx_path.has_value(), !(solved && !answer.isEmpty()));
}

void TestTab4Window::paste_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QPoint>("at");         // row, column
    QTest::addColumn<QStringList>("row0");  // cells from column 0; "<none>" for no item
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<int>("columns");
    const QString n = QStringLiteral("<none>");
    QTest::newRow("block") << "0.1\t0.2\t0.3\n0.4\t0.5\t0.6" << QPoint(0, 0)
                           << QStringList{"0.1", "0.2", "0.3", n}
                           << QStringList{"0.4", "0.5", "0.6", n} << 14;
    // The first line lands in row 1 and the second would need row 2, which the two-row table
    // lacks. It must not wrap round to row 0.
    QTest::newRow("from row 1") << "0.1\t0.2\t0.3\n0.4\t0.5\t0.6\n"
                                << QPoint(1, 0) << QStringList{n, n}
                                << QStringList{"0.1", "0.2", "0.3", n} << 14;
    // A blank line makes no items but still uses up its row: 0.3 belongs to row 2 and so does not
    // appear in row 1.
    QTest::newRow("blank line uses its row")
        << "0.1\n\n0.3" << QPoint(0, 0) << QStringList{"0.1", n} << QStringList{n} << 14;
    // An empty value between tabs makes an item with empty text, so it can overwrite an old value.
    // Blanks around values are kept, and a line of nothing but white space makes no items.
    QTest::newRow("empty middle value, blanks kept")
        << " 0.1\t\t0.3 \n\t \t" << QPoint(0, 0) << QStringList{" 0.1", "", "0.3 ", n}
        << QStringList{n} << 14;
    // The values go to columns 12, 13 and 14 of a table that has 14 columns. Column 14 has to be
    // added, and since a filled last column brings a spare one after it, the count ends at 16.
    QTest::newRow("past the edge")
        << "a\tb\tc" << QPoint(0, 12) << QStringList() << QStringList() << 16;
    QTest::newRow("empty value at the edge")
        << "a\t\tc" << QPoint(0, 12) << QStringList() << QStringList() << 16;
    // b fills column 13, which adds the spare column 14. The empty value after the last tab falls
    // there and does not lead to another one, so the count is 15.
    QTest::newRow("trailing tab at the edge")
        << "a\tb\t" << QPoint(0, 12) << QStringList() << QStringList() << 15;
    QTest::newRow("empty clipboard")
        << "" << QPoint(0, 0) << QStringList{n} << QStringList{n} << 14;
    QTest::newRow("line feed alone") << "\n"
                                     << QPoint(0, 0) << QStringList{n} << QStringList{n} << 14;
    // Row and column -1 leave the table without a current cell, so there is no place to start from
    // and nothing is pasted.
    QTest::newRow("no current cell")
        << "a" << QPoint(-1, -1) << QStringList{n} << QStringList{n} << 14;
}

void TestTab4Window::paste()
{
    QFETCH(QString, clip);
    QFETCH(QPoint, at);
    QFETCH(QStringList, row0);
    QFETCH(QStringList, row1);
    QFETCH(int, columns);
    Tab4 t;
    QApplication::clipboard()->setText(clip);
    t.table()->setCurrentCell(at.x(), at.y());
    for (int twice = 0; twice < 2; ++twice) {  // a second paste changes nothing more
        t.w->paste_from_clipboard();
        for (int c = 0; c < row0.size(); ++c)
            QCOMPARE(t.text(0, c), row0[c]);
        for (int c = 0; c < row1.size(); ++c)
            QCOMPARE(t.text(1, c), row1[c]);
        QCOMPARE(t.table()->columnCount(), columns);
    }
    // Pasting must not move the current cell; otherwise the second round would begin elsewhere and
    // the table would keep growing.
    QCOMPARE(t.table()->currentRow(), at.x());
}

void TestTab4Window::clearAndBackspace()
{
    Tab4 t;
    // c falls into column 13, the last of the 14, and a filled last column makes the table add an
    // empty one.
    t.row(0, {"a", "b", "c"}, 11);
    t.row(1, {"d"}, 13);  // the last column: the table grows to 15
    QCOMPARE(t.table()->columnCount(), 15);
    // Covers c and d together with the empty spare column 14, so each copied line ends in a tab.
    t.table()->setRangeSelected(QTableWidgetSelectionRange(0, 13, 1, 14), true);
    t.w->copy_selected_cells();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("c\t\nd\t"));  // trailing line feeds go, tabs stay
    // setRangeSelected adds to the selection, so without this column 14 would still be selected
    // for the clearing below.
    t.table()->clearSelection();
    t.table()->setRangeSelected(QTableWidgetSelectionRange(0, 12, 1, 13), true);
    t.w->clear_selected_cells();
    QCOMPARE(t.text(0, 11), QStringLiteral("a"));
    for (int r = 0; r < 2; ++r)
        for (int c = 12; c < 14; ++c)
            QCOMPARE(t.text(r, c), QString());
    // Clearing the values does not take added columns away again.
    QCOMPARE(t.table()->columnCount(), 15);
    t.row(0, {QStringLiteral("\x1c \u3000")}, 14);  // white space of any kind adds no column
    QCOMPARE(t.table()->columnCount(), 15);

    t.table()->setCurrentCell(0, 11);
    t.w->handle_backspace();
    QCOMPARE(t.text(0, 11), QString());
    // Cell editors are children of the table's viewport, so finding a line edit there shows that
    // backspace has also opened the cell for typing.
    QLineEdit *editor = t.table()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);  // the cell editor is open, empty
    QCOMPARE(editor->text(), QString());
    t.table()->setCurrentCell(1, 0);
    t.w->handle_backspace();
    QCOMPARE(t.text(1, 0), QString());  // an item made for the empty cell
}

void TestTab4Window::keys()
{
    Tab4 t;
    t.row(0, {"0.1", "0.2"});
    t.table()->setCurrentCell(0, 0);
    t.table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    // A marker text: if it is still there after the next key, nothing was copied.
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    QTest::keyClick(t.table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep"));  // not a copy
    QTest::keyClick(t.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.1\t0.2"));
    // Makes (1,0) the start for the paste, so the two copied values go to (1,0) and (1,1).
    t.table()->setCurrentCell(1, 0);
    QTest::keyClick(t.table(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.text(1, 1), QStringLiteral("0.2"));
    t.table()->clearSelection();
    t.table()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
    // Delete works with Shift held, unlike copy, which wants Ctrl alone.
    QTest::keyClick(t.table(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(t.text(1, 1), QString());
    QCOMPARE(t.text(0, 1), QStringLiteral("0.2"));
}

void TestTab4Window::shortcutsKeepOtherWidgets()
{
    Tab4 t;
    t.w->show();
    // Focus and shortcuts are routed by the active window, so the keys below mean nothing until
    // the window really is active.
    QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
    t.row(0, {"0.5"});
    t.table()->setCurrentCell(0, 0);

    // Backspace in a line edit edits the line edit, not the table.
    QLineEdit *xd = t.ui().fig_lineEdit_XD_LK;
    xd->setFocus();
    QTest::keyClicks(xd, QStringLiteral("0.95"));
    QTest::keyClick(xd, Qt::Key_Backspace);
    QCOMPARE(xd->text(), QStringLiteral("0.9"));
    QCOMPARE(t.text(0, 0), QStringLiteral("0.5"));

    // Ctrl+C in the display copies its selection.
    QPlainTextEdit *board = t.ui().fig_plainTextEdit_display;
    board->setPlainText(QStringLiteral("理论塔板1"));
    board->setFocus();
    board->selectAll();
    // The table holds a selection at the same time, so a shortcut that went to the table would put
    // 0.5 on the clipboard instead of the display's text.
    t.table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    QTest::keyClick(board, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("理论塔板1"));

    // With the focus on the table the keys are the table's.
    t.table()->setFocus();
    QTest::keyClick(t.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.5"));
}

void TestTab4Window::contextMenu()
{
    Tab4 t;
    t.row(0, {"0.25"});
    t.table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    for (int round = 0; round < 3; ++round) {
        QStringList seen;
        // show_context_menu does not return while the menu is open. The timer is therefore set
        // beforehand and fires inside the menu's own event loop, where it reads the entries,
        // triggers the first and closes the menu.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // With no menu open, seen stays empty and the comparison after the call reports it.
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                seen << a->text();
            QCOMPARE(menu->font().pointSize(), 9);
            menu->actions().value(0)->trigger();
            menu->close();
        });
        // Emptied in each round, so the text found afterwards was copied in that round and is not
        // left from an earlier one.
        QApplication::clipboard()->clear();
        t.w->show_context_menu(QPoint());
        QCOMPARE(seen, (QStringList{"复制", "粘贴", "清除"}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.25"));
    }
    // The search goes through all descendants, so a menu or action left from the three rounds with
    // the window as its ancestor would be counted.
    QCOMPARE(t.w->findChildren<QAction *>().size(), 0);  // no actions pile up
}

void TestTab4Window::dataButtons()
{
    Tab4 t;
    // Without a stand-in the buttons open the real windows, and say nothing on the board.
    QTest::mouseClick(t.ui().fig_pushButton_upld_vle_by_xlsx, Qt::LeftButton);
    QVERIFY(qobject_cast<vm::tab4::VLEImportWindow *>(t.w->vle_import_window.data()));
    QVERIFY(t.w->vle_import_window->isVisible());
    QCOMPARE(t.w->vle_import_window->parent(), t.w.get());
    QCOMPARE(t.board(), QString());
    t.w->vle_import_window->close();
    int made = 0;
    // Replaces the maker behind the second button with one that counts. The window it returns is a
    // child of the given parent, which therefore owns it.
    vm::tab4::set_vle_window_factories(
        [&](QMainWindow *parent) {
            ++made;
            return new QMainWindow(parent);
        },
        {});
    QTest::mouseClick(t.ui().fig_pushButton_choose_crt_vle, Qt::LeftButton);
    QTest::mouseClick(t.ui().fig_pushButton_choose_crt_vle, Qt::LeftButton);
    // The second click shows the window already made instead of building another.
    QCOMPARE(made, 1);
    QVERIFY(t.w->vle_system_select_window && t.w->vle_system_select_window->isVisible());
    QCOMPARE(t.w->vle_system_select_window->parent(), t.w.get());
    vm::tab4::set_vle_window_factories({}, {});
}

void TestTab4Window::exitButton()
{
    Tab4 t;
    QList<int> codes;
    // Records the exit code in place of ending the process, which would stop the whole test run.
    vm::stages::set_exit_handler([&](int c) { codes << c; });
    QTest::mouseClick(t.ui().fig_pushButton_exit, Qt::LeftButton);
    // The handler holds a reference to codes, so it is taken out before the comparison, which may
    // leave the function early.
    vm::stages::set_exit_handler({});
    QCOMPARE(codes, QList<int>{0});
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTab4Window)
#include "test_tab4_window.moc"
