// The text screen as a whole: start-up checks, the saved whole-screen images
// from which windows are taken down, and the restore at the end.
//
// Every image is 8000 bytes, 50 rows of 80 cells of character and attribute,
// whatever the number of rows in use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kScreenImageBytes = 8000;
using ScreenImage = std::array<uint8_t, kScreenImageBytes>;

extern ScreenImage StartupScreen;  // the user's screen before the program
extern uint8_t StartVideoMode;
extern uint16_t StartCursorPos;   // high byte row, low byte column, 0-based
extern uint8_t ScreenRows;        // text rows minus one (24 or 49)
extern ScreenImage SavedScreenA;  // what lies under the windows open now
extern ScreenImage SavedScreenB;  // parks SavedScreenA while one nested window is open

void ResetScreenSetupState();
// Zeroes an image. One that is zero already (never written, as at start) is
// only read: writing would make each of its pages the process's own, which
// costs a start some microseconds a page for images it may never use.
void ClearScreenImage(ScreenImage& image);

void InitScreen();
// The start-up message for a screen that cannot be used, and the beep.
void ReportUnsupportedMode();
void RestoreDosScreen();
void ResetFullWindow();
void SaveScreen();
void RestoreScreen();
void SwapSavedScreens();
void RestoreLowerHalf();
