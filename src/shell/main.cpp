/*
 * Runs main_entry() and returns its result as the exit code.
 */
#include "shell/startup.h"

int main() { return vm::shell::main_entry(); }
