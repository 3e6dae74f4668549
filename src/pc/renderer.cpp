/*
 * Turns the machine's text cells or mode 13h pixels, with its font and DAC, into RGB frames, and
 * maps window points back to mouse units. RenderScreen draws a whole frame and RenderCells one run
 * of a text row; in text mode both go through RenderText, which applies the blink phases and the
 * cursor for the given time. FrameTracker::Update compares the machine with what it remembered at
 * its last call, redraws the differences into its own frame and returns their rectangles.
 */
#include "pc/renderer.h"

#include <algorithm>
#include <array>

#include "pc/machine.h"

namespace pc {
namespace {

using Palette16 = std::array<Rgb, 16>;

Palette16 TextPalette(const Machine& machine) {
  Palette16 colours;
  for (uint8_t i = 0; i < 16; ++i) colours[i] = DacColour(machine, i);
  return colours;
}

bool CursorPhaseOn(uint64_t time_ms) { return (time_ms / kCursorBlinkHalfPeriodMs) % 2 == 0; }
bool TextPhaseOn(uint64_t time_ms) { return (time_ms / kTextBlinkHalfPeriodMs) % 2 == 0; }

// One 8x16 cell at (left, top): glyph rows from the font, set bits in the
// foreground colour.
void DrawCell(RgbImage& image, int left, int top, const uint8_t* glyph, Rgb foreground, Rgb background) {
  for (int r = 0; r < kCellHeight; ++r) {
    uint8_t bits = glyph[r];
    uint8_t* p = image.pixels.data() + (static_cast<size_t>(top + r) * image.width + left) * 3;
    for (int c = 0; c < kCellWidth; ++c, p += 3) {
      Rgb colour = (bits & (0x80 >> c)) ? foreground : background;
      p[0] = colour.red;
      p[1] = colour.green;
      p[2] = colour.blue;
    }
  }
}

// The cells of rows [first_row, end_row) and columns [first_column,
// end_column), the cursor included when it is among them.
void RenderText(const Machine& machine, uint64_t time_ms, RgbImage& image, int first_row, int end_row, int first_column,
                int end_column) {
  const Palette16 colours = TextPalette(machine);
  const auto& font = machine.Font();
  const int rows = machine.TextRows();
  const bool blinking = machine.Blinking();
  const bool text_phase_on = TextPhaseOn(time_ms);
  // DrawCell checks no bounds, so these clamps are what keeps it inside an image sized for the
  // screen's rows.
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, rows);
  first_column = std::max(first_column, 0);
  end_column = std::min(end_column, 80);
  for (int row = first_row; row < end_row; ++row) {
    for (int column = first_column; column < end_column; ++column) {
      uint16_t cell = machine.DisplayedCell(row, column);
      uint8_t character = static_cast<uint8_t>(cell & 0xFF);
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      Rgb foreground = colours[attribute & 0x0F];
      // With blinking on, attribute bit 7 means blink and three bits are left for the background;
      // with it off, bit 7 belongs to the background. Attribute 0x9F is colour 15 on 1, blinking,
      // or steady on 9.
      Rgb background = colours[blinking ? (attribute >> 4) & 0x07 : attribute >> 4];
      if (blinking && (attribute & 0x80) && !text_phase_on) foreground = background;
      DrawCell(image, column * kCellWidth, row * kCellHeight, font.data() + size_t{character} * 16, foreground,
               background);
    }
  }

