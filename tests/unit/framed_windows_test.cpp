#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr size_t kVisibleBytes = kColumns * kRows * 2;

constexpr uint8_t kShadow = 0x08;

// Inclusive rectangle of 1-based screen cells.
struct Rect {
  int left, top, right, bottom;
};

// Parameters of one frame of the growth animation.
struct DoubleFrame {
  int x, y, w, h;
};

struct Glyphs {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr Glyphs kDouble = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr Glyphs kSingle = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};

bool Inside(const Rect& r, int column, int row) {
  return column >= r.left && column <= r.right && row >= r.top && row <= r.bottom;
}

// The character of a cell of a box whose line runs along `line`: the line
// characters on its border, blanks everywhere else.
uint8_t LineCharacter(const Rect& line, const Glyphs& g, int column, int row) {
  if (!Inside(line, column, row)) return 0x20;
  bool top = row == line.top, bottom = row == line.bottom;
  bool left = column == line.left, right = column == line.right;
  if (top) return left ? g.top_left : right ? g.top_right : g.horizontal;
  if (bottom) return left ? g.bottom_left : right ? g.bottom_right : g.horizontal;
  return left || right ? g.vertical : 0x20;
}

void SetCell(ScreenImage& image, int column, int row, uint8_t character, uint8_t attribute) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  image[CellOffset(column, row)] = character;
  image[CellOffset(column, row) + 1] = attribute;
}
uint8_t AttributeIn(const ScreenImage& image, int column, int row) { return image[CellOffset(column, row) + 1]; }
uint8_t CharacterIn(const ScreenImage& image, int column, int row) { return image[CellOffset(column, row)]; }

// The image with a box drawn over it: the box in `attribute` with its line
// along `line`, and its shadow, the same box moved two columns right and one
// row down, shading the cells it does not share with the box.
ScreenImage WithBox(ScreenImage image, const Rect& box, const Rect& line, const Glyphs& g, uint8_t attribute) {
  const Rect shadow = {box.left + 2, box.top + 1, box.right + 2, box.bottom + 1};
  for (int row = box.top; row <= shadow.bottom; ++row)
    for (int column = box.left; column <= shadow.right; ++column) {
      if (row < 1 || row > kRows || column < 1 || column > kColumns) continue;
      if (Inside(box, column, row)) SetCell(image, column, row, LineCharacter(line, g, column, row), attribute);
      else if (Inside(shadow, column, row)) SetCell(image, column, row, CharacterIn(image, column, row), kShadow);
    }
  return image;
}

ScreenImage WithDoubleFrame(const ScreenImage& image, const DoubleFrame& f, uint8_t attribute) {
  return WithBox(image, {f.x, f.y, f.x + f.w + 3, f.y + f.h + 2}, {f.x + 3, f.y + 1, f.x + f.w, f.y + f.h + 1}, kDouble,
                 attribute);
}

// The screen after a closing step whose single-line frame is `frame`: the
// saved screen outside it, the open window's attributes inside it, with the
// frame's characters and blanks within.
ScreenImage AfterClosingStep(const ScreenImage& saved, const ScreenImage& open, const Rect& frame) {
  ScreenImage image = saved;
  for (int row = frame.top; row <= frame.bottom; ++row)
    for (int column = frame.left; column <= frame.right; ++column)
      SetCell(image, column, row, LineCharacter(frame, kSingle, column, row), AttributeIn(open, column, row));
  return image;
}

// Compares the visible rows; names the first cell that differs.
::testing::AssertionResult SameScreen(const ScreenImage& actual, const ScreenImage& expected) {
  for (size_t i = 0; i < kVisibleBytes; i += 2) {
    if (actual[i] == expected[i] && actual[i + 1] == expected[i + 1]) continue;
    char text[120];
    std::snprintf(text, sizeof text, "column %zu, row %zu: %02X in %02X, expected %02X in %02X", i / 2 % kColumns + 1,
                  i / 2 / kColumns + 1, actual[i], actual[i + 1], expected[i], expected[i + 1]);
    return ::testing::AssertionFailure() << text;
  }
  return ::testing::AssertionSuccess();
}

std::string Describe(const TextWindowRect& w) {
  return std::to_string(w.left) + "," + std::to_string(w.top) + ".." + std::to_string(w.right) + "," +
         std::to_string(w.bottom);
}

