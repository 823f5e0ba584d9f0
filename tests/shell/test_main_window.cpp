/*
 * Drives the main window in process and checks what it does around its five tabs: sizing itself to
 * the chosen tab, restoring tab-bar styles, passing on help requests and cleaning up on close.
 * Each test builds its own MainWindow from test_factories, which puts simple widgets in the first
 * and last tabs, so no window state carries over between tests. Help goes through an opener that
 * the test supplies, and its failures come back through captured message boxes. The last test
 * builds each real page twice, with and without deferred combo-box popups, and compares the two.
 */
#include <QtTest>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "widgets/combo_popups.h"
#include "widgets/progress_dialog.h"
#include "widgets/seams.h"
#include "shell/main_window.h"
#include "support/seam_fixtures.h"

using namespace vm::shell;

namespace {
// Tab 1 with an inner page widget, tab 5 owned through the main window as parent.
TabFactories test_factories()
{
    // Tabs 2 to 4 stay the program's own; the first and last are replaced by pages whose inner
    // tabs and fixed size the tests can rely on.
    TabFactories f = default_tab_factories();
    f[0] = [](MainWindow *) {
        TabPage p;
        p.window = std::make_unique<QMainWindow>();
        auto *page = new QWidget;
        auto *inner = new QTabWidget(page);
        inner->addTab(new QWidget, QStringLiteral("主要尺寸"));
        inner->addTab(new QWidget, QStringLiteral("主要接管"));
        static_cast<QMainWindow *>(p.window.get())->setCentralWidget(page);
        p.page = page;
        p.inner_tabs = inner;
        return p;
    };
    // The window has two owners, its parent and the unique_ptr. That works because the tab list is
    // a member of the main window and goes before the QWidget base deletes its children, and a
    // deleted child removes itself from its parent.
    f[4] = [](MainWindow *main) {
        TabPage p;
        auto *w = new QMainWindow(main);
        w->setFixedSize(1050, 500);
        p.page = new QWidget;
        w->setCentralWidget(p.page);
        p.window.reset(w);
        return p;
    };
    return f;
}

// Stops when asked to: a drawing job still running when the window closes.
class EndlessJob : public vm::DrawThread {
protected:
    // Runs until an interruption is requested, looking for one every 5 ms, so its end shows that
    // the request arrived.
    void run() override
    {
        emit start_signal();
        while (!isInterruptionRequested())
            msleep(5);
        emit draw_failed_signal();
    }
};

// Compared character by character, so spacing counts, down to the double space before min-height.
const QString kMainTabBar =
    QStringLiteral("QTabBar::tab { font-size: 12px; font-weight: bold;  min-height: 35px;}"
                   "QTabBar::tab:selected { font-size: 14px; font-weight: bold; }");
const QString kInnerTabBar =
    QStringLiteral("QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
                   "QTabBar::tab:selected { font-size: 13px; font-weight: bold; }");
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void pagesAndHelpButton();
    void tabSizes_data();
    void tabSizes();
    void styleSheetsReapplied();
    void helpRequests_data();
    void helpRequests();
    void closeClosesHelpAndDialogs_data();
    void closeClosesHelpAndDialogs();
    void pagesWithPopupsOnFirstUse_data();
    void pagesWithPopupsOnFirstUse();
};

void TestMainWindow::pagesAndHelpButton()
{
    MainWindow w(test_factories());
    const QStringList titles = {"板式塔工艺条件图", "板式塔塔板布置图", "逐板计算理论板",
                                "图解求理论板", "简洁计算理论板"};
    QCOMPARE(w.tabs->count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.tabs->tabText(i), titles[i]);
        QCOMPARE(w.tabs->widget(i), w.tab_windows[i].page);
    }
    QCOMPARE(w.tabs->currentIndex(), 0);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.size(), QSize(850, 850));
    QCOMPARE(w.minimumSize(), QSize(850, 800));
    QCOMPARE(w.help_button->text(), QStringLiteral("❓ 帮助"));
    QCOMPARE(w.help_button->toolTip(), QStringLiteral("打开帮助系统"));
    QCOMPARE(w.help_button->size(), QSize(70, 25));
    QVERIFY(w.tabs->cornerWidget(Qt::TopRightCorner)->isAncestorOf(w.help_button));
    QVERIFY(!w.tabs->tabBar()->expanding());
    QVERIFY(w.help_window.isNull());
}

