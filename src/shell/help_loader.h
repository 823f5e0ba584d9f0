#pragma once
// The help browser is a plugin library beside the program (libvelmora_help.so), loaded on
// the first help request: the web engine it brings costs the start-up nothing.
#include "widgets/help_hook.h"

#include <QString>

namespace vm::shell {

// Where the program looks for the help plugin: beside its executable.
QString help_plugin_path();

// An opener that loads the plugin at `path` on its first request and serves every request
// through it. Before the plugin brings the web engine in, it sets up what a program that
// links the engine gets before its application object exists: the application-wide shared
// OpenGL context and Qt::AA_ShareOpenGLContexts. A plugin that is missing or cannot be
// loaded fails the request with the reason (the main window reports it, the application
// log records it); the next request tries again.
help::Opener plugin_help_opener(const QString &path = help_plugin_path());

}  // namespace vm::shell
