#pragma once
// Where the tab windows, the help browser and the update check join the shell. Each
// later component replaces one function body here.
#include "widgets/help_hook.h"

#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace vm::shell {

class MainWindow;

// One tab: the window that carries it (kept for the main window's lifetime, never shown
// itself) and the widget that becomes the tab page.
struct TabPage {
    std::unique_ptr<QWidget> window;   // may have the main window as parent
    QWidget *page = nullptr;           // reparented into the main window's tabs
    QTabWidget *inner_tabs = nullptr;  // tab 1: the form's page widget, restyled on change
};

using TabFactory = std::function<TabPage(MainWindow *main_window)>;
using TabFactories = std::array<TabFactory, 5>;

// Tab 1 "板式塔工艺条件图". Throws vm::ExitRequest(1) when the form cannot be initialised.
TabPage make_condition_diagram_page(MainWindow *main_window);
// Tab 2 "板式塔塔板布置图".
TabPage make_tray_layout_page(MainWindow *main_window);
// Tab 3 "逐板计算理论板".
TabPage make_plate_by_plate_page(MainWindow *main_window);
// Tab 4 "图解求理论板".
TabPage make_graphical_stages_page(MainWindow *main_window);
// Tab 5 "简洁计算理论板".
TabPage make_shortcut_page(MainWindow *main_window);

TabFactories default_tab_factories();

// The help browser's opener: the help plugin beside the program, loaded on first use.
help::Opener help_opener();

}  // namespace vm::shell
