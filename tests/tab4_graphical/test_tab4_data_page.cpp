// Tab 4 inside the main window: its two data buttons open the chooser and the import
// window, whose points the tab then reads from its own table.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "UI/vle_import_ui.h"
#include "shell/main_window.h"
#include "tab4_graphical/tab4_window.h"
#include "tab4_graphical/tab4_vle_windows.h"
#include "support/python.h"
#include "support/seam_fixtures.h"
#include "ui_fig_stage_ui.h"

using vm::tab4::FigMainWindow;
using vm::tab4::TextMatrix;

// Drives tab 4 with simulated mouse clicks inside a whole main window, from the button to the
// texts that the tab reads back. A click opens a data window, its confirm or upload button fills
// the tab's table widget, and get_table_raw_data() piped through process_table_data() gives the
// two rows that are compared. The first test follows the data and checks that both windows are
// kept for the next click. The second builds a new main window for each row, because a data
// window's first position differs from its later ones.
class TestTab4DataPage : public QObject {
    Q_OBJECT
private slots:
    void buttons_fill_the_table()
    {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("page"));
        QDir().mkpath(dir);
        QFile grids(dir + QStringLiteral("/grids.json"));
        QVERIFY(grids.open(QIODevice::WriteOnly));
        // The key names the workbook to create and the value lists its sheet rows: one heading
        // row, then three points.
        grids.write(R"({"points.xlsx": [["x", "y"], [0, 0], [0.3, 0.55], [1, 1]]})");
        // Closing flushes the text to disk, which the Python process needs before it reads the
        // file.
        grids.close();
        const auto made = vm_test::run_python(QStringLiteral("tests/office/xlsx_fixtures.py"),
                                              {QStringLiteral("grids"), grids.fileName(), dir});
        QVERIFY2(made.ok, qPrintable(made.error));

        vm::shell::MainWindow main;
        main.show();
        auto *fig = dynamic_cast<FigMainWindow *>(main.tab_windows[3].window.get());
        // A failed dynamic_cast gives null, so the test has to stop here before fig is used.
        QVERIFY(fig);
        main.tabs->setCurrentIndex(3);
        QPushButton *choose = fig->ui->fig_pushButton_choose_crt_vle;
        QPushButton *upload = fig->ui->fig_pushButton_upld_vle_by_xlsx;

        QTest::mouseClick(choose, Qt::LeftButton);
        auto *chooser =
            qobject_cast<vm::tab4::VLESystemSelectWindow *>(fig->vle_system_select_window.data());
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->parent(), fig);
        QCOMPARE(QApplication::activeModalWidget(), chooser);  // the main window waits for it
        chooser->combobox_system->setCurrentText(QStringLiteral("苯氯苯"));
        QTest::mouseClick(chooser->pushbutton_confirm, Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        // The widget holds 15 columns while the processed read below has 14, so the column count
        // of the widget is not the number of points.
        QCOMPARE(fig->ui->tableWidget->columnCount(), 15);
        TextMatrix read = FigMainWindow::process_table_data(fig->get_table_raw_data());
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(read[0].size(), 14);
        QCOMPARE(read[1][1], QStringLiteral("0.259"));

        QTest::mouseClick(upload, Qt::LeftButton);
        auto *importer = qobject_cast<vm::tab4::VLEImportWindow *>(fig->vle_import_window.data());
        QVERIFY(importer);
        QVERIFY(importer->isVisible());
        // The click below returns only after its handler has run, so the file answer and the
        // message box capture must both be in place before it.
        vm_test::OpenDialog dialog;
        dialog.answer = dir + QStringLiteral("/points.xlsx");
        vm_test::MessageBoxCapture boxes;
        QTest::mouseClick(importer->ui->pushbutton_upld_xlsx, Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 0);
        QVERIFY(!importer->isVisible());
        read = FigMainWindow::process_table_data(fig->get_table_raw_data());
        // The sheet's columns have become the matrix rows, without the headings: sheet row [0.3,
        // 0.55] is now column 1. None of the chooser's 14 points is left.
        QCOMPARE(read, (TextMatrix{{"0", "0.3", "1"}, {"0", "0.55", "1"}}));

        // The same two windows come back.
        QTest::mouseClick(choose, Qt::LeftButton);
        // Comparing addresses shows that the window was reused and not rebuilt, and the selection
        // made earlier is still in it.
        QCOMPARE(fig->vle_system_select_window.data(), chooser);
        QCOMPARE(chooser->get_selected_system(), QStringLiteral("苯氯苯"));
        chooser->close();
        QTest::mouseClick(upload, Qt::LeftButton);
        QCOMPARE(fig->vle_import_window.data(), importer);
        importer->close();
    }

    // Each data window first shows over the middle of the program's window, kept on its
    // screen; once the user has moved it, it comes back where they put it.
    void data_windows_open_over_the_main_window_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QPoint>("main_at");
        QTest::newRow("chooser") << false << QPoint(100, 30);
        QTest::newRow("import window") << true << QPoint(120, 40);
        QTest::newRow("chooser, main window half off the screen") << false << QPoint(-500, 30);
    }

    void data_windows_open_over_the_main_window()
    {
        QFETCH(bool, import);
        QFETCH(QPoint, main_at);
        vm::shell::MainWindow main;
        main.tabs->setCurrentIndex(3);
        main.move(main_at);
        main.show();
        // Frame sizes are settled only once the window system has shown the window, and the
        // geometry checks below depend on them.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *fig = dynamic_cast<FigMainWindow *>(main.tab_windows[3].window.get());
        QVERIFY(fig);
        QPushButton *button = import ? fig->ui->fig_pushButton_upld_vle_by_xlsx
                                     : fig->ui->fig_pushButton_choose_crt_vle;
        QTest::mouseClick(button, Qt::LeftButton);
        QMainWindow *w =
            import ? fig->vle_import_window.data() : fig->vle_system_select_window.data();
        QVERIFY(w && w->isVisible());
        const QRect screen = main.screen()->availableGeometry();
        QVERIFY(screen.contains(w->frameGeometry()));
        // The branch follows the measured geometry, not the row: the centres are compared only
        // when the main window lies wholly on the screen. The distance is |dx| + |dy|, so offsets
        // of 4 and 6 pass while 6 and 5 do not.
        if (screen.contains(main.frameGeometry())) {
            // Within the window frame's few pixels, which are unknown before the first show.
            QVERIFY(
                (w->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <=
                10);
        } else {
            // With the main window at x = -500 a centred window would stick out on the left, so it
            // is expected to be pushed back until its frame touches the edge.
            QCOMPARE(w->frameGeometry().left(), screen.left());
        }

        // For a top-level window both move() and pos() refer to the frame's corner, so the
        // position can be compared exactly after reopening.
        w->move(37, 41);
        w->close();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), QPoint(37, 41));
        w->close();
    }
};

QTEST_MAIN(TestTab4DataPage)
#include "test_tab4_data_page.moc"
