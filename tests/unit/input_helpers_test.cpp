/*
 * Runs the console's mouse, keyboard, cursor and bell helpers against a simulated PC and compares
 * what they return with the state of that machine. Most tests set the machine directly or queue
 * steps on the scripted host, call a helper, then look at the displayed cells, the waiting keys or
 * the mouse variables that PollMouse fills. Scripted steps are played only while the code polls or
 * waits, so a leftover step shows that a helper returned too early. The key translation table is
 * checked without a machine.
 */
#include <gtest/gtest.h>

#include "pc/keys.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"

namespace {

using pc::Key;
using pc::KeyEvent;

class InputHelpers : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
  }
};

// Taking 0 as shown, the count goes 0, still 0 on the second show, then -1 on the hide. Two more
// hides make -3, two shows bring it to -1, still hidden, and the third reaches 0.
TEST_F(InputHelpers, ShowAndHideAreCounted) {
  EXPECT_FALSE(machine().MouseShown()) << "hidden after the reset";
  ShowMouse();
  EXPECT_TRUE(machine().MouseShown());
  ShowMouse();  // a show while shown does not bank a show
  HideMouse();
  EXPECT_FALSE(machine().MouseShown());
  HideMouse();
  HideMouse();
  ShowMouse();
  ShowMouse();
  EXPECT_FALSE(machine().MouseShown()) << "three hides need three shows";
  ShowMouse();
  EXPECT_TRUE(machine().MouseShown());
}

TEST_F(InputHelpers, PointersAreAppliedWhenShownAndNeverWrittenToMemory) {
  TextFramePoke(CellOffset(11, 6), 'A');
  TextFramePoke(CellOffset(11, 6) + 1, 0x1F);
  // Mouse cells count from 0 and CellOffset from 1, so column 10, row 5 here is the cell at (11,
  // 6). DisplayedCell takes the row first.
  machine().SetMouseCell(10, 5, 0);
  struct Case {
    void (*set)();
    uint16_t shown;
  };
  // The attribute half is the same in each case, 1F XOR 77 = 68; only the character half differs.
  const Case cases[] = {
      {SetNormalPointer, 0x6841},    // (1F41 AND FFFF) XOR 7700: colours inverted, A kept
      {SetCheckPointer, 0x68FB},     // the check mark
      {SetQuestionPointer, 0x683F},  // "?"
  };
  ShowMouse();
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(machine().DisplayedCell(5, 10), c.shown);
    // The cell to the right must show exactly what memory holds, character in the low byte and
    // attribute in the high byte, so the pointer covers one cell only.
    EXPECT_EQ(machine().DisplayedCell(5, 11),
              machine().PeekText(CellOffset(12, 6)) | machine().PeekText(CellOffset(12, 6) + 1) << 8);
    EXPECT_EQ(pc::CharAt(machine(), 11, 6), 'A');
    EXPECT_EQ(pc::AttributeAt(machine(), 11, 6), 0x1F);
  }
  HideMouse();
  EXPECT_EQ(machine().DisplayedCell(5, 10), 0x1F41);
  ShowMouse();
  EXPECT_EQ(machine().MousePointerMask(), 0x7700) << "ShowMouse puts the normal pointer back";
}

TEST_F(InputHelpers, PollMouseReadsCellsAndButtons) {
  // The bottom right cell of an 80 by 25 screen, counted from 0. The step must be played before
  // PollMouse, which would otherwise read the old state.
  host().Mouse(79, 24, pc::kLeftButton | pc::kRightButton);
  while (host().StepsLeft() > 0) machine().KeyWaiting();  // polls in vain until the step comes
  PollMouse();
  EXPECT_EQ(MouseColumn, 79);
  EXPECT_EQ(MouseRow, 24);
  EXPECT_EQ(MouseLeftDown, 0xFF);
  EXPECT_EQ(MouseRightDown, 0xFF);
}

TEST_F(InputHelpers, WithoutAMouseDriverPollMouseChangesNothing) {
  // SetUp ran before this machine existed, so the console and screen are started again for it. The
  // position and button set below are nonzero, so a poll that read them would show.
  VirtualPc no_mouse({}, false);
  StartConsole();
  InitScreen();
  no_mouse.machine->SetMouseCell(5, 5, pc::kLeftButton);
  PollMouse();
  EXPECT_EQ(MouseLeftDown, 0);
  EXPECT_EQ(MouseColumn, 0);
}

