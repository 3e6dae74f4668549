#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/terminal/terminal_picture.h"

namespace {

using pc::ColourDepth;
using pc::PictureLayout;

TEST(TerminalPicture, DacLevelsOnTheEightBitScale) {
  EXPECT_EQ(pc::DacLevelToByte(0), 0);
  EXPECT_EQ(pc::DacLevelToByte(63), 255);
  EXPECT_EQ(pc::DacLevelToByte(21), 85);
  EXPECT_EQ(pc::DacLevelToByte(42), 170);
  EXPECT_EQ(pc::DacLevelToByte(1), 4);
  EXPECT_EQ(pc::DacLevelToByte(32), 130);
  // The DAC keeps the low six bits only.
  EXPECT_EQ(pc::DacLevelToByte(64 + 21), 85);

  std::array<uint8_t, 768> dac{};
  dac[3 * 5] = 63;
  dac[3 * 5 + 1] = 21;
  dac[3 * 5 + 2] = 0;
  auto colours = pc::PictureColours(dac);
  EXPECT_EQ(colours[5], 0xFF5500u);
  EXPECT_EQ(colours[0], 0u);
}

TEST(TerminalPicture, FitsTheTerminalKeepingItsShapeCentred) {
  struct Case {
    int columns, lines;
    PictureLayout layout;  // left, top, columns, rows, samples wide, samples high
  };
  const Case cases[] = {
      {80, 25, {0, 0, 80, 25, 80, 50}},      // exactly: 80 x 50 samples
      {80, 50, {0, 12, 80, 25, 80, 50}},     // as wide as it can, centred in the height
      {100, 30, {2, 0, 96, 30, 96, 60}},     // as high as it can, centred in the width
      {200, 30, {52, 0, 96, 30, 96, 60}},
      {81, 25, {0, 0, 80, 25, 80, 50}},
      {79, 25, {0, 0, 79, 25, 79, 49}},      // an odd number of samples: the last lower half black
      {40, 10, {4, 0, 32, 10, 32, 20}},
      {320, 100, {0, 0, 320, 100, 320, 200}},   // one sample a pixel
      {400, 120, {40, 10, 320, 100, 320, 200}},  // never more samples than pixels: centred
      {4000, 4000, {1840, 1950, 320, 100, 320, 200}},
      {65535, 65535, {32607, 32717, 320, 100, 320, 200}},
      {65535, 30, {32719, 0, 96, 30, 96, 60}},
      {1, 1, {0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    PictureLayout layout = pc::FitPicture(c.columns, c.lines);
    EXPECT_EQ(layout, c.layout) << c.columns << "x" << c.lines << ": " << layout.left << "," << layout.top << " "
                                << layout.columns << "x" << layout.rows << " samples " << layout.samples_wide << "x"
                                << layout.samples_high;
    EXPECT_LE(layout.left + layout.columns, c.columns);
    EXPECT_LE(layout.top + layout.rows, c.lines);
  }
}

// The average by areas, computed plainly in floating point.
std::vector<double> ReferenceAverage(const std::vector<uint8_t>& pixels, const std::array<uint32_t, 256>& colours,
                                     int width, int height, int shift) {
  std::vector<double> out(static_cast<size_t>(width * height));
  double sx = 320.0 / width, sy = 200.0 / height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0, area = 0;
      for (int py = static_cast<int>(y * sy); py < std::min(200.0, (y + 1) * sy); ++py) {
        double wy = std::min<double>(py + 1, (y + 1) * sy) - std::max<double>(py, y * sy);
        for (int px = static_cast<int>(x * sx); px < std::min(320.0, (x + 1) * sx); ++px) {
          double wx = std::min<double>(px + 1, (x + 1) * sx) - std::max<double>(px, x * sx);
          if (wx <= 0 || wy <= 0) continue;
          sum += wx * wy * (colours[pixels[static_cast<size_t>(py * 320 + px)]] >> shift & 0xFF);
          area += wx * wy;
        }
      }
      out[static_cast<size_t>(y * width + x)] = sum / area;
    }
  }
  return out;
}

TEST(TerminalPicture, EachSampleIsTheAverageOfThePixelsItCovers) {
  std::array<uint32_t, 256> colours{};
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i << 16 | (255 - i) << 8 | (i * 37 & 0xFF);

  // Whole blocks: at 80 x 50 each sample covers 4 x 4 pixels exactly; a
  // block of one colour stays that colour, a block half black and half
  // white is the grey between.
  std::vector<uint8_t> pixels(64000, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels[static_cast<size_t>(y * 320 + x)] = 200;  // sample (0, 0): colour 200
  for (int y = 4; y < 8; ++y)
    for (int x = 0; x < 2; ++x) pixels[static_cast<size_t>(y * 320 + x)] = 255;  // sample (0, 1): half colour 255
  std::vector<uint32_t> samples;
  pc::AveragePicture(pixels.data(), colours, 80, 50, samples);
  ASSERT_EQ(samples.size(), 4000u);
  EXPECT_EQ(samples[0], colours[200]);
  // (FF0000DB + 00FF0000) / 2, rounded: 80h, 80h, 6Eh.
  EXPECT_EQ(colours[255], 0xFF00DBu);
  EXPECT_EQ(samples[80], 0x80806Eu);
  EXPECT_EQ(samples[1], colours[0]);

  // Sizes that do not divide the picture: every component within rounding
  // of the exact average by areas, on random pixels.
  std::mt19937 random(3);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
  for (auto [width, height] : {std::pair{96, 60}, std::pair{79, 49}, std::pair{33, 21}, std::pair{400, 250}}) {
    pc::AveragePicture(pixels.data(), colours, width, height, samples);
    ASSERT_EQ(samples.size(), static_cast<size_t>(width * height));
    for (int shift : {16, 8, 0}) {
      std::vector<double> reference = ReferenceAverage(pixels, colours, width, height, shift);
      for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(static_cast<double>(samples[i] >> shift & 0xFF), reference[i], 0.51)
            << width << "x" << height << " sample " << i << " shift " << shift;
    }
  }
}

TEST(TerminalPicture, CellsShowTheUpperSampleOverTheLower) {
  // Upper red, lower blue: the upper half block, red on blue.
  EXPECT_EQ(pc::PictureCellFor(0xFF0000, 0x0000FF, ColourDepth::Palette),
            (pc::PictureCell{pc::kUpperHalfBlock, 196, 21}));
  EXPECT_EQ(pc::PictureCellFor(0xFF0000, 0x0000FF, ColourDepth::Direct),
            (pc::PictureCell{pc::kUpperHalfBlock, 0xFF0000, 0x0000FF}));
  // Of the sixteen, pure red is nearer the dark red than the light (ANSI 1 and 4).
  EXPECT_EQ(pc::PictureCellFor(0xFF0000, 0x0000FF, ColourDepth::Sixteen), (pc::PictureCell{pc::kUpperHalfBlock, 1, 4}));
  EXPECT_EQ(pc::PictureCellFor(0xFF5555, 0x5555FF, ColourDepth::Sixteen), (pc::PictureCell{pc::kUpperHalfBlock, 9, 12}));
  EXPECT_EQ(pc::PictureCellFor(0xAA0000, 0x0000AA, ColourDepth::Eight), (pc::PictureCell{pc::kUpperHalfBlock, 1, 4}));
  // Both halves in one colour: a blank in it.
  EXPECT_EQ(pc::PictureCellFor(0x0000FF, 0x0000FE, ColourDepth::Palette), (pc::PictureCell{U' ', 21, 21}));
  // Without colours the blocks show the light halves.
  EXPECT_EQ(pc::PictureCellFor(0xFFFFFF, 0x000000, ColourDepth::Mono).glyph, pc::kUpperHalfBlock);
  EXPECT_EQ(pc::PictureCellFor(0x101010, 0xE0E0E0, ColourDepth::Mono).glyph, pc::kLowerHalfBlock);
  EXPECT_EQ(pc::PictureCellFor(0xC0C0C0, 0xE0E0E0, ColourDepth::Mono).glyph, pc::kFullBlock);
  EXPECT_EQ(pc::PictureCellFor(0x202020, 0x000000, ColourDepth::Mono).glyph, U' ');
}

}  // namespace
