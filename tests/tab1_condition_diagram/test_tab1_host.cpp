// Tab 1 of the main window shows the tab-1 form, at the tab's window sizes.
#include <QtTest>
#include <QComboBox>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "widgets/resources_manager.h"
#include "shell/main_window.h"

using vm::shell::MainWindow;

class TestTab1Host : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formIsTabOne();
    void screenshots();
    void destroyedCleanly();
};

void TestTab1Host::initTestCase()
{
    for (const char *f : {"SourceHanSansSC-Regular.otf", "SourceHanSansSC-Bold.otf"}) {
        const QString path = QStringLiteral(VELMORA_RUN_DIR "/fonts/") + QLatin1String(f);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    vm::setup_icon_theme();
}

void TestTab1Host::formIsTabOne()
{
    MainWindow w;
    QWidget *page = w.tabs->widget(0);
    QCOMPARE(page->objectName(), QString("centralwidget"));
    QCOMPARE(w.tabs->tabText(0), QString("板式塔工艺条件图"));
    // The form's widgets are reached from its central widget after the move into the tabs.
    auto *inner = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(inner);
    QCOMPARE(w.tab_windows[0].inner_tabs, inner);
    QCOMPARE(inner->count(), 6);
    QVERIFY(page->findChild<QComboBox *>(QStringLiteral("comboBox_tubeN5_DN")));
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("pushButton_draw")));
    QCOMPARE(w.size(), QSize(850, 850));
    QCOMPARE(w.minimumSize(), QSize(850, 800));
    QCOMPARE(inner->tabBar()->styleSheet(),
             QString("QTabBar::tab { font-size: 11px; font-weight: bold;  min-height: 30px;}"
                     "QTabBar::tab:selected { font-size: 13px; font-weight: bold; }"));
    w.tabs->setCurrentIndex(2);
    w.tabs->setCurrentIndex(0);
    QCOMPARE(w.size(), QSize(850, 850));
}

// The six pages as the user sees them in the main window, for a look; at the smallest
// window height the form still gets its full tab widget, panel and board.
void TestTab1Host::screenshots()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *inner = w.tabs->widget(0)->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR", QDir::currentPath());
    for (int i = 0; i < inner->count(); ++i) {
        inner->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(QStringLiteral("%1/host_tab1_page%2.png").arg(dir).arg(i)));
    }
    w.resize(850, 800);
    QCoreApplication::processEvents();
    auto *panel = w.tabs->widget(0)->findChild<QWidget *>(QStringLiteral("groupBox_11"));
    auto *board = w.tabs->widget(0)->findChild<QWidget *>(QStringLiteral("groupBox_9"));
    QVERIFY(inner->height() >= 350);
    QCOMPARE(panel->height(), 79);
    QCOMPARE(board->height(), 200);
    QVERIFY(w.tabs->widget(0)->rect().contains(board->geometry()));
}

void TestTab1Host::destroyedCleanly()
{
    auto *w = new MainWindow;
    QPointer<QWidget> page = w->tabs->widget(0);
    QPointer<QWidget> host = w->tab_windows[0].window.get();
    delete w;
    QVERIFY(page.isNull());
    QVERIFY(host.isNull());
}

QTEST_MAIN(TestTab1Host)
#include "test_tab1_host.moc"