// A screen with a pattern in every cell, saved as SavedScreenA, the full
// screen as TextWindow: what a caller has set up before it opens a window.
class FramedWindows : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) {
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (column * 3 + row) % 26));
        TextFramePoke(CellOffset(column, row) + 1, static_cast<uint8_t>(0x90 + (column + row) % 0x40));
      }
    SaveScreen();
    background_ = SavedScreenA;
    ResetFullWindow();
  }

  ScreenImage Screen() {
    ScreenImage image;
    TextFrameCopyOut(0, image.data(), image.size());
    return image;
  }

  // Opens a window as the callers do: CurrentAttribute set to its colours.
  void Open(uint8_t x, uint8_t y, uint8_t width, uint8_t height, uint8_t attribute, CountedString title = {}) {
    CurrentAttribute = attribute;
    OpenFramedWindow(x, y, width, height, attribute, kShadow, title);
  }

  ScreenImage background_;
};

TEST_F(FramedWindows, OpeningDrawsEveryFrameAtItsPaceAndSetsTheTextWindow) {
  struct Case {
    const char* name;
    uint8_t x0, y0, width, height;
    std::vector<DoubleFrame> frames;
    TextWindowRect text_window;
  };
  // clang-format off
  const Case cases[] = {
      {"title window", 37, 2, 34, 2,
       {{41, 2, 8, 3}, {40, 2, 14, 3}, {39, 2, 20, 3}, {38, 2, 26, 3}, {37, 2, 32, 3}, {36, 2, 38, 3}},
       {40, 4, 73, 5}},
      {"main menu", 5, 10, 63, 10,
       {{14, 14, 8, 3}, {13, 13, 14, 5}, {12, 12, 20, 7}, {11, 11, 26, 9}, {10, 10, 32, 11}, {9, 10, 38, 11},
        {8, 10, 44, 11}, {7, 10, 50, 11}, {6, 10, 56, 11}, {5, 10, 62, 11}, {4, 10, 68, 11}},
       {8, 12, 71, 21}},
      {"height 1: no side rows, the text window is the bottom border", 10, 5, 20, 1,
       {{12, 5, 8, 1}, {11, 5, 14, 1}, {10, 5, 20, 1}},
       {14, 7, 29, 7}},
      {"odd height: the text window ends on the bottom border", 20, 8, 30, 7,
       {{24, 10, 8, 3}, {23, 9, 14, 5}, {22, 8, 20, 7}, {21, 8, 26, 7}, {20, 8, 32, 7}},
       {24, 10, 51, 16}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFrameCopyIn(0, background_.data(), background_.size());
    ResetFullWindow();
    host().ClearFrames();
    host().RecordFrames(true);
    const uint64_t start_ms = host().now_ms();
    Open(c.x0, c.y0, c.width, c.height, 0x4E);
    host().RecordFrames(false);

    ASSERT_EQ(host().frames().size(), c.frames.size());
    for (size_t k = 0; k < c.frames.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k + 1));
      EXPECT_EQ(host().frames()[k].time_ms, start_ms + 25 * k);
      EXPECT_TRUE(SameScreen(host().frames()[k].text, WithDoubleFrame(background_, c.frames[k], 0x4E)));
    }
    EXPECT_EQ(host().now_ms(), start_ms + 25 * c.frames.size());
    // An empty title leaves the last frame as it was.
    EXPECT_TRUE(SameScreen(Screen(), WithDoubleFrame(background_, c.frames.back(), 0x4E)));
    EXPECT_EQ(Describe(TextWindow), Describe(c.text_window));
    // Left of the text window's last row: the side line, or for an odd
    // height the bottom-left corner.
    EXPECT_EQ(pc::CharAt(machine(), c.text_window.left - 1, c.text_window.bottom), c.height % 2 ? 0xC8 : 0xBA);
  }
}

