// Qt's own texts in Chinese: the catalogues loaded at start-up, before the first window,
// missing ones logged, and the forms' own texts left as they are.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/startup.h"
#include "support/log_capture.h"
#include "support/widget_text.h"

using namespace vm::shell;

namespace {

const QString kSystemDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);

// What a user reads in Qt's own windows: a message-box button, the file dialog's
// "Look in" caption and the first entry of a line edit's menu that copies.
struct QtTexts {
    QString save_button;
    QString look_in;
    QString copy_action;
};

QtTexts qt_texts()
{
    QtTexts t;
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("m"),
                    QMessageBox::Save | QMessageBox::Cancel);
    t.save_button = box.button(QMessageBox::Save)->text();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel")))
        t.look_in = label->text();
    QLineEdit edit(QStringLiteral("abc"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QString copy_keys = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    for (QAction *a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 1) == copy_keys)
            t.copy_action = a->text().section(QLatin1Char('\t'), 0, 0);
    return t;
}

// Every text the five tabs show, by widget: captions, tool tips, combo items, tab titles.
QStringList form_texts(MainWindow &w)
{
    QStringList out;
    for (QWidget *x : w.findChildren<QWidget *>()) {
        QString line = x->objectName() + QLatin1Char('|') + vm_test::shown_text(x) +
                       QLatin1Char('|') + x->toolTip();
        if (auto *c = qobject_cast<QComboBox *>(x))
            line += QLatin1Char('|') + vm_test::combo_items(c).join(QLatin1Char(';'));
        if (auto *t = qobject_cast<QTabWidget *>(x))
            for (int i = 0; i < t->count(); ++i)
                line += QLatin1Char('|') + t->tabText(i);
        if (auto *e = qobject_cast<QLineEdit *>(x))
            line += QLatin1Char('|') + e->text();
        out << line;
    }
    return out;
}

}  // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { install_qt_translations(*qApp, QStringLiteral("/nonexistent")); }
    void catalogues_data();
    void catalogues();
    void loadedBeforeFirstWindow();
    void formTextsUnchanged();
};

void TestQtTranslations::catalogues_data()
{
    QTest::addColumn<QStringList>("present");  // catalogues in the folder
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("copy");
    QTest::newRow("all") << QStringList{"qtbase", "qtwebengine"} << "保存"
                         << "查找范围："
                         << "复制(&C)";
    QTest::newRow("qtwebengine missing") << QStringList{"qtbase"} << "保存"
                                         << "查找范围："
                                         << "复制(&C)";
    QTest::newRow("none") << QStringList{} << "Save"
                          << "Look in:"
                          << "&Copy";
}

void TestQtTranslations::catalogues()
{
    QFETCH(QStringList, present);
    QFETCH(QString, save);
    QFETCH(QString, lookIn);
    QFETCH(QString, copy);
    QTemporaryDir dir;
    for (const QString &c : present)
        QVERIFY(QFile::copy(kSystemDir + QLatin1Char('/') + c + QStringLiteral("_zh_CN.qm"),
                            dir.filePath(c + QStringLiteral("_zh_CN.qm"))));
    // A full set first: what the folder lacks must not linger from an earlier load.
    QCOMPARE(install_qt_translations(*qApp, kSystemDir), qt_catalogues());

    vm_test::LogCapture log(QStringLiteral("module"));
    QCOMPARE(install_qt_translations(*qApp, dir.path()), present);
    const QtTexts t = qt_texts();
    QCOMPARE(t.save_button, save);
    QCOMPARE(t.look_in, lookIn);
    QCOMPARE(t.copy_action, copy);

    // One line for each missing catalogue, naming its file.
    const QStringList lines = log.handler->lines();
    QCOMPARE(lines.size(), int(qt_catalogues().size() - present.size()));
    for (const QString &c : qt_catalogues())
        if (!present.contains(c))
            QVERIFY(lines.filter(c + QStringLiteral("_zh_CN.qm")).size() == 1);
}

void TestQtTranslations::loadedBeforeFirstWindow()
{
    // The update check shows the first window; it must already speak Chinese. A negative
    // gate ends the start right there.
    QString cancel;
    int windows = -1;
    set_update_check([&] {
        cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        windows = int(QApplication::topLevelWidgets().size());
        return false;
    });
    QCOMPARE(run(*qApp), 0);
    set_update_check({});
    QCOMPARE(windows, 0);
    QCOMPARE(cancel, QStringLiteral("取消"));
}

void TestQtTranslations::formTextsUnchanged()
{
    QStringList before;
    {
        MainWindow w;
        before = form_texts(w);
    }
    QCOMPARE(install_qt_translations(*qApp), qt_catalogues());
    MainWindow w;
    const QStringList after = form_texts(w);
    QVERIFY(before.size() > 500);
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after.value(i), before[i]);
    QCOMPARE(after.size(), before.size());
}

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
