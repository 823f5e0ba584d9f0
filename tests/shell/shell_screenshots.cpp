// Saves pictures of what a new user meets first into the folder given as the first
// argument: a save dialog, a message box and a line edit's menu (Qt's own texts), tab 1's
// tray-size page, tab 5 after a check clicked right after typing, and the chart with its
// point near each edge. Run it under xvfb-run in the run folder (build/run).
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "UI/idrt_way_caltheoN_form.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "shell/main_window.h"
#include "support/picture_program.h"
#include "shell/qt_translations.h"
#include "tab5_shortcut/tab5_window.h"

namespace {

QString out_dir;

void save(QWidget *w, const QString &name)
{
    QApplication::processEvents();
    w->grab().save(out_dir + QLatin1Char('/') + name);
}

// Grabs the modal window that opens next, then closes it.
void grab_next_modal(const QString &name)
{
    QTimer::singleShot(600, [name] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        save(modal, name);
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
    });
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vm::shell::install_qt_translations(app);
    out_dir = vm_test::start_picture_program(app, argc, argv);
    vm::PicManager::init_resources();

    vm::shell::MainWindow host;
    host.setWindowTitle(QStringLiteral("Velmora"));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    // Tab 1, page "塔板尺寸".
    host.tabs->setCurrentIndex(0);
    host.tab_windows[0].inner_tabs->setCurrentIndex(2);
    QTest::qWait(200);
    save(&host, QStringLiteral("tab1_tray_sizes.png"));

    // Qt's own dialogs and menus.
    grab_next_modal(QStringLiteral("save_dialog.png"));
    vm::dialogs::save_file_name(&host, QStringLiteral("选择文件保存位置"),
                                QStringLiteral("简洁法计算过程.docx"),
                                QStringLiteral("WORD文档 (*.docx)"));
    grab_next_modal(QStringLiteral("message_box.png"));
    vm::dialogs::question(&host, QStringLiteral("Velmora"), QStringLiteral("保存当前结果吗？"),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);

    // Tab 5: type the inputs and click "检查数据" at once, within the debounce.
    host.tabs->setCurrentIndex(4);
    QTest::qWait(200);
    auto *tab5 = static_cast<vm::tab5::IntegratedMainWindow *>(host.tab_windows[4].window.get());
    auto &ui = *tab5->ui;
    const std::pair<QLineEdit *, const char *> inputs[] = {
        {ui.idc_lineEdit_XF_LK, "0.5"},   {ui.idc_lineEdit_XD_LK, "0.95"},
        {ui.idc_lineEdit_XW_LK, "0.05"},  {ui.idc_lineEdit_q, "1"},
        {ui.idc_lineEdit_rvsrmin, "1.5"}, {ui.idc_lineEdit_alpha, "2.5"}};
    for (const auto &[edit, text] : inputs)
        QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::mouseClick(ui.idc_pushButton_check, Qt::LeftButton);
    save(&host, QStringLiteral("tab5_immediate_check.png"));

    QMenu *menu = ui.idc_lineEdit_XF_LK->createStandardContextMenu();
    menu->popup(ui.idc_lineEdit_XF_LK->mapToGlobal(QPoint(10, 10)));
    QTest::qWait(200);
    save(menu, QStringLiteral("line_edit_menu.png"));
    menu->close();
    delete menu;

    // The chart's point near each edge and corner.
    const struct {
        const char *name;
        double x, y;
    } points[] = {{"right", 0.95, 0.3},      {"top", 0.3, 0.97},
                  {"top_right", 0.98, 0.98}, {"left", 0.011, 0.3},
                  {"bottom", 0.3, 0.011},    {"bottom_left", 0.011, 0.011},
                  {"middle", 0.2, 0.45},     {"off_view_left", 0.005, 0.3}};
    for (const auto &p : points) {
        tab5->jililan_widget->mark_point(p.x, p.y);
        save(tab5->jililan_widget, QStringLiteral("chart_%1.png").arg(QLatin1String(p.name)));
    }
    return 0;
}
