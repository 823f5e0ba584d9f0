/*
 * Hosts five tool pages in a tab widget, with a help button in the corner of the tab row.
 * Switching tabs applies that page's preferred and minimum size, widened where the tab row needs
 * more room. Help requests go through an opener that receives this window's help_window pointer,
 * and the window held there is deleted here, on close or destruction. Closing also shuts progress
 * dialogs and asks workers to stop.
 */
#include "shell/main_window.h"

#include "core/guard.h"
#include "core/logging.h"
#include "widgets/combo_popups.h"
#include "widgets/progress_dialog.h"
#include "widgets/seams.h"
#include "core/worker.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace vm::shell {

namespace {
// The position is the tab index, shared with the factories, tab_windows and the page sizes.
const char *const kTitles[5] = {"板式塔工艺条件图", "板式塔塔板布置图", "逐板计算理论板",
                                "图解求理论板", "简洁计算理论板"};
constexpr int kNoLimit = 16777215;

// The report of a slot's boundary (vm::guarded): a failure ends this call only and is logged.
void log_handler_failure(const QString &why)
{
    log::Logger::get(QStringLiteral("module"))
        .error(QStringLiteral("主窗口：界面操作出错: ") + why);
}
}  // namespace

MainWindow::MainWindow(const TabFactories &factories)
    : QMainWindow(nullptr), m_help_opener(help_opener())
{
    central_widget = new QWidget(this);
    setCentralWidget(central_widget);
    main_layout = new QVBoxLayout(central_widget);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    tabs = new QTabWidget(this);
    // Needs tabs to exist, since the button goes into its corner.
    create_help_button();
    main_layout->addWidget(tabs);

    // The forms set fonts on their combo boxes as they are built; the popups wait for first use.
    const DeferredComboPopups popups_on_first_use;
    for (int i = 0; i < 5; ++i) {
        tab_windows[i] = factories[i](this);
        // A throw here leaves the constructor, so ~MainWindow() does not run; the base class
        // destroys the children built so far.
        if (!tab_windows[i].page)
            throw std::runtime_error("tab page missing");
        tabs->addTab(tab_windows[i].page, QString::fromUtf8(kTitles[i]));
    }
    tabs->setCurrentIndex(0);

    // The tab bar's style sheet first: the labels' fonts set the width the window needs.
    update_tab_font();
    // The tab signal is connected only below, so the first page's size is applied by hand.
    resize(fitted(page_sizes[0]));
    setMinimumSize(fitted(page_min_sizes[0]));
    connect(tabs, &QTabWidget::currentChanged, this,
            [this](int idx) { vm::guarded([&] { on_tab_changed(idx); }, log_handler_failure); });
    if (QTabWidget *inner = tab_windows[0].inner_tabs)
        connect(inner, &QTabWidget::currentChanged, this,
                [this] { vm::guarded([this] { update_tabwidget_font(); }, log_handler_failure); });
    update_tabwidget_font();
}

// The pointer reads null once the window has been destroyed elsewhere, and deleting null does
// nothing.
MainWindow::~MainWindow() { delete help_window.data(); }

void MainWindow::create_help_button()
{
    help_button = new QPushButton(QStringLiteral("❓ 帮助"), this);
    help_button->setToolTip(QStringLiteral("打开帮助系统"));
    help_button->setFixedSize(70, 25);
    // The lambda drops the checked flag that clicked carries, so the default section and anchor
    // apply.
    connect(help_button, &QPushButton::clicked, this, [this] { show_help_window(); });
    help_button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #f0f0f0; border: 1px solid #c0c0c0; border-radius: 3px; "
        "padding: 2px 5px; font-size: 12px; font-weight: bold; margin: 0px; }"
        "QPushButton:hover { background-color: #e0e0e0; border: 1px solid #a0a0a0; }"
        "QPushButton:pressed { background-color: #d0d0d0; }"));
    tabs->tabBar()->setExpanding(false);
    auto *help_container = new QWidget;
    auto *help_layout = new QHBoxLayout(help_container);
    help_layout->setContentsMargins(0, 0, 5, 0);
    help_layout->addStretch();
    help_layout->addWidget(help_button);
    tabs->setCornerWidget(help_container, Qt::TopRightCorner);
}

void MainWindow::on_tab_changed(int idx)
{
    // Qt reports -1 when no tab is current, which must not index the size tables.
    if (idx < 0 || idx >= 5)
        return;
    // The style comes before fitted(), which measures the tab bar.
    update_tab_font();
    const QSize size = fitted(page_sizes[idx]);
    setMinimumSize(fitted(page_min_sizes[idx]));
    if (idx == 4) {
        setFixedSize(size);
    } else {
        // Tab 4's setFixedSize() sets minimum and maximum alike. The minimum was replaced above;
        // the maximum has to be lifted before resize(), or the new size would be clamped to the
        // one left from tab 4.
        setMaximumSize(kNoLimit, kNoLimit);
        resize(size);
    }
}

int MainWindow::tab_row_width() const
{
    // The corner widget sits beside the tabs, so its width adds to theirs.
    const QWidget *corner = tabs->cornerWidget(Qt::TopRightCorner);
    return tabs->tabBar()->sizeHint().width() + (corner ? corner->sizeHint().width() : 0);
}

// Takes the larger value per dimension: 800x600 with a tab row 950 wide gives 950x600. The 0
// leaves the height alone.
QSize MainWindow::fitted(QSize size) const { return size.expandedTo(QSize(tab_row_width(), 0)); }

void MainWindow::update_tab_font()
{
    tabs->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { font-size: 12px; font-weight: bold;  min-height: 35px;}"
                       "QTabBar::tab:selected { font-size: 14px; font-weight: bold; }"));
}

void MainWindow::update_tabwidget_font()
{
    if (QTabWidget *inner = tab_windows[0].inner_tabs)
        inner->tabBar()->setStyleSheet(
            QStringLiteral("QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
                           "QTabBar::tab:selected { font-size: 13px; font-weight: bold; }"));
}

void MainWindow::show_help_window(const QString &target_section, const QString &anchor_id)
{
    // The boundary is here rather than in the button's connection, so direct callers are covered
    // too, and a failure is shown in a dialog.
    vm::guarded(
        [&] {
            if (!m_help_opener)
                throw std::runtime_error("帮助系统不可用");
            // help_window is passed by reference, so the opener can store a new window in it or
            // reuse the present one.
            m_help_opener(help::Request{this, tabs, target_section, anchor_id}, help_window);
        },
        [this](const QString &why) {
            dialogs::critical(this, QStringLiteral("错误"),
                              QStringLiteral("无法打开帮助系统：") + why);
        });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A hidden help window is left to the destructor. If close() already destroys the visible one,
    // the pointer is null and the delete has no effect.
    if (help_window && help_window->isVisible()) {
        help_window->close();
        delete help_window.data();  // the member lets go of it, as its owner
        help_window = nullptr;
    }
    // Every drawing job's dialog, tab 2's too: a dialog left open would keep the program running.
    ProgressDialog::close_all();
    // Running workers are asked to stop; start-up waits for them after the event loop.
    jobs::request_stop_all();
    // The close goes ahead even if workers are still finishing.
    event->accept();
}

}  // namespace vm::shell
