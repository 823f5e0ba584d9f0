// Tab 4 inside the main window: its two data buttons open the chooser and the import
// window, whose points the tab then reads from its own table.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "UI/vle_import_ui.h"
#include "shell/main_window.h"
#include "stages/fig_main_window.h"
#include "stages/vle_windows.h"
#include "support/python.h"
#include "support/seam_fixtures.h"
#include "ui_fig_stage_ui.h"

using vm::stages::FigMainWindow;
using vm::stages::TextMatrix;

// One long scenario in a single slot, because each step builds on the table and windows left by
// the one before: fill from the chooser, replace by an import, then reopen both windows.
class TestTab4DataPage : public QObject {
    Q_OBJECT
private slots:
    void buttons_fill_the_table()
    {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("page"));
        QDir().mkpath(dir);
        QFile grids(dir + QStringLiteral("/grids.json"));
        QVERIFY(grids.open(QIODevice::WriteOnly));
        grids.write(R"({"points.xlsx": [["x", "y"], [0, 0], [0.3, 0.55], [1, 1]]})");
        // Closing flushes the buffered text to disk; the Python script reads the file from its own
        // process.
        grids.close();
        // Turns each key of the JSON into a workbook in dir; points.xlsx is the one picked in the
        // file dialog further down.
        const auto made = vm_test::run_python(QStringLiteral("tests/office/xlsx_fixtures.py"),
                                              {QStringLiteral("grids"), grids.fileName(), dir});
        QVERIFY2(made.ok, qPrintable(made.error));

        vm::shell::MainWindow main;
        main.show();
        auto *fig = dynamic_cast<FigMainWindow *>(main.tab_windows[3].window.get());
        QVERIFY(fig);
        // Brings the fourth tab to the front, so that the buttons clicked below are on a visible
        // page.
        main.tabs->setCurrentIndex(3);
        QPushButton *choose = fig->ui->fig_pushButton_choose_crt_vle;
        QPushButton *upload = fig->ui->fig_pushButton_upld_vle_by_xlsx;

        QTest::mouseClick(choose, Qt::LeftButton);
        auto *chooser = qobject_cast<vm::stages::VLESystemSelectWindow *>(fig->vle_system_select_window.data());
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->parent(), fig);
        QCOMPARE(QApplication::activeModalWidget(), chooser);  // the main window waits for it
        chooser->combobox_system->setCurrentText(QStringLiteral("苯氯苯"));
        QTest::mouseClick(chooser->pushbutton_confirm, Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(fig->ui->tableWidget->columnCount(), 15);
        // Reads back through the tab's own two steps, raw cells and then processing. The 15
        // columns yield two rows of 14 values, x in row 0 and y in row 1.
        TextMatrix read = FigMainWindow::process_table_data(fig->get_table_raw_data());
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(read[0].size(), 14);
        QCOMPARE(read[1][1], QStringLiteral("0.259"));

        QTest::mouseClick(upload, Qt::LeftButton);
        auto *importer = qobject_cast<vm::stages::VLEImportWindow *>(fig->vle_import_window.data());
        QVERIFY(importer);
        QVERIFY(importer->isVisible());
        // The dialog's answer and the message box capture must be in place before the click, which
        // runs the whole import before it returns.
        vm_test::OpenDialog dialog;
        dialog.answer = dir + QStringLiteral("/points.xlsx");
        vm_test::MessageBoxCapture boxes;
        QTest::mouseClick(importer->ui->pushbutton_upld_xlsx, Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 0);
        QVERIFY(!importer->isVisible());
        read = FigMainWindow::process_table_data(fig->get_table_raw_data());
        QCOMPARE(read, (TextMatrix{{"0", "0.3", "1"}, {"0", "0.55", "1"}}));

        // The same two windows come back.
        QTest::mouseClick(choose, Qt::LeftButton);
        // The same pointer means the window was kept after being hidden, which is why its earlier
        // selection is still there.
        QCOMPARE(fig->vle_system_select_window.data(), chooser);
        QCOMPARE(chooser->get_selected_system(), QStringLiteral("苯氯苯"));
        chooser->close();
        QTest::mouseClick(upload, Qt::LeftButton);
        QCOMPARE(fig->vle_import_window.data(), importer);
        importer->close();
    }
};

QTEST_MAIN(TestTab4DataPage)
#include "test_tab4_data_page.moc"
