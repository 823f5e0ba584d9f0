// Not a test: saves pictures of tab 4's data windows over the main window for a look, into
// the folder given as the first argument (run in the program's run folder, under a real or
// virtual display): the chooser alone and on the screen, the import window, the import
// window with its arrangement list open, and tab 4 with the filled table.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QThread>

#include "UI/vle_import_ui.h"
#include "shell/main_window.h"
#include "support/picture_program.h"
#include "tab4_graphical/tab4_window.h"
#include "tab4_graphical/tab4_vle_windows.h"
#include "ui_fig_stage_ui.h"
#include "widgets/resources_manager.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = vm_test::start_picture_program(app, argc, argv);

    vm::shell::MainWindow main;
    main.move(0, 0);
    main.show();
    main.tabs->setCurrentIndex(3);
    auto *fig = dynamic_cast<vm::tab4::FigMainWindow *>(main.tab_windows[3].window.get());
    auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
    };
    auto screen = [&](const QString &name) {
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + u'/' + name);
    };

    fig->ui->fig_pushButton_choose_crt_vle->click();
    auto *chooser =
        static_cast<vm::tab4::VLESystemSelectWindow *>(fig->vle_system_select_window.data());
    chooser->combobox_system->setCurrentText(QStringLiteral("苯氯苯"));
    screen(QStringLiteral("vle_chooser_screen.png"));  // where it first shows: over the main window
    chooser->grab().save(out + QStringLiteral("/vle_chooser.png"));
    chooser->pushbutton_confirm->click();
    settle();
    main.grab().save(out + QStringLiteral("/vle_table_filled.png"));

    fig->ui->fig_pushButton_upld_vle_by_xlsx->click();
    auto *importer = static_cast<vm::tab4::VLEImportWindow *>(fig->vle_import_window.data());
    settle();
    importer->grab().save(out + QStringLiteral("/vle_import.png"));
    QComboBox *box = importer->ui->combobox_data_arrangement;
    screen(QStringLiteral("vle_import_screen.png"));
    box->showPopup();
    settle();
    box->view()->window()->grab().save(out + QStringLiteral("/vle_import_list.png"));
    screen(QStringLiteral("vle_import_list_screen.png"));
    box->hidePopup();
    return 0;
}
