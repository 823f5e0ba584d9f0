// The help window on the offscreen platform with the shipped pages: contents, page
// display, links, history, search with the script bridge and its fallback, scrolling,
// the main window's help requests and closing. Desktop opens are captured.
#include "help/help_navigation.h"
#include "help/help_window.h"
#include "help_test_util.h"
#include "shell/main_window.h"
#include "widgets/seams.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkInterface>
#include <QSplitter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWebChannel>
#include <QWebEngineView>

using namespace vm::help;

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &u) { urls << u; }
};

QVariant run_js(QWebEngineView *view, const QString &code)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(code, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // A script sent just before the document is replaced never answers; give up soon
    // so that the callers' waits try again in the new document.
    while (!done && t.elapsed() < 1500)
        QTest::qWait(20);
    return result;
}

// Waits until the page shown has the given document title.
bool wait_title(QWebEngineView *view, const QString &title, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (run_js(view, QStringLiteral("document.title")).toString() == title)
            return true;
        QTest::qWait(50);
    }
    return false;
}

using helptest::wait_for;

// The <title> of a help page's source.
QString source_title(const QString &html)
{
    const qsizetype a = html.indexOf(QLatin1String("<title>")),
                    b = html.indexOf(QLatin1String("</title>"));
    return a < 0 || b < a ? QString() : html.mid(a + 7, b - a - 7);
}

// True once the view shows a results page whose script has found the bridge.
bool results_with_bridge(QWebEngineView *view)
{
    return run_js(
               view,
               QStringLiteral(
                   "document.querySelectorAll('.search-result').length > 0 && window.bridge ? 1 : 0"))
               .toInt() == 1;
}

// With VELMORA_HELP_SHOTS set to a folder, saves a picture of the window there
// (for looking at the window under Xvfb; the offscreen platform renders no web view).
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_HELP_SHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(400);
    QDir().mkpath(dir);
    w->window()->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

QString current_title(HelpWindow &w)
{
    return w.tree_widget->currentItem() ? w.tree_widget->currentItem()->text(0) : QString();
}

}  // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void construction_shows_first_document();
    void links_history_and_anchors();
    void search_results_and_bridge();
    void hostile_search_is_shown_as_text();
    void main_window_requests_data();
    void main_window_requests();
    void load_failures_show_error_pages();
    void requests_stay_on_this_machine();
    void missing_section_keeps_page();
    void shell_help_button_opens_help();
    void close_keeps_contents_and_channel();
    void empty_help_folder_shows_error_page();

private:
    UrlCatcher m_catcher;
    std::unique_ptr<HelpWindow> m_window;
    std::unique_ptr<QMainWindow> m_main;
    QTabWidget *m_tabs = nullptr;
    QPointer<QWidget> m_help;  // the main window's help window
    QString m_work;
};

void TestHelpWindow::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
    m_work = QDir::currentPath();
    QDir(QStringLiteral("Velmora HELP")).removeRecursively();
    QVERIFY(helptest::copy_tree(QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP"),
                                QStringLiteral("Velmora HELP")));
    m_window = std::make_unique<HelpWindow>();
    m_window->show();
}

