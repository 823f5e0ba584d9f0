/*
 * Builds the help window and brings help files, search results and messages into one web view. The
 * constructor sets the engine switches before it creates the view, builds the panels, then fills
 * the tree and opens the first document. Pages go through hand_over, which limits their size and
 * records what is shown; closeEvent alone sets its empty page itself. load_html_file adds history
 * and tree selection, and tree clicks, links, search hits and the back and forward buttons lead to
 * it. JavaScriptBridge and CustomWebEnginePage carry requests from the page to open_linked_page,
 * which defers the load.
 */
#include "help/help_window.h"

#include "core/guard.h"
#include "core/logging.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cstdio>
#include <unistd.h>

namespace vm::help {

namespace {

// The exceptions thrown below carry Chinese text in narrow literals, so what() is decoded as
// UTF-8, not in the locale's encoding.
QString error_text(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The report of a handler's failure (vm::guarded): logged after what the handler was doing.
auto log_failure(const QString &what)
{
    // Captured by value, so the returned closure does not depend on how long the caller's string
    // lives.
    return [what](const QString &reason) { logger().error(what + reason); };
}

void print_stdout(const QString &line)
{
    // Writes the UTF-8 bytes with their length and flushes, so the line appears at once even when
    // stdout is a pipe and fully buffered.
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Largest page the view takes through setHtml (it travels as a data URL).
constexpr qsizetype kMaxPageBytes = 2 * 1024 * 1024;
// What the display-error page quotes of a refused page, so that page itself fits.
constexpr qsizetype kMaxQuotedChars = 200000;
// How long after a click or key of the user a link still counts as followed by the user.
constexpr qint64 kUserInputWindowMs = 1500;

// Keeps every request of the help view on this machine.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // A blocked request is cancelled before it is sent; a local one passes through unchanged.
        if (!is_local_request(info.requestUrl()))
            info.block(true);
    }
};

}  // namespace

QByteArray web_engine_flags()
{
    // Switches are separated by single spaces because prepare_web_engine splits the list on them.
    QByteArray flags =
        "--disable-background-networking --disable-component-update --disable-sync --no-first-run";
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        flags += " --disable-gpu";
    // Chromium refuses to start as root while its sandbox is on.
    if (::geteuid() == 0)
        flags += " --no-sandbox";
    return flags;
}

void prepare_web_engine()
{
    static bool done = false;
    // The flag is a plain static without a lock, so calls belong on the GUI thread, where the
    // widgets are built.
    if (done)
        return;
    done = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    const QByteArray ours = web_engine_flags();
    // Switches already in the environment stay first, and ours are added only when no equal word
    // is there. With "--no-first-run --foo" set, the result is those two followed by the three
    // other basic switches. The comparison covers the whole word, so "--x=1" does not count as
    // "--x".
    for (const QByteArray &f : ours.split(' '))
        if (!f.isEmpty() && !flags.split(' ').contains(f))
            flags += (flags.isEmpty() ? "" : " ") + f;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// ---- script bridge and page ----------------------------------------------------------

JavaScriptBridge::JavaScriptBridge(HelpHost *help_window)
    : QObject(nullptr), m_help_window(help_window)
{}

void JavaScriptBridge::loadSearchResult(int index)
{
    vm::guarded(
        [&] {
            if (!m_help_window)
                return;
            const auto &paths = m_help_window->search_result_paths();
            // The index comes from a script in the page, so it may match no stored result; such a
            // call does nothing. The map is the one filled by the latest search with hits.
            auto it = paths.constFind(search_result_key(index));
            if (it == paths.constEnd())
                return;
            m_help_window->open_linked_page(*it);
        },
        log_failure(QStringLiteral("打开搜索结果时出错: ")));
}

CustomWebEnginePage::CustomWebEnginePage(QObject *parent) : QWebEnginePage(parent)
{
    // Set on the page, not on the profile, so it filters the requests of this page; as its child
    // it is deleted with it.
    setUrlRequestInterceptor(new LocalOnlyInterceptor(this));
}

bool CustomWebEnginePage::recent_user_input() const
{
    // The timer is invalid until the first note_user_input, so a page that has seen no input has
    // no recent input. A link 1499 ms after a click still counts, one at 1500 ms does not.
    return m_last_input.isValid() && m_last_input.elapsed() < kUserInputWindowMs;
}

bool CustomWebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type,
                                                  bool isMainFrame)
{
    // Starts as false, so a navigation is refused when the router throws before it has decided.
    bool accepted = false;
    vm::guarded(
        [&] {
            // The navigation type alone is not enough, since a script can also trigger a link
            // click. The link must be in the main frame and follow real input that eventFilter has
            // reported.
            const bool user_click =
                type == NavigationTypeLinkClicked && isMainFrame && recent_user_input();
            accepted = m_router.accept_navigation_request(url, user_click);
        },
        log_failure(QStringLiteral("处理导航请求时出错: ")));
    return accepted;
}

// ---- window ------------------------------------------------------------------------------

HelpWindow::HelpWindow() : QMainWindow(nullptr)
{
    // A failure to set up logging is reported but does not keep the window from opening.
    try {
        setup_logging();
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("帮助系统子窗口设置应用失败: ") + error_text(e));
    }
    // Has to come before create_right_panel, which makes the web view: the engine reads its
    // switches from the environment when it starts.
    prepare_web_engine();
    setWindowTitle(WINDOW_TITLE);
    setGeometry(WINDOW_GEOMETRY[0], WINDOW_GEOMETRY[1], WINDOW_GEOMETRY[2], WINDOW_GEOMETRY[3]);
    setStyleSheet(_get_fusion_style());