void TestMainWindow::tabSizes_data()
{
    QTest::addColumn<QList<int>>("steps");  // tab indices; -1 enlarges the window by hand
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    // Tabs 3 and 4 may be narrower than the tab bar with every label whole: the window is
    // then as wide as the bar (test_tab_labels), and that is its minimum width too.
    QTest::addColumn<bool>("widened");
    // Qt's own largest widget size, 2^24 - 1, which is what maximumSize() returns when no limit is
    // set.
    const QSize none(16777215, 16777215);
    QTest::newRow("start") << QList<int>{} << QSize(850, 850) << QSize(850, 800) << none << false;
    QTest::newRow("1") << QList<int>{1} << QSize(790, 780) << QSize(790, 760) << none << false;
    QTest::newRow("2") << QList<int>{2} << QSize(631, 400) << QSize(631, 400) << none << true;
    QTest::newRow("3") << QList<int>{3} << QSize(631, 542) << QSize(610, 520) << none << true;
    QTest::newRow("4 fixed") << QList<int>{4} << QSize(1050, 500) << QSize(1050, 500)
                             << QSize(1050, 500) << false;
    // Leaving the fixed tab must lift its limits again: this row and the two after it expect the
    // same values as reaching their last tab without passing through tab 4.
    QTest::newRow("4 to 3") << QList<int>{4, 3} << QSize(631, 542) << QSize(610, 520) << none
                            << true;
    QTest::newRow("4 to 0") << QList<int>{4, 0} << QSize(850, 850) << QSize(850, 800) << none
                            << false;
    QTest::newRow("4 to 2") << QList<int>{4, 2} << QSize(631, 400) << QSize(631, 400) << none
                            << true;
    // Goes from 1200x1000 through tab 1 and back, since choosing the tab that is already current
    // would emit no change and so trigger no resize.
    QTest::newRow("hand size not kept")
        << QList<int>{-1, 1, 0} << QSize(850, 850) << QSize(850, 800) << none << false;
}

void TestMainWindow::tabSizes()
{
    QFETCH(QList<int>, steps);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(bool, widened);
    MainWindow w(test_factories());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int s : steps) {
        if (s < 0)
            w.resize(1200, 1000);
        else
            w.tabs->setCurrentIndex(s);
    }
    if (widened) {
        QCOMPARE(w.height(), size.height());
        QVERIFY(w.width() >= size.width());
        // With 631x542 expected and a minimum of 610x520, a tab bar that needs 700 makes the
        // window 700 wide and its minimum 700x520; if the window is just 631 wide, the minimum
        // stays 610x520.
        const int least = w.width() > size.width() ? w.width() : minimum.width();
        QCOMPARE(w.minimumSize(), QSize(least, minimum.height()));
    } else {
        QCOMPARE(w.size(), size);
        QCOMPARE(w.minimumSize(), minimum);
    }
    QCOMPARE(w.maximumSize(), maximum);
}

