// The virtual PC's screen as pixels, the way a VGA adapter would draw it.
//
// Independent of any window system: the window host shows these images, the
// screenshot tool and the tests write them as PNG files.
//
// Text modes: 80 columns of 8x16 cells drawn from the machine's loaded font,
// 640x400 for 25 rows and 640x800 for 50. Attribute colours come from the
// first 16 DAC entries (the 16 text colours a mode set loads). With
// blinking off, attribute bit 7 selects a bright background; with it on,
// bit 7 makes the foreground blink. The cell under the mouse pointer is the
// machine's DisplayedCell, so the text pointer looks as the driver draws it.
// The cursor fills the scan lines of its shape in the cell's foreground
// colour and blinks.
//
// Mode 13h: 320x200 pixels through the DAC palette, each pixel doubled to
// 640x400 so that the picture has the shape it has on a monitor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kFrameWidth = 80 * kCellWidth;  // 640 in every mode

// The hardware cursor is on for 16 frames and off for 16 at 60 Hz; blinking
// characters change at half that rate.
inline constexpr uint64_t kCursorBlinkHalfPeriodMs = 267;
inline constexpr uint64_t kTextBlinkHalfPeriodMs = 2 * kCursorBlinkHalfPeriodMs;

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An 8-bit RGB image, rows top to bottom, three bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  void Resize(int new_width, int new_height);
  Rgb At(int x, int y) const {
    const uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Rgb colour) {
    uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    p[0] = colour.red;
    p[1] = colour.green;
    p[2] = colour.blue;
  }
  friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// A DAC level (its low 6 bits) on the 8-bit scale: 0 -> 0, 63 -> 255, and
// the standard text colours' 21 and 42 -> 55h and AAh.
constexpr uint8_t DacLevelTo8Bit(uint8_t level) {
  level &= 0x3F;
  return static_cast<uint8_t>(level << 2 | level >> 4);
}

// The colour of DAC entry index on the 8-bit scale.
Rgb DacColour(const Machine& machine, uint8_t index);

// The size of the image RenderScreen makes for the machine's current mode.
int FrameHeight(const Machine& machine);

// Draws the screen as it looks at time_ms (of any steady clock: only the
// blink phases depend on it) into image, resizing it as needed.
void RenderScreen(const Machine& machine, uint64_t time_ms, RgbImage& image);
RgbImage RenderScreen(const Machine& machine, uint64_t time_ms);

// Draws only the cells of one text row from first_column up to end_column
// (the cursor too when it is among them), leaving the rest of the image as
// it was. Anything else (a graphics mode, an image of another size) draws
// the whole screen.
void RenderCells(const Machine& machine, uint64_t time_ms, RgbImage& image, int row, int first_column, int end_column);

// A rectangle of frame (or window) pixels.
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// The smallest rectangle that holds all of them (empty for none).
FrameRect BoundingRect(const std::vector<FrameRect>& rects);
bool Overlap(const FrameRect& a, const FrameRect& b);

// Keeps a frame up to date cell by cell. A highlight move or a cursor blink
// changes a few cells of the 640x400 frame; drawing and sending the whole
// frame for it costs far more than the program's own work does. The tracker
// compares what the screen is made of (cells as displayed, cursor, blink
// phase, font, palette, mode) with what it drew last and draws only the
// cells that changed.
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

// Whether the picture changes with time at all (a visible cursor, or
// blinking characters on the screen), and when it next does after time_ms.
bool ScreenBlinks(const Machine& machine);
uint64_t NextBlinkChange(const Machine& machine, uint64_t time_ms);

// Where a frame goes in a window: the largest whole multiple of its size
// that fits, centred, with bars around it; a window smaller than the frame
// gets the frame shrunk with its aspect kept.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement PlaceFrame(int window_width, int window_height, int frame_width, int frame_height);

// The mouse driver's position (8 units a text cell; in mode 13h 0..639 by
// 0..199) for a window pixel, clamped to the frame.
struct MouseUnits {
  int x = 0, y = 0;
  friend bool operator==(const MouseUnits&, const MouseUnits&) = default;
};
MouseUnits MouseUnitsAt(const Placement& placement, int frame_width, int frame_height, int window_x, int window_y);

}  // namespace pc
