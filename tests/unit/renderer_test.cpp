/*
 * Checks how the simulated PC's screen becomes an RGB picture, how that picture is kept up to date
 * and placed in a window, and how it is written as a PNG. The drawing tests poke text, cursor,
 * mouse or palette state into a machine, call RenderScreen for a given time and compare pixels
 * with the font and a separate colour table. A time in milliseconds is passed in, so blinking can
 * be checked without waiting. FrameTracker is held against RenderScreen: after an update its frame
 * must equal a whole render, and the rectangles it returns must cover what changed. The remaining
 * tests check plain functions on rectangles, levels, placement and mouse units.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "pc/machine.h"
#include "pc/png_writer.h"
#include "pc/renderer.h"
#include "screen/screen_font.h"
#include "support/fixture.h"

namespace {

using pc::Rgb;

// The 16 VGA text colours on the 8-bit scale, written out independently of
// the DAC table they come from.
// clang-format off
constexpr Rgb kVga[16] = {
  {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
  {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
  {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
  {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// clang-format on

std::string Describe(Rgb c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

// Empty when the 8x16 cell at (column, row) shows glyph `code` of the screen
// font in these colours; the first wrong pixel otherwise. Rows in
// `solid_rows` (a bit mask) are expected all foreground: the cursor.
std::string CellMismatch(const pc::RgbImage& image, int column, int row, uint8_t code, Rgb foreground, Rgb background,
                         uint16_t solid_rows = 0) {
  // Column and row count from 0 here: cell 3,2 has its top left pixel at 24,32.
  for (int r = 0; r < 16; ++r) {
    // The font holds 16 bytes per character, one for each scan line, with the leftmost pixel in
    // bit 7. On a cursor line the glyph is replaced by a full line of foreground.
    uint8_t bits = (solid_rows >> r & 1) ? 0xFF : ScreenFont[size_t{code} * 16 + r];
    for (int c = 0; c < 8; ++c) {
      Rgb want = (bits & (0x80 >> c)) ? foreground : background;
      Rgb got = image.At(column * 8 + c, row * 16 + r);
      if (got != want)
        return "pixel " + std::to_string(c) + "," + std::to_string(r) + " is " + Describe(got) + ", not " +
               Describe(want);
    }
  }
  return {};
}

// A machine whose picture does not depend on the time: blinking and the cursor are off until a
// test turns them on. Columns and rows in Put count from 0.
class Renderer : public OnVirtualPc {
 protected:
  void SetUp() override {
    // With blinking off, attribute bit 7 selects a bright background instead.
    machine().SetBlinking(false);
    machine().SetCursorShape(0x3F00);  // off unless a test wants it
  }
  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    // Two bytes per cell and 80 cells per row, character first: cell 3,2 starts at (2 * 80 + 3) *
    // 2 = 326.
    size_t offset = (static_cast<size_t>(row) * 80 + column) * 2;
    machine().PokeText(offset, character);
    machine().PokeText(offset + 1, attribute);
  }
};

TEST_F(Renderer, CellsAreFontGlyphsInTheirAttributesColours) {
  struct Case {
    uint8_t character, attribute;
    // Decides what attribute bit 7 means. C9h is light blue on background 12 when this is false;
    // when it is true the background is 4, the same nibble without its top bit, and the character
    // blinks.
    bool blinking;
    // The text phase changes every 534 ms, so 600 falls in the first dark half. There the glyph is
    // drawn in its background colour and the cell looks empty.
    uint64_t time_ms;
    Rgb foreground, background;
  };
  // clang-format off
  const Case cases[] = {
    {'A',  0x1E, false, 0,   kVga[14], kVga[1]},   // yellow on blue
    {0xF4, 0x70, false, 0,   kVga[0],  kVga[7]},   // Є, black on light grey
    {0xC9, 0xC9, false, 0,   kVga[9],  kVga[12]},  // bit 7: a bright background
    {0xC9, 0xC9, true,  0,   kVga[9],  kVga[4]},   // bit 7 blinks instead: shown ...
    {0xC9, 0xC9, true,  600, kVga[4],  kVga[4]},   // ... and hidden half the time
    {0x49, 0x49, true,  600, kVga[9],  kVga[4]},   // without bit 7 nothing blinks
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "character " << int{c.character} << " attribute " << int{c.attribute}
                                    << (c.blinking ? " blinking" : "") << " at " << std::dec << c.time_ms << " ms");
    machine().SetBlinking(c.blinking);
    Put(3, 2, c.character, c.attribute);
    pc::RgbImage image = pc::RenderScreen(machine(), c.time_ms);
    // CellMismatch returns an empty string for a match, so a failure prints the first wrong pixel
    // with both colours.
    EXPECT_EQ(CellMismatch(image, 3, 2, c.character, c.foreground, c.background), "");
    // The cells around keep the screen's blank light grey on black.
    EXPECT_EQ(CellMismatch(image, 4, 2, ' ', kVga[7], kVga[0]), "");
  }
}

TEST_F(Renderer, CursorFillsScanLines13And14InTheForegroundAndBlinks) {
  Put(10, 3, 'g', 0x1E);
  // Takes the row first and then the column, the other way round from Put.
  machine().SetCursorPosition(3, 10);
  machine().SetCursorShape(0x0D0E);
  const uint16_t cursor_rows = 1 << 13 | 1 << 14;
  struct Case {
    uint64_t time_ms;
    bool shown;
  };
  // Times on both sides of the changes at 267 and 534 ms. The cursor is lit when time / 267 is
  // even: 266 gives 0, 267 and 533 give 1, 534 gives 2.
  for (Case c : {Case{0, true}, Case{266, true}, Case{267, false}, Case{533, false}, Case{534, true}}) {
    SCOPED_TRACE(testing::Message() << c.time_ms << " ms");
    pc::RgbImage image = pc::RenderScreen(machine(), c.time_ms);
    EXPECT_EQ(CellMismatch(image, 10, 3, 'g', kVga[14], kVga[1], c.shown ? cursor_rows : 0), "");
  }
  EXPECT_TRUE(pc::ScreenBlinks(machine()));
  // The result is a point in time and not a waiting time: asked at 300, it names 534, the next
  // multiple of 267.
  EXPECT_EQ(pc::NextBlinkChange(machine(), 0), 267u);
  EXPECT_EQ(pc::NextBlinkChange(machine(), 300), 534u);

  machine().SetCursorShape(0x3F00);  // hidden
  EXPECT_EQ(CellMismatch(pc::RenderScreen(machine(), 0), 10, 3, 'g', kVga[14], kVga[1]), "");
  EXPECT_FALSE(pc::ScreenBlinks(machine())) << "nothing on the screen changes with time";
}

TEST_F(Renderer, MousePointerIsDrawnByItsMasks) {
  Put(20, 7, 'K', 0x1E);
  // A result other than 0 means that a mouse driver is there. The reset comes before MouseShow
  // because it also hides the pointer.
  ASSERT_NE(machine().MouseReset(), 0);
  machine().MouseShow();
  machine().SetMouseCell(20, 7, 0);
  struct Case {
    const char* name;
    // The cell, taken as a word with the attribute in the high byte, is ANDed with the screen mask
    // and then XORed with the pointer mask. For 'K' on 1Eh, 1E4Bh with FFFFh and 7700h gives
    // 694Bh, still a 'K'; with FF00h and 77FBh it gives 69FBh, character FBh in the same inverted
    // colours.
    uint16_t screen_mask, pointer_mask;
    uint8_t shown;
  };
  // The colours' low three bits inverted: 1Eh becomes 69h, light blue on brown.
  for (Case c : {Case{"normal", 0xFFFF, 0x7700, 'K'}, Case{"check", 0xFF00, 0x77FB, 0xFB},
                 Case{"question", 0xFF00, 0x773F, '?'}}) {
    SCOPED_TRACE(c.name);
    machine().MouseSetTextPointer(c.screen_mask, c.pointer_mask);
    pc::RgbImage image = pc::RenderScreen(machine(), 0);
    EXPECT_EQ(CellMismatch(image, 20, 7, c.shown, kVga[9], kVga[6]), "");
    EXPECT_EQ(CellMismatch(image, 21, 7, ' ', kVga[7], kVga[0]), "") << "only the pointer's cell changes";
  }
  // The masks stay as the last case set them; only hiding the pointer brings the cell's own
  // character and colours back.
  machine().MouseHide();
  EXPECT_EQ(CellMismatch(pc::RenderScreen(machine(), 0), 20, 7, 'K', kVga[14], kVga[1]), "") << "hidden pointer";
}

// Writes one palette entry through the DAC ports and three pixels into graphics memory, then looks
// for their 2x2 blocks in the picture.
TEST_F(Renderer, Mode13hDoublesEachPixelInItsDacColour) {
  machine().SetVideoMode(pc::kGraphicsMode);
  // Port 3C8h selects the palette entry, and the next three writes to 3C9h are its red, green and
  // blue, so the order of these lines matters.
  machine().OutPort(0x3C8, 5);
  for (uint8_t level : {63, 32, 1}) machine().OutPort(0x3C9, level);
  uint8_t* frame = machine().GraphicsMemory();
  // A byte per pixel, at y * 320 + x. The three pixels are the first, one inside the picture and
  // the last, which catches a wrong row length or a loop that stops early.
  frame[0] = 5;
  frame[50 * 320 + 100] = 5;
  frame[199 * 320 + 319] = 5;

  pc::RgbImage image = pc::RenderScreen(machine(), 0);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  // The 6-bit levels 63, 32 and 1 on the 8-bit scale.
  const Rgb colour5{255, 130, 4};
  for (auto [x, y] : {std::pair{0, 0}, std::pair{100, 50}, std::pair{319, 199}})
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(image.At(2 * x + dx, 2 * y + dy), colour5) << x << "," << y;
  EXPECT_EQ(image.At(2, 0), Rgb{}) << "pixel 1,0 keeps colour 0";
  // Picture pixel 199,100 belongs to memory pixel 99,50, just left of the one that was set, so the
  // doubled pixel must not spread to the left.
  EXPECT_EQ(image.At(199, 100), Rgb{});
}

// The pixel rectangle of a run of cells, with both columns included: Cells(6, 10, 13) is x 80, y
// 96, 32 wide and 16 high.
pc::FrameRect Cells(int row, int first_column, int last_column) {
  return {first_column * 8, row * 16, (last_column - first_column + 1) * 8, 16};
}

// The steps form one story on one machine and one tracker. Each starts from the screen, cursor and
// time the step before left, so a step added, removed or moved can change what the later ones must
// report.
TEST_F(Renderer, FrameTrackerRedrawsOnlyChangedCellsAndTheFrameStaysWhole) {
  const pc::FrameRect whole25{0, 0, 640, 400};
  struct Step {
    const char* name;
    std::function<void(pc::Machine&)> change;
    uint64_t time_ms;
    // Compared in order: rows from top to bottom, and runs on a row from left to right.
    std::vector<pc::FrameRect> changed;
  };
  // The cursor blinks every 267 ms, blinking text every 534 ms.
  const std::vector<Step> steps = {
      {"first frame",
       [](pc::Machine& m) {
         m.SetBlinking(false);
         // Bit 5 of the high byte turns the cursor off, so the steps before it is shown do not
         // change with time.
         m.SetCursorShape(0x2000);
       },
       0,
       {whole25}},
      {"nothing changed", [](pc::Machine&) {}, 10, {}},
      {"one character", [this](pc::Machine&) { Put(5, 3, 'A', 0x1E); }, 20, {Cells(3, 5, 5)}},
      {"two cells far apart on a row, one on another: each alone",
       [this](pc::Machine&) {
         // Columns 2 and 70 share a row but are too far apart to be joined, so neither rectangle
         // takes in the unchanged cells between them.
         Put(2, 4, 'x', 0x07);
         Put(70, 4, 'y', 0x07);
         Put(0, 24, 'z', 0x70);
       },
       30,
       {Cells(4, 2, 2), Cells(4, 70, 70), Cells(24, 0, 0)}},
      {"cells two apart joined, three apart not",
       [this](pc::Machine&) {
         // Between columns 10 and 13 lie two unchanged cells, and one rectangle spans them all.
         // From 13 to 17 there are three, so a new rectangle starts. Column 79 checks that a run
         // at the end of the row is still reported.
         Put(10, 6, 'a', 0x07);
         Put(13, 6, 'b', 0x07);
         Put(17, 6, 'c', 0x07);
         Put(79, 6, 'd', 0x07);
       },
       35,
       {Cells(6, 10, 13), Cells(6, 17, 17), Cells(6, 79, 79)}},
      {"cursor shown",
       [](pc::Machine& m) {
         // Shown at 40 ms, in the lit phase. The next steps use the 267 ms period: 300 and 310 are
         // dark, so moving the cursor then changes nothing visible, while at 540 it lights up in
         // its new cell.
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
         // Turning the cursor off uncovers cell 3 of row 9, which is why that cell is expected
         // next to the new character.
         m.SetCursorShape(0x2000);
         // Bit 7 is set but does not blink yet. Once blinking is on, 570 ms is in the dark half
         // (570 / 534 = 1) and 1100 ms in a lit one (1100 / 534 = 2), so this one cell changes
         // between those steps.
         Put(40, 12, 'B', 0x8E);
       },
       560,
       {Cells(9, 3, 3), Cells(12, 40, 40)}},
      {"blinking on: everything", [](pc::Machine& m) { m.SetBlinking(true); }, 570, {whole25}},
      {"the text blink phase turns", [](pc::Machine&) {}, 1100, {Cells(12, 40, 40)}},
      {"the mouse pointer shown",
       [](pc::Machine& m) {
         // The reset leaves the pointer hidden, so showing it comes last. When it moves on to the
         // next column, the old and the new cell touch and come back as a single rectangle.
         m.MouseReset();
         m.SetMouseCell(60, 20, 0);
         m.MouseShow();
       },
       1110,
       {Cells(20, 60, 60)}},
      {"the pointer moved", [](pc::Machine& m) { m.SetMouseCell(61, 20, 0); }, 1120, {Cells(20, 60, 61)}},
      {"a palette change: everything",
       [](pc::Machine& m) {
         // One changed entry redraws the whole frame, whichever cells use that colour.
         m.OutPort(0x3C8, 1);
         for (int i = 0; i < 3; ++i) m.OutPort(0x3C9, 20);
       },
       1130,
       {whole25}},
      {"graphics: everything", [](pc::Machine& m) { m.SetVideoMode(0x13); }, 1150, {whole25}},
      {"graphics unchanged", [](pc::Machine&) {}, 1160, {}},
      {"back to text: everything", [](pc::Machine& m) { m.SetVideoMode(0x03); }, 1170, {whole25}},
  };
  // Holds the last frame and the state it was drawn from, so it has to live through all the steps.
  pc::FrameTracker tracker;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(machine());
    const std::vector<pc::FrameRect> changed = tracker.Update(machine(), step.time_ms);
    EXPECT_EQ(changed, step.changed);
    // Correct rectangles alone would not show that their pixels were really redrawn.
    EXPECT_TRUE(tracker.Frame() == pc::RenderScreen(machine(), step.time_ms))
        << "the frame differs from a whole render";
  }
}

// Random edits of every kind the tracker looks at, each followed by an
// update at a later time: the frame is always what a whole render draws, and
// every pixel that differs from the frame before lies in a changed rectangle.
TEST_F(Renderer, FrameTrackerMatchesAWholeRenderThroughRandomChanges) {
  for (uint8_t rows : {25, 50}) {
    SCOPED_TRACE(testing::Message() << int{rows} << " rows");
    pc::MachineConfig config;
    config.start_rows = rows;
    config.text_mode_rows = rows;
    // This machine has the row count under test; the body does not use the fixture's own.
    VirtualPc pc(config);
    pc::Machine& m = *pc.machine;
    m.MouseReset();
    // Seeded with the row count, so a run repeats exactly and the step number in a failure message
    // can be reached again.
    std::mt19937 random(rows);
    // A number from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    pc::FrameTracker tracker;
    pc::RgbImage before;
    uint64_t time_ms = 0;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      // Values 0 to 4 choose one kind of state change each, and the other five edit text, so about
      // half the steps do.
      switch (pick(10)) {
        case 0: m.SetBlinking(pick(2) == 0); break;
        case 1: m.SetCursorPosition(static_cast<uint8_t>(pick(rows)), static_cast<uint8_t>(pick(80))); break;
        case 2: m.SetCursorShape(pick(3) == 0 ? 0x2000 : 0x0D0E); break;
        case 3:
          m.SetMouseCell(pick(80), pick(rows), 0);
          // Often neither call is made, so the pointer also moves while hidden and while shown.
          if (pick(3) == 0) m.MouseShow();
          else if (pick(3) == 0) m.MouseHide();
          break;
        case 4:
          // Only the first 16 entries are changed, with levels from 0 to 63, the range of the DAC.
          m.OutPort(0x3C8, static_cast<uint8_t>(pick(16)));
          for (int i = 0; i < 3; ++i) m.OutPort(0x3C9, static_cast<uint8_t>(pick(64)));
          break;
        default:
          // Counts down to 0 inclusive, so 1 to 30 cells are written. The same cell may come up
          // twice, and a byte may get the value it already had.
          for (int n = pick(30); n >= 0; --n) {
            const size_t cell = static_cast<size_t>(pick(rows * 80)) * 2;
            m.PokeText(cell, static_cast<uint8_t>(pick(256)));
            m.PokeText(cell + 1, static_cast<uint8_t>(pick(256)));
          }
      }
      // From 0 to 699 ms: some updates come at the same time as the one before, others pass over a
      // change of the cursor phase, the text phase or both.
      time_ms += static_cast<uint64_t>(pick(700));
      const std::vector<pc::FrameRect> changed = tracker.Update(m, time_ms);
      const pc::RgbImage& frame = tracker.Frame();
      ASSERT_TRUE(frame == pc::RenderScreen(m, time_ms)) << "the frame differs from a whole render";
      // Fails on the first step, when `before` is still empty and there is nothing to compare.
      if (before.width == frame.width && before.height == frame.height) {
        const size_t stride = static_cast<size_t>(frame.width) * 3;
        for (int y = 0; y < frame.height; ++y) {
          const auto row = frame.pixels.begin() + static_cast<ptrdiff_t>(y * stride);
          // Equal pixel rows are passed over at once, so the slow search through the rectangles is
          // made only for rows with a difference.
          if (std::equal(row, row + static_cast<ptrdiff_t>(stride),
                         before.pixels.begin() + static_cast<ptrdiff_t>(y * stride)))
            continue;
          for (int x = 0; x < frame.width; ++x)
            if (frame.At(x, y) != before.At(x, y)) {
              const pc::FrameRect pixel{x, y, 1, 1};
              // One direction only: a changed pixel outside the rectangles is an error, while a
              // rectangle may well contain unchanged pixels, as joined runs do.
              ASSERT_TRUE(std::any_of(changed.begin(), changed.end(),
                                      [&](const pc::FrameRect& rect) { return pc::Overlap(rect, pixel); }))
                  << "pixel " << x << "," << y << " changed outside the changed rectangles";
            }
        }
      }
      // Has to be a copy, because `frame` refers to the tracker's own picture, which the next
      // update draws over.
      before = frame;
    }
  }
}

TEST(FrameRects, BoundsAndOverlaps) {
  struct Case {
    std::vector<pc::FrameRect> rects;
    // The smallest rectangle around those that are not empty. For {8, 16, 24, 16} and {0, 48, 8,
    // 16} it runs from x 0 to 32 and from y 16 to 64. The empty one at 0,0 in the last case would
    // pull the result to the corner if it were counted.
    pc::FrameRect bounds;
  };
  // clang-format off
  const Case cases[] = {
    {{}, {}},
    {{{8, 16, 0, 16}}, {}},                                    // an empty one counts for nothing
    {{{8, 16, 24, 16}}, {8, 16, 24, 16}},
    {{{8, 16, 24, 16}, {0, 48, 8, 16}}, {0, 16, 32, 48}},      // two rows apart
    {{{0, 0, 0, 0}, {40, 32, 8, 16}, {16, 32, 8, 16}}, {16, 32, 32, 16}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(pc::BoundingRect(c.rects), c.bounds) << c.rects.size() << " rectangles";

  // Right and bottom edges are exclusive: a rectangle 8 wide at x 0 ends before x 8 and does not
  // overlap one that starts there. A small rectangle inside a large one is tried in both orders,
  // as the answer must not depend on it.
  struct Pair {
    pc::FrameRect a, b;
    bool overlap;
  };
  // clang-format off
  const Pair pairs[] = {
    {{0, 0, 8, 16}, {0, 0, 8, 16}, true},
    {{0, 0, 8, 16}, {8, 0, 8, 16}, false},   // side by side
    {{0, 0, 8, 16}, {0, 16, 8, 16}, false},  // one above the other
    {{0, 0, 640, 400}, {80, 208, 8, 3}, true},
    {{80, 208, 8, 3}, {0, 0, 640, 400}, true},
    {{0, 0, 0, 400}, {0, 0, 8, 16}, false},  // empty
  };
  // clang-format on
  for (const Pair& p : pairs)
    EXPECT_EQ(pc::Overlap(p.a, p.b), p.overlap) << p.a.x << "," << p.a.y << " against " << p.b.x << "," << p.b.y;
}

TEST(DacLevels, ScaleToTheFull8BitRange) {
  for (int level = 0; level < 64; ++level) {
    // The 64 levels stretched evenly to 0..255: level 32 is 129.52, rounded to 130. A difference
    // of one is accepted, so an integer method need not round exactly as this does.
    int exact = static_cast<int>(std::lround(level * 255.0 / 63.0));
    EXPECT_LE(std::abs(pc::DacLevelTo8Bit(static_cast<uint8_t>(level)) - exact), 1) << level;
  }
  EXPECT_EQ(pc::DacLevelTo8Bit(0), 0);
  EXPECT_EQ(pc::DacLevelTo8Bit(21), 0x55);
  EXPECT_EQ(pc::DacLevelTo8Bit(42), 0xAA);
  EXPECT_EQ(pc::DacLevelTo8Bit(63), 0xFF);
  EXPECT_EQ(pc::DacLevelTo8Bit(0xFF), 0xFF) << "only the low six bits count";
}

TEST(RendererRows, TwentyFiveAndFiftyRowsMake400And800PixelFrames) {
  for (uint8_t rows : {25, 50}) {
    SCOPED_TRACE(testing::Message() << int{rows} << " rows");
    pc::MachineConfig config;
    // Both row counts are set, the one the machine starts with and the one for text mode, so that
    // they agree.
    config.start_rows = rows;
    config.text_mode_rows = rows;
    VirtualPc pc(config);
    pc.machine->SetBlinking(false);
    pc.machine->SetCursorShape(0x3F00);
    // A row is 160 bytes, so the last one starts at 24 * 160 = 3840 with 25 rows and at 7840 with
    // 50. The last cell is the one a wrong row count would leave out.
    size_t last_row = (static_cast<size_t>(rows) - 1) * 160;
    pc.machine->PokeText(last_row + 79 * 2, 0xB2);
    pc.machine->PokeText(last_row + 79 * 2 + 1, 0x4E);
    pc::RgbImage image = pc::RenderScreen(*pc.machine, 0);
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, rows * 16);
    EXPECT_EQ(CellMismatch(image, 79, rows - 1, 0xB2, kVga[14], kVga[4]), "") << "the bottom-right cell";
  }
}

TEST(FramePlacement, WholeMultiplesCentredAndShrunkOnlyBelowOne) {
  struct Case {
    int window_width, window_height, frame_width, frame_height;
    // The scale is the largest whole number that fits both ways, and the rest of the window is
    // shared equally between the two sides. In 1920x1080 a 640x400 frame would fit three times
    // across but only twice down, so it becomes 1280x800 at (1920 - 1280) / 2 = 320 and (1080 -
    // 800) / 2 = 140. A 320x300 window is too small for scale 1, so the frame is halved to
    // 320x200.
    pc::Placement expected;
  };
  // clang-format off
  const Case cases[] = {
    {640,  400,  640, 400, {0,   0,   640,  400}},
    {1300, 820,  640, 400, {10,  10,  1280, 800}},
    {1920, 1080, 640, 400, {320, 140, 1280, 800}},
    {1920, 1080, 640, 800, {640, 140, 640,  800}},  // 50 rows
    {3000, 900,  640, 400, {860, 50,  1280, 800}},  // the height limits
    {320,  300,  640, 400, {0,   50,  320,  200}},  // smaller than the frame
  };
  // clang-format on
  for (const Case& c : cases) {
    pc::Placement p = pc::PlaceFrame(c.window_width, c.window_height, c.frame_width, c.frame_height);
    EXPECT_EQ(p, c.expected) << c.window_width << "x" << c.window_height << ": " << p.x << "," << p.y << " " << p.width
                             << "x" << p.height;
  }
}

TEST(FramePlacement, WindowPixelsGiveEightMouseUnitsACell) {
  const pc::Placement twice{320, 140, 1280, 800};  // 640x400 at scale 2 in 1920x1080
  struct Case {
    int x, y;
    // Eight units per cell in both directions, though a cell is 16 pixels high. For the second
    // case, 195 window pixels into the frame at scale 2 is frame pixel 97 and unit 97; 191 pixels
    // down is frame pixel 95 and unit 47.
    pc::MouseUnits expected;
  };
  // clang-format off
  const Case cases[] = {
    {320,  140,  {0,   0}},
    {320 + 2 * 8 * 12 + 3, 140 + 2 * 16 * 5 + 31, {97, 47}},  // inside cell 12,5 (units 96..103, 40..47)
    {1599, 939,  {639, 199}},                                 // bottom-right pixel: cell 79,24
    {0,    0,    {0,   0}},                                   // on the bars: clamped
    {1919, 1079, {639, 199}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(pc::MouseUnitsAt(twice, 640, 400, c.x, c.y), c.expected) << c.x << "," << c.y;
  // At scale 1, frame row 799 halves to 399, so the range grows with the rows and is not cut at
  // 199.
  EXPECT_EQ(pc::MouseUnitsAt({0, 0, 640, 800}, 640, 800, 639, 799), (pc::MouseUnits{639, 399})) << "50 rows";
}

TEST(PngWriter, WritesTheImageWholeAndReportsFailures) {
  pc::RgbImage image;
  image.Resize(5, 3);
  // Red follows x and green follows y, so a mirrored picture, swapped axes or swapped channels
  // would not compare equal. The largest values are 200, within a byte.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      image.Set(x, y, {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 100), static_cast<uint8_t>(x + y)});
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tobix-renderer-test-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(pc::WritePng(path.string(), image, &error)) << error;

  png_image png;
  // libpng's simplified interface needs the structure zeroed and its version set before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
  // Set between the two read calls: the first fills in the file's own format, and this asks for
  // three bytes per pixel, which is how `read` stores them.
  png.format = PNG_FORMAT_RGB;
  pc::RgbImage read;
  read.Resize(static_cast<int>(png.width), static_cast<int>(png.height));
  // A row stride of 0 stands for rows without padding.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, read.pixels.data(), 0, nullptr)) << png.message;
  // Also prepares the last check: with the file gone, anything found at this path later was
  // written by the failed call.
  std::filesystem::remove(path);
  EXPECT_EQ(read, image);

  EXPECT_FALSE(pc::WritePng("/nonexistent-directory/x.png", image, &error));
  // The message must name the path that could not be written.
  EXPECT_NE(error.find("/nonexistent-directory/x.png"), std::string::npos) << error;
  EXPECT_FALSE(pc::WritePng(path.string(), pc::RgbImage{}, &error)) << "an empty image";
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
