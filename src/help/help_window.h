#pragma once
// The help browser window: contents tree, page view with history, search, and the
// script bridge of the results page. The decisions live in help_content/help_routing;
// this layer builds the widgets and hands pages to the web view.
#include "help/help_content.h"
#include "help/help_routing.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QWebEnginePage>
#include <memory>

class QAction;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWebChannel;
class QWebEngineView;

namespace vm::log {
class Logger;
}

namespace vm::help {

// Chromium switches for the help view: no background traffic of its own, no GPU on
// the offscreen platform, no sandbox only when running as root. Must run before the
// first web view exists; later calls do nothing.
void prepare_web_engine();
QByteArray web_engine_flags();

class JavaScriptBridge : public QObject {
    Q_OBJECT
public:
    explicit JavaScriptBridge(HelpHost *help_window);
    HelpHost *help_window() const { return m_help_window; }

public slots:
    void loadSearchResult(int index);

private:
    HelpHost *m_help_window;
};

class CustomWebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CustomWebEnginePage(QObject *parent = nullptr);
    void setHelpWindow(HelpHost *help_window) { m_router.setHelpWindow(help_window); }
    HelpHost *help_window() const { return m_router.help_window(); }

    // The view reports mouse clicks and keys of the user. A link counts as followed
    // by the user only shortly after such input; a script cannot fake it.
    void note_user_input() { m_last_input.start(); }
    bool recent_user_input() const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    LinkRouter m_router;
    QElapsedTimer m_last_input;
};

class HelpWindow : public QMainWindow, public HelpHost {
    Q_OBJECT
public:
    HelpWindow();
    ~HelpWindow() override;

    // What the main window and the page use.
    const DocPaths &doc_paths() const { return m_doc_paths; }
    const QHash<QString, QString> &search_result_paths() const override
    {
        return m_search_result_paths;
    }
    void open_linked_page(const QString &file_path) override;
    void load_html_file_and_select_tree(const QString &file_path, const QString &title = QString(),
                                        bool add_to_history = true);
    void scroll_to_anchor(const QString &anchor_id);
    void scroll_to_bottom();

    // Contents.
    DocStructure scan_help_directory(const QString &help_dir = HELP_DIR);
    QString _format_document_title(const QString &filename) const
    {
        return format_document_title(filename);
    }
    void init_help_content();
    void on_tree_item_clicked(QTreeWidgetItem *item, int column);
    bool select_tree_item_by_title(const QString &title);
    QString get_title_by_file_path(const QString &file_path) const;
    bool select_tree_item_by_file_path(const QString &file_path);

    // Pages and history.
    void load_html_file(const QString &file_path, bool add_to_history = true);
    void show_category_info(const QString &category_name);
    void show_error_content(const QString &message);
    void display_html_content(const QString &html_content);
    void add_to_history(const QString &file_path);
    void update_navigation_buttons();
    void go_back();
    void go_forward();
    std::optional<QString> _read_file_content(const QString &file_path) const
    {
        return read_file_content(file_path);
    }

    // Search.
    void on_search_button_clicked();
    void search_content(const QString &search_text);
    SearchResults _search_tree_nodes(const QString &search_text) const;
    SearchResults search_html_content(const QString &search_text);
    SearchResults _merge_search_results(const SearchResults &tree_results,
                                        const SearchResults &content_results) const
    {
        return merge_search_results(tree_results, content_results);
    }
    void _store_search_result_paths(const SearchResults &search_results);
    QString _build_search_results_content(const QString &search_text,
                                          const SearchResults &search_results) const
    {
        return build_search_results_content(search_text, search_results);
    }
    void show_search_results(const QString &search_text, const SearchResults &search_results);
    void show_search_result(const QString &search_text);
    std::optional<QString> _get_cached_content(const QString &file_path) const
    {
        return m_content_cache.get(file_path);
    }
    void _cache_content(const QString &file_path, const QString &content)
    {
        m_content_cache.put(file_path, content);
    }

    // State, read-only from outside.
    const NavigationHistory &navigation_history() const { return m_history; }
    const ContentCache &content_cache() const { return m_content_cache; }
    const Contents &contents() const { return m_contents; }
    // The last page text and base URL handed to the view.
    QString shown_html() const { return m_shown_html; }
    QUrl shown_base_url() const { return m_shown_base; }

    // Widgets.
    QLineEdit *search_box = nullptr;
    QAction *search_button = nullptr;
    QTreeWidget *tree_widget = nullptr;
    QAction *back_action = nullptr;
    QAction *forward_action = nullptr;
    QWebEngineView *content_browser = nullptr;
    QWebChannel *web_channel() const { return m_web_channel.get(); }
    JavaScriptBridge *js_bridge() const { return m_js_bridge.get(); }

    static QString _get_fusion_style() { return fusion_style(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create_top_tabs(QVBoxLayout *layout);
    void create_left_panel(QSplitter *splitter);
    void create_right_panel(QSplitter *splitter);
    void hand_over(const QString &html, const QUrl &base);

    DocPaths m_doc_paths;
    Contents m_contents;
    NavigationHistory m_history;
    QHash<QString, QString> m_search_result_paths;
    ContentCache m_content_cache{100};
    // The channel and the bridge live as long as the window, so a page shown again
    // after a close never reaches a released object.
    std::unique_ptr<QWebChannel> m_web_channel;
    std::unique_ptr<JavaScriptBridge> m_js_bridge;
    CustomWebEnginePage *m_page = nullptr;
    QString m_shown_html;
    QUrl m_shown_base;
};

}  // namespace vm::help
