#include "shell/help_loader.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>
#include <memory>
#include <stdexcept>
#include <vector>

QT_BEGIN_NAMESPACE
// Qt GUI's setter of the application-wide shared context; the web engine's own set-up uses it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace vm::shell {

namespace {

log::Logger &logger() { return log::Logger::get(QStringLiteral("module")); }

[[noreturn]] void fail(const QString &reason) { throw std::runtime_error(reason.toStdString()); }

QOpenGLContext *g_share_context = nullptr;

void delete_share_context()
{
    if (QOpenGLContext::globalShareContext() == g_share_context)
        qt_gl_set_global_share_context(nullptr);
    delete g_share_context;
    g_share_context = nullptr;
}

// Qt warns about this attribute whenever it changes in a running application, since it
// cannot know whether OpenGL contexts exist yet that would miss the sharing. None exists
// before the help view (the program's windows paint in software), so here the late setting
// has its full effect and that one warning is left out.
QtMessageHandler g_previous_handler = nullptr;
void without_attribute_warning(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")) &&
        message.contains(QLatin1String("must be set before")))
        return;
    if (g_previous_handler)
        g_previous_handler(type, context, message);
}

void prepare_late_web_engine()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // As Qt does for a linked engine: the shared context in the default format, kept until
    // the application ends. It is set even when it cannot be created (no OpenGL): the engine
    // expects one and then renders in software.
    if (!QOpenGLContext::globalShareContext()) {
        g_share_context = new QOpenGLContext;
        g_share_context->setFormat(QSurfaceFormat::defaultFormat());
        g_share_context->create();
        qt_gl_set_global_share_context(g_share_context);
        qAddPostRoutine(delete_share_context);
    }
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        g_previous_handler = qInstallMessageHandler(without_attribute_warning);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        qInstallMessageHandler(g_previous_handler);
    }
}

help::Opener load_help_plugin(const QString &path)
{
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("找不到帮助组件: ") + path);
    auto loader = std::make_unique<QPluginLoader>(path);
    // The plugin's description is read from the file without loading it: a file that is not
    // the help plugin never brings its libraries into the process.
    const QJsonObject meta = loader->metaData();
    if (meta.isEmpty())
        fail(QStringLiteral("无法加载帮助组件: ") + loader->errorString());
    if (meta.value(QLatin1String("IID")).toString() != QLatin1String(VELMORA_HELP_PLUGIN_IID))
        fail(QStringLiteral("帮助组件无效: ") + path);
    prepare_late_web_engine();
    // Every symbol now, so that a plugin that does not fit this program fails here and not
    // at its first call; never unloaded, since its windows and the engine live on.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    QObject *root = loader->instance();
    if (!root)
        fail(QStringLiteral("无法加载帮助组件: ") + loader->errorString());
    auto *plugin = qobject_cast<help::Plugin *>(root);
    help::Opener opener = plugin ? plugin->opener() : help::Opener();
    if (!opener)
        fail(QStringLiteral("帮助组件无效: ") + path);
    // The loader, and with it the library and its root object, stays for the life of the
    // process, through the static destructors too: none of them ever becomes unreachable.
    static auto *kept = new std::vector<QPluginLoader *>;
    kept->push_back(loader.release());
    logger().info(QStringLiteral("已加载帮助组件: ") + path);
    return opener;
}

}  // namespace

QString help_plugin_path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libvelmora_help.so");
}

help::Opener plugin_help_opener(const QString &path)
{
    auto loaded = std::make_shared<help::Opener>();
    return [path, loaded](const help::Request &request, QPointer<QWidget> &window) {
        if (!*loaded) {
            try {
                *loaded = load_help_plugin(path);
            } catch (const std::exception &e) {
                logger().error(QStringLiteral("加载帮助组件失败: ") + QString::fromUtf8(e.what()));
                throw;
            }
        }
        (*loaded)(request, window);
    };
}

}  // namespace vm::shell
