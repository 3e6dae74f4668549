// The window host's frame kept up to date by changed cells, and its scaling
// into window pixels; built with the window host only.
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

class WindowFrame : public OnVirtualPc {
 protected:
  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    size_t offset = (static_cast<size_t>(row) * 80 + column) * 2;
    machine().PokeText(offset, character);
    machine().PokeText(offset + 1, attribute);
  }
};

FrameRect Cells(int row, int first_column, int last_column) {
  return {first_column * 8, row * 16, (last_column - first_column + 1) * 8, 16};
}

TEST_F(WindowFrame, OnlyChangedCellsAreRedrawnAndTheFrameStaysWhole) {
  const FrameRect whole25{0, 0, 640, 400};
  struct Step {
    const char* name;
    std::function<void(pc::Machine&)> change;
    uint64_t time_ms;
    std::vector<FrameRect> changed;
  };
  // The cursor blinks every 267 ms, blinking text every 534 ms.
  const std::vector<Step> steps = {
      {"first frame",
       [](pc::Machine& m) {
         m.SetBlinking(false);
         m.SetCursorShape(0x2000);
       },
       0,
       {whole25}},
      {"nothing changed", [](pc::Machine&) {}, 10, {}},
      {"one character", [this](pc::Machine&) { Put(5, 3, 'A', 0x1E); }, 20, {Cells(3, 5, 5)}},
      {"two cells far apart on a row, one on another: each alone",
       [this](pc::Machine&) {
         Put(2, 4, 'x', 0x07);
         Put(70, 4, 'y', 0x07);
         Put(0, 24, 'z', 0x70);
       },
       30,
       {Cells(4, 2, 2), Cells(4, 70, 70), Cells(24, 0, 0)}},
      {"cells two apart joined, three apart not",
       [this](pc::Machine&) {
         Put(10, 6, 'a', 0x07);
         Put(13, 6, 'b', 0x07);
         Put(17, 6, 'c', 0x07);
         Put(79, 6, 'd', 0x07);
       },
       35,
       {Cells(6, 10, 13), Cells(6, 17, 17), Cells(6, 79, 79)}},
      {"cursor shown",
       [](pc::Machine& m) {
         m.SetCursorPosition(7, 10);
         m.SetCursorShape(0x0D0E);
       },
       40,
       {Cells(7, 10, 10)}},
      {"cursor's dark phase", [](pc::Machine&) {}, 300, {Cells(7, 10, 10)}},
      {"dark cursor moved: nothing to see", [](pc::Machine& m) { m.SetCursorPosition(7, 20); }, 310, {}},
      {"lit again at its new cell", [](pc::Machine&) {}, 540, {Cells(7, 20, 20)}},
      {"lit cursor moved: old and new cell",
       [](pc::Machine& m) { m.SetCursorPosition(9, 3); },
       550,
       {Cells(7, 20, 20), Cells(9, 3, 3)}},
      {"a blinking character while blinking is off",
       [this](pc::Machine& m) {
         m.SetCursorShape(0x2000);
         Put(40, 12, 'B', 0x8E);
       },
       560,
       {Cells(9, 3, 3), Cells(12, 40, 40)}},
      {"blinking on: everything", [](pc::Machine& m) { m.SetBlinking(true); }, 570, {whole25}},
      {"the text blink phase turns", [](pc::Machine&) {}, 1100, {Cells(12, 40, 40)}},
      {"the mouse pointer shown",
       [](pc::Machine& m) {
         m.MouseReset();
         m.SetMouseCell(60, 20, 0);
         m.MouseShow();
       },
       1110,
       {Cells(20, 60, 60)}},
      {"the pointer moved", [](pc::Machine& m) { m.SetMouseCell(61, 20, 0); }, 1120, {Cells(20, 60, 61)}},
      {"a palette change: everything",
       [](pc::Machine& m) {
         m.OutPort(0x3C8, 1);
         for (int i = 0; i < 3; ++i) m.OutPort(0x3C9, 20);
       },
       1130,
       {whole25}},
      {"graphics: everything", [](pc::Machine& m) { m.SetVideoMode(0x13); }, 1150, {whole25}},
      {"graphics unchanged", [](pc::Machine&) {}, 1160, {}},
      {"back to text: everything", [](pc::Machine& m) { m.SetVideoMode(0x03); }, 1170, {whole25}},
  };
  pc::FrameTracker tracker;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(machine());
    const std::vector<FrameRect> changed = tracker.Update(machine(), step.time_ms);
    EXPECT_EQ(changed, step.changed);
    EXPECT_TRUE(tracker.Frame() == pc::RenderScreen(machine(), step.time_ms))
        << "the frame differs from a whole render";
  }
}

// The frame pixels as the window must show them, the window pixel values
// written by the same packing.
struct Format {
  const char* name;
  pc::WindowPixelFormat format;
};

uint32_t Pack(const pc::WindowPixelFormat& f, const uint8_t* rgb) {
  return static_cast<uint32_t>(rgb[0] >> f.red_loss) << f.red_shift |
         static_cast<uint32_t>(rgb[1] >> f.green_loss) << f.green_shift |
         static_cast<uint32_t>(rgb[2] >> f.blue_loss) << f.blue_shift | f.alpha_mask;
}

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
    FrameRect rect;
  };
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
          int fx = -1, fy = -1;
          if (in_place) {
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
          const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
          ASSERT_EQ(Read(p, bytes), Pack(format.format, source) & mask) << "window pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace

#endif  // TOBIX_HAVE_WINDOW