  if (!machine.CursorVisible() || !CursorPhaseOn(time_ms)) return;
  const int row = machine.CursorRow();
  const int column = machine.CursorColumn();
  if (row < first_row || row >= end_row || column < first_column || column >= end_column) return;
  const int first = machine.CursorShape() >> 8 & 0x1F;
  const int last = std::min(machine.CursorShape() & 0x1F, kCellHeight - 1);
  const Rgb colour = colours[(machine.DisplayedCell(row, column) >> 8) & 0x0F];
  for (int line = first; line <= last; ++line)
    for (int x = 0; x < kCellWidth; ++x) image.Set(column * kCellWidth + x, row * kCellHeight + line, colour);
}

void RenderGraphics(const Machine& machine, RgbImage& image) {
  std::array<Rgb, 256> palette;
  // An int counter: a uint8_t would wrap at 255 and never end the loop.
  for (int i = 0; i < 256; ++i) palette[i] = DacColour(machine, static_cast<uint8_t>(i));
  const auto& pixels = machine.Graphics();
  for (size_t y = 0; y < kGraphicsHeight; ++y) {
    for (size_t x = 0; x < kGraphicsWidth; ++x) {
      Rgb colour = palette[pixels[y * kGraphicsWidth + x]];
      // Each pixel becomes a 2 by 2 block: (319, 199) fills (638, 398) to (639, 399).
      int fx = static_cast<int>(x) * 2, fy = static_cast<int>(y) * 2;
      image.Set(fx, fy, colour);
      image.Set(fx + 1, fy, colour);
      image.Set(fx, fy + 1, colour);
      image.Set(fx + 1, fy + 1, colour);
    }
  }
}

}  // namespace

void RgbImage::Resize(int new_width, int new_height) {
  width = new_width;
  height = new_height;
  pixels.assign(static_cast<size_t>(width) * height * 3, 0);
}

Rgb DacColour(const Machine& machine, uint8_t index) {
  const uint8_t* entry = machine.Dac().data() + size_t{index} * 3;
  return {DacLevelTo8Bit(entry[0]), DacLevelTo8Bit(entry[1]), DacLevelTo8Bit(entry[2])};
}

int FrameHeight(const Machine& machine) {
  if (machine.InGraphicsMode()) return static_cast<int>(kGraphicsHeight) * 2;
  return machine.TextRows() * kCellHeight;
}

void RenderScreen(const Machine& machine, uint64_t time_ms, RgbImage& image) {
  const int height = FrameHeight(machine);
  if (image.width != kFrameWidth || image.height != height) image.Resize(kFrameWidth, height);
  if (machine.InGraphicsMode()) RenderGraphics(machine, image);
  else RenderText(machine, time_ms, image, 0, machine.TextRows(), 0, 80);
}

// Draws a whole frame instead in graphics mode, which has no cells, or when image has another
// size. Otherwise the rest of image stays as it was, so it must already hold an earlier frame.
void RenderCells(const Machine& machine, uint64_t time_ms, RgbImage& image, int row, int first_column, int end_column) {
  const int height = FrameHeight(machine);
  if (machine.InGraphicsMode() || image.width != kFrameWidth || image.height != height) {
    RenderScreen(machine, time_ms, image);
    return;
  }
  RenderText(machine, time_ms, image, row, row + 1, first_column, end_column);
}

RgbImage RenderScreen(const Machine& machine, uint64_t time_ms) {
  RgbImage image;
  RenderScreen(machine, time_ms, image);
  return image;
}

FrameRect BoundingRect(const std::vector<FrameRect>& rects) {
  FrameRect box;
  bool any = false;
  for (const FrameRect& rect : rects) {
    if (rect.Empty()) continue;
    if (!any) {
      box = rect;
      any = true;
      continue;
    }
    // The far edges are taken before x and y move, since they depend on the old origin. Boxes of
    // width 8 at x 0 and x 24 join to width 32.
    const int right = std::max(box.x + box.width, rect.x + rect.width);
    const int bottom = std::max(box.y + box.height, rect.y + rect.height);
    box.x = std::min(box.x, rect.x);
    box.y = std::min(box.y, rect.y);
    box.width = right - box.x;
    box.height = bottom - box.y;
  }
  return box;
}

