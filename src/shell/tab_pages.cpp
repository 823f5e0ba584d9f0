#include "shell/tab_pages.h"

#include "help/help_navigation.h"

#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace vm::shell {

namespace {
// A stand-in page until the tab's own window is built in.
TabPage placeholder(const QString &title)
{
    TabPage p;
    auto *window = new QMainWindow;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title + QStringLiteral("\n\n此页面正在建设中"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #777777; font-size: 14px;"));
    layout->addWidget(label);
    window->setCentralWidget(page);
    p.window.reset(window);
    p.page = page;
    return p;
}
}  // namespace

TabPage make_condition_diagram_page(MainWindow *)
{
    return placeholder(QStringLiteral("板式塔工艺条件图"));
}

TabPage make_tray_layout_page(MainWindow *)
{
    return placeholder(QStringLiteral("板式塔塔板布置图"));
}

TabPage make_plate_by_plate_page(MainWindow *)
{
    return placeholder(QStringLiteral("逐板计算理论板"));
}

TabPage make_graphical_stages_page(MainWindow *)
{
    return placeholder(QStringLiteral("图解求理论板"));
}

TabPage make_shortcut_page(MainWindow *)
{
    return placeholder(QStringLiteral("简洁计算理论板"));
}

TabFactories default_tab_factories()
{
    return {make_condition_diagram_page, make_tray_layout_page, make_plate_by_plate_page,
            make_graphical_stages_page, make_shortcut_page};
}

help::Opener help_opener()
{
    return &vm::help::serve_help_request;
}

std::function<bool()> update_check()
{
    return {};
}

}  // namespace vm::shell
