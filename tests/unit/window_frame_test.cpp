// The window host's scaling of frame rectangles into window pixels; built
// with the window host only.
#if TOBIX_HAVE_WINDOW

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/window/window_frame.h"
#include "pc/machine.h"
#include "pc/renderer.h"
#include "support/fixture.h"

namespace {

using pc::FrameRect;

// The frame pixels as the window must show them, the window pixel values
// written by the same packing.
struct Format {
  const char* name;
  pc::WindowPixelFormat format;
};

// Each 8-bit channel loses its low loss bits, moves up by its shift and is joined with the alpha
// bits. In RGB565 the last frame pixel, 240, 224, 22, becomes 30 << 11 | 56 << 5 | 2, which is
// 0xF702.
uint32_t Pack(const pc::WindowPixelFormat& f, const uint8_t* rgb) {
  return static_cast<uint32_t>(rgb[0] >> f.red_loss) << f.red_shift |
         static_cast<uint32_t>(rgb[1] >> f.green_loss) << f.green_shift |
         static_cast<uint32_t>(rgb[2] >> f.blue_loss) << f.blue_shift | f.alpha_mask;
}

// Copies the bytes rather than casting the pointer, since the 5 bytes of row padding can leave
// wider pixels unaligned. Bytes the format lacks stay zero in the result.
uint32_t Read(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  if (bytes == 4) std::memcpy(&value, p, 4);
  else if (bytes == 2) {
    uint16_t narrow;
    std::memcpy(&narrow, p, 2);
    value = narrow;
  } else {
    value = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);  // little-endian test machines
  }
  return value;
}

TEST(WindowFrameScaling, EachWindowPixelTakesTheFramePixelItFallsOn) {
  // A small frame with a different colour in every pixel.
  pc::RgbImage frame;
  // Red steps by 16 and green by 32, so neither passes 255 and the two together tell all 128
  // pixels apart, even after RGB565 drops 3 and 2 low bits.
  frame.Resize(16, 8);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      frame.Set(x, y, {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 32), static_cast<uint8_t>(x + y)});

  const Format formats[] = {
      {"XRGB8888", {4, 16, 8, 0, 0, 0, 0, 0}},
      {"ARGB8888", {4, 16, 8, 0, 0, 0, 0, 0xFF000000u}},
      {"RGB24", {3, 16, 8, 0, 0, 0, 0, 0}},
      {"RGB565", {2, 11, 5, 0, 3, 2, 3, 0}},
  };
  struct Case {
    const char* name;
    int window_width, window_height;
    // In frame pixels, while the rectangle ScaleFrameRect returns is in window pixels.
    FrameRect rect;
  };
  // At scale 3 the 16 by 8 frame takes 48 by 24 of a 50 by 30 window, leaving 2 columns and 6 rows
  // for bars. A window 7 wide can show at most 7 of the 16 frame columns, so a one-pixel rectangle
  // may have no window pixel, and the result must then cover none.
  const Case cases[] = {
      {"scale 1, whole frame", 16, 8, {0, 0, 16, 8}},
      {"scale 3 with bars, whole frame", 50, 30, {0, 0, 16, 8}},
      {"scale 3 with bars, one inner rectangle", 50, 30, {5, 2, 3, 4}},
      {"shrunk to fit, one rectangle", 11, 9, {3, 1, 9, 5}},
      {"shrunk to fit, a pixel that may fall between", 7, 5, {4, 3, 1, 1}},
  };
  const uint8_t kUntouched = 0xA5;
  for (const Format& format : formats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format.name) + ", " + c.name);
      const int bytes = format.format.bytes_per_pixel;
      const int pitch = c.window_width * bytes + 5;  // rows padded, as surfaces may be
      std::vector<uint8_t> window(static_cast<size_t>(pitch) * c.window_height, kUntouched);
      const pc::Placement place = pc::PlaceFrame(c.window_width, c.window_height, frame.width, frame.height);
      const FrameRect out = pc::ScaleFrameRect(frame, c.rect, place, format.format, window.data(), pitch);
      for (int y = 0; y < c.window_height; ++y) {
        for (int x = 0; x < c.window_width; ++x) {
          const uint8_t* p = window.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
          const bool in_place = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
          // Outside the placed frame these stay -1, which no case's rectangle holds, so the bars
          // count as unwanted.
          int fx = -1, fy = -1;
          if (in_place) {
            // Integer division rounds down: with a placed width of 48, offsets 15 to 23 give frame
            // columns 5 to 7.
            fx = (x - place.x) * frame.width / place.width;
            fy = (y - place.y) * frame.height / place.height;
          }
          const bool wanted =
              fx >= c.rect.x && fx < c.rect.x + c.rect.width && fy >= c.rect.y && fy < c.rect.y + c.rect.height;
          const bool written = x >= out.x && x < out.x + out.width && y >= out.y && y < out.y + out.height;
          ASSERT_EQ(written, wanted) << "window pixel " << x << "," << y;
          if (!wanted) {
            for (int b = 0; b < bytes; ++b) ASSERT_EQ(p[b], kUntouched) << "window pixel " << x << "," << y;
            continue;
          }
          const uint8_t* source = frame.pixels.data() + (static_cast<size_t>(fy) * frame.width + fx) * 3;
          // Four bytes need their own case, because shifting a 32-bit 1 by 32 is undefined.
          const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
          ASSERT_EQ(Read(p, bytes), Pack(format.format, source) & mask) << "window pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace

#endif  // TOBIX_HAVE_WINDOW
