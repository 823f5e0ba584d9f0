/*
 * Drives the program's start from the outside: reading text files, judging the consent marker,
 * asking the update gate, and running whole starts whose windows a timer closes or clicks through.
 * The cases share the working directory, with its LICENSE and doc folders and a log that keeps
 * growing, and two process-wide hooks, the update check and the tab factories. The set-up for the
 * whole run must come first, because it starts logging and links the fonts and logo. The set-up
 * for each row then restores the hooks and the LICENSE folder. Saves under a file size limit run
 * in a child process, so that the limit never reaches the tests.
 */
#include <QtTest>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/app.h"
#include "widgets/resources_manager.h"
#include "shell/first_run_wizard.h"
#include "shell/main_window.h"
#include "shell/startup.h"

#include <csignal>
#include <sys/resource.h>

using namespace vm::shell;

// Writes the bytes untranslated, so CR and LF reach the file as given. The folder must exist
// already. A failed open records a test failure but returns only from this helper, not from the
// test that called it. The file is closed on return, so the code under test finds all the bytes.
static void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives a null string, which compares equal to an empty one.
static QString read_all(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Finds the first top-level widget of type T, visible or not, or null if there is none. Callers
// that need a shown window must check isVisible() themselves.
template <class T> static T *top_level()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loadTextFile_data();
    void loadTextFile();
    void checkFirstRun_data();
    void checkFirstRun();
    void updateGate_data();
    void updateGate();
    void run_data();
    void run();
    void savesPastFileSizeLimit_data();
    void savesPastFileSizeLimit();
};

void TestStartup::initTestCase()
{
    setup_logging();
    QVERIFY(QFileInfo(QStringLiteral("Log")).isDir());
    // The program's fonts and logo, as beside the program.
    for (const char *folder : {"fonts", "logo"}) {
        // The old link goes first, since QFile::link fails when the name is already taken.
        // Removing a link leaves its target alone.
        const QString name = QString::fromLatin1(folder);
        QFile::remove(name);
        QVERIFY(QFile::link(QStringLiteral(VELMORA_RUN_DIR "/") + name, name));
    }
}

// Qt Test calls this before each data row. Emptying LICENSE keeps one row's marker from deciding
// the next. Setting the factories anew also drops the wrappers that run() installed, which refer
// to a counter local to that row.
void TestStartup::init()
{
    QDir(QStringLiteral("LICENSE")).removeRecursively();
    QDir().mkpath(QStringLiteral("LICENSE"));
    set_update_check({});
    set_tab_factories(default_tab_factories());
}

void TestStartup::loadTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");  // "-" for no file
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QByteArray("-") << QStringLiteral("[文件未找到: doc//text.txt]");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("utf-8") << QByteArray("协议\n第二行") << QStringLiteral("协议\n第二行");
    // CRLF, a lone CR and a lone LF each become one LF, so the closing "\n\r\n" gives two.
    QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n\r\n") << QStringLiteral("a\nb\nc\n\n");
    QTest::newRow("byte order mark kept")
        << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
    QTest::newRow("invalid start byte")
        << QByteArray("abc\xFF")
        << QStringLiteral(
               "[读取文件错误: 'utf-8' codec can't decode byte 0xff in position 3: invalid start byte]");
    // E5 opens a three-byte sequence and 8D may continue it, but "A" may not, so the message names
    // the range 0-1 instead of one byte. The literal is split because "\x8DA" would be read as a
    // single hex escape.
    QTest::newRow("invalid continuation")
        << QByteArray("\xE5\x8D"
                      "A")
        << QStringLiteral(
               "[读取文件错误: 'utf-8' codec can't decode bytes in position 0-1: invalid continuation byte]");
    // E5 sits at position 2, after "ok", and the input ends before its two continuation bytes.
    QTest::newRow("truncated")
        << QByteArray("ok\xE5")
        << QStringLiteral(
               "[读取文件错误: 'utf-8' codec can't decode byte 0xe5 in position 2: unexpected end of data]");
    // D0 AD happens to be a valid two-byte sequence, so decoding fails only at position 2, where
    // D2 is followed by E9, which cannot continue it.
    QTest::newRow("gbk text")
        << QByteArray("\xD0\xAD\xD2\xE9")
        << QStringLiteral(
               "[读取文件错误: 'utf-8' codec can't decode byte 0xd2 in position 2: invalid continuation byte]");
    QTest::newRow("directory") << QByteArray("dir")
                               << QStringLiteral(
                                      "[读取文件错误: [Errno 21] Is a directory: 'doc//text.txt']");
}

