/*
 * Drives the first-run wizard through its two consent pages as a user would, ticking radio buttons
 * and clicking, and checks what it shows, writes, logs and calls back. The tests share state on
 * disk, relative to the working folder: the consent marker, the LICENSE folder and the log that
 * initTestCase sets up before the other slots run. accept() runs once per row of accept_data().
 * Both it and closeWithoutAccepting() start by removing LICENSE, so consent saved by one run
 * cannot decide the next.
 */
#include <QtTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "core/logging.h"
#include "shell/first_run_wizard.h"

using namespace vm::shell;

// A file that cannot be opened gives a null string, which compares equal to an empty one. That is
// how a missing marker matches the empty "after" of the row without a folder.
static QString read_all(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

class TestWizard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pages();
    void accept_data();
    void accept();
    void closeWithoutAccepting();
};

void TestWizard::initTestCase()
{
    QDir().mkpath(QStringLiteral("Log"));
    // The doubled slash names the same file as the "Log/kwmain.log" that accept() reads.
    vm::log::basic_config(QStringLiteral("Log//kwmain.log"));
}

void TestWizard::pages()
{
    FirstRunWizard w(QStringLiteral("许可文本"),
                     QStringLiteral("[文件未找到: PrivacyPolicy//隐私政策.txt]"), [] {});
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("欢迎使用 Velmora"));
    QCOMPARE(w.size(), QSize(700, 500));
    QCOMPARE(w.minimumSize(), w.maximumSize());

    WizardPage *p0 = w.page_eula, *p1 = w.page_privacy;
    QVERIFY(p0->isVisible() && !p1->isVisible());
    QCOMPARE(p0->findChild<QTextEdit *>()->toPlainText(), QStringLiteral("许可文本"));
    QCOMPARE(p0->agree_radio->text(), QStringLiteral("我已阅读并同意《Velmora最终用户许可协议》"));
    QVERIFY(!p0->back_button);
    QVERIFY(!p0->next_button->isEnabled());
    // Calls next() directly because click() on a disabled button does nothing, so this reaches the
    // check inside next() itself.
    p0->next();  // not agreed: nothing happens
    QVERIFY(p0->isVisible());
    p0->agree_radio->setChecked(true);
    QVERIFY(p0->next_button->isEnabled());
    p0->next_button->click();

    QVERIFY(!p0->isVisible() && p1->isVisible());
    QCOMPARE(p1->findChild<QTextEdit *>()->toPlainText(),
             QStringLiteral("[文件未找到: PrivacyPolicy//隐私政策.txt]"));
    QCOMPARE(p1->next_button->text(), QStringLiteral("开始使用"));
    QVERIFY(!p1->next_button->isEnabled());
    QVERIFY(p1->back_button->isEnabled());
    p1->back_button->click();

    // Page 0 comes back as it was left, and page 1 keeps its own state.
    QVERIFY(p0->isVisible() && p0->agree_radio->isChecked() && p0->next_button->isEnabled());
    p0->next_button->click();
    QVERIFY(p1->isVisible());
    QCOMPARE(p1->next_button->text(), QStringLiteral("开始使用"));
    QVERIFY(!p1->agree_radio->isChecked());
    // After going forward, back and forward again, page 1 is still a single direct child of the
    // wizard: it is shown again, not added twice.
    QCOMPARE(w.children().count(p1), 1);
}

void TestWizard::accept_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("before");  // "-" for no file
    QTest::addColumn<QString>("after");
    QTest::newRow("first consent") << true << QByteArray("-") << QStringLiteral("accepted");
    // The old content is 17 bytes and the new text 8, so appending, or writing over the start
    // without truncating, would fail this row.
    QTest::newRow("overwrites old content")
        << true << QByteArray("accepted\nand more") << QStringLiteral("accepted");
    QTest::newRow("no LICENSE folder") << false << QByteArray("-") << QString();
}

void TestWizard::accept()
{
    QFETCH(bool, folder);
    QFETCH(QByteArray, before);
    QFETCH(QString, after);
    QDir(QStringLiteral("LICENSE")).removeRecursively();
    if (folder)
        QDir().mkpath(QStringLiteral("LICENSE"));
    if (before != "-") {
        QFile f(FirstRunWizard::marker_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // The log grows from row to row. The length is counted in decoded characters, the unit mid()
    // uses below, so only text logged by this row is examined.
    const qsizetype log_before = read_all(QStringLiteral("Log/kwmain.log")).size();

    int called = 0;
    bool wizard_visible_in_callback = false;
    // The callback is handed over while w is still being constructed, so it reaches the wizard
    // through this pointer, which stays null until the constructor has returned.
    FirstRunWizard *wp = nullptr;
    FirstRunWizard w(QStringLiteral("a"), QStringLiteral("b"), [&] {
        ++called;
        wizard_visible_in_callback = wp && wp->isVisible();
    });
    wp = &w;
    w.show();
    w.page_eula->agree_radio->setChecked(true);
    w.page_eula->next_button->click();
    w.page_privacy->agree_radio->setChecked(true);
    w.page_privacy->next_button->click();

    QCOMPARE(called, 1);
    QVERIFY(wizard_visible_in_callback);  // the main window is shown before the wizard closes
    QVERIFY(!w.isVisible());
    QCOMPARE(read_all(FirstRunWizard::marker_path), after);
    QCOMPARE(QFileInfo(QStringLiteral("LICENSE")).isDir(), folder);  // never created
    const QString logged = read_all(QStringLiteral("Log/kwmain.log")).mid(log_before);
    if (folder)
        QVERIFY(logged.isEmpty());
    else
        QVERIFY2(logged.contains(QStringLiteral(" - module - ERROR - 无法保存同意状态: ")),
                 qPrintable(logged));
}

void TestWizard::closeWithoutAccepting()
{
    // The folder is there, so a missing marker at the end means that nothing was saved, not that
    // saving failed.
    QDir(QStringLiteral("LICENSE")).removeRecursively();
    QDir().mkpath(QStringLiteral("LICENSE"));
    int called = 0;
    FirstRunWizard w(QStringLiteral("a"), QStringLiteral("b"), [&] { ++called; });
    w.show();
    w.page_eula->agree_radio->setChecked(true);
    w.page_eula->next_button->click();
    w.close();
    QCOMPARE(called, 0);
    QVERIFY(!QFile::exists(FirstRunWizard::marker_path));
}

QTEST_MAIN(TestWizard)
#include "test_wizard.moc"
