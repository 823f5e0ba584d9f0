// The tab-2 form as uic builds it from MAIN_DRAW_TB.ui: widget tree, sizes, texts, fonts
// and stacking, on a bare window (no tray-window start-up state).
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include "support/widget_text.h"
#include "tab2_tray_layout/tab2_form.h"

namespace {

// Parses the markup into a document and takes its text back, so tests compare the words a user
// reads and not the tags around them. An empty string stays empty, which lets tool_tips() use it
// for widgets without a tip.
QString plain(const QString &rich)
{
    QTextDocument d;
    d.setHtml(rich);
    return d.toPlainText();
}

}  // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(), so a test may click, resize or switch pages without leaving traces for the next.
// Tests with a data table keep object names as text and find the widget through w(); the others
// use the members of the form directly.
class TestTab2Form : public QObject {
    Q_OBJECT

    QMainWindow *window = nullptr;
    // Filled by setupUi(): its pointers lead to widgets that belong to the window, so they must
    // not be used once the window is deleted.
    vm::tab2::Tab2Form *ui = nullptr;

    // Searches the whole tree under the window, not only direct children, and a widget that is not
    // a T counts as not found. A missing widget ends the test program through qFatal() instead of
    // returning null, because callers dereference the result at once.
    template <class T = QWidget> T *w(const char *name)
    {
        auto *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

private slots:
    void init()
    {
        window = new QMainWindow;
        ui = new vm::tab2::Tab2Form;
        ui->setupUi(window);
        window->show();
        // Waiting for exposure lets the layouts run first; the geometry, hit-test and focus tests
        // read real positions and visibility. When this check fails, Qt Test does not run the test
        // function.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        delete window;
        delete ui;
    }

    void frame()
    {
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("MainWindow"));
        QVERIFY(window->statusBar());
        // statusBar() creates an empty bar when the window has none, so it is the object name, not
        // the pointer, that shows the bar comes from the form.
        QCOMPARE(window->statusBar()->objectName(), QStringLiteral("statusbar"));
        QCOMPARE(window->centralWidget(), ui->centralwidget);
        QCOMPARE(ui->tb_tabWidget->count(), 5);
        QCOMPARE(ui->tb_tabWidget->currentIndex(), 0);
        // The position in both arrays is the expected tab index. Other tests reach the pages by
        // these numbers: 1 is the perforation page, 2 and 3 hold panels that stacking_data()
        // probes.
        const QWidget *pages[] = {ui->tb_tab_1, ui->tb_tab_2, ui->tb_tab_3, ui->tb_tab_4,
                                  ui->tb_tab_5};
        const char *titles[] = {"溢流区", "开孔区", "安定区", "无效区", "绘图设置"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(ui->tb_tabWidget->indexOf(const_cast<QWidget *>(pages[i])), i);
            QCOMPARE(ui->tb_tabWidget->tabText(i), QString::fromUtf8(titles[i]));
            QVERIFY2(!ui->tb_tabWidget->tabIcon(i).isNull(), "page icon from the resources");
        }
        QCOMPARE(ui->tb_tabWidget->iconSize(), QSize(30, 20));
        QCOMPARE(ui->tb_tabWidget->elideMode(), Qt::ElideNone);
        QVERIFY(ui->tb_tabWidget->usesScrollButtons());
        QVERIFY(!ui->tb_tabWidget->tabsClosable());
        QVERIFY(!ui->tb_tabWidget->isMovable());
        QCOMPARE(ui->verticalLayout_9->count(), 4);
        QCOMPARE(ui->tb_horizontalLayout_9->count(), 0);
        QCOMPARE(ui->verticalLayout_9->itemAt(2)->widget(), ui->tb_groupBox_13);
        QCOMPARE(ui->verticalLayout_9->itemAt(3)->widget(), ui->tb_groupBox_9);
    }

