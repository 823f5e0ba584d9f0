/*
 * Checks file logging by writing records into temporary folders and reading the files back as
 * lines. The set-up made by basic_config stays in force between calls: the first path keeps
 * receiving records from loggers of different names, and a later call does not redirect them. The
 * update_client logger is tested apart, with its own handler and no propagation.
 */
#include <QtTest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/logging.h"
#include "support/file_limit.h"

using namespace vm::log;

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void formatAndAppend();
    void ownHandlerWithoutPropagation();
    void unwritableFolderFallsBackToConsole();
};

static QStringList lines_of(const QString &path)
{
    // A file that cannot be opened yields an empty list, so the callers' size check fails before
    // l[0] is read.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestLogging::formatAndAppend()
{
    QTemporaryDir dir;
    // Log does not exist in the fresh folder, so basic_config has to create it.
    const QString path = dir.filePath(QStringLiteral("Log/kwmain.log"));
    QVERIFY(basic_config(path));
    // A placeholder inside a message must come out as typed, not be filled in like one in the
    // format.
    Logger::get(QStringLiteral("module")).info(QStringLiteral("启动 %(name)s"));
    Logger::get(QStringLiteral("module")).debug(QStringLiteral("dropped"));
    QVERIFY(
        basic_config(dir.filePath(QStringLiteral("other.log"))));  // second call changes nothing
    Logger::get(QStringLiteral("module_tb")).warning(QStringLiteral("w"));
    const QStringList l = lines_of(path);
    QCOMPARE(l.size(), 2);
    QVERIFY(
        QRegularExpression(
            QStringLiteral(
                "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - module - INFO - 启动 %\\(name\\)s$"))
            .match(l[0])
            .hasMatch());
    QVERIFY(l[1].endsWith(QStringLiteral(" - module_tb - WARNING - w")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.log"))));
}

void TestLogging::ownHandlerWithoutPropagation()
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("update.log"));
    Logger &u = Logger::get(QStringLiteral("update_client"));
    u.set_level(Level::Info);
    u.set_propagate(false);
    // With an explicit date format the time ends at the seconds, without the ",123" milliseconds
    // of the default.
    u.add_handler(FileHandler::open(own,
                                    QStringLiteral("%(asctime)s - %(levelname)s - %(message)s"),
                                    QStringLiteral("%Y-%m-%d %H:%M:%S")));
    u.info(QStringLiteral("hello"));
    const QStringList l = lines_of(own);
    QCOMPARE(l.size(), 1);
    QVERIFY(QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - INFO - hello$"))
                .match(l[0])
                .hasMatch());
}

void TestLogging::unwritableFolderFallsBackToConsole()
{
    QTemporaryDir dir;
    QVERIFY(vm_test::block_folder(dir.filePath(QStringLiteral("Log"))));
    QVERIFY(!FileHandler::open(dir.filePath(QStringLiteral("Log/kwmain.log"))));
}

QTEST_APPLESS_MAIN(TestLogging)
#include "test_logging.moc"