    auto *central_widget = new QWidget;
    setCentralWidget(central_widget);
    auto *main_layout = new QVBoxLayout(central_widget);
    create_top_tabs(main_layout);
    auto *splitter = new QSplitter(Qt::Horizontal);
    main_layout->addWidget(splitter);
    create_left_panel(splitter);
    create_right_panel(splitter);
    splitter->setSizes({SPLITTER_SIZES[0], SPLITTER_SIZES[1]});
    // Needs both panels, since it fills tree_widget and loads a page into content_browser.
    try {
        init_help_content();
    } catch (...) {
        // The members go before the base class deletes the widgets: let the view and
        // its page go first, as the destructor does.
        delete content_browser;
        content_browser = nullptr;
        // A constructor that throws never gets its destructor run, which is why the view is
        // deleted here as well.
        throw;
    }
}

HelpWindow::~HelpWindow()
{
    // The view and its page go before the channel they point at.
    delete content_browser;
    content_browser = nullptr;
}

void HelpWindow::create_top_tabs(QVBoxLayout *layout)
{
    auto *search_layout = new QHBoxLayout;
    search_layout->setContentsMargins(10, 5, 10, 5);
    search_layout->setSpacing(5);

    auto *search_label = new QLabel(QStringLiteral("搜索:"));
    search_label->setFixedWidth(SEARCH_LABEL_WIDTH);

    search_box = new QLineEdit;
    search_box->setPlaceholderText(QStringLiteral("输入搜索关键词..."));
    search_box->setMaximumWidth(SEARCH_BOX_MAX_WIDTH);
    // Enter in the box and the toolbar button run the same search.
    connect(search_box, &QLineEdit::returnPressed, this, [this] { on_search_button_clicked(); });

    search_button = new QAction(QStringLiteral("搜索"), this);
    search_button->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    // An icon theme without this icon gives a null icon; the magnifier glyph then stands in for it
    // as the button's text.
    if (search_button->icon().isNull())
        search_button->setText(QStringLiteral("🔍"));
    connect(search_button, &QAction::triggered, this, [this] { on_search_button_clicked(); });

    auto *search_toolbar = new QToolBar;
    search_toolbar->setFixedHeight(TOOLBAR_HEIGHT);
    search_toolbar->addAction(search_button);

    search_layout->addWidget(search_label);
    search_layout->addWidget(search_box);
    search_layout->addWidget(search_toolbar);
    search_layout->addStretch();
    layout->addLayout(search_layout);
}