void TestHelpWindow::cleanupTestCase()
{
    m_window.reset();
    delete m_help.data();
    m_main.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestHelpWindow::construction_shows_first_document()
{
    HelpWindow &w = *m_window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Velmora HELP"));
    auto *splitter = w.findChild<QSplitter *>();
    QVERIFY(splitter);
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(w.tree_widget->topLevelItemCount(), 8);
    QCOMPARE(w.tree_widget->topLevelItem(4)->text(0), QStringLiteral("5逐板计算理论板"));
    QCOMPARE(current_title(w), QStringLiteral("1.1 软件概述"));
    QCOMPARE(int(w.navigation_history().entries().size()), 1);
    QVERIFY(!w.back_action->isEnabled());
    QVERIFY(!w.forward_action->isEnabled());
    QVERIFY(w.shown_base_url().toString().endsWith(QStringLiteral("/HELPContent/1软件简介/")));
    QVERIFY(wait_title(w.content_browser, QStringLiteral("1.1 软件概述")));
    // The page's own style sheet beside the chapters was found.
    QCOMPARE(
        run_js(w.content_browser,
               QStringLiteral("getComputedStyle(document.querySelector('h1')).borderBottomStyle"))
            .toString(),
        QStringLiteral("solid"));
    shot(&w, QStringLiteral("01_first_page"));
}

void TestHelpWindow::links_history_and_anchors()
{
    HelpWindow &w = *m_window;
    QWebEngineView *view = w.content_browser;
    // A relative link to another page: taken over by the window, with history and
    // the tree following the clicked (absolute) path.
    run_js(view, QStringLiteral("document.querySelector('a[href=\"1.2界面说明.html\"]').click()"));
    QVERIFY(wait_title(view, QStringLiteral("1.2 界面说明")));
    QVERIFY(wait_for([&] { return w.navigation_history().entries().size() == 2; }));
    QVERIFY(w.navigation_history().entries().back().startsWith(u'/'));
    QCOMPARE(current_title(w), QStringLiteral("1.2 界面说明"));
    QVERIFY(w.back_action->isEnabled());

    // An anchor of the same page scrolls it and leaves the page and history alone.
    run_js(view, QStringLiteral("document.querySelector('nav.toc a[href=\"#_5\"]').click()"));
    QVERIFY(
        wait_for([&] { return run_js(view, QStringLiteral("window.scrollY")).toDouble() > 100; }));
    QCOMPARE(run_js(view, QStringLiteral("document.title")).toString(),
             QStringLiteral("1.2 界面说明"));
    QCOMPARE(int(w.navigation_history().entries().size()), 2);

    w.back_action->trigger();
    QVERIFY(wait_title(view, QStringLiteral("1.1 软件概述")));
    QCOMPARE(current_title(w), QStringLiteral("1.1 软件概述"));
    QVERIFY(!w.back_action->isEnabled());
    QVERIFY(w.forward_action->isEnabled());
    w.forward_action->trigger();
    QVERIFY(wait_title(view, QStringLiteral("1.2 界面说明")));
    QCOMPARE(int(w.navigation_history().entries().size()), 2);

    // A web link that the user clicks goes to the desktop; the view stays.
    const int before = m_catcher.urls.size();
    run_js(
        view,
        QStringLiteral(
            "window.scrollTo(0,0);var a=document.createElement('a');a.href='https://example.org/x';"
            "a.textContent='EXTERNAL';a.style='position:fixed;left:20px;top:20px;font-size:30px';"
            "document.body.appendChild(a);"));
    QTest::qWait(300);
    QWidget *render = view->focusProxy();
    QVERIFY(render);
    QTest::mouseClick(render, Qt::LeftButton, {}, QPoint(40, 36));
    QVERIFY(wait_for([&] { return m_catcher.urls.size() == before + 1; }));
    QCOMPARE(m_catcher.urls.last(), QUrl(QStringLiteral("https://example.org/x")));
    QTest::qWait(1600);  // past the window in which a link counts as clicked by the user
    // Script-driven navigations to the web, also a script's click on a link, are
    // refused and open nothing.
    run_js(view, QStringLiteral("document.querySelector('a[href^=\"https\"]').click()"));
    run_js(view, QStringLiteral("window.location.href='https://example.org/y'"));
    QTest::qWait(500);
    QCOMPARE(m_catcher.urls.size(), before + 1);
    QCOMPARE(run_js(view, QStringLiteral("document.title")).toString(),
             QStringLiteral("1.2 界面说明"));

    // Tree clicks: a chapter toggles, a document opens.
    QTreeWidgetItem *chapter = w.tree_widget->topLevelItem(2);
    QVERIFY(chapter->isExpanded());
    w.on_tree_item_clicked(chapter, 0);
    QVERIFY(!chapter->isExpanded());
    w.on_tree_item_clicked(chapter->child(1), 0);
    QVERIFY(wait_title(view, QStringLiteral("3.2 输入参数说明")));
    QVERIFY(chapter->isExpanded());
    shot(&w, QStringLiteral("02_tree_click"));
}

void TestHelpWindow::search_results_and_bridge()
{
    HelpWindow &w = *m_window;
    QWebEngineView *view = w.content_browser;
    w.search_box->setText(QStringLiteral("  溢流区 "));
    QTest::keyClick(w.search_box, Qt::Key_Return);
    QVERIFY(wait_for([&] {
        return run_js(view, QStringLiteral("document.querySelectorAll('.search-result').length"))
                   .toInt() > 2;
    }));
    const int count =
        run_js(view, QStringLiteral("document.querySelectorAll('.search-result').length")).toInt();
    QCOMPARE(w.search_result_paths().size(), count);
    // No title holds the word: every result is a content hit with a highlighted excerpt.
    QVERIFY(
        run_js(view,
               QStringLiteral(
                   "document.querySelectorAll('.search-result span[style*=\"#ffff00\"]').length"))
            .toInt() >= count);
    QCOMPARE(run_js(view, QStringLiteral("document.querySelector('h1').textContent")).toString(),
             QStringLiteral("搜索结果"));
    QVERIFY(run_js(view, QStringLiteral("document.body.innerText"))
                .toString()
                .contains(QStringLiteral("\"溢流区\"")));
    shot(&w, QStringLiteral("03_search_results"));

    // Through the bridge: the result's page is opened and recorded.
    QVERIFY(wait_for([&] { return results_with_bridge(view); }));
    const QString second = w.search_result_paths().value(QStringLiteral("search_result_1"));
    const size_t entries = w.navigation_history().entries().size();
    run_js(view, QStringLiteral("document.querySelectorAll('.search-result a')[1].click()"));
    QVERIFY(wait_for([&] { return w.navigation_history().entries().size() == entries + 1; }));
    QCOMPARE(w.navigation_history().entries().back(), second);
    QCOMPARE(w.shown_html(), *read_file_content(second));
    QVERIFY(wait_title(view, source_title(w.shown_html())));
    shot(&w, QStringLiteral("04_result_opened"));

    // Without the bridge the fallback address resolves the same way.
    w.on_search_button_clicked();
    QVERIFY(wait_for([&] { return results_with_bridge(view); }));
    const QString first = w.search_result_paths().value(QStringLiteral("search_result_0"));
    run_js(view, QStringLiteral("window.bridge = null; loadSearchResult(0)"));
    QVERIFY(wait_for([&] { return w.navigation_history().entries().back() == first; }));
    QCOMPARE(w.navigation_history().index(), int(w.navigation_history().entries().size()) - 1);

    // A blank query shows the bare prompt and leaves the result map.
    const auto map = w.search_result_paths();
    w.search_box->setText(QStringLiteral(" \u3000 "));
    w.on_search_button_clicked();
    QCOMPARE(w.shown_html(), QStringLiteral("请输入搜索关键词。"));
    QCOMPARE(w.search_result_paths(), map);
    QCOMPARE(w.search_box->text(), QStringLiteral(" \u3000 "));
}

void TestHelpWindow::hostile_search_is_shown_as_text()
{
    HelpWindow &w = *m_window;
    QWebEngineView *view = w.content_browser;
    const QString hostile =
        QStringLiteral("<img src=x onerror=\"document.title='pwned'\">{content}");
    w.search_box->setText(hostile);
    w.on_search_button_clicked();
    QVERIFY(wait_for([&] {
        return run_js(view, QStringLiteral("document.body ? document.body.innerText : ''"))
            .toString()
            .contains(QStringLiteral("未找到包含"));
    }));
    QCOMPARE(run_js(view, QStringLiteral("document.images.length")).toInt(), 0);
    QVERIFY(run_js(view, QStringLiteral("document.body.innerText")).toString().contains(hostile));
    QVERIFY(run_js(view, QStringLiteral("document.title")).toString() != QLatin1String("pwned"));
    shot(&w, QStringLiteral("05_hostile_search"));
}

void TestHelpWindow::main_window_requests_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("title");
    QTest::newRow("tab 1 manholes") << 0 << "3.2"
                                    << "_1.4"
                                    << "3.2 输入参数说明";
    QTest::newRow("tab 1 nozzles") << 0 << "3.2"
                                   << "_2"
                                   << "3.2 输入参数说明";
    QTest::newRow("tab 1 trays") << 0 << "3.2"
                                 << "_3"
                                 << "3.2 输入参数说明";
    QTest::newRow("tab 1 total height") << 0 << "3.3"
                                        << "_1"
                                        << "3.3 塔总高与操作面板";
    QTest::newRow("tab 2 overflow zone") << 1 << "4.2"
                                         << "_1"
                                         << "4.2 输入参数说明";
    QTest::newRow("tab 2 drawing settings") << 1 << "4.2"
                                            << "_5"
                                            << "4.2 输入参数说明";
    QTest::newRow("no anchor: to the bottom") << 1 << "4.2"
                                              << ""
                                              << "4.2 输入参数说明";
    for (int tab = 0; tab < 5; ++tab)
        QTest::newRow(qPrintable(QStringLiteral("help button on tab %1").arg(tab)))
            << tab << ""
            << "" << tab_help_title(tab);
}

