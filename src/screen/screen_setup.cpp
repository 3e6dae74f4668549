#include "screen/screen_setup.h"

#include <cstring>
#include <utility>

#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"

ScreenImage StartupScreen{};
uint8_t StartVideoMode = 0;
uint16_t StartCursorPos = 0;
uint8_t ScreenRows = 0;
ScreenImage SavedScreenA{};
ScreenImage SavedScreenB{};

namespace {

constexpr uint8_t kMaxRowsValue = 49;
constexpr size_t kLowerHalfFirst = 1999;  // attribute of column 40, row 13
constexpr size_t kLowerHalfLast = 3999;   // attribute of column 80, row 25

bool ModeAcceptable() { return VideoCurrentColumns() == 80 && VideoFontRowsValue() <= kMaxRowsValue; }

}  // namespace

// CR, the message, CR: as the DOS program writes it. The line feed after it
// is this platform's, so that a shell prompt does not overwrite the message.
void ReportUnsupportedMode() {
  const CountedString message = "\r Текущий видеорежим не поддерживается...\r\n"_cp;
  DosWriteHandle(2, message.chars.data(), message.length);
  Beep();
}

void ClearScreenImage(ScreenImage& image) {
  // Every byte equal to the first, and that one zero.
  if (image[0] != 0 || std::memcmp(image.data(), image.data() + 1, image.size() - 1) != 0) image.fill(0);
}

void ResetScreenSetupState() {
  // The start writes the first two before its first frame anyway; the
  // second saved screen waits for a window over a window.
  StartupScreen.fill(0);
  StartVideoMode = 0;
  StartCursorPos = 0;
  ScreenRows = 0;
  SavedScreenA.fill(0);
  ClearScreenImage(SavedScreenB);
}

void InitScreen() {
  BreakCheck = false;
  TextFrameCopyOut(0, StartupScreen.data(), StartupScreen.size());
  StartCursorPos = VideoCursorPosition();
  StartVideoMode = VideoCurrentMode();
  if (!ModeAcceptable()) {
    VideoSetMode(0x03);
    if (!ModeAcceptable()) {
      ReportUnsupportedMode();
      // No screen at all: a failure, and reported as one.
      EndProgram(1);
    }
  }
  ScreenRows = VideoFontRowsValue();
  VideoSelectPage(0);
  VideoSetBrightBackgrounds();
  MousePresent = 0;
  if (MouseDriverReset() != 0) MousePresent = 1;
  SetNormalPointer();
  SnowCheck = false;
}

void RestoreDosScreen() {
  if (VideoCurrentMode() != StartVideoMode) VideoSetMode(StartVideoMode);
  RestoreStartAttribute();
  VideoSetCursorPosition(StartCursorPos);
  LoadRomFont();
  TextFrameCopyIn(0, StartupScreen.data(), StartupScreen.size());
}

void ResetFullWindow() { SetTextWindow(1, 1, 80, static_cast<uint8_t>(ScreenRows + 1)); }

void SaveScreen() { TextFrameCopyOut(0, SavedScreenA.data(), SavedScreenA.size()); }

void RestoreScreen() { TextFrameCopyIn(0, SavedScreenA.data(), SavedScreenA.size()); }

void SwapSavedScreens() {
  for (size_t i = 0; i < kScreenImageBytes; ++i) std::swap(SavedScreenA[i], SavedScreenB[i]);
}

void RestoreLowerHalf() {
  TextFrameCopyIn(kLowerHalfFirst, SavedScreenA.data() + kLowerHalfFirst, kLowerHalfLast - kLowerHalfFirst + 1);
}