void TestStartup::loadTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // An earlier row may have left a file or a folder named text.txt, and either would spoil this
    // one.
    QDir(QStringLiteral("doc")).removeRecursively();
    QDir().mkpath(QStringLiteral("doc"));
    if (bytes == "dir")
        QDir().mkpath(QStringLiteral("doc/text.txt"));
    else if (bytes != "-")
        write_file(QStringLiteral("doc/text.txt"), bytes);
    // The doubled slash reaches the same file, but the error texts must repeat the path exactly as
    // it was passed in.
    QCOMPARE(load_text_file(QStringLiteral("doc//text.txt")), expected);
}

// Only the exact bytes "accepted" spare the user the wizard. A line end, a blank, another case or
// a stray byte brings it back, as does a folder in the marker's place.
void TestStartup::checkFirstRun_data()
{
    QTest::addColumn<QByteArray>("marker");  // "-" for no file, "dir" for a folder
    QTest::addColumn<bool>("wizard");
    QTest::newRow("missing") << QByteArray("-") << true;
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("accepted") << QByteArray("accepted") << false;
    QTest::newRow("accepted LF") << QByteArray("accepted\n") << true;
    QTest::newRow("accepted CR") << QByteArray("accepted\r") << true;
    QTest::newRow("accepted CRLF") << QByteArray("accepted\r\n") << true;
    QTest::newRow("leading blank") << QByteArray(" accepted") << true;
    QTest::newRow("other case") << QByteArray("Accepted") << true;
    // The literal is split because the "a" of "accepted" is a hex digit and would be drawn into
    // the \xBF escape.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "accepted")
                                     << true;
    QTest::newRow("invalid utf-8") << QByteArray("accepted\xFF") << true;
    QTest::newRow("folder") << QByteArray("dir") << true;
}

void TestStartup::checkFirstRun()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, wizard);
    if (marker == "dir")
        QDir().mkpath(FirstRunWizard::marker_path);
    else if (marker != "-")
        write_file(FirstRunWizard::marker_path, marker);
    QCOMPARE(check_first_run(), wizard);
}

void TestStartup::updateGate_data()
{
    QTest::addColumn<int>("check");  // 0 none, 1 continue, 2 stop, 3 throws
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no update service") << 0 << true << QString();
    QTest::newRow("continue") << 1 << true << QString();
    QTest::newRow("stop") << 2 << false << QString();
    // A check that throws counts as "continue": the start goes on, and the error's text is logged
    // at INFO level.
    QTest::newRow("check fails") << 3 << true
                                 << QStringLiteral(
                                        " - module - INFO - 更新检查过程出错: 服务无应答");
}

void TestStartup::updateGate()
{
    QFETCH(int, check);
    QFETCH(bool, result);
    QFETCH(QString, logged);
    if (check == 1)
        set_update_check([] { return true; });
    else if (check == 2)
        set_update_check([] { return false; });
    else if (check == 3)
        set_update_check([]() -> bool { throw std::runtime_error("服务无应答"); });
    // The log holds lines from earlier rows too, so only the text added after this point is
    // judged. Both the size and mid() count characters of the decoded text, not bytes, so they
    // agree despite the Chinese.
    const qsizetype before = read_all(QStringLiteral("Log/kwmain.log")).size();
    QCOMPARE(check_for_updates(), result);
    const QString added = read_all(QStringLiteral("Log/kwmain.log")).mid(before);
    if (logged.isEmpty())
        QVERIFY(added.isEmpty());
    else
        QVERIFY2(added.trimmed().endsWith(logged), qPrintable(added));
}

// How the user ends a start: what the test does once the event loop runs.
enum class Act { None, CloseMain, CloseWizard, AcceptWizard, ExitButton };

