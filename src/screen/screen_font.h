// The program's own 8x16 screen font for code page 1125, and the two
// operations that load a font into the adapter.
#pragma once

#include <array>
#include <cstdint>

// 256 glyphs of 16 bytes: byte r of glyph c (at offset 16 * c) is pixel row r,
// bit 7 the leftmost pixel.
extern const std::array<uint8_t, 4096> ScreenFont;

// Loads glyphs 0..254 of ScreenFont into the adapter (video BIOS 1110h);
// glyph 255 keeps what the adapter had.
void LoadScreenFont();

// Loads the adapter's built-in font (video BIOS 1111h).
void LoadRomFont();
