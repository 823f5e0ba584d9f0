// Renders tab 2 as the main window shows it and saves one picture per page, plus the
// two picture choosers opened, into the folder given as the first argument.
//   tab2_screenshots <folder> filled   a tray with a check report
//   tab2_screenshots <folder> drawn    a tray after a drawing job (run from the run folder;
//                                    the drawing goes to <folder>/tab2_drawn.dxf)
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QAbstractItemView>
#include <QPainter>
#include <QSvgRenderer>

#include "core/worker.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "shell/main_window.h"
#include "support/picture_program.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = vm_test::start_picture_program(app, argc, argv);

    vm::shell::MainWindow host;  // the program's main window with its real tab pages
    host.show();
    host.tabs->setCurrentIndex(1);
    QApplication::processEvents();

    auto &ui = static_cast<vm::tab2::tbMainWindow *>(host.tab_windows[1].window.get())->ui;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("drawn")) {
        ui.tb_lineEdit_Wd->setText(QStringLiteral("120"));
        ui.tb_lineEdit_hole_d0->setText(QStringLiteral("5"));
        ui.tb_lineEdit_yly_frt_Ws->setText(QStringLiteral("70"));
        ui.tb_lineEdit_Wc->setText(QStringLiteral("50"));
        ui.tb_lineEdit_hole_dstnce->setText(QStringLiteral("15"));
        ui.tb_comboBox_taban_fenkuai->setCurrentText(QStringLiteral("4"));
        const QString drawing = QDir(out).absoluteFilePath(QStringLiteral("tab2_drawn.dxf"));
        vm::dialogs::set_save_dialog(
            [drawing](const vm::dialogs::FileRequest &) { return drawing; });
        ui.tb_pushButton_draw->click();
        while (vm::jobs::running() > 0 || !ui.tb_pushButton_draw->isEnabled())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 40; ++i) {  // the progress dialog closes a second later
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
    } else if (!mode.isEmpty()) {  // a filled-in tray with a check report
        ui.tb_lineEdit_Wd->setText(QStringLiteral("120"));
        ui.tb_lineEdit_hole_d0->setText(QStringLiteral("5"));
        ui.tb_lineEdit_yly_frt_Ws->setText(QStringLiteral("70"));
        ui.tb_lineEdit_Wc->setText(QStringLiteral("abc"));
        vm::tab2::tb_check_data(ui);
    }
    for (int i = 0; i < 5; ++i) {
        ui.tb_tabWidget->setCurrentIndex(i);
        QApplication::processEvents();
        host.grab().save(out + QStringLiteral("/tab2_page%1.png").arg(i + 1));
    }
    const auto popup = [&](QComboBox *box, int page, const QString &name) {
        ui.tb_tabWidget->setCurrentIndex(page);
        QApplication::processEvents();
        box->showPopup();
        QApplication::processEvents();
        box->view()->window()->grab().save(out + QLatin1Char('/') + name);
        box->hidePopup();
    };
    popup(ui.tb_comboBox_hole_layout, 1, QStringLiteral("tab2_hole_layout_popup.png"));
    popup(ui.tb_comboBox_yxckp_ab, 4, QStringLiteral("tab2_row_offset_popup.png"));

    // The sixteen zone pictures: one row per division, columns ylq, kkq, adq, wxq.
    using P = vm::PicManager;
    const QString sheet[4][4] = {{P::tb_ylq_1, P::tb_kkq_1, P::tb_adq_1, P::tb_wxq_1},
                                 {P::tb_ylq_3, P::tb_kkq_3, P::tb_adq_3, P::tb_wxq_3},
                                 {P::tb_ylq_4, P::tb_kkq_4, P::tb_adq_4, P::tb_wxq_4},
                                 {P::tb_ylq_5, P::tb_kkq_5, P::tb_adq_5, P::tb_wxq_5}};
    QImage img(4 * 320, 4 * 320, QImage::Format_ARGB32);
    img.fill(QColor(240, 240, 240));
    QPainter painter(&img);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            QSvgRenderer svg(sheet[r][c]);
            svg.render(&painter, QRectF(c * 320 + 3, r * 320 + 3, 314, 314));
        }
    painter.end();
    img.save(out + QStringLiteral("/tab2_zone_pictures.png"));
    return 0;
}
