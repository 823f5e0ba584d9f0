// Not a test: saves pictures of tab 4's data windows for a look, into the folder given as
// the first argument (run in the program's run folder, under a real or virtual display):
// the chooser, the import window, the import window with its arrangement list open, and
// the filled table behind them.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QThread>

#include "UI/vle_import_ui.h"
#include "vle_host.h"
#include "widgets/resources_manager.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QFont f(vm::FontManager::get_font_family(QStringLiteral("b")));
    f.setPointSize(9);
    app.setFont(f);

    vm_test::VleHost host;
    host.resize(900, 300);
    host.move(0, 0);
    host.show();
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

    host.choose->click();
    auto *chooser = static_cast<vm::stages::VLESystemSelectWindow *>(host.chooser);
    chooser->move(200, 60);
    chooser->combobox_system->setCurrentText(QStringLiteral("苯氯苯"));
    settle();
    chooser->grab().save(out + QStringLiteral("/vle_chooser.png"));
    chooser->pushbutton_confirm->click();
    settle();
    host.grab().save(out + QStringLiteral("/vle_table_filled.png"));

    host.upload->click();
    auto *importer = static_cast<vm::stages::VLEImportWindow *>(host.importer);
    importer->move(200, 60);
    settle();
    importer->grab().save(out + QStringLiteral("/vle_import.png"));
    QComboBox *box = importer->ui->combobox_data_arrangement;
    box->showPopup();
    settle();
    box->view()->window()->grab().save(out + QStringLiteral("/vle_import_list.png"));
    screen(QStringLiteral("vle_import_list_screen.png"));
    box->hidePopup();
    return 0;
}
