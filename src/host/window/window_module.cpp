/*
 * Offers the loading program two C entry points: one reports whether a window can be opened and
 * why not, the other makes a window host.
 */
#include "host/window/window_module.h"

#include <cstring>
#include <new>
#include <string>

#include "host/window/window_host.h"

// Read from the file by the program before it loads the module.
[[gnu::section(TOBIX_WINDOW_IDENTITY_SECTION), gnu::used]] constexpr pc::WindowModuleIdentity kIdentity =
    pc::MakeWindowModuleIdentity();

extern "C" {

bool tobix_window_available(char* reason, std::size_t size) {
  std::string why;
  const bool available = pc::WindowAvailable(&why);
  if (!available && reason && size > 0) {
    // One byte is kept for the terminator: size 8 leaves 7 characters.
    const std::size_t length = std::min(why.size(), size - 1);
    std::memcpy(reason, why.data(), length);
    reason[length] = '\0';
  }
  return available;
}

pc::Host* tobix_window_host_new() { return new (std::nothrow) pc::WindowHost(); }
}