// Far edges are exclusive: a rectangle at x 0 of width 8 and one at x 8 touch but do not overlap.
bool Overlap(const FrameRect& a, const FrameRect& b) {
  return !a.Empty() && !b.Empty() && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// Takes the copy that Update compares against, keeping only the current mode's contents. Text
// cells are stored as DisplayedCell gives them, so a moved mouse pointer counts as a change of the
// cells it leaves and enters.
void FrameTracker::Remember(const Machine& machine, uint64_t time_ms) {
  graphics_ = machine.InGraphicsMode();
  rows_ = machine.TextRows();
  blinking_ = machine.Blinking();
  text_phase_on_ = TextPhaseOn(time_ms);
  font_ = machine.Font();
  dac_ = machine.Dac();
  if (graphics_) {
    graphics_pixels_.assign(machine.Graphics().begin(), machine.Graphics().end());
    cells_.clear();
    cursor_ = {};
    return;
  }
  graphics_pixels_.clear();
  cells_.resize(static_cast<size_t>(rows_) * kTextColumns);
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      cells_[static_cast<size_t>(row) * kTextColumns + column] = machine.DisplayedCell(row, column);
}

const std::vector<FrameRect>& FrameTracker::Update(const Machine& machine, uint64_t time_ms) {
  changed_.clear();
  const bool graphics = machine.InGraphicsMode();
  // Stays undrawn in the off phase, so a turn of the cursor's phase alone makes it differ from
  // cursor_ and marks its cell.
  Cursor cursor;
  if (!graphics && machine.CursorVisible() && machine.CursorRow() < machine.TextRows() &&
      machine.CursorColumn() < kTextColumns && CursorPhaseOn(time_ms))
    cursor = {true, machine.CursorRow(), machine.CursorColumn(), machine.CursorShape()};

  // A new palette, font, row count or blink setting can alter cells whose contents are the same,
  // so it takes a whole redraw. The mode is compared before the pixels: std::equal needs
  // graphics_pixels_ to hold a full frame. Past this test rows_ matches the machine, which keeps
  // the indexes into cells_ and marked in range.
  const bool whole =
      !drawn_ || graphics != graphics_ || machine.TextRows() != rows_ || machine.Blinking() != blinking_ ||
      machine.Dac() != dac_ || machine.Font() != font_ ||
      (graphics && !std::equal(graphics_pixels_.begin(), graphics_pixels_.end(), machine.Graphics().begin()));
  if (whole) {
    RenderScreen(machine, time_ms, frame_);
    Remember(machine, time_ms);
    cursor_ = cursor;
    drawn_ = true;
    changed_.push_back({0, 0, frame_.width, frame_.height});
    return changed_;
  }
  if (graphics) return changed_;

  // Text: the cells whose contents changed, those that blink when the
  // blink phase turned, and the cursor's old and new cells.
  const bool phase_turned = blinking_ && TextPhaseOn(time_ms) != text_phase_on_;
  text_phase_on_ = TextPhaseOn(time_ms);
  std::vector<uint8_t> marked(static_cast<size_t>(rows_) * kTextColumns, 0);
  auto mark = [&](int row, int column) { marked[static_cast<size_t>(row) * kTextColumns + column] = 1; };
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      uint16_t& remembered = cells_[static_cast<size_t>(row) * kTextColumns + column];
      const uint16_t cell = machine.DisplayedCell(row, column);
      if (cell != remembered || (phase_turned && (cell & 0x8000))) mark(row, column);
      remembered = cell;
    }
  }
  if (cursor != cursor_) {
    // Redrawing the old cell wipes the cursor from it; RenderCells paints the cursor in the new
    // one.
    if (cursor_.drawn) mark(cursor_.row, cursor_.column);
    if (cursor.drawn) mark(cursor.row, cursor.column);
    cursor_ = cursor;
  }
  // A closing window's frame changes at both its sides: the cells between
  // are not drawn and sent again. Runs this close are one rectangle: so
  // short a gap costs less than another.
  constexpr int kJoinedGapCells = 2;
  for (int row = 0; row < rows_; ++row) {
    const uint8_t* line = marked.data() + static_cast<size_t>(row) * kTextColumns;
    for (int column = 0; column < kTextColumns;) {
      if (!line[column]) {
        ++column;
        continue;
      }
      int last = column;
      // The reach moves on with last at each marked cell found. Marks at columns 10 and 13 join,
      // as 13 <= 10 + 1 + 2; marks at 10 and 14 make two rectangles.
      for (int next = column + 1; next < kTextColumns && next <= last + 1 + kJoinedGapCells; ++next)
        if (line[next]) last = next;
      RenderCells(machine, time_ms, frame_, row, column, last + 1);
      changed_.push_back({column * kCellWidth, row * kCellHeight, (last + 1 - column) * kCellWidth, kCellHeight});
      column = last + 1;
    }
  }
  return changed_;
}

