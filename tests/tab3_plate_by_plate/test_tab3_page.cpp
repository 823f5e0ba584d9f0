// Tab 3 inside the main window: the page is the form's central widget, and its buttons
// still reach the tab window, which the main window keeps alive.
#include "shell/main_window.h"
#include "tab3_plate_by_plate/tab3_window.h"
#include "ui_theo_stage_ui.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class TestTab3Page : public QObject {
    Q_OBJECT
private slots:
    void pageCalculates()
    {
        vm::shell::MainWindow main;
        QWidget *page = main.tabs->widget(2);
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("centralwidget"));
        auto *window = dynamic_cast<vm::tab3::caltnMainWindow *>(main.tab_windows[2].window.get());
        QVERIFY(window);
        QCOMPARE(window->ui->centralwidget, page);
        QCOMPARE(page->window(), &main);  // dialogs of the tab open over the main window

        const char *names[] = {"lineEdit_XF_LK",       "lineEdit_XD_LK",      "lineEdit_XW_LK",
                               "lineEdit_alpha",       "lineEdit_distill_k",  "lineEdit_distill_b",
                               "lineEdit_stripping_k", "lineEdit_stripping_b"};
        const char *values[] = {"0.5", "0.95", "0.05", "2.5", "0.6667", "0.3167", "1.4", "-0.02"};
        for (int i = 0; i < 8; ++i)
            page->findChild<QLineEdit *>(names[i])->setText(QString::fromLatin1(values[i]));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButton_cal"), Qt::LeftButton);
        QVERIFY(page->findChild<QPlainTextEdit *>("plainTextEdit_display")
                    ->toPlainText()
                    .contains(QStringLiteral("理论板数(不包括再沸器)：10块")));
    }
};

QTEST_MAIN(TestTab3Page)
#include "test_tab3_page.moc"
