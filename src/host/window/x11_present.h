// Showing the window's pixels through Xlib on SDL's x11 driver.
//
// SDL's own update of a window surface (SDL_UpdateWindowSurfaceRects) ends
// with XSync: a round trip to the X server for every frame, so a cursor
// blink wakes the program twice, once for its timer and once for the
// server's answer. Here the pixels are the program's own, sent with
// XPutImage (the protocol carries them, so the buffer may be written again
// at once) and flushed: no answer is awaited. Xlib is SDL's own libX11,
// already loaded for its driver, reached through dlsym. Only for TrueColor
// (and DirectColor) visuals of 16, 24 or 32 bits a pixel; elsewhere For gives null and the
// window host keeps SDL's surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/window/window_frame.h"

namespace pc {

class X11Present {
 public:
  // For a window of SDL's x11 driver whose visual the frame can be written
  // in; null otherwise.
  static std::unique_ptr<X11Present> For(SDL_Window* window);
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // Pixels of width x height, in the window's format; what they held is
  // lost when the size changes.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  uint8_t* pixels() { return pixels_.data(); }
  const WindowPixelFormat& format() const { return format_; }

  // Sends these rectangles of the pixels to the window (the same place in
  // it) and flushes the connection.
  void Send(const std::vector<FrameRect>& rects);

 private:
  struct Xlib;
  X11Present() = default;

  std::unique_ptr<Xlib> xlib_;
  WindowPixelFormat format_;
  int bits_per_pixel_ = 32;
  int width_ = 0, height_ = 0, pitch_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace pc