// The sheets are cleared by hand so that their return proves they were set again. Each bar is
// restored by a change of its own tab: switching the main tabs leaves the inner bar empty until
// its own page changes.
void TestMainWindow::styleSheetsReapplied()
{
    MainWindow w(test_factories());
    QTabWidget *inner = w.tab_windows[0].inner_tabs;
    QCOMPARE(w.tabs->tabBar()->styleSheet(), kMainTabBar);
    QCOMPARE(inner->tabBar()->styleSheet(), kInnerTabBar);
    w.tabs->tabBar()->setStyleSheet(QString());
    inner->tabBar()->setStyleSheet(QString());
    w.tabs->setCurrentIndex(2);
    QCOMPARE(w.tabs->tabBar()->styleSheet(), kMainTabBar);
    QVERIFY(inner->tabBar()->styleSheet().isEmpty());
    inner->setCurrentIndex(1);
    QCOMPARE(inner->tabBar()->styleSheet(), kInnerTabBar);
}

void TestMainWindow::helpRequests_data()
{
    QTest::addColumn<int>("opener");  // 0 none, 1 working, 2 throws
    QTest::addColumn<QString>("message");
    QTest::newRow("help browser") << 1 << QString();
    QTest::newRow("no help browser") << 0 << QStringLiteral("无法打开帮助系统：帮助系统不可用");
    QTest::newRow("help browser fails") << 2 << QStringLiteral("无法打开帮助系统：页面不存在");
}

void TestMainWindow::helpRequests()
{
    QFETCH(int, opener);
    QFETCH(QString, message);
    vm_test::MessageBoxCapture capture;
    const QList<vm::dialogs::MessageRequest> &boxes = capture.boxes;
    MainWindow w(test_factories());
    QList<vm::help::Request> requests;
    int created = 0;
    if (opener == 0)
        w.set_help_opener({});
    else
        w.set_help_opener([&](const vm::help::Request &r, QPointer<QWidget> &window) {
            if (opener == 2)
                throw std::runtime_error("页面不存在");
            requests << r;
            // The opener fills the pointer it is handed by reference, which the main window keeps
            // as help_window. The second request finds it set, so created stays at 1.
            if (!window) {
                window = new QWidget;
                ++created;
            }
            window->show();
        });
    w.tabs->setCurrentIndex(3);
    w.help_button->click();
    // Other windows reach the same request through the main window.
    vm::help_host_of(w.tab_windows[1].page)
        ->show_help_window(QStringLiteral("4.2"), QStringLiteral("_5"));

    if (opener == 1) {
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[0].target_section.isEmpty() && requests[0].anchor_id.isEmpty());
        QCOMPARE(requests[0].tabs->currentIndex(), 3);
        QCOMPARE(requests[0].main_window, &w);
        QCOMPARE(requests[1].target_section, QStringLiteral("4.2"));
        QCOMPARE(requests[1].anchor_id, QStringLiteral("_5"));
        QCOMPARE(created, 1);  // the window is made once and kept
        QVERIFY(w.help_window && w.help_window->isVisible());
        QVERIFY(boxes.isEmpty());
    } else {
        // One box for the button and one for the request made through the page's host: a failed
        // request doesn't stop the next.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].title, QStringLiteral("错误"));
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].parent, &w);
    }
}

void TestMainWindow::closeClosesHelpAndDialogs_data()
{
    QTest::addColumn<bool>("helpVisible");
    QTest::newRow("help window open") << true;
    QTest::newRow("help window hidden") << false;
}

