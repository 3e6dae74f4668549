// Console services: the text window, cursor and attribute, text and number
// output with wrapping and scrolling, keyboard, delays, random numbers,
// program arguments, reading a file in blocks and ending the program.
//
// Positions are 1-based and relative to TextWindow unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "screen/counted_string.h"

struct TextWindowRect {
  uint8_t left = 1;
  uint8_t top = 1;
  uint8_t right = 80;
  uint8_t bottom = 25;
};

// --- Console globals. Callers read and assign them directly; such an
// assignment is not validated and does not move the cursor.
extern uint8_t CurrentAttribute;
extern TextWindowRect TextWindow;
extern bool DirectVideoWrites;  // on: writes go straight to video memory
extern bool SnowCheck;          // direct writes wait for the retrace
extern bool BreakCheck;         // Ctrl-Break ends the program

// Puts the console globals back to their values before start-up.
void ResetConsoleState();
// Starts the console: direct writes on, the whole screen as TextWindow, the
// attribute under the cursor remembered (and taken as CurrentAttribute).
void StartConsole();

// Ignored unless 1 <= x1 <= x2 <= columns and 1 <= y1 <= y2 <= rows; then
// the cursor goes to the window's top-left corner.
void SetTextWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ClearWindow();
void ClearToLineEnd();
void MoveCursor(uint8_t x, uint8_t y);  // ignored outside the window
uint8_t CursorColumn();
uint8_t CursorRow();
void SetForeground(uint8_t color);
void SetBackground(uint8_t color);
void RestoreStartAttribute();

void WriteText(const CountedString& text, uint8_t width = 0);
void WriteChar(uint8_t character);
void WriteNumber(int32_t number);
void NewLine();

bool KeyWaiting();
uint8_t ReadKeyChar();
void DelayMs(uint16_t ms);
void SeedRandom();
uint16_t RandomBelow(uint16_t n);

uint16_t ArgumentCount();
CountedString ProgramArgument(uint16_t n);

// A file read in blocks of 1-byte records.
struct BlockFile {
  int fd = -1;
  uint64_t size = 0;
  uint64_t position = 0;
};

// Error codes as LastIOError gives them.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadError = 100;
inline constexpr int kIoFileNotOpen = 103;

// Opens an existing regular file read-only (anything else is refused).
void OpenForReading(BlockFile& file, const std::string& name);
// Reads count bytes; fewer than count (the end of the file) is an error,
// and the bytes that were read stay in the destination.
void ReadBlock(BlockFile& file, uint8_t* destination, uint32_t count);
bool AtEndOfFile(const BlockFile& file);
void CloseFile(BlockFile& file);
// The last failure code (0: none), then clears it.
int LastIOError();

[[noreturn]] void EndProgram(int code);
