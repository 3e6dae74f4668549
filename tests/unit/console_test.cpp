#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"

namespace {

class Console : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    CurrentAttribute = 0x1F;
  }
  // Characters of a 1-based screen row between two columns.
  std::string Row(int row, int from = 1, int to = 80) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(pc::CharAt(machine(), c, row)));
    return s;
  }
};

TEST_F(Console, WrapsAtTheRightEdgeAndScrollsAtTheBottomAtOnce) {
  SetTextWindow(10, 5, 14, 6);
  WriteText("ABCDEFGHIJ"_cp);
  // The tenth character ended the bottom row: the window has scrolled already.
  EXPECT_EQ(Row(5, 10, 14), "FGHIJ");
  EXPECT_EQ(Row(6, 10, 14), "     ");
  EXPECT_EQ(pc::AttributeAt(machine(), 12, 6), 0x1F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  WriteText("KL"_cp);
  EXPECT_EQ(Row(6, 10, 14), "KL   ");
  // Nothing outside the window was touched.
  EXPECT_EQ(Row(5, 1, 9), std::string(9, ' '));
  EXPECT_EQ(Row(5, 15, 20), std::string(6, ' '));
  EXPECT_EQ(pc::AttributeAt(machine(), 9, 5), 0x07);
  EXPECT_EQ(pc::AttributeAt(machine(), 15, 6), 0x07);
}

TEST_F(Console, NewLineScrollsOnlyTheWindow) {
  for (int c = 1; c <= 80; ++c) TextFramePoke(CellOffset(c, 3), 'x');
  SetTextWindow(5, 2, 8, 3);
  WriteText("ab"_cp);
  NewLine();
  WriteText("cd"_cp);
  NewLine();  // at the bottom: scroll
  EXPECT_EQ(Row(2, 4, 9), " cdxx ");
  EXPECT_EQ(Row(3, 4, 9), "x    x");
}

// A window as wide as the screen scrolls as a narrower one does: each row
// takes the one below, the rows outside it stay, the new bottom row is blank
// (here the hidden row under the screen, as behind the main menu).
TEST_F(Console, AFullWidthWindowScrollsRowByRowIncludingAHiddenRow) {
  auto letter = [](int c, int r) { return static_cast<uint8_t>('a' + (c * 7 + r * 3) % 26); };
  for (int r = 1; r <= 26; ++r)
    for (int c = 1; c <= 80; ++c) {
      TextFramePoke(CellOffset(c, r), letter(c, r));
      TextFramePoke(CellOffset(c, r) + 1, static_cast<uint8_t>(r));
    }
  SetTextWindow(1, 2, 80, 25);
  TextWindow.bottom = 26;  // as the main menu's background has it
  MoveCursor(1, 25);
  NewLine();
  for (int c = 1; c <= 80; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(pc::CharAt(machine(), c, 1), letter(c, 1));
    for (int r = 2; r <= 25; ++r) {
      ASSERT_EQ(pc::CharAt(machine(), c, r), letter(c, r + 1)) << r;
      ASSERT_EQ(pc::AttributeAt(machine(), c, r), r + 1) << r;
    }
    EXPECT_EQ(machine().PeekText(CellOffset(c, 26)), ' ');
    EXPECT_EQ(machine().PeekText(CellOffset(c, 26) + 1), 0x1F);
  }
}

TEST_F(Console, ClearsStayInsideTheWindow) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) TextFramePoke(CellOffset(c, r), '#');
  SetTextWindow(3, 3, 6, 4);
  ClearWindow();
  EXPECT_EQ(Row(3, 2, 7), "#    #");
  EXPECT_EQ(Row(4, 2, 7), "#    #");
  EXPECT_EQ(Row(2, 2, 7), "######");
  EXPECT_EQ(Row(5, 2, 7), "######");
  EXPECT_EQ(pc::AttributeAt(machine(), 4, 4), 0x1F);

  SetTextWindow(10, 10, 20, 10);
  MoveCursor(5, 1);
  ClearToLineEnd();
  EXPECT_EQ(Row(10, 9, 21), "#####       #");
  EXPECT_EQ(CursorColumn(), 5) << "ClearToLineEnd leaves the cursor";
}

TEST_F(Console, MoveCursorIgnoresPositionsOutsideTheWindow) {
  SetTextWindow(10, 5, 19, 9);  // 10 columns, 5 rows
  MoveCursor(3, 2);
  struct Case {
    uint8_t x, y;
    bool moves;
  };
  const Case cases[] = {{10, 5, true}, {1, 1, true},  {11, 1, false},   {1, 6, false},
                        {0, 1, false}, {1, 0, false}, {255, 255, false}};
  for (const Case& c : cases) {
    MoveCursor(4, 4);
    MoveCursor(c.x, c.y);
    uint8_t expected_x = c.moves ? c.x : 4, expected_y = c.moves ? c.y : 4;
    EXPECT_EQ(CursorColumn(), expected_x) << int(c.x) << "," << int(c.y);
    EXPECT_EQ(CursorRow(), expected_y) << int(c.x) << "," << int(c.y);
  }
}

