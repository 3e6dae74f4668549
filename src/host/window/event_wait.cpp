#include "host/window/event_wait.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <sys/select.h>

#include <cerrno>
#include <chrono>

namespace pc {
namespace {

using Clock = EventWait::Clock;

// Milliseconds left, rounded up so that the wait never ends short of the
// deadline and wakes once more to find it not yet passed.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

// Waits until fd can be read or the deadline (none: no limit) has passed,
// to the nanosecond (ppoll where the system has it, else pselect). False
// when the wait itself failed, not by a signal.
bool WaitReadable(int fd, std::optional<Clock::time_point> deadline) {
  timespec left{};
  if (deadline) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now()).count();
    if (ns <= 0) return true;
    left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
#if defined(TOBIX_HAVE_PPOLL)
  pollfd input{fd, POLLIN, 0};
  return ::ppoll(&input, 1, deadline ? &left : nullptr, nullptr) >= 0 || errno == EINTR;
#else
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  return ::pselect(fd + 1, &readable, nullptr, nullptr, deadline ? &left : nullptr, nullptr) >= 0 || errno == EINTR ||
         errno == EAGAIN;
#endif
}

// SDL's own wait. Its clock counts whole milliseconds, so that a wait of n
// may end up to one short of n: one more, so that it does not end before
// the deadline and wake again to find it not yet passed.
bool SdlWait(SDL_Event* event, std::optional<Clock::time_point> deadline) {
  if (!deadline) return SDL_WaitEvent(event) == 1;
  const int left = MsLeft(*deadline);
  return SDL_WaitEventTimeout(event, left > 0 ? left + 1 : 0) == 1;
}

}  // namespace

EventWait::EventWait(SDL_Window* window) {
  // Xlib's XPending reads what the connection has and says whether events
  // are queued, which the socket alone cannot tell once Xlib has read them.
  std::unique_ptr<SdlXlib> xlib = SdlXlib::For(window);
  if (!xlib || !xlib->Bind(pending_, "XPending")) return;
  display_ = xlib->display();
  fd_ = ConnectionNumber(static_cast<Display*>(display_));
  xlib_ = std::move(xlib);
}

EventWait::~EventWait() = default;

bool EventWait::Next(SDL_Event* event, std::optional<Clock::time_point> deadline) {
  if (!pending_) return SdlWait(event, deadline);
  for (;;) {
    // Pumps: SDL reads and dispatches all the connection has, with no
    // wait in progress, so it sends no wake-up.
    if (SDL_PollEvent(event)) return true;
    // Events Xlib read while SDL waited for a reply are in its queue, not
    // on the socket.
    if (pending_(display_) > 0) continue;
    if (deadline && Clock::now() >= *deadline) return false;
    // Should the wait itself fail, SDL's own wait serves this once.
    if (!WaitReadable(fd_, deadline)) return SdlWait(event, deadline);
  }
}

}  // namespace pc