// The last column counts calls through the wrapped factories. The failing factory replaces its
// wrapper and is not counted: a failure in tab 1 gives 0, one in tab 4 gives 3. Closing the wizard
// still gives 5, so the tabs are expected to be built even when consent is not given.
void TestStartup::run_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("gate");
    QTest::addColumn<int>("tabFailure");  // 0 none, 1 ExitRequest(1), 2 another error
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<QString>("markerAfter");
    QTest::addColumn<int>("tabsBuilt");
    QTest::newRow("consent recorded") << QByteArray("accepted") << true << 0 << int(Act::CloseMain)
                                      << 0 << true << "accepted" << 5;
    QTest::newRow("wizard closed") << QByteArray("accepted\n") << true << 0 << int(Act::CloseWizard)
                                   << 0 << false << "accepted\n"
                                   << 5;
    QTest::newRow("wizard accepted")
        << QByteArray("-") << true << 0 << int(Act::AcceptWizard) << 0 << true << "accepted" << 5;
    QTest::newRow("exit button") << QByteArray("accepted") << true << 0 << int(Act::ExitButton) << 0
                                 << true << "accepted" << 5;
    QTest::newRow("negative gate")
        << QByteArray("accepted") << false << 0 << int(Act::None) << 0 << false << "accepted" << 0;
    QTest::newRow("tab 1 fails") << QByteArray("accepted") << true << 1 << int(Act::None) << 1
                                 << false << "accepted" << 0;
    QTest::newRow("tab window fails")
        << QByteArray("accepted") << true << 2 << int(Act::None) << 1 << false << "accepted" << 3;
}

void TestStartup::run()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, gate);
    QFETCH(int, tabFailure);
    QFETCH(int, act);
    QFETCH(int, code);
    QFETCH(bool, mainShown);
    QFETCH(QString, markerAfter);
    QFETCH(int, tabsBuilt);
    if (marker != "-")
        write_file(FirstRunWizard::marker_path, marker);
    set_update_check([gate] { return gate; });
    int built = 0;
    TabFactories factories = default_tab_factories();
    // The capture copies the old factory into inner before f is overwritten, so each wrapper calls
    // the original and not itself. The failing factories must be put in after this loop, or they
    // would be wrapped and counted as well.
    for (auto &f : factories)
        f = [&built, inner = f](MainWindow *w) {
            ++built;
            return inner(w);
        };
    if (tabFailure == 1)
        factories[0] = [](MainWindow *) -> TabPage { throw vm::ExitRequest(1); };
    if (tabFailure == 2)
        factories[3] = [](MainWindow *) -> TabPage { throw std::runtime_error("tab 4 window"); };
    set_tab_factories(factories);

    bool main_seen = false;
    bool wizard_seen = false;
    QSize main_size;
    QFont app_font;
    QIcon app_icon;
    QString title;
    Qt::WindowFlags flags;
    // run() blocks until the start is over, so the test can act only from a timer that fires
    // inside its event loop. Polling every 20 ms spares it from knowing when each window appears.
    QTimer timer;  // polls the windows of the running start
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        MainWindow *main = top_level<MainWindow>();
        FirstRunWizard *wizard = top_level<FirstRunWizard>();
        if (wizard && wizard->isVisible())
            wizard_seen = true;
        // The values are taken once, at the first sight of the window, and before the switch
        // below, which may close it in the same tick.
        if (main && main->isVisible() && !main_seen) {
            main_seen = true;
            main_size = main->size();
            app_font = QApplication::font();
            app_icon = QApplication::windowIcon();
            title = main->windowTitle();
            flags = main->windowFlags();
        }
        switch (Act(act)) {
        case Act::CloseMain:
            if (main && main->isVisible())
                main->close();
            break;
        case Act::CloseWizard:
            if (wizard && wizard->isVisible())
                wizard->close();
            break;
        case Act::AcceptWizard:
            // Both pages are accepted in one tick. Later ticks find the wizard gone and the main
            // window shown, and close that to end the start.
            if (wizard && wizard->isVisible()) {
                wizard->page_eula->agree_radio->setChecked(true);
                wizard->page_eula->next_button->click();
                wizard->page_privacy->agree_radio->setChecked(true);
                QCOMPARE(wizard->page_privacy->next_button->text(), QStringLiteral("开始使用"));
                wizard->page_privacy->next_button->click();
            } else if (main && main->isVisible()) {
                main->close();
            }
            break;
        case Act::ExitButton:
            if (main && main->isVisible())
                vm::exit_program();
            break;
        // Nothing is closed here, so run() has to return by itself.
        case Act::None:
            break;
        }
    });
    timer.start();
    // The name is qualified because a plain run would find this test's own member, which takes no
    // arguments.
    const int result = vm::shell::run(*qApp);
    timer.stop();

    QCOMPARE(result, code);
    QCOMPARE(main_seen, mainShown);
    QCOMPARE(wizard_seen, act == int(Act::CloseWizard) || act == int(Act::AcceptWizard));
    QCOMPARE(built, tabsBuilt);
    if (mainShown) {
        QCOMPARE(title, QStringLiteral("Velmora"));
        QCOMPARE(main_size, QSize(850, 850));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The bold face at 9 points, registered while the start went on, and the logo.
        QVERIFY(!vm::FontManager::get_font_family(QStringLiteral("b")).isEmpty());
        QCOMPARE(app_font.family(), vm::FontManager::get_font_family(QStringLiteral("b")));
        QCOMPARE(app_font.pointSize(), 9);
        QVERIFY(app_icon.availableSizes().contains(QSize(256, 256)));
    }
    QCOMPARE(read_all(FirstRunWizard::marker_path), markerAfter);
    // The main window must be destroyed by the time run() returns, also when building a tab threw.
    QVERIFY(top_level<MainWindow>() == nullptr);
    // Skipping empty parts drops the piece after the final newline, so last() is a real line. The
    // start message must be the last one logged in every row, failed starts included.
    const QStringList log =
        read_all(QStringLiteral("Log/kwmain.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(
        QRegularExpression(
            QStringLiteral(
                "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - module - INFO - Velmora 启动$"))
            .match(log.last())
            .hasMatch());
}

