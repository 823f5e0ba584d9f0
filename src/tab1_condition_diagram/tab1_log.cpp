/*
 * Looks the logger up by name on each call, keeping no state.
 */
#include "tab1_condition_diagram/tab1_log.h"

namespace vm::tab1 {

vm::log::Logger &logger() { return vm::log::Logger::get(QStringLiteral("module")); }

}  // namespace vm::tab1
