// The window host as a module the program loads when it needs a window
// (tobix-window.so), so that a program run in a terminal never loads SDL or
// a window system. The module and the program are built together by the
// same compiler, so a pc::Host made by one is used and deleted by the other;
// the module reaches the program's machine through the calls the program
// binds (machine_calls.h) and carries the rest of what it needs itself (the
// renderer, the icon, PNG output, the code page and key conversions).
#pragma once

#include <cstddef>

namespace pc {
class Host;
}

// The module's file name, and its entry points.
#define TOBIX_WINDOW_MODULE_FILE "tobix-window.so"
#define TOBIX_WINDOW_BIND_ENTRY "tobix_window_bind"
#define TOBIX_WINDOW_AVAILABLE_ENTRY "tobix_window_available"
#define TOBIX_WINDOW_HOST_ENTRY "tobix_window_host_new"

// The module is built with hidden symbols: these entry points alone are
// visible to the program that loads it.
#define TOBIX_WINDOW_ENTRY __attribute__((visibility("default")))

struct TobixMachineCalls;

extern "C" {

// Gives the module the program's machine calls (machine_calls.h), before
// anything else is called; false when the table is not the one the module
// was built with.
using TobixWindowBindFn = bool (*)(const TobixMachineCalls* calls);
TOBIX_WINDOW_ENTRY bool tobix_window_bind(const TobixMachineCalls* calls);

// Whether a window can be opened here (pc::WindowAvailable). When not, and
// reason is given, writes why into it (NUL-terminated, at most size bytes).
using TobixWindowAvailableFn = bool (*)(char* reason, std::size_t size);
TOBIX_WINDOW_ENTRY bool tobix_window_available(char* reason, std::size_t size);

// A new window host (pc::WindowHost), or null if it cannot be made. The
// caller owns it and deletes it through pc::Host.
using TobixWindowHostNewFn = pc::Host* (*)();
TOBIX_WINDOW_ENTRY pc::Host* tobix_window_host_new();
}
