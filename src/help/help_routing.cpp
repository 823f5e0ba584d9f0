/*
 * Decides for each navigation of the help view whether the view carries it out itself (true) or is
 * refused (false). accept_navigation_request picks a handler by scheme, and a handler that refuses
 * a local page has first passed it to the help window through open_linked_page. That needs
 * setHelpWindow to have been called; with no window set, links other than http and https go to the
 * view. is_local_request is independent of the router and judges a URL by scheme and host alone.
 */
#include "help/help_routing.h"

#include "help/help_content.h"
#include "core/logging.h"
#include "widgets/seams.h"
#include "core/textnum.h"

#include <QFileInfo>
#include <QHostAddress>

namespace vm::help {

LinkRouter::LinkRouter(ExternalOpener opener) : m_opener(std::move(opener)) {}

bool LinkRouter::accept_navigation_request(const QUrl &url, bool user_click_in_main_frame)
{
    logger().debug(QStringLiteral("导航请求: ") + url.toString());
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return _handle_external_link(url, user_click_in_main_frame);
    if (scheme == QLatin1String("file"))
        return _handle_file_link(url);
    if (scheme == QLatin1String("data"))
        return _handle_data_link(url);
    return _handle_other_links(url);
}

bool LinkRouter::_handle_external_link(const QUrl &url, bool user_click_in_main_frame)
{
    // Only a link the user follows leaves for the desktop browser; the view itself
    // never goes to the web.
    if (user_click_in_main_frame) {
        if (m_opener)
            m_opener(url);
        else
            vm::desktop::open_url(url);
    }
    return false;
}

bool LinkRouter::_handle_file_link(const QUrl &url)
{
    const QString file_path = url.toLocalFile();
    if (_is_search_result_link(url))
        return _handle_search_result_link(url);
    if (m_help_window && !file_path.isEmpty() && QFileInfo::exists(file_path) &&
        file_path.endsWith(QLatin1String(".html"))) {
        // The window opens the page, so the view is refused; true here would make it navigate as
        // well.
        m_help_window->open_linked_page(file_path);
        return false;
    }
    return true;
}

bool LinkRouter::_handle_data_link(const QUrl &) { return true; }

bool LinkRouter::_handle_other_links(const QUrl &url)
{
    const QString url_string = url.toString();
    if (m_help_window) {
        const auto &paths = m_help_window->search_result_paths();
        // The whole URL text is the key here, so an address counts as a result on an exact match
        // alone.
        auto it = paths.constFind(url_string);
        if (it != paths.constEnd()) {
            m_help_window->open_linked_page(*it);
            return false;
        }
    }
    return true;
}

bool LinkRouter::_is_search_result_link(const QUrl &url) const
{
    return m_help_window && url.toString().contains(QLatin1String("search_result_"));
}

bool LinkRouter::_handle_search_result_link(const QUrl &url)
{
    const QString url_string = url.toString();
    const QString marker = QStringLiteral("search_result_");
    const qsizetype at = url_string.lastIndexOf(marker);
    QString index_str = at < 0 ? url_string : url_string.mid(at + marker.size());
    const qsizetype slash = index_str.indexOf(u'/');
    if (slash >= 0)
        index_str = index_str.left(slash);
    if (!vm::is_int(index_str)) {
        logger().error(
            QStringLiteral("解析搜索结果索引失败: invalid literal for int() with base 10: '") +
            index_str + QStringLiteral("'"));
        return true;
    }
    const QString key = search_result_key(vm::to_int(index_str));
    if (m_help_window) {
        const auto &paths = m_help_window->search_result_paths();
        auto it = paths.constFind(key);
        if (it != paths.constEnd()) {
            m_help_window->open_linked_page(*it);
            return false;
        }
    }
    return true;
}

bool is_local_request(const QUrl &url)
{
    const QString scheme = url.scheme();
    static const QStringList network = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ws"), QStringLiteral("wss"),
                                        QStringLiteral("ftp")};
    // QUrl holds schemes in lower case, so an exact comparison is enough.
    if (!network.contains(scheme))
        return true;
    QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.isLoopback();
}

}  // namespace vm::help