void HelpWindow::create_left_panel(QSplitter *splitter)
{
    auto *left_frame = new QFrame;
    left_frame->setFrameStyle(QFrame::StyledPanel);
    auto *left_layout = new QVBoxLayout(left_frame);
    left_layout->setContentsMargins(5, 5, 5, 5);

    tree_widget = new QTreeWidget;
    tree_widget->setHeaderLabels({QStringLiteral("目录")});
    QFont font;
    font.setPointSize(10);
    tree_widget->setFont(font);
    // itemClicked comes from the mouse only. Selecting an item in code does not emit it, so
    // load_html_file can select the tree entry without starting another load.
    connect(tree_widget, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int column) { on_tree_item_clicked(item, column); });
    // One click already toggles a chapter in on_tree_item_clicked; Qt's own toggle on a double
    // click would flip it again.
    tree_widget->setExpandsOnDoubleClick(false);

    left_layout->addWidget(tree_widget);
    splitter->addWidget(left_frame);
}

void HelpWindow::create_right_panel(QSplitter *splitter)
{
    auto *right_frame = new QFrame;
    right_frame->setFrameStyle(QFrame::StyledPanel);
    auto *right_layout = new QVBoxLayout(right_frame);
    right_layout->setContentsMargins(5, 5, 5, 5);
    right_layout->setSpacing(2);

    auto *toolbar = new QToolBar;
    toolbar->setFixedHeight(TOOLBAR_HEIGHT);
    right_layout->addWidget(toolbar);

    back_action = new QAction(QStringLiteral("后退"), this);
    forward_action = new QAction(QStringLiteral("前进"), this);
    connect(back_action, &QAction::triggered, this, [this] { go_back(); });
    connect(forward_action, &QAction::triggered, this, [this] { go_forward(); });
    // Both stay disabled until update_navigation_buttons finds somewhere to go.
    back_action->setEnabled(false);
    forward_action->setEnabled(false);
    toolbar->addAction(back_action);
    toolbar->addAction(forward_action);

    content_browser = new QWebEngineView;
    content_browser->setMinimumHeight(CONTENT_MIN_HEIGHT);
    // The view's built-in menu has its own Back and Reload; it stays off, and going back and
    // forward runs on m_history.
    content_browser->setContextMenuPolicy(Qt::NoContextMenu);

    // The page is a child of the view, so deleting content_browser deletes it too, and m_page is
    // only a borrowed pointer.
    auto *custom_page = new CustomWebEnginePage(content_browser);
    custom_page->setHelpWindow(this);
    content_browser->setPage(custom_page);
    m_page = custom_page;
    // The view renders through child widgets it creates itself; watch them for input.
    content_browser->installEventFilter(this);
    // Covers the children that exist already; those created later are caught through ChildAdded in
    // eventFilter.
    for (QObject *child : content_browser->children())
        child->installEventFilter(this);

    m_web_channel = std::make_unique<QWebChannel>();
    m_js_bridge = std::make_unique<JavaScriptBridge>(this);
    // Page scripts reach the object under the name "bridge", so renaming it breaks them. The
    // channel does not take ownership; m_js_bridge keeps it.
    m_web_channel->registerObject(QStringLiteral("bridge"), m_js_bridge.get());
    custom_page->setWebChannel(m_web_channel.get());

    right_layout->addWidget(content_browser);
    splitter->addWidget(right_frame);
}

// Watches the view for new child widgets and the children for user input. A filter runs before the
// widget gets the event, so the input time is already noted when the click leads to a navigation
// request.
bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The new child may not be fully constructed yet, but installing a filter needs only its
        // QObject part.
        if (watched == content_browser)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        // Input is taken from the rendering children; events on the view itself are not counted.
        if (m_page && watched != content_browser)
            m_page->note_user_input();
        break;
    default:
        break;
    }
    // Passes the event on, so that watching does not swallow clicks and keys meant for the page.
    return QMainWindow::eventFilter(watched, event);
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    // The view outlives a close, so its page is replaced by the empty one and the shown state is
    // set to match. Errors are logged and the close goes on.
    if (content_browser) {
        try {
            content_browser->setHtml(EMPTY_PAGE);
            m_shown_html = EMPTY_PAGE;
            m_shown_base = QUrl();
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("清理WebEngineView资源时出错: ") + error_text(e));
        } catch (...) {
            logger().error(QStringLiteral("清理WebEngineView资源时出错: 未知错误"));
        }
    }
    // After this the next search starts with an empty cache, and an index from an old results page
    // finds no path. The tree, the document paths and the history stay.
    m_content_cache.clear();
    m_search_result_paths.clear();
    QMainWindow::closeEvent(event);
}

