#pragma once

// Marks an agent module's entry point: a C function the agent looks up by name. Everything else
// in a module stays hidden, so two modules' copies of the foundation never meet.
#define KORVALE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
