/*
 * Builds the windows behind the main window's tabs, one factory function per tab. Each factory
 * creates a window, hands its ownership to the returned TabPage and picks out the inner widget
 * that becomes the visible page. The default list fixes which factory serves which tab.
 */
#include "shell/tab_pages.h"

#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_form.h"
#include "shell/main_window.h"
#include "tab3_plate_by_plate/tab3_window.h"
#include "tab4_graphical/tab4_colors.h"
#include "tab4_graphical/tab4_window.h"
#include "tab5_shortcut/tab5_window.h"
#include "ui_fig_stage_ui.h"
#include "ui_theo_stage_ui.h"
#include "tab2_tray_layout/tab2_window.h"
#include "shell/help_loader.h"

#include <QMainWindow>

namespace vm::shell {

TabPage make_condition_diagram_page(MainWindow *)
{
    TabPage p;
    auto *window = new QMainWindow;
    // Ownership is taken before the form is set up and bound, so an exception from those steps
    // destroys the window instead of leaking it.
    p.window.reset(window);
    vm::tab1::Tab1Form *ui = vm::tab1::Tab1Form::setup_on(window);
    tab1::init_main_ui(*ui);
    tab1::bind_control(*ui);
    p.page = ui->centralwidget;
    // The other four factories leave inner_tabs null, so its users must test it.
    p.inner_tabs = ui->tabWidget;
    return p;
}

TabPage make_tray_layout_page(MainWindow *main_window)
{
    TabPage p;
    auto *window = new vm::tab2::tbMainWindow(main_window);
    p.window.reset(window);
    p.page = window->ui.centralwidget;
    return p;
}

TabPage make_plate_by_plate_page(MainWindow *)
{
    TabPage p;
    auto *window = new vm::tab3::caltnMainWindow;
    p.window.reset(window);
    p.page = window->ui->centralwidget;
    return p;
}

TabPage make_graphical_stages_page(MainWindow *)
{
    TabPage p;
    vm::tab4::fig_color_manager();
    auto *window = new vm::tab4::FigMainWindow;
    p.window.reset(window);
    p.page = window->ui->centralwidget;
    return p;
}

TabPage make_shortcut_page(MainWindow *main_window)
{
    TabPage p;
    auto *window = new vm::tab5::IntegratedMainWindow(main_window);
    p.page = window->central_widget;
    p.window.reset(window);
    return p;
}

TabFactories default_tab_factories()
{
    // Position is the tab index, in the order MainWindow::tab_windows documents; reordering here
    // also means reordering the size tables there.
    return {make_condition_diagram_page, make_tray_layout_page, make_plate_by_plate_page,
            make_graphical_stages_page, make_shortcut_page};
}

help::Opener help_opener() { return plugin_help_opener(); }

}  // namespace vm::shell
