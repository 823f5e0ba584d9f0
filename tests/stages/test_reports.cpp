// Saving a Word report and opening it through the desktop seam.
#include "support/docx_reader.h"
#include "support/seam_fixtures.h"
#include "stages/reports.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using vm_test::OpenerCapture;
using vm_test::read_docx;

namespace {
// Both kinds of failure, writing and opening, are reported with this same prefix, so the tests
// tell them apart by what is on disk and which URLs were opened.
const QString kPrefix = QStringLiteral("保存docx文件时出错: ");
}  // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void failedWriteOpensNothing_data();
    void failedWriteOpensNothing();
    void opensSavedReportAbsolute();
    void openFailureKeepsFile();
};

// Two ways for a write to fail: the parent folder does not exist, or the target name already
// belongs to a folder.
void TestReports::failedWriteOpensNothing_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << QStringLiteral("no such folder/r.docx");
    QTest::newRow("target is a folder") << QStringLiteral("taken");
}

void TestReports::failedWriteOpensNothing()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    OpenerCapture opener;
    const QString mes = vm::stages::save_docx_report(dir.filePath(relative), QStringLiteral("x"),
                                                     QStringLiteral("计算过程成功保存"));
    // The length check demands a reason after the prefix, not the bare prefix.
    QVERIFY2(mes.startsWith(kPrefix) && mes.size() > kPrefix.size(), qPrintable(mes));
    QVERIFY(opener.urls.isEmpty());
    // Hidden entries are listed too, so a leftover temporary file would show up here, as would a
    // "no such folder" created on the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"taken"});
}

void TestReports::opensSavedReportAbsolute()
{
    // A relative path is written against the working folder and opened by its absolute form.
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    OpenerCapture opener;
    const QString mes = vm::stages::save_docx_report(
        QStringLiteral("./r.docx"), QStringLiteral("ok"), QStringLiteral("塔板分布成功保存"));
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave later tests in a temporary folder.
    QDir::setCurrent(old);
    QCOMPARE(mes, QStringLiteral("塔板分布成功保存"));
    // The leading "./" must be gone: "./r.docx" is opened as the temporary folder's path plus
    // "/r.docx".
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).filePath("r.docx"))});
    QCOMPARE(read_docx(dir.filePath("r.docx"))["text"].toString(), QStringLiteral("ok"));
}

void TestReports::openFailureKeepsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.docx"));
    OpenerCapture opener;
    // Makes the captured opener report failure, while it still records the URL it was given.
    opener.answer = false;
    const QString mes = vm::stages::save_docx_report(path, QStringLiteral("saved anyway"),
                                                     QStringLiteral("计算过程成功保存"));
    QVERIFY2(mes.startsWith(kPrefix), qPrintable(mes));
    // The report stays on disk when opening fails, so the message has to tell the user where it
    // is.
    QVERIFY(mes.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(read_docx(path)["text"].toString(), QStringLiteral("saved anyway"));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
