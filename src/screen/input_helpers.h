// Keyboard, mouse, cursor and sound helpers shared by every screen.
#pragma once

#include <cstdint>

// Mouse state as the last PollMouse left it (MousePresent: set at start-up).
extern uint8_t MousePresent;
extern uint8_t MouseColumn;     // 0-based text column
extern uint8_t MouseRow;        // 0-based text row
extern uint8_t MouseLeftDown;   // FFh down, 00h up
extern uint8_t MouseRightDown;  // FFh down, 00h up

void ResetMouseState();

void FlushKeyboard();
void ShowMouse();
void HideMouse();
void SetNormalPointer();
void SetCheckPointer();
void SetQuestionPointer();
void PollMouse();
void ShowCursor();
void HideCursor();
void Beep();
void WaitKeyOrClick();
void WriteSpaces(uint8_t count);
void WriteRepeated(uint8_t character, uint8_t count);
