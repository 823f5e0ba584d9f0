// The help browser as the program reaches it: the plugin library of the run folder, loaded
// by the real main window on its first help request, with the web engine coming only then.
// A missing or broken plugin is reported in the message box and the application log, and
// nothing else happens. This program links neither the help browser nor the web engine.
#include "help/help_test_util.h"
#include "shell/help_loader.h"
#include "shell/main_window.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vm::shell;

namespace {

const QString kPlugin = QStringLiteral(VELMORA_RUN_DIR "/libvelmora_help.so");

bool mapped(const QString &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(library);
}

using helptest::wait_for;

// Every Qt warning of the process, for the web engine's complaints about its set-up.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void keep_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

// The help window's page view, found by class name (this program has no web engine).
QObject *page_view(QWidget *help)
{
    for (QWidget *w : help->findChildren<QWidget *>())
        if (w->inherits("QWebEngineView"))
            return w;
    return nullptr;
}

QString current_title(QWidget *help)
{
    auto *tree = help->findChild<QTreeWidget *>();
    return tree && tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

TabFactories plain_tabs()
{
    TabFactories f;
    for (auto &factory : f)
        factory = [](MainWindow *) {
            TabPage p;
            p.window = std::make_unique<QWidget>();
            p.page = new QWidget;
            return p;
        };
    return f;
}

}  // namespace

class TestHelpPlugin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void broken_plugin_is_reported_data();
    void broken_plugin_is_reported();
    void first_request_loads_the_help_browser();
};

void TestHelpPlugin::initTestCase()
{
    QVERIFY2(QFileInfo::exists(kPlugin), qPrintable(kPlugin));
    QDir(QStringLiteral("Velmora HELP")).removeRecursively();
    QVERIFY(helptest::copy_tree(QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP"),
                                QStringLiteral("Velmora HELP")));
    g_previous = qInstallMessageHandler(keep_warnings);
    QVERIFY(!mapped(QStringLiteral("libQt6WebEngineCore")));
}

void TestHelpPlugin::broken_plugin_is_reported_data()
{
    QTest::addColumn<QString>("file");  // "" none; else copied from here, or these bytes
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");  // how the message box's text goes on after its prefix
    QTest::addColumn<QString>("detail");  // and what else it names
    QTest::newRow("missing") << QString() << QByteArray() << QStringLiteral("找不到帮助组件: %1")
                             << QString();
    QTest::newRow("not a library")
        << QString() << QByteArray("not a shared library") << QStringLiteral("无法加载帮助组件: ")
        << QStringLiteral("plugin_not_a_library.so");
    QTest::newRow("another Qt plugin")
        << QLibraryInfo::path(QLibraryInfo::PluginsPath) +
               QStringLiteral("/imageformats/libqsvg.so")
        << QByteArray() << QStringLiteral("帮助组件无效: %1") << QString();
    QTest::newRow("needs what the program lacks")
        << QStringLiteral(BROKEN_HELP_PLUGIN) << QByteArray()
        << QStringLiteral("无法加载帮助组件: ") << QStringLiteral("vm_function_no_program_has");
}

void TestHelpPlugin::broken_plugin_is_reported()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    const QString path = QDir::currentPath() + QStringLiteral("/plugin_") +
                         QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') +
                         QStringLiteral(".so");
    QFile::remove(path);
    if (!file.isEmpty())
        QVERIFY(QFile::copy(file, path));
    else if (!bytes.isEmpty())
        helptest::write_file(path, bytes);
    if (reason.contains(QLatin1String("%1")))
        reason = reason.arg(path);

    vm_test::MessageBoxCapture capture;
    vm_test::LogCapture log(QStringLiteral("module"), QStringLiteral("%(levelname)s|%(message)s"));
    MainWindow w(plain_tabs());
    w.set_help_opener(plugin_help_opener(path));
    w.show();
    // Each request tries again and fails the same way; the window stays usable.
    w.help_button->click();
    w.show_help_window(QStringLiteral("3.2"), QStringLiteral("_1"));
    QCOMPARE(capture.boxes.size(), 2);
    for (const auto &box : capture.boxes) {
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.startsWith(QStringLiteral("无法打开帮助系统：") + reason),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(detail), qPrintable(box.text));
    }
    const QStringList lines = log.handler->lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("ERROR|加载帮助组件失败: ") + reason),
             qPrintable(lines[0]));
    QVERIFY(w.help_window.isNull());
    QVERIFY(w.isVisible());
    QVERIFY(!mapped(QStringLiteral("libQt6WebEngineCore")));
}

void TestHelpPlugin::first_request_loads_the_help_browser()
{
    vm_test::MessageBoxCapture capture;
    vm_test::LogCapture log(QStringLiteral("module"), QStringLiteral("%(levelname)s|%(message)s"));
    {
        MainWindow w;  // the program's own tabs
        w.set_help_opener(plugin_help_opener(kPlugin));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!mapped(QStringLiteral("libQt6WebEngineCore")));

        w.tabs->setCurrentIndex(3);
        w.help_button->click();
        QVERIFY2(capture.boxes.isEmpty(),
                 capture.boxes.isEmpty() ? "" : qPrintable(capture.boxes[0].text));
        QPointer<QWidget> help = w.help_window;
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Velmora HELP"));
        QCOMPARE(help->pos(), QPoint(w.geometry().x() + 10, w.geometry().y()));
        QCOMPARE(current_title(help), QStringLiteral("6图解求理论板"));
        QObject *view = page_view(help);
        QVERIFY(view);
        QVERIFY(wait_for(
            [&] { return view->property("title").toString() == QStringLiteral("6图解求理论板"); },
            30000));

        // The engine came with the plugin, set up as a linked engine would have been.
        QVERIFY(mapped(QStringLiteral("libvelmora_help.so")));
        QVERIFY(mapped(QStringLiteral("libQt6WebEngineCore")));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        for (const QString &warning : g_warnings) {
            QVERIFY2(!warning.contains(QLatin1String("initialized from a plugin")),
                     qPrintable(warning));
            QVERIFY2(!warning.contains(QLatin1String("used before")), qPrintable(warning));
        }

        // A tab's own help request reaches the same window, loaded once.
        vm::help_host_of(w.tab_windows[1].page)
            ->show_help_window(QStringLiteral("4.2"), QStringLiteral("_5"));
        QCOMPARE(w.help_window.data(), help.data());
        QCOMPARE(current_title(help), QStringLiteral("4.2 输入参数说明"));
        QVERIFY(wait_for(
            [&] {
                return view->property("title").toString() == QStringLiteral("4.2 输入参数说明");
            },
            30000));
        QCOMPARE(log.handler->lines().filter(QStringLiteral("已加载帮助组件")),
                 QStringList{QStringLiteral("INFO|已加载帮助组件: ") + kPlugin});

        // Closing the main window closes the help window and lets it go.
        w.close();
        QVERIFY(help.isNull());
        QVERIFY(w.help_window.isNull());
    }
    QVERIFY(capture.boxes.isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestHelpPlugin t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_plugin.moc"
