// The window host as a module the program loads when it needs a window
// (tobix-window.so), so that a program run in a terminal never loads SDL or
// a window system. The module and the program are built together by the
// same compiler, so a pc::Host made by one is used and deleted by the other;
// the module reaches the program's machine through the calls the program
// binds (machine_calls.h) and carries the rest of what it needs itself (the
// renderer, the icon, PNG output, the code page and key conversions).
//
// Both sides are built from this header and the virtual PC's, and must
// agree on them: a module from another build (a member added to the
// machine, a virtual to the host) would crash the program. The module
// carries its identity in a section of its own, which the program reads
// from the file and compares with its own before loading it.
#pragma once

#include <cstddef>

#include "pc/host.h"
#include "pc/machine.h"

// The module's file name, its entry points and its identity's section.
#define TOBIX_WINDOW_MODULE_FILE "tobix-window.so"
#define TOBIX_WINDOW_BIND_ENTRY "tobix_window_bind"
#define TOBIX_WINDOW_IDENTITY_SECTION ".tobix_window_id"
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

namespace pc {

// The build's identity as text: the virtual PC headers' hash (taken by the
// build), the sizes of the objects both sides share, and the compiler.
struct WindowModuleIdentity {
  char text[256];
};

constexpr WindowModuleIdentity MakeWindowModuleIdentity() {
  WindowModuleIdentity identity{};
  std::size_t n = 0;
  auto put = [&](const char* s) {
    while (*s && n + 1 < sizeof identity.text) identity.text[n++] = *s++;
  };
  auto put_number = [&](std::size_t value) {
    char digits[24] = {};
    int count = 0;
    do digits[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (count > 0 && n + 1 < sizeof identity.text) identity.text[n++] = digits[--count];
  };
  put("tobix-window ");
  put(TOBIX_WINDOW_INTERFACE_HASH);
  put(" machine ");
  put_number(sizeof(Machine));
  put(" config ");
  put_number(sizeof(MachineConfig));
  put(" host ");
  put_number(sizeof(Host));
  put(" compiler ");
  put(__VERSION__);
  return identity;
}

}  // namespace pc