void TestMainWindow::closeClosesHelpAndDialogs()
{
    QFETCH(bool, helpVisible);
    auto w = std::make_unique<MainWindow>(test_factories());
    w->show();
    // Put in place by hand, with no opener involved. The QPointer turns null when the widget is
    // deleted, which tells hidden from destroyed below.
    QPointer<QWidget> help = new QWidget;
    w->help_window = help;
    if (helpVisible)
        help->show();

    auto *job = new EndlessJob;
    QPointer<EndlessJob> job_alive(job);
    vm::ProgressDialog tab1_dialog(job);
    // run() emits from the worker thread. Naming the dialog as context has the lambda queued to
    // the dialog's own thread, where widgets may be touched; QTRY_VERIFY then spins the event loop
    // that delivers it.
    connect(job, &vm::DrawThread::start_signal, &tab1_dialog, [&] { tab1_dialog.show(); });
    vm::ProgressDialog tab2_dialog(nullptr);
    tab2_dialog.show();
    vm::jobs::start(job);
    QTRY_VERIFY(tab1_dialog.isVisible());

    QVERIFY(w->close());
    QVERIFY(!tab1_dialog.isVisible());
    QVERIFY(!tab2_dialog.isVisible());
    if (helpVisible) {
        QVERIFY(help.isNull());  // closed and let go
        QVERIFY(w->help_window.isNull());
    } else {
        // A help window that was already hidden isn't deleted on close; it goes with the main
        // window, as the last check shows.
        QVERIFY(!help.isNull() && !help->isVisible());
        QCOMPARE(w->help_window.data(), help.data());
    }
    // The running job was asked to stop; it ends and is deleted, never destroyed while running.
    QVERIFY(vm::jobs::wait_all(5000));
    QVERIFY(job_alive.isNull());
    w.reset();
    QVERIFY(help.isNull());
}

void TestMainWindow::pagesWithPopupsOnFirstUse_data()
{
    QTest::addColumn<int>("tab");
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QString::number(i + 1))) << i;
}

// Each real page as the main window builds it (combo-box popups left for their first use)
// and as built plainly: the same picture, the same measures, each list in its box's font.
void TestMainWindow::pagesWithPopupsOnFirstUse()
{
    QFETCH(int, tab);
    const TabFactory make = default_tab_factories()[tab];
    MainWindow host(test_factories());
    TabPage plain = make(&host);
    TabPage deferred;
    int deferred_changes = 0;
    {
        // Deferral lasts as long as this guard, so the page is built and the count read inside the
        // block.
        const vm::DeferredComboPopups popups;
        deferred = make(&host);
        deferred_changes = popups.deferred();
    }
    const QList<QComboBox *> a = plain.page->findChildren<QComboBox *>();
    const QList<QComboBox *> b = deferred.page->findChildren<QComboBox *>();
    QCOMPARE(b.size(), a.size());
    int waiting = 0;
    // A missing view marks a popup not yet made. view() can't be used to ask, because it creates
    // the popup, so this count comes ahead of the comparisons that call it.
    for (QComboBox *c : b)
        waiting += c->findChild<QAbstractItemView *>() ? 0 : 1;
    if (tab <= 1) {  // the two drawing forms set fonts on their combo boxes
        QVERIFY(deferred_changes > 0);
        QVERIFY(waiting > 0);
    }

    const QSize size = MainWindow::page_sizes[tab];
    plain.page->resize(size);
    deferred.page->resize(size);
    // A page's very first picture may differ from later ones in a few antialiased pixels of the
    // text in its SVG pictures (tab 2's "Liq."), whichever way it was built: both go once first.
    plain.page->grab();
    deferred.page->grab();
    QCOMPARE(deferred.page->grab().toImage(), plain.page->grab().toImage());
    // findChildren lists both pages in the same order, so boxes pair up by index, and the name
    // check catches a mismatch.
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i]->objectName(), a[i]->objectName());
        QCOMPARE(b[i]->font(), a[i]->font());
        QCOMPARE(b[i]->sizeHint(), a[i]->sizeHint());
        QCOMPARE(b[i]->minimumSizeHint(), a[i]->minimumSizeHint());
        // The first view() call makes a popup that was still waiting, which must then take the
        // font its box was given earlier.
        QCOMPARE(b[i]->view()->font(), b[i]->font());
        QCOMPARE(b[i]->view()->font(), a[i]->view()->font());
    }
    // Once the guard is gone a new font reaches the popup as before.
    if (!b.isEmpty()) {
        QFont f = b[0]->font();
        // Three points larger, so the font really differs and setFont has a change to pass on.
        f.setPointSize(f.pointSize() + 3);
        b[0]->setFont(f);
        QCOMPARE(b[0]->view()->font(), f);
    }
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
