// Every tab's label reads whole on every tab, at the size the window takes there: no scroll
// arrows, no label cut. Measured in the program's own font, which sets the labels' widths.
#include <QtTest>
#include <QApplication>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "shell/main_window.h"
#include "shell/startup.h"
#include "widgets/resources_manager.h"

using namespace vm::shell;

class TestTabLabels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void labelsWhole_data();
    void labelsWhole();
};

void TestTabLabels::initTestCase()
{
    // The program's fonts, as beside the program, and its application font.
    QFile::remove(QStringLiteral("fonts"));
    QVERIFY(QFile::link(QStringLiteral(VELMORA_RUN_DIR "/fonts"), QStringLiteral("fonts")));
    QVERIFY(set_font(*qApp));
    vm::PicManager::init_resources();
}

void TestTabLabels::labelsWhole_data()
{
    QTest::addColumn<QList<int>>("steps");  // the tabs chosen, in turn
    QTest::addColumn<QSize>("page");        // the tab's own size
    QTest::addColumn<bool>("own_width");    // the window keeps that width exactly
    const auto &s = MainWindow::page_sizes;
    QTest::newRow("tab 1 at start") << QList<int>{} << s[0] << true;
    QTest::newRow("tab 2") << QList<int>{1} << s[1] << true;
    QTest::newRow("tab 3") << QList<int>{2} << s[2] << false;
    QTest::newRow("tab 4") << QList<int>{3} << s[3] << false;
    QTest::newRow("tab 5") << QList<int>{4} << s[4] << true;
    QTest::newRow("tab 5 to 3") << QList<int>{4, 2} << s[2] << false;
    QTest::newRow("tab 5 to 4") << QList<int>{4, 3} << s[3] << false;
    QTest::newRow("tab 3 to 4") << QList<int>{2, 3} << s[3] << false;
    QTest::newRow("tab 4 to 3") << QList<int>{3, 2} << s[2] << false;
    QTest::newRow("tab 4 to 1") << QList<int>{3, 0} << s[0] << true;
}

void TestTabLabels::labelsWhole()
{
    QFETCH(QList<int>, steps);
    QFETCH(QSize, page);
    QFETCH(bool, own_width);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int tab : steps) {
        w.tabs->setCurrentIndex(tab);
        QTest::qWait(10);
    }
    QTest::qWait(20);

    // The tab's own height always; its width where the labels fit in it, else just wider.
    QCOMPARE(w.height(), page.height());
    if (own_width)
        QCOMPARE(w.width(), page.width());
    else
        QVERIFY2(w.width() >= page.width(), qPrintable(QString::number(w.width())));

    QTabBar *bar = w.tabs->tabBar();
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        QVERIFY(!arrow->isVisible());
    const QWidget *corner = w.tabs->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner && corner->isVisible());
    QVERIFY(bar->geometry().right() < corner->geometry().left());
    QVERIFY(corner->geometry().right() < w.tabs->width());
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QVERIFY2(bar->rect().contains(r), qPrintable(bar->tabText(i)));
        // The style sheet's label fonts: 12 px bold, the selected tab 14 px bold.
        QFont f = QApplication::font();
        f.setPixelSize(i == bar->currentIndex() ? 14 : 12);
        f.setBold(true);
        const int text = QFontMetrics(f).horizontalAdvance(bar->tabText(i));
        QVERIFY2(r.width() >= text,
                 qPrintable(
                     QStringLiteral("%1: %2 < %3").arg(bar->tabText(i)).arg(r.width()).arg(text)));
    }
}

QTEST_MAIN(TestTabLabels)
#include "test_tab_labels.moc"
