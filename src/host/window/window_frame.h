// The window host's frame scaled into a window's pixels a changed rectangle
// at a time (the renderer's FrameTracker says which). Pure: no SDL.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/renderer.h"

namespace pc {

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
