#include "host/window/event_wait.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <chrono>

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left, rounded up so that the wait never ends short of the
// deadline and wakes once more to find it not yet passed.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

}  // namespace

EventWait::EventWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return;
  // The libX11 SDL loaded for its driver (it is not loaded again): its
  // XPending reads what the connection has and says whether events are
  // queued, which the socket alone cannot tell once Xlib has read them.
  xlib_ = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib_) return;
  pending_ = reinterpret_cast<int (*)(void*)>(::dlsym(xlib_, "XPending"));
  if (!pending_) {
    ::dlclose(xlib_);
    xlib_ = nullptr;
    return;
  }
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
}

EventWait::~EventWait() {
  if (xlib_) ::dlclose(xlib_);
}

bool EventWait::Next(SDL_Event* event, int timeout_ms) {
  if (!pending_) return (timeout_ms < 0 ? SDL_WaitEvent(event) : SDL_WaitEventTimeout(event, timeout_ms)) == 1;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    // Pumps: SDL reads and dispatches all the connection has, with no
    // wait in progress, so it sends no wake-up.
    if (SDL_PollEvent(event)) return true;
    // Events Xlib read while SDL waited for a reply are in its queue, not
    // on the socket.
    if (pending_(display_) > 0) continue;
    const int left = timeout_ms < 0 ? -1 : MsLeft(deadline);
    if (left == 0) return false;
    pollfd input{fd_, POLLIN, 0};
    // Should the wait itself fail, SDL's own wait serves this once.
    if (::poll(&input, 1, left) < 0 && errno != EINTR) return SDL_WaitEventTimeout(event, left) == 1;
  }
}

}  // namespace pc