    void combo_items_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("current");
        QStringList d;
        // The diameters run from 300 in steps of 100: i = 0 gives 300 and i = 37 gives 300 + 3700
        // = 4000.
        for (int i = 0; i < 38; ++i)
            d << QString::number(300 + 100 * i);
        QTest::newRow("D") << "tb_comboBox_D" << d << "300";
        QTest::newRow("yiliushu") << "tb_comboBox_yiliushu" << QStringList{"单"} << "单";
        QTest::newRow("jyglx") << "tb_comboBox_jyglx" << QStringList{"单弓形"} << "单弓形";
        QTest::newRow("fenkuai") << "tb_comboBox_taban_fenkuai"
                                 << QStringList{"整块式", "3", "4", "5"} << "整块式";
        QTest::newRow("layout") << "tb_comboBox_hole_layout"
                                << QStringList{"正三角顺排", "正三角叉排", "等腰三角叉排"}
                                << "正三角顺排";
        QTest::newRow("ab") << "tb_comboBox_yxckp_ab" << QStringList{"A", "B"} << "A";
        QTest::newRow("sheet") << "tb_comboBox_sheetsize" << QStringList{"A1", "A2", "A3", "A4"}
                               << "A1";
        for (const char *unit :
             {"tb_comboBox_11", "tb_comboBox_10", "tb_comboBox_9", "tb_comboBox_5", "comboBox_6",
              "tb_comboBox_7", "comboBox_8", "tb_comboBox_3", "tb_comboBox_2", "tb_comboBox_4"})
            QTest::newRow(unit) << unit << QStringList{"mm"} << "mm";
    }

    void combo_items()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        QFETCH(QString, current);
        auto *box = w<QComboBox>(name.toLatin1().constData());
        const QStringList got = vm_test::combo_items(box);
        QCOMPARE(got, items);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), current);
        QVERIFY(!box->isEditable());
        // Equal minimum and maximum pin the width at 60 in whatever layout the box sits. The
        // condition picks the unit boxes by their contents, so the other rows skip it.
        if (items == QStringList{"mm"}) {
            QCOMPARE(box->minimumWidth(), 60);
            QCOMPARE(box->maximumWidth(), 60);
        }
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *n, const QString &t) { QTest::newRow(n) << n << t; };
        row("tb_groupBox_15", "溢流区");
        row("tb_label_tubeN1_4", "溢流数");
        row("tb_label_13", "指定");
        row("tb_radioButton_base_wd", "Wd");
        row("tb_radioButton_base_lw", "lw");
        row("tb_label_tubeN1_20", "实际lw/D    ");
        row("tb_label_jyglx", "降液管");
        row("tb_label_tubeN1_18", "降液管宽度Wd ");
        row("tb_label_tubeN1_19", "堰长lw          ");
        row("tb_label_tubeN1", "塔板直径D");
        row("groupBox_tbylq", "");
        row("tb_groupBox_12", "塔板分布及孔排列");
        row("tb_label_tbfks", "塔板分块数");
        row("tb_checkBox_IF_auto_tbfk", "自动");
        row("tb_label_pailie", "孔排列方式");
        // Trailing blanks belong to the caption and are compared exactly. The repeated-character
        // form makes their number readable: four characters and 25 blanks make a text of 29, and
        // one blank fewer fails the row.
        row("tb_label_d0", "孔径d0" + QString(25, ' '));
        row("tb_label_t", "孔中心距t" + QString(20, ' '));
        row("tb_label_sjx_di", "单个三角形底边长t'  ");
        row("tb_label_sjx_h", "单个三角形高h'" + QString(10, ' '));
        row("groupBox_2", "");
        row("groupBox_tbadq", "安定区宽度");
        row("tb_label_tubeN1_16", "溢流堰前Ws(左) ");
        row("tb_label_tubeN1_17", "进口堰后Ws'(右)");
        row("checkBox_IF_auto_ws_same", "前后宽度一致");
        row("groupBox", "无效区宽度");
        row("tb_label_tubeN1_2", "无效区宽度Wc    ");
        row("tb_groupBox_10", "绘图设置");
        row("tb_label_9", "圆心处孔排列方式");
        row("tb_label_8", "绘图图幅");
        row("tb_groupBox_13", "操作面板");
        row("tb_label_tubeN1_12", "实际绘得孔数" + QString(13, ' '));
        row("tb_pushButton_check", "检查数据");
        row("tb_pushButton_draw", "绘制cad");
        row("tb_pushButton_opendrawpic", "查看结果");
        row("tb_pushButton_clean_input", "清空输入");
        row("tb_pushButton_exit", "退出");
        row("tb_groupBox_9", "消息面板");
    }

    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget *x = w(name.toLatin1().constData());
        const QString got = vm_test::shown_text(x);
        QCOMPARE(got, text);
    }

    void tool_tips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        const auto row = [](const char *n, const char *t) {
            QTest::newRow(n) << n << QString::fromUtf8(t);
        };
        row("tb_radioButton_base_wd", "指定其中之一，另一个自动由圆的几何关系计算得出");
        row("tb_radioButton_base_lw", "指定其中之一，另一个自动由圆的几何关系计算得出");
        row("tb_checkBox_IF_auto_tbfk", "勾选将根据D选择塔板分块数");
        row("tb_lineEdit_hole_dstnce", "即正三角形边长");
        row("tb_lineEdit_real_holes", "上述参数下绘得的最大孔数");
        row("tb_pushButton_check", "仅验证数值逻辑");
        row("tb_label_d0", "");
        row("tb_comboBox_D", "");
        row("tb_pushButton_draw", "");
        row("tb_plainTextEdit_messageboard", "");
        row("tb_lineEdit_Wd", "");
    }

    void tool_tips()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        const QString raw = w(name.toLatin1().constData())->toolTip();
        QCOMPARE(plain(raw), tip);
        // The font size sits in the markup that plain() throws away, so it is looked for in the
        // raw string. A widget without a tip has no markup to look into.
        if (!tip.isEmpty())
            QVERIFY2(raw.contains(QLatin1String("font-size:8pt")), qPrintable(raw));
    }

    void help_links()
    {
        for (QLabel *l : {ui->label_yiliuqu, ui->label_else}) {
            QCOMPARE(plain(l->text()), QStringLiteral("如何设置？"));
            QVERIFY(l->text().contains(QLatin1String("#003e92")));
            QCOMPARE(l->textFormat(), Qt::RichText);
            // The label opens the link itself; without this property a click would only emit
            // linkActivated(), and nothing would open unless a slot handled it.
            QVERIFY(l->openExternalLinks());
            QCOMPARE(l->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(l->font().underline());
            QVERIFY(l->font().bold());
            QCOMPARE(l->font().pointSize(), 9);
            QCOMPARE(l->font().families(), QStringList{"Source Han Sans SC"});
        }
        QCOMPARE(ui->tb_plainTextEdit_messageboard->placeholderText(),
                 QStringLiteral("运行中的问题将在此显示"));
    }

    void start_states()
    {
        QVERIFY(ui->tb_radioButton_base_wd->isChecked());
        QVERIFY(!ui->tb_radioButton_base_lw->isChecked());
        QVERIFY(!ui->tb_checkBox_IF_auto_tbfk->isChecked());
        QVERIFY(ui->checkBox_IF_auto_ws_same->isChecked());
        QVERIFY(ui->tb_lineEdit_lw_BI_D->isReadOnly());
        QVERIFY(ui->tb_lineEdit_real_holes->isReadOnly());
        QVERIFY(ui->tb_plainTextEdit_messageboard->isReadOnly());
        QCOMPARE(ui->tb_plainTextEdit_messageboard->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
            // An editable combo box keeps a QLineEdit as its child. Its text is that of the combo
            // box, so the rule that input fields start empty does not apply to it.
            if (qobject_cast<QComboBox *>(e->parentWidget()))
                continue;
            QVERIFY2(e->isEnabled(), qPrintable(e->objectName()));
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        }
        // The two radio buttons exclude each other through their common parent alone.
        QTest::mouseClick(ui->tb_radioButton_base_lw, Qt::LeftButton);
        QVERIFY(!ui->tb_radioButton_base_wd->isChecked());
        QVERIFY(ui->tb_radioButton_base_lw->isChecked());
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        // This is QWIDGETSIZE_MAX, 2^24 − 1, the maximum Qt gives a widget on which none was set.
        // In the same way a minimum of 0 stands for no explicit minimum.
        const int N = 16777215;
        const auto row = [](const char *n, QSize a, QSize b) { QTest::newRow(n) << n << a << b; };
        row("tb_tabWidget", {0, 350}, {N, 470});
        row("tb_comboBox_yiliushu", {70, 0}, {90, N});
        row("tb_lineEdit_lw_BI_D", {60, 0}, {80, N});
        row("tb_lineEdit_Wd", {0, 0}, {80, N});
        row("tb_label_tubeN1", {50, 0}, {90, N});
        row("tb_comboBox_D", {0, 0}, {80, N});
        row("tb_comboBox_taban_fenkuai", {70, 0}, {90, N});
        row("tb_checkBox_IF_auto_tbfk", {0, 0}, {90, N});
        row("tb_comboBox_hole_layout", {130, 0}, {150, N});
        row("tb_lineEdit_hole_d0", {60, 0}, {60, N});
        row("tb_tab_3", {0, 320}, {N, 410});
        row("tb_lineEdit_Wc", {0, 0}, {80, N});
        row("tb_comboBox_yxckp_ab", {60, 0}, {80, N});
        row("tb_groupBox_13", {0, 79}, {N, 79});
        row("tb_label_tubeN1_12", {0, 0}, {80, N});
        row("tb_lineEdit_real_holes", {60, 0}, {60, N});
        row("tb_pushButton_check", {100, 40}, {100, 40});
        row("tb_pushButton_clean_input", {100, 40}, {100, 40});
        row("tb_pushButton_exit", {0, 40}, {100, 40});
        row("tb_groupBox_9", {0, 200}, {1000, 200});
        row("tb_plainTextEdit_messageboard", {0, 160}, {N, 250});
    }

    void sizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QWidget *x = w(name.toLatin1().constData());
        QCOMPARE(x->minimumSize(), minimum);
        QCOMPARE(x->maximumSize(), maximum);
    }

    void geometry_survives_resizing()
    {
        // Taken before the resize, so the comparison below shows that the box neither moves nor
        // grows with the window. The rectangle is relative to the parent widget.
        const QRect g15 = ui->tb_groupBox_15->geometry();
        QCOMPARE(g15, QRect(10, 0, 151, 191));
        QCOMPARE(ui->groupBox_tbylq->geometry(), QRect(170, 10, 581, 311));
        QCOMPARE(ui->groupBox_tbadq->geometry(), QRect(9, 9, 641, 302));
        window->resize(1200, 900);
        QApplication::processEvents();
        QCOMPARE(ui->tb_groupBox_15->geometry(), g15);
        QCOMPARE(ui->tb_groupBox_13->height(), 79);
        QCOMPARE(ui->tb_groupBox_9->height(), 200);
        QVERIFY(ui->tb_groupBox_9->width() <= 1000);
        QCOMPARE(ui->tb_pushButton_draw->size(), QSize(100, 40));
        QCOMPARE(ui->tb_lineEdit_real_holes->width(), 60);
    }

    void stacking_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Wd block over picture")
            << 0 << "groupBox_tbylq" << QPoint(161, 150) << "layoutWidget";
        QTest::newRow("D block over picture")
            << 0 << "groupBox_tbylq" << QPoint(200, 260) << "layoutWidget2";
        QTest::newRow("picture right edge")
            << 0 << "groupBox_tbylq" << QPoint(439, 150) << "tb_label_ylq";
        // One pixel to the right of the row before: x = 439 must still hit the picture and x = 440
        // already the lw block, which pins the border between them.
        QTest::newRow("lw block") << 0 << "groupBox_tbylq" << QPoint(440, 150) << "layoutWidget1";
        QTest::newRow("Ws' panel over picture")
            << 2 << "groupBox_tbadq" << QPoint(462, 160) << "layoutWidget4";
        QTest::newRow("Wc panel over picture")
            << 3 << "groupBox" << QPoint(200, 50) << "layoutWidget5";
    }

    void stacking()
    {
        QFETCH(int, page);
        QFETCH(QString, group);
        QFETCH(QPoint, point);
        QFETCH(QString, expected);
        // The page has to be shown and its events handled first, so that its layouts have placed
        // the widgets the point is meant to hit.
        ui->tb_tabWidget->setCurrentIndex(page);
        QApplication::processEvents();
        auto *g = w(group.toLatin1().constData());
        QWidget *hit = g->childAt(point);
        QVERIFY(hit);
        // childAt() returns the innermost widget, such as a label in a block, so the climb goes up
        // to the child directly below the group. It ends there at the latest because the hit lies
        // inside the group; the check above rules out a null start.
        while (hit->parentWidget() != g)
            hit = hit->parentWidget();
        QCOMPARE(hit->objectName(), expected);
    }

    void fonts()
    {
        // families() gives the names asked for, not the font the system substitutes, so this holds
        // on machines without the font too.
        const auto form_font = [](const QWidget *x) {
            return x->font().families() == QStringList{"Source Han Sans SC"} && x->font().bold() &&
                   x->font().pointSize() == 9;
        };
        for (const QWidget *x : std::initializer_list<const QWidget *>{
                 ui->tb_label_tubeN1_18, ui->tb_comboBox_D, ui->tb_lineEdit_lw_BI_D,
                 ui->tb_lineEdit_hole_d0, ui->tb_pushButton_exit,
                 ui->tb_plainTextEdit_messageboard})
            QVERIFY2(form_font(x), qPrintable(x->objectName()));
        // Without a font of their own these show the tab font (bold, the inherited size).
        for (const QWidget *x : {static_cast<QWidget *>(ui->tb_lineEdit_Wd),
                                 static_cast<QWidget *>(ui->tb_comboBox_11),
                                 static_cast<QWidget *>(ui->tb_lineEdit_Wc)}) {
            QVERIFY2(x->font().bold(), qPrintable(x->objectName()));
            // No number is fixed here because the inherited size differs between platforms; the
            // field must follow the tab widget, whatever size that has.
            QCOMPARE(x->font().pointSizeF(), ui->tb_tabWidget->font().pointSizeF());
        }
        QVERIFY(ui->tb_tabWidget->font().bold());
        QVERIFY(window->font().kerning());
    }

    void perforation_page_focus_order()
    {
        ui->tb_tabWidget->setCurrentIndex(1);
        QApplication::processEvents();
        ui->tb_comboBox_taban_fenkuai->setFocus();
        const QStringList order = {"tb_checkBox_IF_auto_tbfk", "tb_comboBox_hole_layout",
                                   "tb_lineEdit_hole_d0",      "tb_comboBox_5",
                                   "tb_lineEdit_hole_dstnce",  "comboBox_6",
                                   "tb_lineEdit_dysjx_di",     "tb_comboBox_7",
                                   "tb_lineEdit_dysjx_h",      "comboBox_8"};
        QWidget *at = ui->tb_comboBox_taban_fenkuai;
        for (const QString &next : order) {
            at = at->nextInFocusChain();
            // The focus chain is a ring through the widgets of the window, including labels and
            // those on other pages. Passing over what cannot take focus leaves the stops of the
            // Tab key, which is why the page must be current. The step before the loop moves off
            // the widget just checked, which would otherwise match again.
            while (at->focusPolicy() == Qt::NoFocus || !at->isEnabled() || !at->isVisible())
                at = at->nextInFocusChain();
            QCOMPARE(at->objectName(), next);
        }
    }

    void object_names_are_unique()
    {
        QMap<QString, int> seen;
        // A name used twice would make findChild() return just one of the two, and w() could then
        // test the wrong widget unnoticed. Names beginning with qt_ are left out because Qt
        // repeats its internal ones, for instance for the viewports of scroll areas.
        for (QObject *o : window->findChildren<QObject *>())
            if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
                ++seen[o->objectName()];
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // Also fails if the search found nothing, where the loop above would pass without checking
        // a single name.
        QVERIFY(seen.contains(QStringLiteral("tb_label_kkq")));
    }
};

QTEST_MAIN(TestTab2Form)
#include "test_tab2_form.moc"
