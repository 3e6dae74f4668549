// The PC services the program calls directly besides the console: the video
// BIOS, the mouse driver, DOS output, the VGA palette ports and the two video
// frames. Each is a thin call into the virtual PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

// Video BIOS (interrupt 10h).
inline void VideoSetMode(uint8_t mode) { pc::Current().SetVideoMode(mode); }                   // 00h
inline void VideoSetCursorShape(uint16_t cx) { pc::Current().SetCursorShape(cx); }            // 01h
inline void VideoSetCursorPosition(uint16_t row_column) {                                     // 02h, DH/DL
  pc::Current().SetCursorPosition(static_cast<uint8_t>(row_column >> 8), static_cast<uint8_t>(row_column));
}
inline uint16_t VideoCursorPosition() { return pc::Current().CursorPosition(); }              // 03h
inline void VideoSelectPage(uint8_t page) { pc::Current().SelectPage(page); }                 // 05h
inline void VideoTeletype(uint8_t character) { pc::Current().Teletype(character); }           // 0Eh
inline uint8_t VideoCurrentMode() { return pc::Current().VideoMode(); }                       // 0Fh, AL
inline uint8_t VideoCurrentColumns() { return pc::Current().VideoColumns(); }                 // 0Fh, AH
inline void VideoSetBrightBackgrounds() { pc::Current().SetBlinking(false); }                 // 1003h, BL = 0
inline uint8_t VideoFontRowsValue() { return pc::Current().FontRowsValue(); }                 // 1130h, DL

// Mouse driver (interrupt 33h).
inline uint16_t MouseDriverReset() { return pc::Current().MouseReset(); }                     // 0000h
inline void MouseDriverShow() { pc::Current().MouseShow(); }                                  // 0001h
inline void MouseDriverHide() { pc::Current().MouseHide(); }                                  // 0002h
inline pc::Machine::MouseState MouseDriverState() { return pc::Current().MouseGetState(); }   // 0003h
inline void MouseDriverSetTextPointer(uint16_t screen_mask, uint16_t pointer_mask) {          // 000Ah
  pc::Current().MouseSetTextPointer(screen_mask, pointer_mask);
}

// DOS (interrupt 21h).
inline void DosWriteHandle(int handle, const uint8_t* text, size_t length) {                  // 40h
  pc::Current().DosWriteHandle(handle, text, length);
}
inline void DosWriteChar(uint8_t character) { pc::Current().DosWriteChar(character); }        // 02h

// The platform's voice: English words said in the background, the previous
// ones cut short; silent where the platform has none or it is off.
inline void SayEnglish(std::string_view text) { pc::Current().Say(text); }

// VGA ports.
inline void PortWrite(uint16_t port, uint8_t value) { pc::Current().OutPort(port, value); }

// Text frame (B800h): byte offsets from its start; writes past the adapter's
// memory are dropped.
inline uint8_t TextFramePeek(size_t offset) { return pc::Current().PeekText(offset); }
inline void TextFramePoke(size_t offset, uint8_t value) { pc::Current().PokeText(offset, value); }
inline void TextFrameCopyIn(size_t offset, const uint8_t* source, size_t count) {
  pc::Current().CopyToText(offset, source, count);
}
inline void TextFrameCopyOut(size_t offset, uint8_t* destination, size_t count) {
  pc::Current().CopyFromText(offset, destination, count);
}

// Byte offset of the cell at 1-based column and row.
constexpr size_t CellOffset(int column, int row) {
  return static_cast<size_t>((row - 1) * 160 + (column - 1) * 2);
}

// Graphics frame (A000h, mode 13h): 64,000 bytes.
inline uint8_t* GraphicsFrame() { return pc::Current().GraphicsMemory(); }
