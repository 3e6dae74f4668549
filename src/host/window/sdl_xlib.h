// The Xlib behind a window of SDL's x11 driver: its display and window, and
// calls taken from the libX11 SDL loaded for its driver. Xlib's state (the
// Display) belongs to that copy, so its calls come from it (dlsym), never
// from a second copy; the module links no X library of its own.
#pragma once

#include <SDL.h>

#include <dlfcn.h>

#include <memory>
#include <type_traits>

namespace pc {

class SdlXlib {
 public:
  // For a window of SDL's x11 driver; null otherwise.
  static std::unique_ptr<SdlXlib> For(SDL_Window* window);
  ~SdlXlib();
  SdlXlib(const SdlXlib&) = delete;
  SdlXlib& operator=(const SdlXlib&) = delete;

  void* display() const { return display_; }        // Xlib's Display
  unsigned long window() const { return window_; }  // the X window

  // Sets call to libX11's function of this name; false when it has none.
  template <typename Call>
  bool Bind(Call& call, const char* name) const {
    call = reinterpret_cast<std::remove_reference_t<Call>>(::dlsym(library_, name));
    return call != nullptr;
  }

 private:
  SdlXlib() = default;

  void* library_ = nullptr;  // held while its calls are used
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace pc
