#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <set>
#include <vector>

#include "host/terminal/terminal_cells.h"

namespace {

using pc::CellStyle;
using pc::ColourDepth;

TEST(TerminalCells, EveryCodeShowsAsOnePrintableColumn) {
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
  std::map<char32_t, int> first_code;
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = pc::CellGlyph(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyph >= 0x20 && !(glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(glyph)), 1) << "code " << code;
    // Only the three blanks share a look.
    auto [it, fresh] = first_code.emplace(glyph, code);
    if (!fresh) {
      EXPECT_EQ(glyph, U' ') << "codes " << it->second << " and " << code;
    }
  }
  EXPECT_EQ(first_code.size(), 254u);
  std::setlocale(LC_CTYPE, "C");

  // clang-format off
  const std::pair<uint8_t, char32_t> samples[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x7F, U'⌂'},
      {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xF2, U'Ґ'}, {0xFA, U'·'}, {0xFB, U'√'}, {0xFC, U'ⁿ'},
      {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U' '},
  };
  // clang-format on
  for (auto [code, glyph] : samples) EXPECT_EQ(pc::CellGlyph(code), glyph) << "code " << int{code};
}

TEST(TerminalCells, ColourTableForEachDepth) {
  struct Row {
    int palette, sixteen, eight;
  };
  // VGA colour: nearest of 16..255, ANSI of sixteen, ANSI of eight (the
  // bright half is bold there).
  // clang-format off
  const Row rows[16] = {
    { 16,  0, 0}, { 19,  4, 4}, { 34,  2, 2}, { 37,  6, 6},
    {124,  1, 1}, {127,  5, 5}, {130,  3, 3}, {248,  7, 7},
    {240,  8, 0}, { 63, 12, 4}, { 83, 10, 2}, { 87, 14, 6},
    {203,  9, 1}, {207, 13, 5}, {227, 11, 3}, {231, 15, 7},
  };
  // clang-format on
  for (uint8_t vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(pc::TerminalColour(vga, ColourDepth::Palette), rows[vga].palette) << "colour " << int{vga};
    EXPECT_EQ(pc::TerminalColour(vga, ColourDepth::Sixteen), rows[vga].sixteen) << "colour " << int{vga};
    CellStyle eight = pc::StyleFor(vga, ColourDepth::Eight);
    EXPECT_EQ(pc::TerminalColour(eight.foreground, ColourDepth::Eight), rows[vga].eight) << "colour " << int{vga};
    EXPECT_EQ(eight.bold, vga >= 8) << "colour " << int{vga};
    EXPECT_EQ(pc::TerminalColour(vga, ColourDepth::Direct), vga == 0 ? 0x010101 : int(pc::kVgaColours[vga]));
  }
  // Backgrounds: sixteen where the terminal has them, folded to dark on eight.
  EXPECT_EQ(pc::StyleFor(0x87, ColourDepth::Palette), (CellStyle{7, 8, false, false}));
  EXPECT_EQ(pc::StyleFor(0x87, ColourDepth::Eight), (CellStyle{7, 0, false, false}));
  EXPECT_EQ(pc::StyleFor(0xF4, ColourDepth::Eight), (CellStyle{4, 7, false, false}));
  EXPECT_EQ(pc::StyleFor(0x4E, ColourDepth::Eight), (CellStyle{6, 4, true, false}));
  EXPECT_EQ(pc::StyleFor(0x1F, ColourDepth::Mono), (CellStyle{7, 0, true, false}));
  EXPECT_EQ(pc::StyleFor(0x07, ColourDepth::Mono), (CellStyle{7, 0, false, false}));
  EXPECT_EQ(pc::StyleFor(0x70, ColourDepth::Mono), (CellStyle{7, 0, false, true}));
}

// Attributes the program shows side by side, which must look different at
// every depth, and above all without colours.
TEST(TerminalCells, WhatLiesSideBySideStaysApartAtEveryDepth) {
  struct Pair {
    uint8_t a, b;
    const char* where;
  };
  const Pair pairs[] = {
      {0x1F, 0x3E, "the main menu's items and its bar (1Fh + 1Fh)"},
      {0x70, 0x9E, "the test's choice window and its bar (70h + 2Eh)"},
      {0x70, 0x30, "the practice and test windows and their answer fields"},
      {0x87, 0x1F, "the background and the main menu window"},
      {0x87, 0x4E, "the background and the title window"},
      {0x4F, 0x7F, "the error box and its text"},
  };
  for (ColourDepth depth : {ColourDepth::Mono, ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Palette}) {
    for (const Pair& p : pairs)
      EXPECT_NE(pc::StyleFor(p.a, depth), pc::StyleFor(p.b, depth)) << p.where << ", depth " << int(depth);
  }
  // The highlight is more than a bold letter: reverse or underline differs,
  // so that it shows on the blanks of the bar too.
  for (const Pair& p : {pairs[0], pairs[1], pairs[2]}) {
    CellStyle a = pc::StyleFor(p.a, ColourDepth::Mono), b = pc::StyleFor(p.b, ColourDepth::Mono);
    EXPECT_TRUE(a.reverse != b.reverse || a.underline != b.underline) << p.where;
  }

  // The pointer turns the attribute under it by XOR 77h (and for the check
  // mark and the question mark the character too): on every attribute the
  // program shows it must stand out.
  const uint8_t shown[] = {0x87, 0x1F, 0x3E, 0x4E, 0x70, 0x30, 0x9E, 0x3F, 0x2F, 0x1B,
                           0x4F, 0x7F, 0x08, 0x0E, 0x00, 0x07, 0x20, 0x40, 0x60, 0x10};
  for (ColourDepth depth : {ColourDepth::Mono, ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Palette}) {
    for (uint8_t under : shown) {
      uint8_t pointer = under ^ 0x77;
      EXPECT_NE(pc::PointerStyle(under, pointer, depth), pc::StyleFor(under, depth))
          << "pointer on " << std::hex << int{under} << ", depth " << int(depth);
      // Where colours tell them apart, the pointer keeps its own colours.
      if (pc::StyleFor(pointer, depth) != pc::StyleFor(under, depth)) {
        EXPECT_EQ(pc::PointerStyle(under, pointer, depth), pc::StyleFor(pointer, depth));
      }
    }
  }
}

