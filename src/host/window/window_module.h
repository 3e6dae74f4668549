// The window host as a module the program loads when it needs a window
// (tobix-window.so), so that a program run in a terminal never loads SDL or
// a window system. The module and the program are built together by the
// same compiler, so a pc::Host made by one is used and deleted by the other;
// the module takes the virtual PC's own code from the program that loads it
// (it carries the renderer, the icon and PNG output, not the machine).
#pragma once

#include <cstddef>

namespace pc {
class Host;
}

// The module's file name, and its two entry points.
#define TOBIX_WINDOW_MODULE_FILE "tobix-window.so"
#define TOBIX_WINDOW_AVAILABLE_ENTRY "tobix_window_available"
#define TOBIX_WINDOW_HOST_ENTRY "tobix_window_host_new"

extern "C" {

// Whether a window can be opened here (pc::WindowAvailable). When not, and
// reason is given, writes why into it (NUL-terminated, at most size bytes).
using TobixWindowAvailableFn = bool (*)(char* reason, std::size_t size);
bool tobix_window_available(char* reason, std::size_t size);

// A new window host (pc::WindowHost), or null if it cannot be made. The
// caller owns it and deletes it through pc::Host.
using TobixWindowHostNewFn = pc::Host* (*)();
pc::Host* tobix_window_host_new();
}
