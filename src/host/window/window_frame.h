// The window host's frame: kept up to date cell by cell, and scaled into a
// window's pixels a changed rectangle at a time. Pure: no SDL.
//
// A cursor blink changes one cell of the 640x400 frame; redrawing and
// sending the whole window for it would cost far more than the program
// itself does while it waits. FrameTracker compares what the screen is made
// of (cells as displayed, cursor, blink phase, font, palette, mode) with what
// it drew last and draws only the cells that changed; ScaleFrameRect then
// writes just those pixels into the window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/renderer.h"

namespace pc {

// A rectangle of frame (or window) pixels.
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

class FrameTracker {
 public:
  // Brings the frame up to date with the machine as it looks at time_ms
  // and returns the parts of the frame that changed: a rectangle for each
  // run of changed cells of a text row (runs two or fewer cells apart
  // joined), or the whole frame.
  const std::vector<FrameRect>& Update(const Machine& machine, uint64_t time_ms);

  const RgbImage& Frame() const { return frame_; }

 private:
  struct Cursor {
    bool drawn = false;  // visible, on the screen and in its lit phase
    int row = 0, column = 0;
    uint16_t shape = 0;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  void Remember(const Machine& machine, uint64_t time_ms);

  RgbImage frame_;
  std::vector<FrameRect> changed_;
  bool drawn_ = false;  // frame_ holds a drawing of the state below
  bool graphics_ = false;
  int rows_ = 0;
  bool blinking_ = false;
  bool text_phase_on_ = false;
  Cursor cursor_;
  std::array<uint8_t, 4096> font_{};
  std::array<uint8_t, 768> dac_{};
  std::vector<uint16_t> cells_;  // as displayed, mouse pointer applied
  std::vector<uint8_t> graphics_pixels_;
};

// How a window's pixels are laid out: bytes a pixel (2, 3 or 4) and where
// each 8-bit colour goes (SDL_PixelFormat's shifts and losses).
struct WindowPixelFormat {
  int bytes_per_pixel = 4;
  uint8_t red_shift = 16, green_shift = 8, blue_shift = 0;
  uint8_t red_loss = 0, green_loss = 0, blue_loss = 0;
  uint32_t alpha_mask = 0;  // set to opaque
};

// Writes the frame pixels of `rect` into a window whose pixels start at
// `pixels` with `pitch` bytes a row, the frame being shown at `place` (any
// size: each window pixel takes the frame pixel it falls on). Returns the
// window pixels written (empty when the rectangle is off the placement).
FrameRect ScaleFrameRect(const RgbImage& frame, const FrameRect& rect, const Placement& place,
                         const WindowPixelFormat& format, uint8_t* pixels, int pitch);

}  // namespace pc