// The nearest colour by a search through the whole palette, as the
// definition has it.
int NearestBySearch(uint32_t rgb) {
  auto distance = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
      int x = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
      d += x * x;
    }
    return d;
  };
  int best = 16;
  for (int colour = 17; colour < 256; ++colour)
    if (distance(rgb, pc::PaletteRgb(colour)) < distance(rgb, pc::PaletteRgb(best))) best = colour;
  return best;
}

TEST(TerminalCells, NearestPaletteColourIsTheNearestOfAll) {
  // Every grey, every colour on the lines between cube levels (where ties
  // fall), and a spread of others.
  std::vector<uint32_t> colours;
  for (uint32_t v = 0; v < 256; ++v) {
    colours.push_back(v << 16 | v << 8 | v);
    colours.push_back(v << 16 | 47u << 8 | 115u);
    colours.push_back(155u << 16 | v << 8 | 235u);
    colours.push_back(v << 16 | (255 - v) << 8 | (v * 7 & 0xFF));
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    colours.push_back(seed >> 8);
  }
  for (uint32_t rgb : colours) ASSERT_EQ(pc::NearestPaletteColour(rgb), NearestBySearch(rgb)) << std::hex << rgb;
  // The palette's own colours are themselves.
  for (int colour = 16; colour < 256; ++colour) EXPECT_EQ(pc::NearestPaletteColour(pc::PaletteRgb(colour)), colour);
}

TEST(TerminalCells, NearestColourAtEachDepth) {
  struct Case {
    uint32_t rgb;
    int palette, sixteen, eight, direct;
  };
  // clang-format off
  const Case cases[] = {
    {0x000000,  16, 0, 0, 0x010101},  // black stays black in every theme
    {0xFFFFFF, 231, 15, 7, 0xFFFFFF},
    {0xA0A0A0, 247,  7, 7, 0xA0A0A0},  // light grey: the VGA colour 7
    {0x202020, 234,  0, 0, 0x202020},  // a grey of the ramp is nearer than the cube's black
    {0x555555, 240,  8, 3, 0x555555},  // dark grey is bright black; of the dark eight brown is nearest
    {0xFF5555, 203,  9, 3, 0xFF5555},  // light red: ANSI 9 (red in bit 0); brown again
    {0xE00000, 160,  1, 1, 0xE00000},
    {0x0000B0,  19,  4, 4, 0x0000B0},  // blue: ANSI 4
    {0xB05A00, 130,  3, 3, 0xB05A00},  // brown: ANSI 3
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(pc::NearestTerminalColour(c.rgb, ColourDepth::Palette), c.palette) << std::hex << c.rgb;
    EXPECT_EQ(pc::NearestTerminalColour(c.rgb, ColourDepth::Sixteen), c.sixteen) << std::hex << c.rgb;
    EXPECT_EQ(pc::NearestTerminalColour(c.rgb, ColourDepth::Eight), c.eight) << std::hex << c.rgb;
    EXPECT_EQ(pc::NearestTerminalColour(c.rgb, ColourDepth::Direct), c.direct) << std::hex << c.rgb;
  }
}

TEST(TerminalCells, DepthFollowsWhatTheTerminalHas) {
  struct Case {
    int colours;
    bool direct;
    ColourDepth depth;
  };
  // clang-format off
  const Case cases[] = {
      {256, false, ColourDepth::Palette},      // xterm-256color, tmux-256color
      {0x1000000, true, ColourDepth::Direct},  // xterm-direct
      {0x1000000, false, ColourDepth::Direct},  // 2^24 colours without the RGB flag
      {256, true, ColourDepth::Palette},       // RGB but no more than a palette
      {88, false, ColourDepth::Sixteen},       // rxvt-unicode
      {16, false, ColourDepth::Sixteen},
      {8, false, ColourDepth::Eight},          // linux, xterm, screen
      {2, false, ColourDepth::Mono},
      {-1, false, ColourDepth::Mono},          // vt100
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(pc::ChooseColourDepth(c.colours, c.direct), c.depth) << c.colours << " colours";
}

}  // namespace
