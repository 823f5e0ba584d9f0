#pragma once
// Where a navigation of the help view goes: the view itself, the desktop browser,
// or the help window's own loader. Plain code, so tests drive it without a web view.
#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>

namespace vm::help {

// What the page, the router and the script bridge need of the help window.
class HelpHost {
public:
    virtual ~HelpHost() = default;
    virtual const QHash<QString, QString> &search_result_paths() const = 0;
    // Opens a page that a link or a result click asked for, with a history entry.
    virtual void open_linked_page(const QString &file_path) = 0;
};

class LinkRouter {
public:
    using ExternalOpener = std::function<bool(const QUrl &)>;
    // Without an opener the desktop's default handler (vm::desktop::open_url) is used.
    explicit LinkRouter(ExternalOpener opener = {});

    void setHelpWindow(HelpHost *help_window) { m_help_window = help_window; }
    HelpHost *help_window() const { return m_help_window; }

    // True lets the view navigate itself, false refuses. `user_click_in_main_frame`
    // tells a followed link of the shown page from script, redirect or sub-frame loads.
    bool accept_navigation_request(const QUrl &url, bool user_click_in_main_frame);

    bool _handle_external_link(const QUrl &url, bool user_click_in_main_frame);
    bool _handle_file_link(const QUrl &url);
    bool _handle_data_link(const QUrl &url);
    bool _handle_other_links(const QUrl &url);
    bool _is_search_result_link(const QUrl &url) const;
    bool _handle_search_result_link(const QUrl &url);

private:
    ExternalOpener m_opener;
    HelpHost *m_help_window = nullptr;
};

// True for addresses that stay on this machine (loopback hosts, local schemes).
bool is_local_request(const QUrl &url);

}  // namespace vm::help
