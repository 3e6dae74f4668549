/*
 * Checks centred text output and two pop-up windows, the message box and the about window, on a
 * simulated PC whose text memory, input and delays the tests control. A fixture paints a known
 * letter pattern and keeps a copy of it, so that a window's clean-up can be judged by comparing
 * the screen with that copy. The window calls return only once input has closed them, so each test
 * queues its checks and input on the host first. Checks queued with Then run while the window is
 * open, and those after the call see what it left behind.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/about_window.h"
#include "shell/message_box.h"
#include "support/fixture.h"

namespace {

// The code page 1125 characters of count cells from a 1-based cell.
std::string Cells(const pc::Machine& m, int column, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(pc::CharAt(m, column + i, row)));
  return s;
}

class Windows : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    ResetFullWindow();
    CurrentAttribute = 0x87;
    ClearWindow();
    // The letter changes with each step right or down, so a repaint one cell off shows up: cell
    // (1,1) gets 'c' and its right-hand neighbour 'd'. Only characters are poked; the attributes
    // stay as ClearWindow left them.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (row + column) % 26));
    // Must follow the painting, since before_ is copied from the image saved here.
    SaveScreen();
    before_ = SavedScreenA;
  }
  // Compares characters and attributes alike, over the whole image, which reaches past the 25 rows
  // painted in SetUp.
  bool ScreenIs(const ScreenImage& image) {
    for (size_t i = 0; i < image.size(); ++i)
      if (machine().PeekText(i) != image[i]) return false;
    return true;
  }
  ScreenImage before_{};
};

// With 34 columns and 4 characters, 30 blanks split 15 and 15, so the text starts in column 16.
// With 35 columns the 31 blanks split 16 and 15, so it starts in column 17.
TEST_F(Windows, WriteCenteredPutsTheOddBlankOnTheLeft) {
  struct Case {
    uint8_t left, right;
    CountedString text;
    uint8_t column;  // window-relative start, 0: left where the cursor was
  };
  // clang-format off
  const Case cases[] = {
      {23, 56, "abcd"_cp, 16}, {22, 56, "abcd"_cp, 17}, {1, 80, ""_cp, 41},
      {23, 56, "0123456789012345678901234567890123"_cp, 1},    // as wide as the window
      {23, 56, "01234567890123456789012345678901234"_cp, 1},   // one wider
      {23, 56, "012345678901234567890123456789012345"_cp, 0},  // two wider: not moved
  };
  // clang-format on
  for (const Case& c : cases) {
    SetTextWindow(c.left, 5, c.right, 7);
    // Row 2 of the window is screen row 6. Text that wraps goes on in row 7, still inside the
    // window, so nothing scrolls and the first character can be looked up in row 6.
    MoveCursor(3, 2);
    WriteCentered(c.text);
    uint8_t start = c.column ? c.column : 3;
    uint8_t written = static_cast<uint8_t>(start - 1 + c.text.length);
    int width = c.right - c.left + 1;
    // The cursor wraps at the window's right edge: 34 characters from column 1 of 34 leave it in
    // column 1 again, and 36 from column 3 leave it in column 5.
    uint8_t expected_column = static_cast<uint8_t>(written % width + 1);
    EXPECT_EQ(CursorColumn(), expected_column) << c.text.length << " in " << width;
    if (c.text.length > 0) {
      EXPECT_EQ(pc::CharAt(machine(), c.left + start - 1, 6), c.text[0]);
    }
  }
}

TEST_F(Windows, MessageBoxShowsTheMessageAndButtonThenRepaints) {
  // Set by the queued check, so the test cannot pass if the box never waited for input.
  bool seen = false;
  host().Then([&](pc::Machine& m) {
    for (int column = 22; column <= 57; ++column) {
      EXPECT_EQ(pc::AttributeAt(m, column, 9), 0x4F) << column;
      EXPECT_EQ(pc::AttributeAt(m, column, 14), 0x4F) << column;
    }
    EXPECT_EQ(pc::CharAt(m, 22, 9), 0xC9);
    EXPECT_EQ(pc::CharAt(m, 57, 14), 0xBC);
    EXPECT_NE(pc::RowText(m, 9).find(" Error: "), std::string::npos);
    EXPECT_EQ(Cells(m, 26, 11, 27), "File 'tobix.ovl' not found!");
    // The 27 characters fill columns 26 to 52; the blanks on both sides rule out a shifted or
    // longer text.
    EXPECT_EQ(Cells(m, 25, 11, 1), " ");
    EXPECT_EQ(Cells(m, 53, 11, 1), " ");
    for (int column = 38; column <= 41; ++column) EXPECT_EQ(pc::AttributeAt(m, column, 13), 0x7F) << column;
    EXPECT_NE(pc::RowText(m, 13).find(" Ok "), std::string::npos);
    EXPECT_EQ(pc::AttributeAt(m, 37, 13), 0x4F);
    EXPECT_TRUE(m.MouseShown());
    seen = true;
    // Recording starts only once the box is fully drawn, so the opening steps are left out and the
    // first recorded frame belongs to the closing.
    host().RecordFrames(true);
  });
  host().Press(pc::Typed('x'));
  ShowMessageBox("File 'tobix.ovl' not found!"_cp);
  EXPECT_TRUE(seen);
  EXPECT_EQ(host().bells(), 1);
  EXPECT_TRUE(ScreenIs(before_)) << "the screen is repainted from the image taken on entry";
  EXPECT_EQ(machine().PendingKeys(), 0u) << "the key is consumed";
  EXPECT_EQ(machine().MouseShowLevel(), -1);
  EXPECT_FALSE(machine().CursorVisible());
  // The button was blanked in the window colour before the box closed: the
  // first closing step already shows it blank.
  ASSERT_FALSE(host().frames().empty());
  const auto& first_step = host().frames().front().text;
  EXPECT_EQ(first_step[CellOffset(21, 9)], 0xDA) << "the first frame shown is the first closing step";
  EXPECT_EQ(first_step[CellOffset(38, 13)], ' ');
  EXPECT_EQ(first_step[CellOffset(38, 13) + 1], 0x4F);
}

TEST_F(Windows, MessageBoxClosesOnALeftClickAfterItsRelease) {
  // Press and release are separate steps, both outside the box, so a click need not hit the
  // button. Had the box closed on the press alone, the release would still be queued and StepsLeft
  // would not be 0.
  host().Mouse(60, 20, pc::kLeftButton).Mouse(61, 20, 0);
  ShowMessageBox("File 'tobix.ovl' not found!"_cp);
  EXPECT_EQ(host().StepsLeft(), 0u);
  EXPECT_TRUE(ScreenIs(before_));
}

TEST_F(Windows, AboutWindowShowsItsRowsInBrightColoursAndGivesTheScreenBack) {
  ShowMouse();
  HideMouse();  // as the main menu leaves it: hidden once
  // Gathers the foreground colours over all twelve openings; the limits checked below allow seven
  // values, 8 to 14.
  std::set<uint8_t> colours;
  for (int opening = 0; opening < 12; ++opening) {
    host().Then([&](pc::Machine& m) {
      EXPECT_NE(pc::RowText(m, 7).find(" Iнформацiя "), std::string::npos);
      EXPECT_EQ(Cells(m, 9, 9, 62), (" Tobix 1.09g          Freeware version      Словник: 169 слiв "_cp).Bytes());
      EXPECT_NE(pc::RowText(m, 13).find(" Програма визначена для всіх вивчающих англійську мову,"), std::string::npos);
      EXPECT_NE(pc::RowText(m, 14).find(" бажаючих хутко поповнити свій словниковий запас."), std::string::npos);
      for (int row : {9, 10, 11, 13, 14, 17}) {
        uint8_t attribute = pc::AttributeAt(m, 10, row);
        EXPECT_EQ(attribute & 0xF0, 0x30) << row;
        EXPECT_GE(attribute & 0x0F, 8) << row;
        EXPECT_LE(attribute & 0x0F, 14) << row << ": never white";
        colours.insert(attribute & 0x0F);
      }
      EXPECT_EQ(pc::AttributeAt(m, 10, 10), pc::AttributeAt(m, 10, 11)) << "rows 3 and 4 share a colour";
      EXPECT_EQ(m.MouseShowLevel(), 0);
    });
    host().Click(40, 12, pc::kRightButton);  // does not close it
    host().Press(pc::Typed('k'));
    // A different but fixed seed for each opening varies the colours while keeping the test
    // repeatable.
    machine().SeedRandomWith(static_cast<uint64_t>(opening) * 977);
    ShowAbout();
    EXPECT_TRUE(ScreenIs(before_));
    // The saved image must survive too, because the next opening is checked against the same
    // before_.
    EXPECT_EQ(SavedScreenA, before_);
    // Nothing hides the pointer between rounds, so the first opening starts with it hidden and the
    // later ones with it shown; both must end at level 0.
    EXPECT_EQ(machine().MouseShowLevel(), 0) << "its last call shows the pointer again";
    EXPECT_EQ(machine().PendingKeys(), 0u);
  }
  EXPECT_GT(colours.size(), 3u) << "the colours are drawn anew at each opening";
}

}  // namespace
