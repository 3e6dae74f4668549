/*
 * Takes the display and window from SDL's window information and holds a reference to the loaded
 * libX11, which the destructor gives back: functions got through Bind are not to be used after
 * that.
 */
#include "host/window/sdl_xlib.h"

#include <SDL_syswm.h>

namespace pc {

std::unique_ptr<SdlXlib> SdlXlib::For(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version before it fills info.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return nullptr;
  std::unique_ptr<SdlXlib> xlib(new SdlXlib());
  // Not loaded again: RTLD_NOLOAD finds SDL's copy or nothing.
  xlib->library_ = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib->library_) return nullptr;
  xlib->display_ = info.info.x11.display;
  xlib->window_ = info.info.x11.window;
  return xlib;
}

SdlXlib::~SdlXlib() {
  if (library_) ::dlclose(library_);
}

}  // namespace pc