// ---- contents ----------------------------------------------------------------------------

DocStructure HelpWindow::scan_help_directory(const QString &help_dir)
{
    // The qualified name picks the free function; without it the call would find this method and
    // recurse.
    return vm::help::scan_help_directory(help_dir);
}

void HelpWindow::init_help_content()
{
    const DocStructure structure = scan_help_directory();
    // With no documents the window still opens and shows the message, with an empty tree.
    if (structure.empty()) {
        show_error_content(QStringLiteral("未找到帮助文档"));
        return;
    }
    // Chapters become top-level items and documents their children, in the order of the structure.
    // select_tree_item_by_title uses positions found in m_contents as indexes into this tree, so
    // both have to be built from the same structure in the same order.
    for (const auto &chapter : structure) {
        auto *chapter_item = new QTreeWidgetItem(tree_widget, QStringList{chapter.name});
        chapter_item->setExpanded(true);
        for (const auto &doc : chapter.docs)
            new QTreeWidgetItem(chapter_item, QStringList{doc.title});
    }
    build_contents(structure, m_contents, m_doc_paths);
    // Opens the first document of the first chapter as if it had been clicked. If that chapter has
    // no documents, nothing is opened.
    if (tree_widget->topLevelItemCount() > 0 && tree_widget->topLevelItem(0)->childCount() > 0) {
        QTreeWidgetItem *first = tree_widget->topLevelItem(0)->child(0);
        tree_widget->setCurrentItem(first);
        on_tree_item_clicked(first, 0);
    }
}

void HelpWindow::on_tree_item_clicked(QTreeWidgetItem *item, int)
{
    vm::guarded(
        [&] {
            if (!item)
                return;
            const QString text = item->text(0);
            // An item with children is a chapter and only folds or unfolds. A chapter without
            // documents has none, so it goes on to the lookup and, when its name is no document
            // title, gets the category page.
            if (item->childCount() > 0) {
                item->setExpanded(!item->isExpanded());
                return;
            }
            if (const QString *path = m_doc_paths.find(text))
                load_html_file(*path);
            else
                show_category_info(text);
        },
        log_failure(QStringLiteral("打开目录项时出错: ")));
}

// Returns false when the title is not in the contents or the tree has no item at its position; the
// second case is also printed. It moves the selection only and loads no page.
bool HelpWindow::select_tree_item_by_title(const QString &title)
{
    try {
        const auto pos = find_tree_item(m_contents, title);
        if (!pos)
            return false;
        // topLevelItem and child return null for an index out of range, and both cases end in the
        // check below.
        QTreeWidgetItem *chapter = tree_widget->topLevelItem(pos->chapter);
        QTreeWidgetItem *item = chapter ? chapter->child(pos->doc) : nullptr;
        if (!item)
            throw std::runtime_error("目录项不存在");
        tree_widget->setCurrentItem(item);
        chapter->setExpanded(true);
        tree_widget->scrollToItem(item);
        return true;
    } catch (const std::exception &e) {
        print_stdout(QStringLiteral("选中树节点时出错: ") + error_text(e));
        return false;
    }
}

// The reverse of the title lookup in on_tree_item_clicked. An error gives an empty string, which
// select_tree_item_by_file_path treats as no title.
QString HelpWindow::get_title_by_file_path(const QString &file_path) const
{
    try {
        return title_for_path(m_doc_paths, file_path);
    } catch (const std::exception &e) {
        print_stdout(QStringLiteral("根据文件路径获取标题时出错: ") + error_text(e));
        return QString();
    }
}

