// The help browser as a plugin library (libvelmora_help.so beside the program): the shell
// loads it on the first help request, so the web engine costs the start-up nothing.
#include "help/help_navigation.h"
#include "widgets/help_hook.h"

#include <QObject>
#include <QQuickWindow>

namespace vm::help {

class HelpPluginRoot : public QObject, public Plugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMORA_HELP_PLUGIN_IID)
    Q_INTERFACES(vm::help::Plugin)

public:
    HelpPluginRoot()
    {
        // Linked into a program, the engine settles the scene graph's graphics API before
        // the application exists; loaded late, it is settled here, before the first view.
        const auto api = QQuickWindow::graphicsApi();
        if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
            api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    Opener opener() override { return &serve_help_request; }
};

}  // namespace vm::help

#include "help_plugin.moc"
