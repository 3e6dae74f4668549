#include "screen/framed_windows.h"

#include <cstddef>

#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"

namespace {

// Frame characters of code page 1125.
struct FrameGlyphs {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr FrameGlyphs kDoubleLine = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr FrameGlyphs kSingleLine = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr uint8_t kBlank = 0x20;

// Pace of the animations.
constexpr uint16_t kOpeningStepMs = 25;
constexpr uint16_t kClosingStepMs = 3;
constexpr uint16_t kBoxFirstRowsMs = 20;
constexpr uint16_t kBoxFurtherRowMs = 10;

// Positions are 8-bit and wrap at 256 before they become an offset; the
// offset is the adapter's 16-bit one. A cell that lands outside the
// adapter's memory is dropped by the machine.
uint16_t CellAddress(uint8_t column, uint8_t row) { return static_cast<uint16_t>(CellOffset(column, row)); }

uint8_t Plus(uint8_t position, int amount) { return static_cast<uint8_t>(position + amount); }

// Writes character and attribute.
void PutCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
  uint16_t offset = CellAddress(column, row);
  TextFramePoke(offset, character);
  TextFramePoke(static_cast<uint16_t>(offset + 1), attribute);
}

// Writes the character only; the attribute on the screen stays.
void PutChar(uint8_t column, uint8_t row, uint8_t character) { TextFramePoke(CellAddress(column, row), character); }

// Writes the attribute only, so that the character behind shows through.
void Shade(uint8_t column, uint8_t row, uint8_t attribute) {
  TextFramePoke(static_cast<uint16_t>(CellAddress(column, row) + 1), attribute);
}

// Runs of count cells from column rightwards; nothing for a count below 1.
void PutRun(uint8_t column, uint8_t row, int count, uint8_t character, uint8_t attribute) {
  for (int i = 0; i < count; ++i) PutCell(Plus(column, i), row, character, attribute);
}
void PutCharRun(uint8_t column, uint8_t row, int count, uint8_t character) {
  for (int i = 0; i < count; ++i) PutChar(Plus(column, i), row, character);
}
void ShadeRun(uint8_t column, uint8_t row, int count, uint8_t attribute) {
  for (int i = 0; i < count; ++i) Shade(Plus(column, i), row, attribute);
}

// Copies bytes back from SavedScreenA at the same offsets. Bytes past the
// saved image have nothing to give and are left alone.
void RepaintByte(uint16_t offset) {
  if (offset < SavedScreenA.size()) TextFramePoke(offset, SavedScreenA[offset]);
}
void RepaintCell(uint8_t column, uint8_t row) {
  uint16_t offset = CellAddress(column, row);
  RepaintByte(offset);
  RepaintByte(static_cast<uint16_t>(offset + 1));
}
void RepaintChar(uint8_t column, uint8_t row) { RepaintByte(CellAddress(column, row)); }

// One row of a double frame of DrawDoubleFrame: three blanks, the line
// (left, run between, right), three blanks and the two shadow cells.
void PutDoubleFrameRow(uint8_t x, uint8_t row, uint8_t w, uint8_t left, uint8_t between, uint8_t right,
                       uint8_t attribute, uint8_t shadow) {
  PutRun(x, row, 3, kBlank, attribute);
  PutCell(Plus(x, 3), row, left, attribute);
  PutRun(Plus(x, 4), row, w - 4, between, attribute);
  PutCell(Plus(x, w), row, right, attribute);
  PutRun(Plus(x, w + 1), row, 3, kBlank, attribute);
  Shade(Plus(x, w + 4), row, shadow);
  Shade(Plus(x, w + 5), row, shadow);
}

// One row of a closing step: the left repaint, the frame characters (left,
// run between, right) and the right repaint, in that order, which decides
// the result where they overlap on the narrowest frames.
void PutClosingFrameRow(uint8_t x, uint8_t row, uint8_t w, uint8_t left, uint8_t between, uint8_t right) {
  RepaintCell(Plus(x, -1), row);
  RepaintCell(x, row);
  PutChar(Plus(x, 1), row, left);
  PutCharRun(Plus(x, 2), row, w - 4, between);
  PutChar(Plus(x, w - 2), row, right);
  RepaintCell(Plus(x, w - 1), row);
  RepaintCell(Plus(x, w), row);
  RepaintChar(Plus(x, w + 1), row);
}

// One row of the single-line box: left character, the run between, right
// character.
void PutSingleBoxRow(uint8_t x, uint8_t row, uint8_t w, uint8_t left, uint8_t between, uint8_t right,
                     uint8_t attribute) {
  PutCell(x, row, left, attribute);
  PutRun(Plus(x, 1), row, w - 2, between, attribute);
  PutCell(Plus(x, w - 1), row, right, attribute);
}

// The bottom row with its two shadow cells, and the shadow row under it.
void PutSingleBoxBottom(uint8_t x, uint8_t row, uint8_t w, uint8_t attribute, uint8_t shadow) {
  PutSingleBoxRow(x, row, w, kSingleLine.bottom_left, kSingleLine.horizontal, kSingleLine.bottom_right, attribute);
  Shade(Plus(x, w), row, shadow);
  Shade(Plus(x, w + 1), row, shadow);
  ShadeRun(Plus(x, 2), Plus(row, 1), w, shadow);
}

}  // namespace

