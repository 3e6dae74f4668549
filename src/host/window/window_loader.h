// Finding and loading the window module (window_module.h) from the program.
//
// The module is looked for by the real path of the running program: next
// to it (the build tree), then in the library directory relative to its
// bin directory (an installed tree, wherever it was moved), then in the
// library directory the build was configured with.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pc/host.h"

namespace pc {

struct WindowModule {
  // Whether a window can be opened here; on failure *reason says why.
  bool Available(std::string* reason = nullptr) const;
  // A new window host (null if it cannot be made).
  std::unique_ptr<Host> MakeHost() const;

  bool (*available)(char*, std::size_t) = nullptr;
  Host* (*make_host)() = nullptr;
};

// Whether a display is named in the environment (DISPLAY, WAYLAND_DISPLAY,
// or SDL_VIDEODRIVER choosing a driver): without one no window can open, and
// a program started without a terminal need not load the module to learn so.
bool DisplayNamed();

// Loads the module once; later calls give the same. On failure *reason
// (when given) says where it was looked for or why it did not load.
std::optional<WindowModule> LoadWindowModule(std::string* reason = nullptr);

}  // namespace pc