TEST(KeyboardBuffer, KeysBecomeBiosCodes) {
  struct Case {
    KeyEvent event;
    uint8_t character, scan;
  };
  // A character of 0 marks an extended key, known by its scan code alone. Modifiers shift the
  // function keys' codes: F3 is 3D plain, 56 with Shift, 60 with Ctrl and 6A with Alt. Ctrl+Enter
  // and Ctrl+J share character 0A and differ only in scan code.
  const Case cases[] = {
      {pc::Typed('a'), 'a', 0x1E},
      {pc::Typed(0xF7), 0xF7, 0x1F},  // і, on the S key of the Ukrainian layout
      {pc::Press(Key::Enter), 0x0D, 0x1C},
      {pc::Press(Key::Enter, false, true), 0x0A, 0x1C},
      {pc::CtrlChar('j'), 0x0A, 0x24},
      {pc::Press(Key::Escape), 0x1B, 0x01},
      {pc::Press(Key::Backspace), 0x08, 0x0E},
      {pc::Press(Key::Tab), 0x09, 0x0F},
      {pc::Press(Key::F1), 0, 0x3B},
      {pc::Press(Key::F1, false, true), 0, 0x5E},
      {pc::Press(Key::F3), 0, 0x3D},
      {pc::Press(Key::F3, true), 0, 0x56},
      {pc::Press(Key::F3, false, true), 0, 0x60},
      {pc::Press(Key::F3, false, false, true), 0, 0x6A},
      {pc::Press(Key::F10, false, false, true), 0, 0x71},
      {pc::Press(Key::Home), 0, 0x47},
      {pc::Press(Key::Up), 0, 0x48},
      {pc::Press(Key::PageUp), 0, 0x49},
      {pc::Press(Key::Left), 0, 0x4B},
      {pc::Press(Key::Right), 0, 0x4D},
      {pc::Press(Key::End), 0, 0x4F},
      {pc::Press(Key::Down), 0, 0x50},
      {pc::Press(Key::PageDown), 0, 0x51},
      {pc::Press(Key::Insert), 0, 0x52},
      {pc::Press(Key::Delete), 0, 0x53},
      {pc::Press(Key::PageUp, false, true), 0, 0x84},
      {pc::Press(Key::PageDown, false, true), 0, 0x76},
      {pc::AltChar('x'), 0, 0x2D},
      {pc::AltChar('X'), 0, 0x2D},
      {pc::AltChar(0xE7), 0, 0x2D},  // Alt+ч: the same key with the Ukrainian layout
      {pc::Press(Key::Break), 0x03, 0x2E},
  };
  for (const Case& c : cases) {
    auto code = pc::BiosKeyFor(c.event);
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(code.has_value()) << int(c.event.key) << " " << int(c.event.character);
    EXPECT_EQ(code->character, c.character) << int(c.event.key) << " " << int(c.event.character);
    EXPECT_EQ(code->scan, c.scan) << int(c.event.key) << " " << int(c.event.character);
  }
}

TEST_F(InputHelpers, ExtendedKeysReadAsZeroThenTheScanCode) {
  machine().PushKey(pc::Press(Key::F1));
  machine().PushKey(pc::Typed('q'));
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyWaiting()) << "the scan code is still pending";
  EXPECT_EQ(ReadKeyChar(), 0x3B);
  EXPECT_EQ(ReadKeyChar(), 'q');
  machine().PushKey(pc::Press(Key::Down));
  machine().PushKey(pc::Typed('z'));
  // Takes only the 0 of Down, leaving its scan code 50h ahead of 'z' for the flush.
  ReadKeyChar();
  FlushKeyboard();  // takes the pending scan code and the rest
  EXPECT_EQ(machine().PendingKeys(), 0u);
}

TEST_F(InputHelpers, WaitKeyOrClickDropsWaitingKeysAndWaitsForANewOne) {
  machine().PushKey(pc::Typed('a'));
  machine().PushKey(pc::Press(Key::F1));
  // If the keys already waiting could end the wait, this step would stay unplayed and StepsLeft
  // would be 1.
  host().Press(pc::Typed('b'));
  WaitKeyOrClick();
  EXPECT_EQ(host().StepsLeft(), 0u) << "it waited for the scripted key";
  EXPECT_EQ(machine().PendingKeys(), 0u) << "the key that ended the wait is consumed";
}

TEST_F(InputHelpers, WaitKeyOrClickEndsOnlyWhenTheLeftButtonIsReleased) {
  bool released = false;
  host().Mouse(3, 3, pc::kRightButton).Mouse(3, 3, 0);  // the right button does not end it
  host().Mouse(3, 3, pc::kLeftButton).Press(pc::Typed('k'));
  // The callback stands between the key and the release, so returning on the press or on 'k' would
  // leave the flag false.
  host().Then([&](pc::Machine&) { released = true; }).Mouse(3, 3, 0);
  WaitKeyOrClick();
  EXPECT_TRUE(released) << "it was still waiting for the release";
  EXPECT_EQ(host().StepsLeft(), 0u);
  EXPECT_EQ(machine().PendingKeys(), 0u) << "a key pressed while the button was held is not passed on";
  EXPECT_EQ(MouseLeftDown, 0);
}

TEST_F(InputHelpers, RunsOfCharactersAndTheCursorAndBell) {
  ResetFullWindow();
  CurrentAttribute = 0x1E;
  // A count of 0 writes nothing and leaves the cursor in column 1. The 3 + 2 cells written
  // afterwards bring it to column 6.
  WriteSpaces(0);
  WriteRepeated('x', 0);
  EXPECT_EQ(CursorColumn(), 1);
  WriteRepeated(0xB0, 3);
  WriteSpaces(2);
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(pc::CharAt(machine(), 3, 1), 0xB0);
  EXPECT_EQ(pc::CharAt(machine(), 4, 1), 0x20);
  ShowCursor();
  // The high byte is the cursor's first scan line and the low byte its last. In 3F00 below, bit 5
  // of the high byte is set, which turns the cursor off.
  EXPECT_EQ(machine().CursorShape(), 0x0D0E);
  EXPECT_TRUE(machine().CursorVisible());
  HideCursor();
  EXPECT_EQ(machine().CursorShape(), 0x3F00);
  EXPECT_FALSE(machine().CursorVisible());
  Beep();
  EXPECT_EQ(host().bells(), 1);
}

}  // namespace
