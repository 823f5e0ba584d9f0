/*
 * Opens the help window at the page that suits the current tab or a named section.
 * serve_help_request() is the entry point: it prepares the log, creates or reuses the window,
 * picks one of the two navigation routes and brings the window to the front. The tab route looks
 * up a fixed title exactly and falls back to a loose match; the section route also scrolls once
 * the page has had time to load. Standard exceptions during navigation are logged, so the window
 * is still shown.
 */
#include "help/help_navigation.h"

#include "core/logging.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

namespace vm::help {

namespace {
vm::log::Logger &module_logger() { return vm::log::Logger::get(QStringLiteral("module")); }
QString error_text(const std::exception &e) { return QString::fromUtf8(e.what()); }
// The help log is set up once per process, on the first request that gets that far.
bool g_logging_ready = false;
}  // namespace

// Any index outside 0 to 4, such as the -1 of an empty QTabWidget, gives an empty title, on which
// navigate_to_help_page() loads nothing.
QString tab_help_title(int tab_index)
{
    switch (tab_index) {
    case 0:
        return QStringLiteral("3.1 工艺条件图概述");
    case 1:
        return QStringLiteral("4.1 塔板布置图概述");
    case 2:
        return QStringLiteral("5逐板计算理论板");
    case 3:
        return QStringLiteral("6图解求理论板");
    case 4:
        return QStringLiteral("7简洁计算理论板");
    default:
        return QString();
    }
}

// Case-sensitive, and the title must contain the section name, not the reverse. The pointer refers
// into doc_paths and holds only while no title is added.
const std::pair<QString, QString> *find_section_document(const DocPaths &doc_paths,
                                                         const QString &section)
{
    for (const auto &entry : doc_paths.entries())
        if (entry.first.contains(section))
            return &entry;
    return nullptr;
}

// Accepts containment in either direction, ignoring case. With no match it falls back to the first
// page, so null means that there are no pages at all.
const std::pair<QString, QString> *find_help_document(const DocPaths &doc_paths,
                                                      const QString &target_title)
{
    const QString target = simple_lower(target_title);
    for (const auto &entry : doc_paths.entries()) {
        const QString title = simple_lower(entry.first);
        if (title.contains(target) || target.contains(title))
            return &entry;
    }
    return doc_paths.empty() ? nullptr : &doc_paths.entries().front();
}

void navigate_to_help_page(HelpWindow &window, int tab_index)
{
    try {
        const QString title = tab_help_title(tab_index);
        if (title.isEmpty())
            return;
        if (const QString *path = window.doc_paths().find(title))
            window.load_html_file_and_select_tree(*path, title);
        else
            find_and_load_help_page(window, title);
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("跳转到帮助页面时出错: ") + error_text(e));
    }
}

void find_and_load_help_page(HelpWindow &window, const QString &target_title)
{
    try {
        if (const auto *entry = find_help_document(window.doc_paths(), target_title)) {
            // Copies both strings, so they do not depend on the entry while the page loads.
            const auto [title, path] = *entry;
            window.load_html_file_and_select_tree(path, title);
        }
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("模糊匹配帮助页面时出错: ") + error_text(e));
    }
}

void navigate_to_specific_section(HelpWindow &window, const QString &section_name,
                                  const QString &anchor_id)
{
    try {
        const auto *entry = find_section_document(window.doc_paths(), section_name);
        if (!entry) {
            module_logger().warning(QStringLiteral("未找到章节: ") + section_name);
            return;
        }
        const auto [title, path] = *entry;
        window.load_html_file_and_select_tree(path, title);
        // Give the page time to render; the timer dies with the window.
        QPointer<HelpWindow> target(&window);
        QTimer::singleShot(SCROLL_DELAY_MS, &window, [target, anchor_id] {
            if (!target)
                return;
            if (!anchor_id.isEmpty())
                target->scroll_to_anchor(anchor_id);
            else
                target->scroll_to_bottom();
        });
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("导航到特定章节时出错: ") + error_text(e));
    }
}

void serve_help_request(const Request &request, QPointer<QWidget> &window)
{
    // The flag is set only after setup_logging() returns. If that throws, no window is created and
    // the next request tries again.
    if (!g_logging_ready) {
        // First use of the help browser: its log must work before any window exists.
        setup_logging();
        g_logging_ready = true;
    }
    // The QPointer turns null when the window is destroyed, so a later request builds a new one.
    auto *help = qobject_cast<HelpWindow *>(window.data());
    if (!help) {
        help = new HelpWindow;
        help->setWindowModality(Qt::NonModal);
        if (request.main_window) {
            const QRect g = request.main_window->geometry();
            help->move(g.x() + 10, g.y());
        }
        window = help;
    }
    // A named section takes precedence over the current tab; without a tab widget, tab 0 is
    // assumed.
    if (!request.target_section.isEmpty())
        navigate_to_specific_section(*help, request.target_section, request.anchor_id);
    else
        navigate_to_help_page(*help, request.tabs ? request.tabs->currentIndex() : 0);
    help->show();
    help->raise();
    help->activateWindow();
}

}  // namespace vm::help
