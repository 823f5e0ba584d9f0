// Not a test: runs one tab-1 drawing in the program's main window, offscreen, and saves a
// picture of the tab after the run, the drawing and a picture of it, into the folder given
// as the first argument. Run it in the run folder (it needs kovex/).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "cad/cad.h"
#include "core/worker.h"
#include "shell/main_window.h"
#include "support/picture_program.h"
#include "widgets/progress_dialog.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"

// Fills the tab's fields through their object names and clicks the draw button, so the run goes
// through the form's own signals. The save dialog's answer is installed before the click, and the
// same path is later reopened to render the second picture. As app.exec() is not called, the loops
// here pump events themselves while the job runs.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = vm_test::start_picture_program(app, argc, argv);

    vm::shell::MainWindow host;
    host.show();
    host.tabs->setCurrentIndex(0);
    QApplication::processEvents();
    // The name must be that of an existing line edit, since the pointer found is used without a
    // check.
    const auto edit = [&](const char *name, const char *text) {
        host.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(QString::fromUtf8(text));
    };
    edit("lineEdit_HT_1", "450");
    edit("lineEdit_HT_2", "450");
    edit("lineEdit_HD", "1200");
    edit("lineEdit_HB", "1500");
    edit("lineEdit_H2", "3000");
    host.findChild<QSpinBox *>(QStringLiteral("spinBox_NP"))->setValue(20);
    host.findChild<QSpinBox *>(QStringLiteral("spinBox_NF"))->setValue(10);
    // NR must equal the number of trays in the opening list below: 3 for "2,10,18". The input
    // check reports a mismatch.
    host.findChild<QSpinBox *>(QStringLiteral("spinBox_NR"))->setValue(3);
    edit("lineEdit_RK_FBU", "2,10,18");
    for (int n = 1; n <= 5; ++n) {
        host.findChild<QComboBox *>(QStringLiteral("comboBox_tubeN%1_DN").arg(n))
            ->setCurrentText(QStringLiteral("50"));
        host.findChild<QLineEdit *>(QStringLiteral("lineEdit_tubeN%1_DO").arg(n))
            ->setText(QStringLiteral("57"));
        host.findChild<QLineEdit *>(QStringLiteral("lineEdit_tubeN%1_Th").arg(n))
            ->setText(QStringLiteral("3.5"));
    }
    edit("lineEdit_Wd1", "150");
    edit("lineEdit_Wd2", "150");
    edit("lineEdit_hw1", "50");
    edit("lineEdit_hw2", "50");
    edit("lineEdit_h01", "40");
    edit("lineEdit_h02", "40");
    edit("lineEdit_cylinder_th", "10");

    const QString path = QDir(out).filePath(QStringLiteral("工艺条件图.dxf"));
    // Answers the draw button's file request at once, so no dialog waits for a user.
    vm::dialogs::set_save_dialog([path](const vm::dialogs::FileRequest &) { return path; });
    auto *board = host.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_messageboard"));
    host.findChild<QPushButton *>(QStringLiteral("pushButton_draw"))->click();
    QElapsedTimer t;
    t.start();
    // A result text alone does not end the wait: with 绘制完成 on the board and one job still running,
    // the loop goes on.
    while ((!board->toPlainText().contains(QStringLiteral("绘制完成")) &&
            !board->toPlainText().contains(QStringLiteral("绘制失败"))) ||
           vm::jobs::running() > 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // After 60 seconds from the click the program gives up with exit code 1, before saving a
        // picture.
        if (t.elapsed() > 60000)
            return 1;
    }
    // The progress dialog closes itself a second after the result.
    while (t.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    host.grab().save(out + QStringLiteral("/tab1_after_run.png"));
    auto cad = vm::cad::Application::attach_or_start();
    // Reading the file back makes the picture show what was saved to disk.
    auto doc = cad->Documents().Open(path);
    vm::cad::save_png(*doc, out + QStringLiteral("/工艺条件图.png"), QSize(1400, 2000));
    cad->Quit();
    // Either result text leads to exit code 0, so the printed board text tells 绘制完成 from 绘制失败.
    std::printf("%s\n", qPrintable(board->toPlainText()));
    return 0;
}
