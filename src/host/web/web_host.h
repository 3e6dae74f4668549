// The web host: the virtual PC drawn pixel for pixel on a page's canvas, in
// a browser, as a VGA adapter would show it (the renderer of
// src/pc/renderer.h, as the desktop window uses).
//
// The page (page/*.js) owns the canvas and the browser's events; this side
// renders the cells that changed, hands the page the rectangle around them,
// and waits.
// A wait is an asynchronous one (Asyncify): the program's stack is put aside
// and the browser runs until input arrives or the timeout's timer fires, so
// a waiting program costs the page nothing. Input comes in through the
// functions exported below (tobix_key_down and the rest), which the page
// calls from its event handlers, while the program waits or between its
// steps; it is queued (web_input.h) and fed to the machine at the next wait.
//
// The text cursor blinks on the page alone: the frame is drawn without it
// and the page draws or clears the cursor's scan lines on a timer, so a
// blink costs one cell, not a frame. Blinking characters, when a screen has
// them, are drawn here at each change of their phase.
#pragma once

#include <cstdint>
#include <vector>

#include "host/web/web_input.h"
#include "pc/screen_reading.h"
#include "pc/host.h"
#include "pc/renderer.h"

namespace pc {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void Present(const Machine& machine) override;
  void Wait(Machine& machine, WaitReason reason, int timeout_ms) override;
  uint64_t MonotonicMs() override;
  uint32_t TimeOfDayMs() override;
  void Bell() override;
  bool HasMouse() const override { return true; }
  // Chained timeouts are held to 4 ms at least.
  int TimerFloorMs() const override { return 4; }

  WebInput& input() { return input_; }
  // Sends the page the screen's text and what is new on it to be said;
  // with `whole`, the whole screen to be read again.
  void TellReading(const Machine& machine, bool speak, bool whole = false);
  int frame_width() const { return frame_.Frame().width; }
  int frame_height() const { return frame_.Frame().height; }

 private:
  struct Cursor {
    bool visible = false;
    int x = 0, y = 0, height = 0;  // frame pixels: the scan lines drawn
    Rgb colour;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  WebInput input_;
  ScreenNarrator narrator_;             // what the page's live region says
  std::vector<std::string> read_rows_;  // the page's text copy of the screen, as last sent
  EditedField field_;                   // the answer line as the page's text field last mirrored it
  FrameTracker frame_;                  // what the canvas shows (without the cursor)
  std::vector<uint8_t> rgba_;           // frame_ as the canvas takes it
  Cursor cursor_;
  bool waited_ = false;  // whether the program has waited yet
};

// Tells the page that the program has ended, with its exit status; never
// returns (the program's stack is left waiting for good, so that an end
// deep inside the program needs no unwinding).
[[noreturn]] void WebProgramEnded(int status);

}  // namespace pc