void TestHelpWindow::main_window_requests()
{
    QFETCH(int, tab);
    QFETCH(QString, section);
    QFETCH(QString, anchor);
    QFETCH(QString, title);
    if (!m_main) {
        m_main = std::make_unique<QMainWindow>();
        m_tabs = new QTabWidget(m_main.get());
        for (int i = 0; i < 5; ++i)
            m_tabs->addTab(new QWidget, QString::number(i));
        m_main->setCentralWidget(m_tabs);
        m_main->setGeometry(200, 150, 400, 300);
    }
    m_tabs->setCurrentIndex(tab);
    QPointer<QWidget> before = m_help;
    serve_help_request(Request{m_main.get(), m_tabs, section, anchor}, m_help);
    auto *w = qobject_cast<HelpWindow *>(m_help.data());
    QVERIFY(w);
    // Made once, beside the main window, and reused by later requests.
    if (before)
        QCOMPARE(m_help.data(), before.data());
    else
        QCOMPARE(w->pos(), QPoint(m_main->geometry().x() + 10, m_main->geometry().y()));
    QVERIFY(w->isVisible());
    QCOMPARE(current_title(*w), title);
    QVERIFY(wait_title(w->content_browser, title));
    if (section.isEmpty())
        return;
    // After the scroll delay the page moves to the anchor, or to its end without one.
    QTest::qWait(SCROLL_DELAY_MS + 900);
    const QString probe =
        anchor.isEmpty()
            ? QStringLiteral(
                  "Math.abs(window.scrollY + window.innerHeight - document.body.scrollHeight) < 4 ? 1 : 0")
            : QStringLiteral(
                  "(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                  "return (Math.abs(r.top) < 4 || (r.top > 0 && r.bottom < window.innerHeight && "
                  "Math.abs(window.scrollY + window.innerHeight - document.body.scrollHeight) < 4)) ? 1 : 0;})()")
                  .arg(anchor);
    QVERIFY(wait_for([&] { return run_js(w->content_browser, probe).toInt() == 1; }, 4000));
    shot(w, QStringLiteral("06_section_") + section + anchor);
}

void TestHelpWindow::load_failures_show_error_pages()
{
    HelpWindow &w = *m_window;
    const auto history = w.navigation_history().entries();
    // A missing file: the load-error page names the path as given; history stays.
    w.load_html_file(QStringLiteral("Velmora HELP//HELPContent/none<b>.html"));
    QVERIFY(w.shown_html().contains(
        QStringLiteral("无法加载文档: Velmora HELP//HELPContent/none&lt;b&gt;.html")));
    QVERIFY(w.shown_html().contains(QStringLiteral("<pre>文件读取失败</pre>")));
    QCOMPARE(w.navigation_history().entries(), history);
    // A page too large for the view: the load-error page carries the reason.
    helptest::write_file(QStringLiteral("big.html"), QByteArray(3 * 1024 * 1024, 'x'));
    w.load_html_file(QStringLiteral("big.html"));
    QVERIFY(w.shown_html().contains(QStringLiteral("页面内容超过 2 MB")));
    QCOMPARE(w.navigation_history().entries(), history);
    // A generated page too large: the display-error page quotes it, escaped and cut.
    w.display_html_content(QString(3 * 1024 * 1024, u'<'));
    QVERIFY(w.shown_html().contains(QStringLiteral("<h2>内容显示错误</h2>")));
    QVERIFY(w.shown_html().contains(QStringLiteral("&lt;&lt;&lt;")));
    QVERIFY(w.shown_html().size() < 2 * 1024 * 1024);
}

void TestHelpWindow::requests_stay_on_this_machine()
{
    // A local server sees the page's request to loopback, and none to this machine's
    // own non-loopback address: the page lets nothing leave the loopback range.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::Any));
    QStringList seen;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            seen << s->localAddress().toString();
    });
    QString outside;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            outside = a.toString();
            break;
        }
    HelpWindow &w = *m_window;
    // A generated page (help files, being local content, may not reach the network at all).
    w.show_category_info(QStringLiteral("网络"));
    QVERIFY(wait_for([&] {
        return run_js(
                   w.content_browser,
                   QStringLiteral(
                       "document.querySelector('h1') ? document.querySelector('h1').textContent : ''"))
                   .toString() == QStringLiteral("网络");
    }));
    const QString port = QString::number(server.serverPort());
    QString js =
        QStringLiteral(
            "var i=new Image();i.src='http://127.0.0.1:%1/in.png';document.body.appendChild(i);")
            .arg(port);
    if (!outside.isEmpty())
        js += QStringLiteral(
                  "var o=new Image();o.src='http://%1:%2/out.png';document.body.appendChild(o);")
                  .arg(outside, port);
    run_js(w.content_browser, js);
    QVERIFY(wait_for([&] { return !seen.isEmpty(); }));
    QTest::qWait(1000);
    for (const QString &addr : seen)
        QVERIFY2(QHostAddress(addr).isLoopback() || addr.endsWith(QLatin1String("127.0.0.1")),
                 qPrintable(addr));
    if (outside.isEmpty())
        QSKIP("no non-loopback address on this machine");
}

