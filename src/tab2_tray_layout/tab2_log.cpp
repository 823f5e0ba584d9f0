#include "tab2_tray_layout/tab2_log.h"

namespace vm::tray {

vm::log::Logger &logger() { return vm::log::Logger::get(QStringLiteral("module_tb")); }

}  // namespace vm::tray