// The program started as a shell under `ulimit -f` starts it (SIGXFSZ at its default, which
// ends the process): a save past the limit is refused with the system's reason, the process
// goes on to the end of its start, and the earlier file stays as it was.
void TestStartup::savesPastFileSizeLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");  // what the save reported, %1 the target
    QTest::newRow("DXF") << "dxf"
                         << "cannot save \"%1\": File too large";
    QTest::newRow("PNG") << "png"
                         << "File too large";
    QTest::newRow("PDF") << "pdf"
                         << "File too large";
    QTest::newRow(".docx") << "docx"
                           << "File too large: '%1'";
}

void TestStartup::savesPastFileSizeLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    // The folder is made under the working directory and goes away with this object at the end of
    // the row.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("limit-XXXXXX")));
    for (const char *folder : {"fonts", "logo"})
        QVERIFY(QFile::link(QStringLiteral(VELMORA_RUN_DIR "/") + QLatin1String(folder),
                            dir.filePath(QLatin1String(folder))));
    const QString target = dir.filePath(QStringLiteral("old.") + kind);
    const QByteArray earlier("earlier file\n");
    write_file(target, earlier);
    // Compared again at the end, so a partial or temporary file left by the refused save shows up.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);

    struct rlimit limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops, to 16384 bytes. The hard limit stays as read, so no privilege is
    // needed to set it.
    limit.rlim_cur = 16 * 1024;
    QProcess child;
    child.setWorkingDirectory(dir.path());
    // Runs in the child between fork and exec, so the test process keeps its own limit. An ignored
    // signal would stay ignored across exec, hence the explicit default: the child must deal with
    // SIGXFSZ itself to see the write fail instead of being killed.
    child.setChildProcessModifier([limit] {
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    child.start(QStringLiteral(SAVE_PAST_LIMIT), {kind, target});
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("exit %1 (%2): %3")
                            .arg(child.exitCode())
                            .arg(child.exitStatus() == QProcess::NormalExit ? "normal" : "crash",
                                 QString::fromLocal8Bit(child.readAllStandardError()))));
    // Only messages with a %1 get the path filled in, since arg() has nothing to replace in the
    // plain ones.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             told.contains(u"%1") ? told.arg(target) : told);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