bool HelpWindow::select_tree_item_by_file_path(const QString &file_path)
{
    const QString title = get_title_by_file_path(file_path);
    if (title.isEmpty())
        return false;
    return select_tree_item_by_title(title);
}

// ---- pages and history -----------------------------------------------------------------

void HelpWindow::hand_over(const QString &html, const QUrl &base)
{
    // The limit is in UTF-8 bytes, not characters: one million Chinese characters at 3 bytes each
    // make 3,000,000 bytes, over the 2,097,152 allowed. The throw comes before the view and the
    // shown state change, so the former page stays until the caller shows an error page.
    if (html.toUtf8().size() > kMaxPageBytes)
        throw std::length_error("页面内容超过 2 MB，无法显示");
    content_browser->setHtml(html, base);
    m_shown_html = html;
    m_shown_base = base;
}

// Reads the file, hands it over, then records it in the history and selects its tree entry. A file
// that cannot be read or is too large ends in an error page and is not added to the history.
void HelpWindow::load_html_file(const QString &file_path, bool add_to_history)
{
    const std::optional<QString> content = _read_file_content(file_path);
    if (!content) {
        display_html_content(load_error_page(file_path, QStringLiteral("文件读取失败")));
        return;
    }
    try {
        // The slash added to the folder matters for relative links: with base /help/ch1/ the link
        // a.png means /help/ch1/a.png, but with /help/ch1 it would mean /help/a.png.
        const QString folder = QDir::cleanPath(QFileInfo(file_path).absolutePath());
        hand_over(*content, QUrl::fromLocalFile(folder + u'/'));
        // The parameter hides the method of the same name, hence this->.
        if (add_to_history)
            this->add_to_history(file_path);
        // The result is ignored on purpose of the flow: a page without a tree entry is still
        // shown, and the selection stays where it was.
        select_tree_item_by_file_path(file_path);
    } catch (const std::exception &e) {
        display_html_content(load_error_page(file_path, error_text(e)));
    } catch (...) {
        display_html_content(load_error_page(file_path, QStringLiteral("未知错误")));
    }
}

void HelpWindow::load_html_file_and_select_tree(const QString &file_path, const QString &title,
                                                bool add_to_history)
{
    // Loading has already selected the entry by path; a title, when given and found, is selected
    // after it and so decides.
    load_html_file(file_path, add_to_history);
    if (!title.isEmpty())
        select_tree_item_by_title(title);
}

void HelpWindow::open_linked_page(const QString &file_path)
{
    // Requests come from inside the view's navigation decision or a channel call;
    // the page is loaded once that call has returned.
    QTimer::singleShot(0, this, [this, file_path] {
        // The path is held as a copy, because the caller's string may be gone when the timer
        // fires. With the window as context object, Qt drops the call if the window is destroyed
        // first.
        vm::guarded([&] { load_html_file_and_select_tree(file_path, QString(), true); },
                    log_failure(QStringLiteral("打开链接页面时出错: ")));
    });
}

void HelpWindow::display_html_content(const QString &html_content)
{
    try {
        // Generated pages have no folder, so they get an empty base URL.
        hand_over(html_content, QUrl());
    } catch (const std::exception &e) {
        // A refused page is quoted in an error page instead. 200000 UTF-16 units take at most
        // 600,000 bytes in UTF-8, which leaves room under the limit for the markup around them. If
        // this second hand-over throws too, the exception goes to the caller.
        QString quoted = html_content;
        if (quoted.size() > kMaxQuotedChars)
            quoted = quoted.left(kMaxQuotedChars) + QStringLiteral("\n...");
        hand_over(display_error_page(error_text(e), quoted), QUrl());
    }
}

void HelpWindow::show_category_info(const QString &category_name)
{
    display_html_content(category_page(category_name));
}

void HelpWindow::show_error_content(const QString &message)
{
    display_html_content(system_error_page(message));
}

void HelpWindow::add_to_history(const QString &file_path)
{
    m_history.add(file_path);
    update_navigation_buttons();
}

