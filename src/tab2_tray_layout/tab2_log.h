#pragma once
// The logger of tab 2, "module_tb": the handlers' boundary, the launch of a drawing and the
// drawing worker write their failures there; its records go through the process-wide log.
#include "core/logging.h"

namespace vm::tab2 {

vm::log::Logger &logger();

}  // namespace vm::tab2
