#include "ovl/quantiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "test_files.h"

namespace {

using ovl::Rgb8;

uint32_t Key(const Rgb8& c) { return static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b; }

// Mean and largest difference per channel between what the picture shows
// and the image, in 8-bit values.
struct Error {
  double mean = 0;
  int largest = 0;
};
Error ShownError(const ovl::Picture& picture, const ovl::RgbImage& image) {
  ovl::RgbImage shown = ovl::ScreenImage(picture);
  Error e;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb8 &a = shown.pixels[i], &b = image.pixels[i];
    for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
      e.mean += std::abs(d);
      e.largest = std::max(e.largest, std::abs(d));
    }
  }
  e.mean /= 3.0 * image.pixels.size();
  return e;
}

TEST(DacLevels, EveryLevelShowsAsItsOwnValueAndComesBack) {
  for (int level = 0; level < 64; ++level) {
    uint8_t shown = ovl::ScreenValue(static_cast<uint8_t>(level));
    EXPECT_EQ(shown, (level * 255 + 31) / 63);
    EXPECT_EQ(ovl::DacLevel(shown), level);
    EXPECT_EQ(ovl::ScreenValue(static_cast<uint8_t>(level | 0xC0)), shown) << "only the low six bits count";
  }
  EXPECT_EQ(ovl::ScreenValue(63), 255);
  EXPECT_EQ(ovl::DacLevel(2), 0);
  EXPECT_EQ(ovl::DacLevel(3), 1);
}

TEST(Quantiser, AnImageOfAtMost256ColoursKeepsThemExactly) {
  // 256 different colours the DAC can show, in stripes and blocks, some of
  // them close together.
  std::vector<Rgb8> colours;
  for (int i = 0; i < 256; ++i)
    colours.push_back(ovl::ScreenColour(
        {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5) % 64), static_cast<uint8_t>(i / 4)}));
  ovl::RgbImage image(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) image.At(x, y) = colours[(x / 5 + (y / 10) * 64) % 256];

  for (bool dither : {false, true}) {
    ovl::Picture picture = ovl::QuantiseImage(image, {.dither = dither});
    std::set<uint32_t> in_palette;
    for (int i = 0; i < 256; ++i) {
      auto c = picture.Colour(i);
      in_palette.insert(Key(ovl::ScreenColour({c[0], c[1], c[2]})));
    }
    EXPECT_EQ(in_palette.size(), 256u);
    for (const Rgb8& c : colours) EXPECT_TRUE(in_palette.count(Key(c))) << "lost colour " << Key(c);
    Error e = ShownError(picture, image);
    EXPECT_EQ(e.largest, 0) << "dither " << dither;
  }
}

TEST(Quantiser, ColoursBetweenDacLevelsGoToTheNearestLevel) {
  // 8-bit values the DAC cannot show: each becomes its nearest level, and
  // the palette has one entry per resulting colour, dark to light.
  ovl::RgbImage image(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) image.At(x, y) = {static_cast<uint8_t>(x < 160 ? 130 : 250), 1, 254};
  ovl::Picture picture = ovl::QuantiseImage(image);
  EXPECT_EQ(picture.Colour(picture.PixelAt(0, 0)), (std::array<uint8_t, 3>{32, 0, 63}));
  EXPECT_EQ(picture.Colour(picture.PixelAt(319, 199)), (std::array<uint8_t, 3>{62, 0, 63}));
  EXPECT_LT(picture.PixelAt(0, 0), picture.PixelAt(319, 0)) << "darker colour first";
}

TEST(Quantiser, AGradientOfManyColoursKeepsASmallError) {
  ovl::RgbImage image = tools_test::Gradient();
  std::set<uint32_t> distinct;
  for (const Rgb8& c : image.pixels) distinct.insert(Key(ovl::DacColour(c)));
  ASSERT_GT(distinct.size(), 5000u);

  // 256 colours for some 64,000 along a surface through the colour cube:
  // each stands for a patch of about 16x16 pixels, some 13 values of red by
  // 20 of green, so a mean error of about 4 is near the best there is. A
  // fixed 6x7x6 colour cube would be off by 12 on average.
  ovl::Picture plain = ovl::QuantiseImage(image);
  Error e = ShownError(plain, image);
  EXPECT_LT(e.mean, 5.0);
  EXPECT_LT(e.largest, 32);
  std::set<uint8_t> used(plain.pixels.begin(), plain.pixels.end());
  EXPECT_GT(used.size(), 240u) << "the palette is spent on the image";

  // Dithering trades a little error per pixel for a better average over a
  // neighbourhood.
  ovl::Picture dithered = ovl::QuantiseImage(image, {.dither = true});
  EXPECT_LT(ShownError(dithered, image).mean, 7.0);
  auto block_error = [&](const ovl::Picture& p) {
    ovl::RgbImage shown = ovl::ScreenImage(p);
    double total = 0;
    for (int by = 0; by < 200; by += 4)
      for (int bx = 0; bx < 320; bx += 4) {
        double d[3] = {};
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) {
            d[0] += shown.At(x, y).r - image.At(x, y).r;
            d[1] += shown.At(x, y).g - image.At(x, y).g;
            d[2] += shown.At(x, y).b - image.At(x, y).b;
          }
        total += (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2])) / 16;
      }
    return total / (80 * 50 * 3);
  };
  EXPECT_LT(block_error(dithered), block_error(plain));
}

TEST(Quantiser, ThePaletteRunsFromDarkToLight) {
  ovl::Picture picture = ovl::QuantiseImage(tools_test::Gradient());
  auto c0 = picture.Colour(0);
  EXPECT_LE(c0[0] + c0[1] + c0[2], 6) << "entry 0 is the darkest colour, close to black here";
  float previous = -1;
  std::set<uint8_t> used(picture.pixels.begin(), picture.pixels.end());
  for (uint8_t i : used) {
    auto c = picture.Colour(i);
    float L = ovl::OklabFromRgb8(ovl::ScreenColour({c[0], c[1], c[2]})).L;
    EXPECT_GE(L, previous) << "entry " << int(i);
    previous = L;
  }
}

}  // namespace
