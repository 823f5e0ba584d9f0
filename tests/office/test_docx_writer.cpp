// The shared Word report writer, read back by an independent reader (python-docx).
#include "office/docx_writer.h"
#include "support/docx_reader.h"
#include "support/file_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using vm_test::read_docx;

// Each test writes a report with write_docx into a temporary folder of its own, so the tests share
// no state and can run in any order. What was written is then judged from outside: read_docx gives
// the document back as JSON, and a folder listing shows which files are left. The two _data
// methods feed the rows that the methods of the same name fetch.
class TestDocxWriter : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void replacesExistingReport();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void failedWriteKeepsOldReport();
};

void TestDocxWriter::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // what python-docx reads back
    QTest::addColumn<QString>("tags");      // the run's content elements after w:rPr

    // Each newline is its own br and no empty t stands between two: the leading newline gives "br"
    // before the first t, the blank line "br br".
    QTest::newRow("plate texts")
        << QStringLiteral("\n第1块板，y₁=xd=0.95⇒x₁=0.8839。\n\n第2块板，0.6667×0.8839\n")
        << QStringLiteral("\n第1块板，y₁=xd=0.95⇒x₁=0.8839。\n\n第2块板，0.6667×0.8839\n")
        << "br t br br t br";
    QTest::newRow("less-than escaped") << QStringLiteral("x₁₁=0.0499<=0.05 <a&b>")
                                       << QStringLiteral("x₁₁=0.0499<=0.05 <a&b>") << "t";
    // CR and LF each break on their own, so "\r\n" comes back as two newlines.
    QTest::newRow("carriage returns break too")
        << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\n\nb\nc") << "t br br t br t";
    QTest::newRow("tabs") << QStringLiteral("\tR\t1.5\t") << QStringLiteral("\tR\t1.5\t")
                          << "tab t tab t tab";
    QTest::newRow("spaces kept") << QStringLiteral("  lead\ntrail  \n mid dle ")
                                 << QStringLiteral("  lead\ntrail  \n mid dle ") << "t br t br t";
    // What XML 1.0 cannot carry becomes U+FFFD; the rest of the text stays as it was.
    const QString bad = QString(QChar(QChar::ReplacementCharacter));
    // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be
    // the one character 0x1B.
    QTest::newRow("controls replaced") << QStringLiteral("a\x01"
                                                         "b\x0b"
                                                         "c")
                                       << "a" + bad + "b" + bad + "c"
                                       << "t";
    // The "<" after the surrogate must survive: the replacement takes one unit and does not
    // swallow or unescape the next.
    QTest::newRow("lone high surrogate") << "x" + QString(QChar(0xD835)) + "<y>&"
                                         << "x" + bad + "<y>&"
                                         << "t";
    QTest::newRow("lone low surrogate at the end")
        << "x\n" + QString(QChar(0xDC65)) << "x\n" + bad << "t br t";
    // Low before high is no pair, so each half is replaced by itself and two U+FFFD come back.
    QTest::newRow("reversed pair")
        << QString(QChar(0xDC65)) + QChar(0xD835) + "z" << bad + bad + "z"
        << "t";
    // U+1D465 is stored as D835 DC65, the same two units replaced above when they stand alone.
    QTest::newRow("pair kept") << QStringLiteral("x=\U0001D465") << QStringLiteral("x=\U0001D465")
                               << "t";
    QTest::newRow("non-characters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) << bad + bad << "t";
    // Even without text roundTrip expects one paragraph with one run; only the run's content is
    // empty.
    QTest::newRow("empty") << QString() << QString() << "";
}

void TestDocxWriter::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, tags);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("逐板计算过程.docx"));
    vm::office::write_docx(path, text);

    const QJsonObject doc = read_docx(path);
    // Checked first, since a missing key would read as 0 or an empty string and hide the real
    // cause.
    QVERIFY2(!doc.isEmpty(), "the report could not be read back");
    QCOMPARE(doc["paragraphs"].toInt(), 1);
    QCOMPARE(doc["body"].toArray(), QJsonArray({"p", "sectPr"}));
    const QJsonArray runs = doc["runs"].toArray();
    // QCOMPARE returns on a mismatch, so runs[0] below is reached only when it exists.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(doc["text"].toString(), expected);

    const QJsonObject run = runs[0].toObject();
    QCOMPARE(run["rpr_children"].toArray(), QJsonArray({"rFonts"}));
    QCOMPARE(run["font_name"].toString(), QStringLiteral("宋体"));
    const QJsonObject fonts = run["fonts"].toObject();
    QCOMPARE(fonts["ascii"].toString(), QStringLiteral("宋体"));
    QCOMPARE(fonts["hAnsi"].toString(), QStringLiteral("宋体"));
    QCOMPARE(fonts["eastAsia"].toString(), QStringLiteral("宋体"));
    // The key must be there with a null value; a missing key is undefined in Qt's JSON, and
    // isNull() would be false.
    QVERIFY(fonts["cs"].isNull());

    QStringList seen;
    for (const auto &v : run["content"].toArray()) {
        const QJsonObject c = v.toObject();
        const QString tag = c["tag"].toString();
        seen << tag;
        if (tag == "t") {
            const QString t = c["text"].toString();
            // Also guards front() and back() below, which need a non-empty string.
            QVERIFY2(!t.isEmpty(), "empty text element");
            const bool edge_space = t.front().isSpace() || t.back().isSpace();
            QCOMPARE(c["space"].toString(), edge_space ? QStringLiteral("preserve") : QString());
        } else {
            QCOMPARE(c["attrs"].toInt(), 0);  // plain line break / tab, no page break
        }
    }
    QCOMPARE(seen.join(' '), tags);
}

void TestDocxWriter::replacesExistingReport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    vm::office::write_docx(path, QStringLiteral("第一次\n旧的内容"));
    vm::office::write_docx(path, QStringLiteral("新的"));
    QCOMPARE(read_docx(path)["text"].toString(), QStringLiteral("新的"));
    // Written beside and renamed: no temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.docx"});
}

void TestDocxWriter::failuresLeaveNothing_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << QStringLiteral("no such folder/r.docx");
    QTest::newRow("target is a folder") << QStringLiteral("taken");
}

void TestDocxWriter::failuresLeaveNothing()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // Made for both rows: one uses it as the target, and the listing below expects it as the only
    // entry.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    const QString path = dir.filePath(relative);

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, vm::office::write_docx(path, QStringLiteral("x")));

    // Hidden entries count too, and the missing parent folder must not have been created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"taken"});
    QVERIFY(QDir(dir.filePath("taken")).isEmpty());
}

void TestDocxWriter::failedWriteKeepsOldReport()
{
    // The disk fills half-way through: the old report stays, and the reason is the system's.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    vm::office::write_docx(path, QStringLiteral("旧的内容"));
    QString why;
    {
        // Confined to this block so that the limit does not outlast the write it is meant for.
        vm_test::FileSizeLimit limit(1024);
        try {
            vm::office::write_docx(path, QStringLiteral("新的内容\n").repeated(2000));
        } catch (const std::runtime_error &e) {
            why = QString::fromUtf8(e.what());
        }
    }
    // If the write did not throw, why is still empty and this check fails.
    QVERIFY2(why.startsWith(vm_test::FileSizeLimit::reason() + ": '"), qPrintable(why));
    QCOMPARE(read_docx(path)["text"].toString(), QStringLiteral("旧的内容"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.docx"});
}

QTEST_GUILESS_MAIN(TestDocxWriter)
#include "test_docx_writer.moc"
