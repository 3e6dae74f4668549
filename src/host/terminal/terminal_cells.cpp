#include "host/terminal/terminal_cells.h"

#include <algorithm>

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr int Square(int v) { return v * v; }

constexpr int Distance(uint32_t a, uint32_t b) {
  return Square(static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF)) +
         Square(static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF)) +
         Square(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
}

// The attribute colour order (blue in bit 0, red in bit 2) in ANSI order
// (red in bit 0, blue in bit 2).
constexpr uint8_t AnsiOf(uint8_t vga) { return static_cast<uint8_t>((vga & 0x0A) | (vga & 1) << 2 | (vga & 4) >> 2); }

// The index (0..5) of the cube level nearest to an 8-bit value; on a tie
// the lower. The levels lie 40 apart from 95 on, 95 from 0 to the first.
constexpr int NearestCubeLevel(int v) {
  if (v <= 47) return 0;
  if (v <= 115) return 1;  // 95 + 20
  return std::min(5, (v - 95 + 20 - 1) / 40 + 1);
}

// The nearest of the 24 greys 232..255 (levels 8, 18, ..., 238) to a colour:
// the squared distance to a grey g is a parabola in g around the mean of the
// three components, so the grey nearest to the mean is the nearest.
int NearestGrey(uint32_t rgb) {
  int sum = static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
  int best = 232;
  int best_distance = Distance(rgb, PaletteRgb(232));
  // The mean lies within one step of level 8 + 10 k for k = (sum / 3 - 8) / 10.
  int k = std::clamp((sum - 24) / 30, 0, 23);
  for (int candidate = std::max(0, k - 1); candidate <= std::min(23, k + 1); ++candidate) {
    int d = Distance(rgb, PaletteRgb(232 + candidate));
    if (d < best_distance || (d == best_distance && 232 + candidate < best)) {
      best = 232 + candidate;
      best_distance = d;
    }
  }
  return best;
}

// Perceived lightness of a VGA colour, 0..255 (ITU-R BT.601 weights).
constexpr int Luminance(uint8_t vga) {
  uint32_t rgb = kVgaColours[vga & 0x0F];
  return static_cast<int>((299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

}  // namespace

char32_t CellGlyph(uint8_t code) {
  char32_t glyph = kCp1125Glyphs[code];
  if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) return U' ';
  return glyph;
}

ColourDepth ChooseColourDepth(int colours, bool direct) {
  if (colours >= (1 << 24) || (direct && colours > 256)) return ColourDepth::Direct;
  if (colours >= 256) return ColourDepth::Palette;
  if (colours >= 16) return ColourDepth::Sixteen;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::Mono;
}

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

// The cube is a product of one set of levels per component, so its nearest
// colour takes the nearest level of each; the greys are looked at apart.
int NearestPaletteColour(uint32_t rgb) {
  int cube = 16 + 36 * NearestCubeLevel(static_cast<int>(rgb >> 16 & 0xFF)) +
             6 * NearestCubeLevel(static_cast<int>(rgb >> 8 & 0xFF)) + NearestCubeLevel(static_cast<int>(rgb & 0xFF));
  int grey = NearestGrey(rgb);
  return Distance(rgb, PaletteRgb(grey)) < Distance(rgb, PaletteRgb(cube)) ? grey : cube;
}

int NearestTerminalColour(uint32_t rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Palette: return NearestPaletteColour(rgb);
    case ColourDepth::Direct: return rgb < 8 ? 0x010101 : static_cast<int>(rgb & 0xFFFFFF);
    case ColourDepth::Mono:
    case ColourDepth::Eight:
    case ColourDepth::Sixteen: {
      int count = depth == ColourDepth::Sixteen ? 16 : 8;
      int best = 0;
      for (int vga = 1; vga < count; ++vga)
        if (Distance(rgb, kVgaColours[static_cast<size_t>(vga)]) <
            Distance(rgb, kVgaColours[static_cast<size_t>(best)]))
          best = vga;
      return AnsiOf(static_cast<uint8_t>(best));
    }
  }
  return 0;
}

int TerminalColour(uint8_t vga, ColourDepth depth) {
  vga &= 0x0F;
  switch (depth) {
    case ColourDepth::Mono:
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

CellStyle PointerStyle(uint8_t under, uint8_t shown, ColourDepth depth) {
  CellStyle style = StyleFor(shown, depth);
  if (shown != under && style == StyleFor(under, depth)) style.reverse = !style.reverse;
  return style;
}

CellStyle StyleFor(uint8_t attribute, ColourDepth depth) {
  uint8_t foreground = attribute & 0x0F;
  uint8_t background = attribute >> 4;
  switch (depth) {
    case ColourDepth::Mono: {
      // Light backgrounds (cyan and lighter) are reversed and bright light
      // text is bold, so that a bar on a dark window (3Eh on 1Fh) and one on
      // a light window (9Eh on 70h) both stand out; dark text on a mid-tone
      // background (a field, 30h, in a window of 70h) is underlined as well.
      bool reverse = Luminance(background) >= 110;
      bool bold = (foreground & 8) != 0 && Luminance(foreground) >= 130;
      bool underline = reverse && Luminance(background) < 150 && Luminance(foreground) < Luminance(background);
      return CellStyle{7, 0, bold, reverse, underline};
    }
    case ColourDepth::Eight:
      return CellStyle{static_cast<uint8_t>(foreground & 7), static_cast<uint8_t>(background & 7),
                       (foreground & 8) != 0, false};
    default: return CellStyle{foreground, background, false, false};
  }
}

}  // namespace pc
