#include "shell/message_box.h"

#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/screen_setup.h"

void WriteCentered(const CountedString& text) {
  int width = TextWindow.right - TextWindow.left + 1;
  // The spare width is split with the odd blank on the left. A text wider
  // than the window gives a column of 0 or far outside, which MoveCursor
  // ignores, and the text is written where the cursor stands.
  uint16_t column = static_cast<uint16_t>(static_cast<uint16_t>(width + 3 - text.length) / 2);
  if (column <= 255) MoveCursor(static_cast<uint8_t>(column), CursorRow());
  WriteText(text);
}

void ShowMessageBox(CountedString message) {
  uint8_t r = static_cast<uint8_t>(ScreenRows / 2 - 4);
  HideCursor();
  SaveScreen();
  CurrentAttribute = 0x4F;  // bright white on red
  ResetFullWindow();
  OpenFramedWindow(20, r, 34, 4, 0x4F, 0x08, " Error: "_cp);
  NewLine();
  // Widen the window to the left border and up to the top of the screen
  // without moving the cursor: the message is centred between the borders,
  // and window rows are now screen rows.
  TextWindow.left = 22;
  TextWindow.top = 1;
  WriteCentered(message);
  MoveCursor(CursorColumn(), TextWindow.bottom);
  CurrentAttribute = 0x7F;  // bright white on light grey
  WriteCentered(" Ok "_cp);
  Beep();
  ShowMouse();
  WaitKeyOrClick();
  HideMouse();
  CurrentAttribute = 0x4F;
  WriteCentered("    "_cp);
  CloseFramedWindow(20, r, 42, 6);
  RestoreScreen();
}
