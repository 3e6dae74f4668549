// How a cell of the virtual PC looks on a terminal: the character its code
// shows and the terminal colours of its attribute, and the terminal colour
// nearest to any RGB colour (for the 256-colour pictures).
//
// Attributes have sixteen foreground and sixteen background colours (bit 7
// is a bright background; blinking is not shown). On a terminal with 256
// colours both are the nearest of its fixed colours 16 to 255, so the look
// does not depend on the user's theme of the first sixteen; with sixteen
// they are the ANSI colours; with eight a bright foreground is bold and a
// bright background is shown as its dark colour; without colours, by the
// lightness of the two, in reverse, bold and underline (see StyleFor).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The character a code shows as: the screen font's repertoire, with a blank
// for 00h, 20h and FFh; never a control character.
char32_t CellGlyph(uint8_t code);

// The sixteen colours of the text attributes as 0xRRGGBB.
// clang-format off
inline constexpr std::array<uint32_t, 16> kVgaColours = {
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

enum class ColourDepth : uint8_t {
  Mono,     // no colours: reverse, bold and underline by lightness
  Eight,    // ANSI 0..7
  Sixteen,  // ANSI 0..15
  Palette,  // the 256-colour palette, colours 16..255 only
  Direct,   // 24-bit colour numbers (0xRRGGBB)
};

// The depth to use for a terminal with this many colours (terminfo's
// colors, -1 when it has none); direct: the terminal's colour numbers are
// RGB values (terminfo's RGB flag).
ColourDepth ChooseColourDepth(int colours, bool direct);

// The colour number of a VGA colour (0..15) at a depth (not Mono).
int TerminalColour(uint8_t vga, ColourDepth depth);

// The nearest colour of the 256-colour palette among 16..255 (by the sum of
// the squared differences of red, green and blue; on a tie the lower number).
int NearestPaletteColour(uint32_t rgb);
// The colour number at a depth (not Mono) nearest to an RGB colour: of
// 16..255, of the sixteen or eight ANSI colours (taken as the VGA colours),
// or the colour itself for Direct.
int NearestTerminalColour(uint32_t rgb, ColourDepth depth);
// The RGB value of a colour of the 256-colour palette (16..255).
uint32_t PaletteRgb(int colour);

struct CellStyle {
  uint8_t foreground = 7;  // VGA colour, folded to the depth
  uint8_t background = 0;
  bool bold = false;
  bool reverse = false;    // Mono only
  bool underline = false;  // Mono only

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// How an attribute is shown at a depth.
CellStyle StyleFor(uint8_t attribute, ColourDepth depth);

// How the mouse pointer's cell is shown: the attribute the pointer gives it
// (shown), set apart from the cell under it (under) by reversing it where
// the two would look alike (as without colours they may).
CellStyle PointerStyle(uint8_t under, uint8_t shown, ColourDepth depth);

}  // namespace pc
