#pragma once
// Registers the compiled pictures; safe to call more than once.
namespace vm {
void init_resources();
}  // namespace vm
