#pragma once
// The pauses the drawing routines make while the CAD application catches up. The
// in-process layer needs none, so the default returns at once; tests may observe them.
#include <functional>

namespace vm::cad {

void pace(double seconds);
using Pacer = std::function<void(double)>;
// Replaces the pacing function (empty: return at once); returns the previous one.
Pacer set_pacer(Pacer p);

}  // namespace vm::cad
