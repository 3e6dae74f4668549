/*
 * Wraps the mouse driver, keyboard and video services in small calls and keeps the last known
 * mouse state in globals. Those globals do not follow the mouse by themselves: a loop waiting on a
 * button has to call PollMouse on each pass.
 */
#include "screen/input_helpers.h"

#include "screen/console.h"
#include "screen/pc_services.h"

uint8_t MousePresent = 0;
uint8_t MouseColumn = 0;
uint8_t MouseRow = 0;
uint8_t MouseLeftDown = 0;
uint8_t MouseRightDown = 0;

namespace {

// Text pointers as screen mask / pointer mask: the cell is shown as
// (cell AND screen mask) XOR pointer mask, attribute in the high byte.
constexpr uint16_t kNormalScreenMask = 0xFFFF, kNormalPointerMask = 0x7700;      // colours inverted
// A cell 1F41h gives 1F00h after the screen mask and 68FBh after the pointer mask: the character
// is replaced, the colours inverted.
constexpr uint16_t kCheckScreenMask = 0xFF00, kCheckPointerMask = 0x77FB;        // check mark FBh
constexpr uint16_t kQuestionScreenMask = 0xFF00, kQuestionPointerMask = 0x773F;  // "?"

constexpr uint16_t kCursorOn = 0x0D0E;  // scan lines 13..14
constexpr uint16_t kCursorOff = 0x3F00;

}  // namespace

void ResetMouseState() {
  MousePresent = 0;
  MouseColumn = 0;
  MouseRow = 0;
  MouseLeftDown = 0;
  MouseRightDown = 0;
}

void FlushKeyboard() {
  while (KeyWaiting()) ReadKeyChar();
}

// Setting the shape first drops a check mark or question mark left from a click.
void ShowMouse() {
  SetNormalPointer();
  MouseDriverShow();
}

void HideMouse() { MouseDriverHide(); }

void SetNormalPointer() { MouseDriverSetTextPointer(kNormalScreenMask, kNormalPointerMask); }
void SetCheckPointer() { MouseDriverSetTextPointer(kCheckScreenMask, kCheckPointerMask); }
void SetQuestionPointer() { MouseDriverSetTextPointer(kQuestionScreenMask, kQuestionPointerMask); }

void PollMouse() {
  if (MousePresent == 0) return;
  pc::Machine::MouseState state = MouseDriverState();
  MouseLeftDown = 0x00;
  MouseRightDown = 0x00;
  if (state.buttons & 0x01) MouseLeftDown = 0xFF;
  if (state.buttons & 0x02) MouseRightDown = 0xFF;
  // The driver counts 8 units per cell, so x = 639 gives column 79; callers add 1 for screen
  // positions.
  MouseColumn = static_cast<uint8_t>(state.x / 8);
  MouseRow = static_cast<uint8_t>(state.y / 8);
}

void ShowCursor() { VideoSetCursorShape(kCursorOn); }
void HideCursor() { VideoSetCursorShape(kCursorOff); }

void Beep() { VideoTeletype(0x07); }

// A click counts once the button is up again, so the next screen does not see it still held.
void WaitKeyOrClick() {
  FlushKeyboard();
  do {
    PollMouse();
  } while (!KeyWaiting() && MouseLeftDown == 0);
  while (MouseLeftDown != 0) PollMouse();
  // Discards the key that ended the wait.
  FlushKeyboard();
}

void WriteSpaces(uint8_t count) {
  for (int i = 0; i < count; ++i) WriteChar(0x20);
}

void WriteRepeated(uint8_t character, uint8_t count) {
  for (int i = 0; i < count; ++i) WriteChar(character);
}
