#pragma once
// The tab-4 log channel "moudule_fig" (the window, its data windows and the diagram job).
#include "core/logging.h"

namespace vm::tab4 {

vm::log::Logger &logger();

// Creates the "Log" folder and configures the process-wide log when nothing has yet.
void setup_fig_logging();

}  // namespace vm::tab4