void TestHelpWindow::missing_section_keeps_page()
{
    auto *w = qobject_cast<HelpWindow *>(m_help.data());
    QVERIFY(w);
    const QString shown = w->shown_html();
    helptest::CaptureLog log(QStringLiteral("module"));
    serve_help_request(Request{m_main.get(), m_tabs, QStringLiteral("9.9"), QStringLiteral("_1")},
                       m_help);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("WARNING|未找到章节: 9.9")});
    QCOMPARE(w->shown_html(), shown);
    QVERIFY(w->isVisible());
}

void TestHelpWindow::shell_help_button_opens_help()
{
    // The main window's help button reaches the help browser through the shell's hook
    // (here the browser linked in; test_help_plugin loads it as the program does).
    vm::shell::MainWindow main;
    main.set_help_opener(&serve_help_request);
    main.show();
    main.tabs->setCurrentIndex(3);
    main.help_button->click();
    auto *w = qobject_cast<HelpWindow *>(main.help_window.data());
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(current_title(*w), QStringLiteral("6图解求理论板"));
    // Closing the main window closes and lets go of a visible help window.
    main.close();
    QVERIFY(main.help_window.isNull());
}

void TestHelpWindow::close_keeps_contents_and_channel()
{
    HelpWindow &w = *m_window;
    w.search_box->setText(QStringLiteral("降液管"));
    w.on_search_button_clicked();
    QVERIFY(!w.search_result_paths().isEmpty());
    QVERIFY(w.content_cache().size() > 0);
    const auto history = w.navigation_history().entries();
    QWebChannel *channel = w.web_channel();
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.shown_html(), QStringLiteral("<html><body></body></html>"));
    QCOMPARE(w.content_cache().size(), 0);
    QVERIFY(w.search_result_paths().isEmpty());
    QCOMPARE(w.navigation_history().entries(), history);
    QCOMPARE(w.tree_widget->topLevelItemCount(), 8);
    // The channel and the bridge stay with the window, so a later results page works.
    QCOMPARE(w.web_channel(), channel);
    QVERIFY(w.js_bridge());
    w.show();
    w.on_search_button_clicked();
    QVERIFY(wait_for([&] { return results_with_bridge(w.content_browser); }));
}

void TestHelpWindow::empty_help_folder_shows_error_page()
{
    const QString dir = m_work + QStringLiteral("/nohelp");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/Velmora HELP/HELPContent"));
    QDir::setCurrent(dir);
    {
        HelpWindow w;
        QCOMPARE(w.tree_widget->topLevelItemCount(), 0);
        QVERIFY(w.shown_html().contains(QStringLiteral("<h1>系统错误</h1>")));
        QVERIFY(w.shown_html().contains(QStringLiteral("未找到帮助文档")));
        QVERIFY(w.navigation_history().entries().empty());
    }
    // The help log was set up in that folder by the window itself.
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/Log/help_system.log")));
    QDir::setCurrent(m_work);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepare_web_engine();
    TestHelpWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_window.moc"
