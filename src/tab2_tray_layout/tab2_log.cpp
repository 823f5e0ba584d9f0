/*
 * Looks the tab's logger up by name on each call.
 */
#include "tab2_tray_layout/tab2_log.h"

namespace vm::tab2 {

vm::log::Logger &logger() { return vm::log::Logger::get(QStringLiteral("module_tb")); }

}  // namespace vm::tab2
