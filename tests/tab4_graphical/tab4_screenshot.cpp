// Not a test: solves the worked example on tab 4 of the program's main window, with the
// diagram and its PDF saved into the folder given as the first argument, and saves a
// picture of the tab after the solve there (tab4_solved.png). Run it in the run folder.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QCheckBox>

#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "shell/main_window.h"
#include "support/picture_program.h"
#include "tab4_graphical/tab4_worker.h"
#include "tab4_graphical/tab4_window.h"
#include "tab4_fixture.h"
#include "ui_fig_stage_ui.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = vm_test::start_picture_program(app, argc, argv);

    vm::shell::MainWindow host;
    host.show();
    host.tabs->setCurrentIndex(3);
    QApplication::processEvents();
    auto *w = static_cast<vm::tab4::FigMainWindow *>(host.tab_windows[3].window.get());
    auto &ui = *w->ui;
    QLineEdit *edits[] = {ui.fig_lineEdit_XD_LK,       ui.fig_lineEdit_XW_LK,
                          ui.fig_lineEdit_distill_k,   ui.fig_lineEdit_distill_b,
                          ui.fig_lineEdit_stripping_k, ui.fig_lineEdit_stripping_b};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(QString::fromLatin1(tab4_test::kWorkedFields[i]));
    for (int c = 0; c < 3; ++c) {
        ui.tableWidget->setItem(0, c,
                                new QTableWidgetItem(QString::fromLatin1(tab4_test::kWorkedX[c])));
        ui.tableWidget->setItem(1, c,
                                new QTableWidgetItem(QString::fromLatin1(tab4_test::kWorkedY[c])));
    }
    ui.fig_checkBox_output_pdf->setChecked(true);
    vm::dialogs::set_save_dialog([&](const vm::dialogs::FileRequest &r) {
        return out + QLatin1Char('/') + QFileInfo(r.path).fileName();
    });
    QTest::mouseClick(ui.fig_pushButton_fig_solve, Qt::LeftButton);
    for (int i = 0; i < 600 && !ui.fig_pushButton_fig_solve->isEnabled(); ++i)
        QTest::qWait(50);
    QTest::qWait(200);
    host.grab().save(out + QStringLiteral("/tab4_solved.png"));
    return ui.fig_pushButton_fig_solve->isEnabled() ? 0 : 1;
}