TEST_F(FramedWindows, TheLastFrameAndTextWindowFollowTheWidthModuloSix) {
  struct Case {
    uint8_t width;
    int steps, last_x, last_w;
    uint8_t text_left, text_right;
  };
  const Case cases[] = {
      // width  steps  last x  last w  text window columns
      {30, 5, 5, 32, 9, 36},   // mod 0
      {37, 6, 5, 38, 9, 42},   // mod 1
      {44, 7, 5, 44, 9, 48},   // mod 2
      {51, 9, 4, 56, 8, 59},   // mod 3
      {58, 10, 4, 62, 8, 65},  // mod 4
      {65, 11, 4, 68, 8, 71},  // mod 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    TextFrameCopyIn(0, background_.data(), background_.size());
    ResetFullWindow();
    const int presents = host().presents();
    Open(5, 5, c.width, 4, 0x1F);
    EXPECT_EQ(host().presents() - presents, c.steps);
    EXPECT_TRUE(SameScreen(Screen(), WithDoubleFrame(background_, {c.last_x, 5, c.last_w, 5}, 0x1F)));
    EXPECT_EQ(Describe(TextWindow), Describe({c.text_left, 7, c.text_right, 10}));
  }
}

TEST_F(FramedWindows, TheTitleIsCentredOnTheTopBorderInTheCurrentAttribute) {
  const CountedString title = " Головне меню "_cp;
  CurrentAttribute = 0x3A;  // not the window's colours, to tell them apart
  OpenFramedWindow(5, 10, 63, 10, 0x1F, kShadow, title);
  // Last frame (4, 10, 68, 11): the title starts at 4 + 2 + (68 - 14) div 2.
  ScreenImage expected = WithDoubleFrame(background_, {4, 10, 68, 11}, 0x1F);
  for (int i = 0; i < title.length; ++i) SetCell(expected, 33 + i, 11, title[i], 0x3A);
  EXPECT_TRUE(SameScreen(Screen(), expected));
}

TEST_F(FramedWindows, AnEmptyTitleWritesNothingButMovesTheCursor) {
  // A height of 0 gives a text window that SetTextWindow refuses, so the
  // cursor stays where the title would have started: 36 + 2 + 38 div 2.
  Open(37, 2, 34, 0, 0x4E);
  EXPECT_TRUE(SameScreen(Screen(), WithDoubleFrame(background_, {36, 2, 38, 1}, 0x4E)));
  EXPECT_EQ(Describe(TextWindow), Describe({1, 1, 80, 25}));
  EXPECT_EQ(CursorColumn(), 57);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(FramedWindows, PositionsWrapAt256AndCellsOutsideTheAdapterAreDropped) {
  // Row 255 lies past the adapter's memory and row 0 before it; rows
  // 255 + 2 .. 255 + 4 wrap to rows 1 .. 3, which show the frame's lower part.
  const auto memory_before = machine().TextMemory();
  DrawDoubleFrame(10, 255, 8, 1, 0x4E, kShadow);
  EXPECT_TRUE(SameScreen(Screen(), WithDoubleFrame(background_, {10, -1, 8, 1}, 0x4E)));
  for (size_t offset = kVisibleBytes; offset < pc::kTextMemoryBytes; ++offset)
    ASSERT_EQ(machine().PeekText(offset), memory_before[offset]) << "offset " << offset;
}

TEST_F(FramedWindows, ClosingShrinksASingleFrameAndRepaintsTheRingBehindIt) {
  struct Case {
    const char* name;
    uint8_t open_x, open_y, open_width, open_height;
    uint8_t x, y, w, h;
    std::vector<Rect> frames;  // each step's single-line frame, left top right bottom
  };
  // clang-format off
  const Case cases[] = {
      {"title window", 37, 2, 34, 2, 37, 2, 42, 4,
       {{38, 3, 77, 7}, {40, 4, 75, 6}, {42, 4, 73, 6}, {44, 4, 71, 6}, {46, 4, 69, 6},
        {48, 4, 67, 6}, {50, 4, 65, 6}, {52, 4, 63, 6}, {54, 4, 61, 6}, {56, 4, 59, 6}}},
      {"main menu", 5, 10, 63, 10, 5, 10, 72, 12,
       {{6, 11, 75, 23}, {8, 12, 73, 22}, {10, 13, 71, 21}, {12, 14, 69, 20}, {14, 15, 67, 19},
        {16, 16, 65, 18}, {18, 16, 63, 18}, {20, 16, 61, 18}, {22, 16, 59, 18}, {24, 16, 57, 18},
        {26, 16, 55, 18}, {28, 16, 53, 18}, {30, 16, 51, 18}, {32, 16, 49, 18}, {34, 16, 47, 18},
        {36, 16, 45, 18}, {38, 16, 43, 18}}},
      {"height 3 or less: only the width shrinks", 10, 5, 20, 1, 11, 5, 24, 2,
       {{12, 6, 33, 8}, {14, 6, 31, 8}, {16, 6, 29, 8}, {18, 6, 27, 8}, {20, 6, 25, 8}}},
      {"height 3 or less and width 5 or less: nothing", 37, 2, 34, 2, 37, 2, 5, 3, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFrameCopyIn(0, background_.data(), background_.size());
    ResetFullWindow();
    Open(c.open_x, c.open_y, c.open_width, c.open_height, 0x4E);
    const ScreenImage open = Screen();
    host().ClearFrames();
    host().RecordFrames(true);
    const uint64_t start_ms = host().now_ms();
    CloseFramedWindow(c.x, c.y, c.w, c.h);
    host().RecordFrames(false);

    ASSERT_EQ(host().frames().size(), c.frames.size());
    for (size_t k = 0; k < c.frames.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k + 1));
      EXPECT_EQ(host().frames()[k].time_ms, start_ms + 3 * k);
      EXPECT_TRUE(SameScreen(host().frames()[k].text, AfterClosingStep(background_, open, c.frames[k])));
    }
    EXPECT_EQ(host().now_ms(), start_ms + 3 * c.frames.size());
    EXPECT_TRUE(SameScreen(Screen(), c.frames.empty() ? open : AfterClosingStep(background_, open, c.frames.back())));
  }
}

