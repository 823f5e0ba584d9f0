#pragma once
// The logger of tab 1, "module": its handlers, its launch, its worker and its drawing write
// their failures there.
#include "core/logging.h"

namespace vm::tab1 {

vm::log::Logger &logger();

}  // namespace vm::tab1
