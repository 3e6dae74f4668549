#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>
#include <set>

#include "pc/terminal_cells.h"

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

  const std::pair<uint8_t, char32_t> samples[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x7F, U'⌂'},
      {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xF2, U'Ґ'}, {0xFA, U'·'}, {0xFB, U'√'}, {0xFC, U'ⁿ'},
      {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U' '},
  };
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
  EXPECT_EQ(pc::StyleFor(0x1F, ColourDepth::Mono), (CellStyle{7, 0, true, true}));
  EXPECT_EQ(pc::StyleFor(0x07, ColourDepth::Mono), (CellStyle{7, 0, false, false}));
}

TEST(TerminalCells, EachColourCombinationHasItsOwnPair) {
  for (ColourDepth depth : {ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Palette}) {
    std::set<int> pairs;
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellStyle style = pc::StyleFor(static_cast<uint8_t>(attribute), depth);
      int pair = pc::PairOf(style, depth);
      ASSERT_GE(pair, 0);
      ASSERT_LT(pair, pc::PairCount(depth));
      CellStyle back = pc::PairStyle(pair, depth);
      EXPECT_EQ(back.foreground, style.foreground);
      EXPECT_EQ(back.background, style.background);
      pairs.insert(pair);
    }
    EXPECT_EQ(static_cast<int>(pairs.size()), pc::PairCount(depth));
    // Pair 0, which the terminal keeps for itself, is light grey on black.
    EXPECT_EQ(pc::PairOf(CellStyle{7, 0, false, false}, depth), 0);
  }
}

TEST(TerminalCells, DepthFollowsWhatTheTerminalHas) {
  struct Case {
    int colours, pairs;
    bool direct;
    ColourDepth depth;
  };
  const Case cases[] = {
      {256, 65536, false, ColourDepth::Palette},    // xterm-256color
      {256, 32767, false, ColourDepth::Palette},    // tmux-256color
      {0x1000000, 65536, true, ColourDepth::Direct},
      {88, 7744, false, ColourDepth::Sixteen},      // rxvt-unicode
      {16, 256, false, ColourDepth::Sixteen},
      {256, 64, false, ColourDepth::Eight},         // too few pairs for more
      {8, 64, false, ColourDepth::Eight},           // linux, xterm, screen
      {8, 63, false, ColourDepth::Mono},
      {-1, -1, false, ColourDepth::Mono},           // vt100
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::ChooseColourDepth(c.colours, c.pairs, c.direct), c.depth) << c.colours << " colours " << c.pairs << " pairs";
}

}  // namespace
