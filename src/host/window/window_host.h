// The window host: the virtual PC drawn pixel for pixel in a desktop window
// (SDL2), as a VGA adapter would show it.
//
// The rendered frame (src/pc/renderer.h) is scaled by the largest whole
// multiple that fits the window, centred with black bars; the window can be
// resized, and F11 or Alt+Enter toggles fullscreen. The frame is kept up to
// date cell by cell (window_frame.h) and only what changed is scaled into
// the window's pixels and sent, so a cursor blink costs one cell: on X11
// through Xlib with no wait for the server's answer (x11_present.h),
// elsewhere through SDL's window surface. Those pixels are as large as the window:
// the window is kept within the desktop (all displays together), so that a
// window resized far beyond it cannot take memory without bound. Keys and text come from
// SDL's events (window_keys.h); the pointer moves the virtual mouse
// in the driver's 8-unit text positions, and the system pointer is hidden
// over the screen so that the text pointer is the one seen. The bell is a
// short PC-speaker-like square tone, silent without an audio device.
// Closing the window ends the program with status 0: Wait throws
// ProgramEnd{0}, which unwinds to whoever runs the program.
//
// The window opens on the first Present or Wait, so a run that only writes
// to standard output never shows one. Waiting is for the window's next event
// (event_wait.h), woken early only for the cursor's blink; a timed wait ends
// at its millisecond's start, so that an animation's steps keep their pace.
//
// With the environment variable TOBIX_SCREENSHOT set to a file name, Print
// Screen writes the frame last shown to that file as PNG (for tests and
// documentation; the program never sees the key).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window/window_frame.h"
#include "pc/host.h"
#include "pc/renderer.h"

namespace pc {

// Whether a window can be opened here: SDL's video starts (a display is
// reachable). On failure, *reason (when given) says why. On success SDL's
// video stays up for the window host, so call it only to use the window
// host (the host's destructor shuts SDL down).
bool WindowAvailable(std::string* reason = nullptr);

class WindowHost : public Host {
 public:
  WindowHost();
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void Present(const Machine& machine) override;
  void Wait(Machine& machine, WaitReason reason, int timeout_ms) override;
  uint64_t MonotonicMs() override;
  uint32_t TimeOfDayMs() override;
  void Bell() override;
  bool HasMouse() const override { return true; }

 private:
  struct Sdl;  // window, renderer, texture and audio, kept out of this header

  bool Open(const Machine& machine);
  void Show(const std::vector<FrameRect>& changed);
  // Returns whether the event changed the mouse buttons.
  bool HandleEvent(Machine& machine, const void* event);
  bool DeliverMouse(Machine& machine, int window_x, int window_y, uint32_t sdl_buttons);
  void ToggleFullscreen();
  void KeepWithinDesktop();
  void WriteScreenshot();

  std::unique_ptr<Sdl> sdl_;
  bool failed_ = false;  // the window could not be opened; not tried again
  FrameTracker frame_;   // what the window shows
  std::string screenshot_path_;
  bool drop_text_ = false;  // the last key press was taken whole: drop its text

  // The pointer as last given to the machine (driver units).
  int mouse_x_ = -1, mouse_y_ = -1;
  uint16_t mouse_buttons_ = 0;
  bool over_screen_ = false;
};

}  // namespace pc
