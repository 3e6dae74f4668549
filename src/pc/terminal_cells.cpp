/*
 * Turns PC text-mode cells, a character code and a colour attribute, into what a curses terminal
 * can show. ChooseColourDepth settles how many colours are used, and the other colour functions
 * must be given that same depth. StyleFor splits an attribute into colours, bold and reverse,
 * PairOf numbers the colour combination, and PairStyle undoes that numbering so that the host can
 * register the pairs before drawing. Nothing here keeps state.
 */
#include "pc/terminal_cells.h"

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr int Square(int v) { return v * v; }

// Squared distance in RGB; the root is not needed because results are only compared with each
// other.
constexpr int Distance(uint32_t a, uint32_t b) {
  return Square(static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF)) +
         Square(static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF)) +
         Square(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
}

// The attribute colour order (blue in bit 0, red in bit 2) in ANSI order
// (red in bit 0, blue in bit 2).
constexpr uint8_t AnsiOf(uint8_t vga) {
  // Mask 0x0A keeps green and intensity in place while bits 0 and 2 swap: 1 (blue) becomes 4, and
  // 6 becomes 3.
  return static_cast<uint8_t>((vga & 0x0A) | (vga & 1) << 2 | (vga & 4) >> 2);
}

// Pair numbers are the colour combination, with pair 0 and the combination
// of light grey on black (7) trading places.
constexpr int SwapDefault(int n) { return n == 0 ? 7 : n == 7 ? 0 : n; }

}  // namespace

char32_t CellGlyph(uint8_t code) {
  char32_t glyph = kCp1125Glyphs[code];
  // C0 and C1 control characters would act on the terminal or upset the column count, so they
  // become blanks.
  if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) return U' ';
  return glyph;
}

ColourDepth ChooseColourDepth(int colours, int pairs, bool direct) {
  if (colours >= 256 && pairs >= 256) return direct && colours > 256 ? ColourDepth::Direct : ColourDepth::Palette;
  if (colours >= 16 && pairs >= 256) return ColourDepth::Sixteen;
  if (colours >= 8 && pairs >= 64) return ColourDepth::Eight;
  return ColourDepth::Mono;
}

// Accepts 16 to 255 only: a lower number would index outside kCubeLevels. For 196, n is 180,
// giving levels 5, 0, 0 and so 0xFF0000; 232 gives the grey 0x080808.
uint32_t PaletteRgb(int colour) {
  if (colour >= 232) {
    int level = 8 + (colour - 232) * 10;
    return static_cast<uint32_t>(level << 16 | level << 8 | level);
  }
  int n = colour - 16;
  return static_cast<uint32_t>(kCubeLevels[static_cast<size_t>(n / 36)] << 16 |
                               kCubeLevels[static_cast<size_t>(n / 6 % 6)] << 8 |
                               kCubeLevels[static_cast<size_t>(n % 6)]);
}

int NearestPaletteColour(uint32_t rgb) {
  int best = 16;
  int best_distance = Distance(rgb, PaletteRgb(16));
  for (int colour = 17; colour < 256; ++colour) {
    int d = Distance(rgb, PaletteRgb(colour));
    // Strictly less, so on a tie the lowest colour number wins.
    if (d < best_distance) {
      best = colour;
      best_distance = d;
    }
  }
  return best;
}

int TerminalColour(uint8_t vga, ColourDepth depth) {
  vga &= 0x0F;
  switch (depth) {
    case ColourDepth::Mono:
    // The intensity bit is dropped here; StyleFor carries it as bold for the foreground.
    case ColourDepth::Eight: return AnsiOf(vga & 7);
    case ColourDepth::Sixteen: return AnsiOf(vga);
    case ColourDepth::Palette: return NearestPaletteColour(kVgaColours[vga]);
    case ColourDepth::Direct:
      // Direct-colour entries take numbers below 8 as the ANSI colours; black
      // is sent as the darkest grey instead, so it stays black in every theme.
      return kVgaColours[vga] < 8 ? 0x010101 : static_cast<int>(kVgaColours[vga]);
  }
  return 0;
}

CellStyle StyleFor(uint8_t attribute, ColourDepth depth) {
  uint8_t foreground = attribute & 0x0F;
  uint8_t background = attribute >> 4;
  switch (depth) {
    case ColourDepth::Mono:
      // Any background but black turns into reverse video, so 0x1F comes out bold and reversed.
      return CellStyle{7, 0, (foreground & 8) != 0, background != 0};
    case ColourDepth::Eight:
      return CellStyle{static_cast<uint8_t>(foreground & 7), static_cast<uint8_t>(background & 7), (foreground & 8) != 0,
                       false};
    default:
      return CellStyle{foreground, background, false, false};
  }
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Mono: return 1;
    case ColourDepth::Eight: return 64;
    default: return 256;
  }
}

int PairOf(const CellStyle& style, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Mono: return 0;
    case ColourDepth::Eight: return SwapDefault((style.background & 7) * 8 + (style.foreground & 7));
    default: return SwapDefault((style.background & 15) * 16 + (style.foreground & 15));
  }
}

CellStyle PairStyle(int pair, ColourDepth depth) {
  // SwapDefault is its own inverse, so the same call undoes PairOf: pair 0 becomes 7, light grey
  // on black.
  int n = SwapDefault(pair);
  switch (depth) {
    case ColourDepth::Mono: return CellStyle{};
    case ColourDepth::Eight: return CellStyle{static_cast<uint8_t>(n % 8), static_cast<uint8_t>(n / 8), false, false};
    default: return CellStyle{static_cast<uint8_t>(n % 16), static_cast<uint8_t>(n / 16), false, false};
  }
}

}  // namespace pc
