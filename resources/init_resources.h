#pragma once
// Registers the compiled pictures; safe to call more than once.
void velmora_init_resources();
