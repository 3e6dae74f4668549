// Waiting for SDL's next event.
//
// SDL's own wait (SDL_WaitEvent), while it blocks on the X connection,
// answers every event it queues meanwhile with a wake-up message sent to
// the window over a second connection of its own. When that event is the
// window's close, the program destroys the window at once over the first
// connection, and a busy X server may carry out the destroy before the
// message: the message then fails (BadWindow), and Xlib's default error
// handler ends the program with status 1 when SDL closes that connection.
// Waiting on the X connection here, and letting SDL read it only when it
// has input, sends no such message. Other video drivers keep SDL's wait.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>

#include "host/window/sdl_xlib.h"

namespace pc {

class EventWait {
 public:
  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  using Clock = std::chrono::steady_clock;

  // The next event before the deadline (none: no limit): true with *event
  // set, false when the time is up. On the X connection the wait ends at
  // the deadline itself, not at the next whole millisecond; SDL's own wait
  // (other drivers) counts whole milliseconds.
  bool Next(SDL_Event* event, std::optional<Clock::time_point> deadline);

 private:
  int fd_ = -1;                      // the X connection, when waited on here
  void* display_ = nullptr;          // Xlib's Display
  std::unique_ptr<SdlXlib> xlib_;    // held while XPending is used
  int (*pending_)(void*) = nullptr;  // XPending
};

}  // namespace pc
