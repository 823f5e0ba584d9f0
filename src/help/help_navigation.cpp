#include "help_navigation.h"

#include "help_window.h"
#include "shell/core/logging.h"
#include "shell/core/seams.h"

#include <QTimer>
#include <QWidget>

namespace vm::help {

namespace {
vm::log::Logger &module_logger() { return vm::log::Logger::get(QStringLiteral("module")); }
QString error_text(const std::exception &e) { return QString::fromUtf8(e.what()); }
// The help log is set up once per process, on the first request that gets that far.
bool g_logging_ready = false;
}  // namespace

QString tab_help_title(int tab_index)
{
    switch (tab_index) {
    case 0: return QStringLiteral("3.1 工艺条件图概述");
    case 1: return QStringLiteral("4.1 塔板布置图概述");
    case 2: return QStringLiteral("5逐板计算理论板");
    case 3: return QStringLiteral("6图解求理论板");
    case 4: return QStringLiteral("7简洁计算理论板");
    default: return QString();
    }
}

const std::pair<QString, QString> *find_section_document(const DocPaths &doc_paths, const QString &section)
{
    for (const auto &entry : doc_paths.entries())
        if (entry.first.contains(section))
            return &entry;
    return nullptr;
}

const std::pair<QString, QString> *find_help_document(const DocPaths &doc_paths, const QString &target_title)
{
    const QString target = simple_lower(target_title);
    for (const auto &entry : doc_paths.entries()) {
        const QString title = simple_lower(entry.first);
        if (title.contains(target) || target.contains(title))
            return &entry;
    }
    return doc_paths.empty() ? nullptr : &doc_paths.entries().front();
}

HelpLauncher::HelpLauncher(QWidget *main_window, std::function<int()> current_tab)
    : QObject(main_window), m_main_window(main_window), m_current_tab(std::move(current_tab))
{
}

HelpLauncher::~HelpLauncher() { release_window(); }

void HelpLauncher::release_window()
{
    HelpWindow *w = m_help_window;
    m_help_window = nullptr;
    if (w) {
        w->disconnect(this);
        delete w;
    }
}

void HelpLauncher::show_help_window(const QString &target_section, const QString &anchor_id)
{
    try {
        if (!g_logging_ready) {
            // First use of the help browser: its log must work before any window exists.
            setup_logging();
            g_logging_ready = true;
        }
        if (!m_help_window) {
            auto *w = new HelpWindow;
            m_help_window = w;
            w->setWindowModality(Qt::NonModal);
            if (m_main_window) {
                const QRect g = m_main_window->geometry();
                w->move(g.x() + 10, g.y());
            }
            connect(w, &QObject::destroyed, this, [this] { _on_help_window_destroyed(); });
        }
        if (!target_section.isEmpty())
            _navigate_to_specific_section(target_section, anchor_id);
        else
            _navigate_to_help_page(m_current_tab ? m_current_tab() : 0);
        m_help_window->show();
        m_help_window->raise();
        m_help_window->activateWindow();
    } catch (const std::exception &e) {
        vm::dialogs::critical(m_main_window, QStringLiteral("错误"), QStringLiteral("无法打开帮助系统：") + error_text(e));
    } catch (...) {
        vm::dialogs::critical(m_main_window, QStringLiteral("错误"), QStringLiteral("无法打开帮助系统：未知错误"));
    }
}

void HelpLauncher::close_if_visible()
{
    if (m_help_window && m_help_window->isVisible()) {
        m_help_window->close();
        HelpWindow *w = m_help_window;
        m_help_window = nullptr;
        w->disconnect(this);
        w->deleteLater();
    }
}

void HelpLauncher::_on_help_window_destroyed() { m_help_window = nullptr; }

void HelpLauncher::_navigate_to_help_page(int tab_index)
{
    try {
        const QString title = tab_help_title(tab_index);
        if (title.isEmpty() || !m_help_window)
            return;
        if (const QString *path = m_help_window->doc_paths().find(title))
            m_help_window->load_html_file_and_select_tree(*path, title);
        else
            _find_and_load_help_page(title);
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("跳转到帮助页面时出错: ") + error_text(e));
    }
}

void HelpLauncher::_find_and_load_help_page(const QString &target_title)
{
    try {
        if (const auto *entry = find_help_document(m_help_window->doc_paths(), target_title)) {
            const auto [title, path] = *entry;
            m_help_window->load_html_file_and_select_tree(path, title);
        }
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("模糊匹配帮助页面时出错: ") + error_text(e));
    }
}

void HelpLauncher::_navigate_to_specific_section(const QString &section_name, const QString &anchor_id)
{
    try {
        const auto *entry = m_help_window ? find_section_document(m_help_window->doc_paths(), section_name) : nullptr;
        if (!entry) {
            module_logger().warning(QStringLiteral("未找到章节: ") + section_name);
            return;
        }
        const auto [title, path] = *entry;
        m_help_window->load_html_file_and_select_tree(path, title);
        QTimer::singleShot(SCROLL_DELAY_MS, this, [this, anchor_id] {
            if (!m_help_window)
                return;
            if (!anchor_id.isEmpty())
                m_help_window->scroll_to_anchor(anchor_id);
            else
                m_help_window->scroll_to_bottom();
        });
    } catch (const std::exception &e) {
        module_logger().error(QStringLiteral("导航到特定章节时出错: ") + error_text(e));
    }
}

}  // namespace vm::help