TEST_F(FramedWindows, AClosingStepRepaintsExactlyItsRingOfBytes) {
  // A screen unlike SavedScreenA everywhere, so that every byte copied back
  // shows. One step: (10, 5, 6, 2) draws its frame at columns 11..14.
  ScreenImage screen;
  for (size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = 'z';
    screen[i + 1] = 0x25;
  }
  TextFrameCopyIn(0, screen.data(), screen.size());
  CloseFramedWindow(10, 5, 6, 2);

  // Columns 9..17 of rows 5..9. S: both bytes from SavedScreenA; s: its
  // character only; .: untouched; anything else: that character written,
  // the attribute left as it was.
  // clang-format off
  const char* const picture[] = {
      "SSSSSSSSs",
      "SS┌──┐SSs",
      "SS│  │SSs",
      "SS└──┘SSs",
      "SSSSSSSS.",
  };
  // clang-format on
  ScreenImage expected = screen;
  for (int r = 0; r < 5; ++r) {
    const std::string cells = pc::Utf8ToCp1125(picture[r]);
    ASSERT_EQ(cells.size(), 9u);
    for (int i = 0; i < 9; ++i) {
      const size_t offset = CellOffset(9 + i, 5 + r);
      switch (cells[i]) {
        case 'S': expected[offset + 1] = background_[offset + 1]; [[fallthrough]];
        case 's': expected[offset] = background_[offset]; break;
        case '.': break;
        default: expected[offset] = static_cast<uint8_t>(cells[i]);
      }
    }
  }
  EXPECT_TRUE(SameScreen(Screen(), expected));
}

TEST_F(FramedWindows, TheSingleLineBoxGrowsDownwardRowByRow) {
  host().RecordFrames(true);
  const uint64_t start_ms = host().now_ms();
  DrawSingleFrame(7, 2, 46, 3, 0x2F, kShadow);
  host().RecordFrames(false);

  // Columns 7..52; the bottom line on rows 3, 4 and then 5.
  const uint64_t times_ms[] = {start_ms, start_ms + 20, start_ms + 30};
  ASSERT_EQ(host().frames().size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    const Rect box = {7, 2, 52, 3 + k};
    EXPECT_EQ(host().frames()[k].time_ms, times_ms[k]);
    EXPECT_TRUE(SameScreen(host().frames()[k].text, WithBox(background_, box, box, kSingle, 0x2F)));
  }
  EXPECT_EQ(host().now_ms(), start_ms + 40);
  EXPECT_TRUE(SameScreen(Screen(), WithBox(background_, {7, 2, 52, 5}, {7, 2, 52, 5}, kSingle, 0x2F)));
  EXPECT_EQ(Describe(TextWindow), Describe({8, 3, 51, 4}));
}

}  // namespace
