#pragma once
// The application's main window: the five tools as tab pages, each tab with its own
// window size, and the help button in the corner of the tab bar.
#include "widgets/help_hook.h"
#include "shell/tab_pages.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <array>

class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vm::shell {

class MainWindow : public QMainWindow, public HelpHost {
    Q_OBJECT
public:
    // Builds every tab window; not shown yet. A failing tab factory's exception goes to the caller.
    explicit MainWindow(const TabFactories &factories = default_tab_factories());
    ~MainWindow() override;

    void show_help_window(const QString &target_section = QString(),
                          const QString &anchor_id = QString()) override;
    // Replaces the help browser's opener (the default comes from tab_pages).
    void set_help_opener(help::Opener opener) { m_help_opener = std::move(opener); }

    void on_tab_changed(int idx);
    void update_tab_font();
    void update_tabwidget_font();

    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *help_button = nullptr;
    QPointer<QWidget> help_window;  // cleared when the help window is destroyed
    // The tab windows by tab index: main_draw_window, tb_window, caltn_window, the tab-4
    // window, jjl_window.
    std::array<TabPage, 5> tab_windows;

    static constexpr std::array<QSize, 5> page_sizes = {
        QSize(850, 850), QSize(790, 780), QSize(631, 400), QSize(631, 542), QSize(1050, 500)};
    static constexpr std::array<QSize, 5> page_min_sizes = {
        QSize(850, 800), QSize(790, 760), QSize(631, 400), QSize(610, 520), QSize(1050, 500)};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void create_help_button();
    // The width of the tab bar with every label whole (the selected one in its larger font)
    // and the help button beside it; the window is never narrower, or the bar would scroll
    // and cut the last labels.
    int tab_row_width() const;
    QSize fitted(QSize size) const;
    help::Opener m_help_opener;
};

}  // namespace vm::shell