void DrawDoubleFrame(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute, uint8_t shadow) {
  const FrameGlyphs& g = kDoubleLine;
  PutRun(x, y, w + 4, kBlank, attribute);
  PutDoubleFrameRow(x, Plus(y, 1), w, g.top_left, g.horizontal, g.top_right, attribute, shadow);
  for (int k = 2; k <= h; ++k) PutDoubleFrameRow(x, Plus(y, k), w, g.vertical, kBlank, g.vertical, attribute, shadow);
  PutDoubleFrameRow(x, Plus(y, h + 1), w, g.bottom_left, g.horizontal, g.bottom_right, attribute, shadow);
  PutRun(x, Plus(y, h + 2), w + 4, kBlank, attribute);
  Shade(Plus(x, w + 4), Plus(y, h + 2), shadow);
  Shade(Plus(x, w + 5), Plus(y, h + 2), shadow);
  ShadeRun(Plus(x, 2), Plus(y, h + 3), w + 4, shadow);
}

void OpenFramedWindow(uint8_t x0, uint8_t y0, uint8_t width, uint8_t height, uint8_t attribute, uint8_t shadow,
                      CountedString title) {
  uint8_t x = Plus(x0, width / 6);
  uint8_t y = Plus(y0, height / 2);
  // The frame size grows in ints so that the growth always ends; it is
  // handed on as the 8-bit value it stands for.
  int h = 1;
  int w = 2;
  while (height > h || width > w) {
    if (height > h) {
      y = Plus(y, -1);
      h += 2;
    }
    if (width > w) {
      x = Plus(x, -1);
      w += 6;
    }
    DrawDoubleFrame(x, y, static_cast<uint8_t>(w), static_cast<uint8_t>(h), attribute, shadow);
    DelayMs(kOpeningStepMs);
  }
  // The title is centred on the top border, in CurrentAttribute; the cursor
  // goes there even when there is nothing to write.
  MoveCursor(Plus(x, 2 + (w - title.length) / 2), Plus(y, 1));
  WriteText(title);
  SetTextWindow(Plus(x, 4), Plus(y, 2), Plus(x, w - 1), Plus(y, height + 1));
}

void CloseFramedWindow(uint8_t x, uint8_t y, uint8_t width, uint8_t height) {
  const FrameGlyphs& g = kSingleLine;
  uint8_t w = width;
  uint8_t h = height;
  while (h > 3 || w > 5) {
    // Each step repaints the ring between the previous step's frame and its
    // own, so everything outside the current frame shows SavedScreenA again.
    for (int i = 0; i <= w + 1; ++i) RepaintCell(Plus(x, i - 1), y);
    RepaintChar(Plus(x, w + 1), y);
    PutClosingFrameRow(x, Plus(y, 1), w, g.top_left, g.horizontal, g.top_right);
    for (int k = 2; k <= h; ++k) PutClosingFrameRow(x, Plus(y, k), w, g.vertical, kBlank, g.vertical);
    PutClosingFrameRow(x, Plus(y, h + 1), w, g.bottom_left, g.horizontal, g.bottom_right);
    for (int i = 0; i <= w + 1; ++i) RepaintCell(Plus(x, i - 1), Plus(y, h + 2));
    DelayMs(kClosingStepMs);
    if (w > 5) {
      x = Plus(x, 2);
      w = static_cast<uint8_t>(w - 4);
    }
    if (h > 3) {
      y = Plus(y, 1);
      h = static_cast<uint8_t>(h - 2);
    }
  }
}

void DrawSingleFrame(uint8_t x, uint8_t y, uint8_t width, uint8_t height, uint8_t attribute, uint8_t shadow) {
  const FrameGlyphs& g = kSingleLine;
  SetTextWindow(Plus(x, 1), Plus(y, 1), Plus(x, width - 2), Plus(y, height - 1));
  PutSingleBoxRow(x, y, width, g.top_left, g.horizontal, g.top_right, attribute);
  PutSingleBoxBottom(x, Plus(y, 1), width, attribute, shadow);
  DelayMs(kBoxFirstRowsMs);
  for (int k = 1; k < height; ++k) {
    PutSingleBoxRow(x, Plus(y, k), width, g.vertical, kBlank, g.vertical, attribute);
    Shade(Plus(x, width), Plus(y, k), shadow);
    Shade(Plus(x, width + 1), Plus(y, k), shadow);
    PutSingleBoxBottom(x, Plus(y, k + 1), width, attribute, shadow);
    DelayMs(kBoxFurtherRowMs);
  }
}