void HelpWindow::update_navigation_buttons()
{
    back_action->setEnabled(m_history.can_go_back());
    forward_action->setEnabled(m_history.can_go_forward());
}

void HelpWindow::go_back()
{
    vm::guarded(
        [&] {
            if (auto path = m_history.back()) {
                // false keeps a step through the history from being added as a new visit. The
                // buttons are refreshed separately, since load_html_file updates them only when it
                // adds an entry.
                load_html_file(*path, false);
                update_navigation_buttons();
            }
        },
        log_failure(QStringLiteral("后退时出错: ")));
}

void HelpWindow::go_forward()
{
    vm::guarded(
        [&] {
            if (auto path = m_history.forward()) {
                // Same rule as in go_back: the step is not recorded again.
                load_html_file(*path, false);
                update_navigation_buttons();
            }
        },
        log_failure(QStringLiteral("前进时出错: ")));
}

// ---- search --------------------------------------------------------------------------------

void HelpWindow::on_search_button_clicked()
{
    vm::guarded(
        [&] {
            const QString text = strip_text(search_box->text());
            // Blank input shows the prompt page and leaves the stored result paths alone.
            if (text.isEmpty()) {
                display_html_content(SEARCH_PROMPT);
                return;
            }
            search_content(text);
        },
        log_failure(QStringLiteral("搜索时出错: ")));
}

void HelpWindow::search_content(const QString &search_text)
{
    // Checked again because the method is public and can be called without the search box.
    if (strip_text(search_text).isEmpty())
        return;
    // Looks in the contents tree and in the page texts, and merges both lists before deciding
    // between the results page and the no-result page.
    const SearchResults tree_results = _search_tree_nodes(search_text);
    const SearchResults content_results = search_html_content(search_text);
    const SearchResults merged = _merge_search_results(tree_results, content_results);
    if (!merged.empty())
        show_search_results(search_text, merged);
    else
        show_search_result(search_text);
}

SearchResults HelpWindow::_search_tree_nodes(const QString &search_text) const
{
    return search_tree_nodes(m_contents, m_doc_paths, search_text);
}

SearchResults HelpWindow::search_html_content(const QString &search_text)
{
    // The cache is passed by the window and kept between searches until closeEvent clears it,
    // which is why this method is not const while _search_tree_nodes is.
    return vm::help::search_html_content(m_doc_paths, m_content_cache, &read_file_content,
                                         search_text);
}

void HelpWindow::_store_search_result_paths(const SearchResults &search_results)
{
    // Replaces the whole map, so indexes always refer to one search and never mix with an older
    // one.
    m_search_result_paths = search_result_paths_for(search_results);
}

void HelpWindow::show_search_results(const QString &search_text,
                                     const SearchResults &search_results)
{
    // Stored before the page is shown, so that a click on a result finds its path through
    // loadSearchResult.
    _store_search_result_paths(search_results);
    display_html_content(search_results_page(search_text, search_results));
}

void HelpWindow::show_search_result(const QString &search_text)
{
    display_html_content(no_result_page(search_text));
}

// ---- scrolling -----------------------------------------------------------------------------

void HelpWindow::scroll_to_bottom()
{
    try {
        if (!content_browser || !content_browser->page())
            throw std::runtime_error("页面视图不可用");
        // runJavaScript returns at once and the script runs later in the page; the catch below
        // covers only errors raised here, not those of the script.
        content_browser->page()->runJavaScript(scroll_to_bottom_script());
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("滚动到底部时出错: ") + error_text(e));
    }
}

void HelpWindow::scroll_to_anchor(const QString &anchor_id)
{
    try {
        if (!content_browser || !content_browser->page())
            throw std::runtime_error("页面视图不可用");
        // Works on the document loaded at that moment, so the page with the anchor has to be shown
        // first.
        content_browser->page()->runJavaScript(scroll_to_anchor_script(anchor_id));
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("滚动到锚点 ") + anchor_id + QStringLiteral(" 时出错: ") +
                       error_text(e));
    }
}

}  // namespace vm::help
