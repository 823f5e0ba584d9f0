#pragma once
// How the windows of the program reach the help browser: every help request goes through
// the main window (a HelpHost); the help browser supplies the Opener that serves it. The
// browser is a plugin library loaded on the first request (help::Plugin is what it offers).
#include <QPointer>
#include <QString>
#include <QtPlugin>
#include <functional>

class QMainWindow;
class QTabWidget;
class QWidget;

namespace vm {

class HelpHost {
public:
    virtual ~HelpHost() = default;
    // No section: help for the current tab. A section ("3.2") with an optional anchor ("_1.4").
    virtual void show_help_window(const QString &target_section = QString(),
                                  const QString &anchor_id = QString()) = 0;
};

// The help host of the top-level window that holds w, or nullptr.
HelpHost *help_host_of(QWidget *w);

namespace help {
struct Request {
    QMainWindow *main_window;
    QTabWidget *tabs;        // the main window's tab pages (current index = current tab)
    QString target_section;  // empty: the current tab decides
    QString anchor_id;
};
// Serves one request: creates the help window into `window` when it is empty, navigates,
// shows, raises and activates it. Failures are thrown; the main window reports them. The
// main window owns the help window stored in `window` (a top-level window without parent).
using Opener = std::function<void(const Request &request, QPointer<QWidget> &window)>;

// The root object of the help plugin implements this.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual Opener opener() = 0;
};
}  // namespace help

}  // namespace vm

#define VELMORA_HELP_PLUGIN_IID "org.velmora.HelpPlugin/1"
Q_DECLARE_INTERFACE(vm::help::Plugin, VELMORA_HELP_PLUGIN_IID)
