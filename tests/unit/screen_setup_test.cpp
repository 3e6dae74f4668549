/*
 * Runs the start-up and exit routines of the text screen against a virtual PC and checks the
 * globals they fill and the state of the machine they leave. A test describes the hardware first,
 * builds the VirtualPc from it, then calls StartConsole before InitScreen. The later tests work on
 * the saved screen images, which are plain byte arrays that are swapped, copied to and from text
 * memory, or cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"

namespace {

TEST(ScreenSetup, StartModesAreCheckedAndPutBackAtTheEnd) {
  struct Case {
    const char* name;
    uint8_t mode, columns, rows, text_mode_rows;
    uint8_t screen_rows;
  };
  // ScreenRows is expected to be the last row's index: 25 text rows give 24 and 50 give 49. The
  // 60-row start is the odd one, since the program goes on with the 25 rows of text_mode_rows.
  const Case cases[] = {
      {"80x25", 0x03, 80, 25, 25, 24},
      {"80x50", 0x03, 80, 50, 50, 49},
      {"40 columns", 0x01, 40, 25, 25, 24},
      {"60 rows", 0x03, 80, 60, 25, 24},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.start_mode = c.mode;
    config.start_columns = c.columns;
    config.start_rows = c.rows;
    config.text_mode_rows = c.text_mode_rows;
    config.start_cursor_row = 7;
    config.start_cursor_column = 12;
    VirtualPc pc(config);
    pc::Machine& m = *pc.machine;
    m.PokeText(0, 'D');  // something of the user's screen
    StartConsole();
    InitScreen();
    EXPECT_EQ(ScreenRows, c.screen_rows) << c.name;
    EXPECT_EQ(m.VideoMode(), 0x03) << c.name;
    EXPECT_EQ(StartVideoMode, c.mode) << c.name;
    // The row is the high byte and the column the low one: row 7 and column 12 make 0x070C.
    EXPECT_EQ(StartCursorPos, 0x070C) << c.name;
    EXPECT_FALSE(m.Blinking()) << c.name;
    ResetFullWindow();
    EXPECT_EQ(TextWindow.bottom, c.screen_rows + 1) << c.name;

    // The program's own screen, then the way out.
    CurrentAttribute = 0x87;
    // Overwrites the screen with another attribute and moves the cursor, so that the checks below
    // can pass only if RestoreDosScreen puts the old state back.
    ClearWindow();
    m.SetCursorPosition(0, 0);
    RestoreDosScreen();
    EXPECT_EQ(m.VideoMode(), c.mode) << c.name;
    EXPECT_EQ(m.CursorPosition(), 0x070C) << c.name;
    EXPECT_EQ(m.PeekText(0), 'D') << c.name << ": the startup screen is taken before any mode set";
    EXPECT_EQ(m.Font(), ScreenFont) << c.name << ": the adapter's own font is back";
    // Odd bytes hold attributes, so byte 3 belongs to the second cell. It must not keep the 0x87
    // painted above.
    EXPECT_EQ(m.PeekText(3), 0x07) << c.name;
  }
}

TEST(ScreenSetup, WithoutAnyScreenTheStartFailsWithItsMessage) {
  pc::MachineConfig config;
  config.display_available = false;
  config.encoding = pc::OutputEncoding::Cp1125;
  VirtualPc pc(config);
  std::optional<int> status = pc::RunUntilEnd([] {
    StartConsole();
    InitScreen();
  });
  // The status is empty if the start-up code returned normally, so this must hold before it is
  // dereferenced.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::string expected =
      "\r \x92\xA5\xAA\xE3\xE9\xA8\xA9 \xA2\xA8\xA4\xA5\xAE\xE0\xA5\xA6\xA8\xAC \xAD\xA5 "
      "\xAF\xAE\xA4\xA4\xA5\xE0\xA6\xA8\xA2\xA0\xA5\xE2\xE1\xEF...\r\n";
  EXPECT_EQ(pc.standard_error, expected);
  EXPECT_EQ(expected.size(), 43u) << "42 bytes of message and this platform's line feed";
  EXPECT_EQ(pc.host.bells(), 1);
}

TEST(ScreenSetup, MousePresentFollowsTheDriversAnswer) {
  for (bool has_mouse : {true, false}) {
    VirtualPc pc({}, has_mouse);
    StartConsole();
    InitScreen();
    EXPECT_EQ(MousePresent, has_mouse ? 1 : 0);
    EXPECT_FALSE(pc.machine->MouseShown()) << "the pointer stays hidden after start-up";
    EXPECT_EQ(pc.machine->MousePointerMask(), 0x7700);
  }
}

class SavedScreens : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    // The two patterns differ at every index: their difference, 6i + 3, is odd and so never a
    // multiple of 256. A swap that misses a byte therefore shows.
    for (size_t i = 0; i < kScreenImageBytes; ++i) {
      SavedScreenA[i] = static_cast<uint8_t>(i);
      SavedScreenB[i] = static_cast<uint8_t>(i * 7 + 3);
    }
  }
};

TEST_F(SavedScreens, SwappingTwiceLeavesBothImages) {
  ScreenImage a = SavedScreenA, b = SavedScreenB;
  SwapSavedScreens();
  EXPECT_EQ(SavedScreenA, b);
  EXPECT_EQ(SavedScreenB, a);
  SwapSavedScreens();
  EXPECT_EQ(SavedScreenA, a);
  EXPECT_EQ(SavedScreenB, b);
}

TEST_F(SavedScreens, SaveAndRestoreMoveAllEightThousandBytes) {
  RestoreScreen();
  for (size_t i = 0; i < kScreenImageBytes; ++i) ASSERT_EQ(machine().PeekText(i), SavedScreenA[i]) << i;
  machine().PokeText(7999, 0xAB);
  machine().PokeText(8000, 0xCD);
  SaveScreen();
  EXPECT_EQ(SavedScreenA[7999], 0xAB);
}

TEST_F(SavedScreens, RestoreLowerHalfCopiesBytes1999To3999) {
  for (size_t i = 0; i < kScreenImageBytes; ++i) machine().PokeText(i, 0xEE);
  RestoreLowerHalf();
  for (size_t i = 0; i < kScreenImageBytes; ++i) {
    // Both ends are included, which makes 2001 bytes. The pattern has 206 and 207 at bytes 1998
    // and 1999, and 159 and 160 at 3999 and 4000, none equal to the 0xEE filler, so a copy off by
    // one fails.
    bool inside = i >= 1999 && i <= 3999;
    ASSERT_EQ(machine().PeekText(i), inside ? SavedScreenA[i] : 0xEE) << "byte " << i;
  }
}

// An image is cleared wherever its bytes are not zero, the last included;
// one that is zero already stays so.
TEST(ScreenSetup, ClearingAnImageLeavesEveryByteZero) {
  struct Case {
    const char* what;
    std::vector<size_t> set;  // the bytes not zero before
  };
  const Case cases[] = {{"the first byte", {0}},      {"the second byte", {1}},
                        {"the middle", {3999, 4000}}, {"the last byte", {kScreenImageBytes - 1}},
                        {"every byte", {}},           {"none", {kScreenImageBytes}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScreenImage image{};
    // An empty list stands for an image full of 0xFF. The "none" case instead names an index past
    // the end, which the bounds check below drops, leaving the image zero.
    if (k.set.empty()) image.fill(0xFF);
    for (size_t i : k.set)
      if (i < image.size()) image[i] = 0x41;
    ClearScreenImage(image);
    for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
  }
}

}  // namespace