TEST_F(Console, SetTextWindowIgnoresImpossibleWindows) {
  SetTextWindow(2, 2, 30, 10);
  const TextWindowRect bad[] = {{0, 1, 10, 10}, {5, 1, 4, 10}, {1, 1, 81, 10}, {1, 5, 10, 4}, {1, 1, 10, 26}};
  for (const TextWindowRect& w : bad) {
    SetTextWindow(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(TextWindow.left, 2);
    EXPECT_EQ(TextWindow.bottom, 10);
  }
  SetTextWindow(1, 1, 80, 25);
  EXPECT_EQ(TextWindow.right, 80);
}

TEST_F(Console, ForegroundAndBackgroundKeepTheOtherBits) {
  struct Case {
    uint8_t before;
    bool foreground;
    uint8_t color;
    uint8_t after;
  };
  // clang-format off
  const Case cases[] = {
      {0x3F, true, 0, 0x30},   {0xBF, true, 0, 0x30},    // bit 7 cleared for c <= 15
      {0x30, true, 15, 0x3F},  {0x30, true, 16, 0xB0},   // c > 15 sets bit 7, uses c mod 16
      {0x30, true, 20, 0xB4},  {0x07, true, 0x8E, 0x8E},
      {0x1F, false, 4, 0x4F},  {0x9F, false, 12, 0xCF},  // only bits 4-6 change
      {0x4E, false, 0, 0x0E},  {0x4E, false, 250, 0x2E},
  };
  // clang-format on
  for (const Case& c : cases) {
    CurrentAttribute = c.before;
    if (c.foreground) SetForeground(c.color);
    else SetBackground(c.color);
    EXPECT_EQ(CurrentAttribute, c.after) << std::hex << "before " << int(c.before) << " color " << int(c.color);
  }
}

TEST_F(Console, WriteTextPadsToTheWidthAndNumbersAreDecimal) {
  SetTextWindow(1, 1, 80, 25);
  WriteText("abc"_cp, 6);
  WriteText("xy"_cp, 1);
  WriteNumber(0);
  WriteChar('|');
  WriteNumber(-2147483647 - 1);
  WriteChar('|');
  WriteNumber(337);
  EXPECT_EQ(Row(1, 1, 26), "   abcxy0|-2147483648|337 ");
}

// WriteText writes each row's part of a text in one go: text memory and the
// cursor end as writing it character by character leaves them, wherever the
// window and the cursor are (the window assigned directly, as callers may).
TEST_F(Console, WriteTextLeavesWhatWritingEachCharacterLeaves) {
  struct Case {
    const char* what;
    TextWindowRect window;
    int cursor_column, cursor_row;  // absolute, 1-based
    std::string text;
    int repeats;
  };
  const Case cases[] = {
      {"the caption behind the main menu, scrolling through a hidden row",
       {1, 1, 80, 26},
       1,
       1,
       " - Vermalindoquastery",
       214},
      {"a narrow window that wraps and scrolls", {10, 5, 14, 6}, 10, 5, "ABCDEFGHIJKLMNOPQ", 2},
      {"the cursor past the right edge", {5, 3, 12, 10}, 15, 4, "abcdefgh", 3},
      {"the cursor left of the window", {30, 5, 40, 8}, 20, 6, "0123456789abcdefghijklmnopqrstuvwxyz", 1},
      {"the cursor below the window", {1, 1, 80, 5}, 70, 10, "below the window", 1},
      {"rows past the end of text memory", {1, 200, 80, 206}, 75, 203, "the end of video memory is near", 20},
  };
  std::vector<uint8_t> start(pc::kTextMemoryBytes);
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i % 2 ? i % 7 + 1 : 'a' + i % 23);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto run = [&](bool by_characters) {
      machine().CopyToText(0, start.data(), start.size());
      TextWindow = k.window;
      machine().SetCursorPosition(static_cast<uint8_t>(k.cursor_row - 1), static_cast<uint8_t>(k.cursor_column - 1));
      CurrentAttribute = 0x87;
      const CountedString text = CountedString::FromBytes(k.text);
      for (int i = 0; i < k.repeats; ++i) {
        if (by_characters) {
          for (char c : k.text) WriteChar(static_cast<uint8_t>(c));
        } else {
          WriteText(text);
        }
      }
      return std::make_pair(machine().TextMemory(), machine().CursorPosition());
    };
    const auto expected = run(true);
    const auto written = run(false);
    EXPECT_EQ(written.second, expected.second) << "cursor";
    for (size_t i = 0; i < expected.first.size(); ++i) ASSERT_EQ(written.first[i], expected.first[i]) << "byte " << i;
  }
}

TEST_F(Console, RestoreStartAttributeClearsBitSeven) {
  ResetConsoleState();
  TextFramePoke(1, 0x9E);  // under the cursor at start
  StartConsole();
  CurrentAttribute = 0x4F;
  RestoreStartAttribute();
  EXPECT_EQ(CurrentAttribute, 0x1E);
}

}  // namespace