bool ScreenBlinks(const Machine& machine) {
  if (machine.InGraphicsMode()) return false;
  // Tested before Blinking(), since the cursor blinks whatever that setting says. The current
  // phase plays no part in the answer.
  if (machine.CursorVisible() && machine.CursorRow() < machine.TextRows() && machine.CursorColumn() < 80) return true;
  if (!machine.Blinking()) return false;
  for (int row = 0; row < machine.TextRows(); ++row)
    for (int column = 0; column < 80; ++column)
      if (machine.DisplayedCell(row, column) & 0x8000) return true;
  return false;
}

// The result is later than time_ms even when that is itself a multiple, so a wait until then is
// never empty.
uint64_t NextBlinkChange(const Machine&, uint64_t time_ms) {
  // Both phases change on multiples of the cursor's half period.
  return (time_ms / kCursorBlinkHalfPeriodMs + 1) * kCursorBlinkHalfPeriodMs;
}

Placement PlaceFrame(int window_width, int window_height, int frame_width, int frame_height) {
  if (frame_width <= 0 || frame_height <= 0 || window_width <= 0 || window_height <= 0) return {};
  // Whole-number scales are preferred; a scale of 0 means the frame must shrink, keeping its
  // proportions. A 640 by 400 frame in a 1300 by 900 window gets scale 2: 1280 by 800 at (10, 50).
  // In 320 by 400 the width is the limit: 320 by 200 at (0, 100).
  int scale = std::min(window_width / frame_width, window_height / frame_height);
  int width, height;
  if (scale >= 1) {
    width = frame_width * scale;
    height = frame_height * scale;
  } else if (static_cast<int64_t>(window_width) * frame_height <= static_cast<int64_t>(window_height) * frame_width) {
    width = window_width;
    height = std::max(1, static_cast<int>(static_cast<int64_t>(window_width) * frame_height / frame_width));
  } else {
    height = window_height;
    width = std::max(1, static_cast<int>(static_cast<int64_t>(window_height) * frame_width / frame_height));
  }
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

MouseUnits MouseUnitsAt(const Placement& placement, int frame_width, int frame_height, int window_x, int window_y) {
  if (placement.width <= 0 || placement.height <= 0) return {};
  // Points in the border are clamped to the frame's nearest edge below. With a 640 by 400 frame
  // placed at (10, 50) as 1280 by 800, window point (650, 450) gives fx 320 and fy 200, hence
  // units (320, 100): text column 40, row 12.
  int64_t fx = static_cast<int64_t>(window_x - placement.x) * frame_width / placement.width;
  int64_t fy = static_cast<int64_t>(window_y - placement.y) * frame_height / placement.height;
  fx = std::clamp<int64_t>(fx, 0, frame_width - 1);
  fy = std::clamp<int64_t>(fy, 0, frame_height - 1);
  // A text cell is 8 pixels wide and 16 high and counts 8 units each way;
  // mode 13h's doubled pixels count 640 by 200 the same way.
  return {static_cast<int>(fx), static_cast<int>(fy / 2)};
}

}  // namespace pc
