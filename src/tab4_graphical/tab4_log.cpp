/*
 * Names tab 4's log channel and creates the log folder before configuring the file inside it.
 */
#include "tab4_graphical/tab4_log.h"

#include <QDir>

namespace vm::tab4 {

vm::log::Logger &logger() { return vm::log::Logger::get(QStringLiteral("moudule_fig")); }

void setup_fig_logging()
{
    QDir().mkpath(QStringLiteral("Log"));
    vm::log::basic_config(QStringLiteral("Log//kwmain.log"));
}

}  // namespace vm::tab4
