/*
 * Checks how images of other sizes are brought to 320x200: by averaging when shrinking, by
 * blending when growing, and by the three fits, which add bars, cut or stretch. Source images are
 * built so that the right result can be worked out by hand, and the tests then probe the few
 * pixels where an error would show, mostly corners and the columns or rows on either side of an
 * edge.
 */
#include "ovl/scaling.h"

#include <gtest/gtest.h>

#include "ovl/picture_file.h"
#include "test_files.h"

namespace {

using ovl::Fit;
using ovl::Rgb8;

constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kWhite{255, 255, 255};

TEST(Scaling, APictureSizedImageIsCopiedExactlyWhateverTheFit) {
  ovl::RgbImage image = tools_test::Gradient();
  // The gradient has {13, 3, 9} here, so this pixel breaks its smoothness and any blending with
  // neighbours would alter it.
  image.At(17, 3) = {1, 2, 3};
  for (Fit fit : {Fit::kLetterbox, Fit::kFill, Fit::kStretch})
    EXPECT_EQ(ovl::FitToPicture(image, fit).pixels, image.pixels) << static_cast<int>(fit);
}

TEST(Scaling, EveryValueSurvivesTheTripThroughLinearLight) {
  // The counter is an int because a uint8_t would wrap to 0 before reaching 256.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(ovl::SrgbFromLinear(ovl::LinearFromSrgb(static_cast<uint8_t>(v))), v);
}

TEST(Scaling, ShrinkingAveragesTheCoveredPixels) {
  // Half size: 2x2 blocks of one colour stay that colour exactly; a
  // black-and-white checkerboard becomes the grey of half the light.
  ovl::RgbImage blocks(640, 400), checker(640, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      // x / 2 and y / 2 are constant within a 2x2 block, but x / 3 is not: columns 2 and 3 give 0
      // and 1.
      blocks.At(x, y) = {static_cast<uint8_t>(x / 2 % 256), static_cast<uint8_t>(y / 2), static_cast<uint8_t>(x / 3)};
      checker.At(x, y) = (x + y) % 2 ? kWhite : kBlack;
    }
  ovl::RgbImage small = ovl::ScaleImage(blocks, 320, 200);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 5) {
      const Rgb8& block = blocks.At(2 * x, 2 * y);
      // Skips the blocks whose blue changes halfway, one column of blocks in three, as they have
      // no single colour to keep.
      if (blocks.At(2 * x + 1, 2 * y + 1) == block) {
        EXPECT_EQ(small.At(x, y), block) << x << "," << y;
      }
    }
  ovl::RgbImage grey = ovl::ScaleImage(checker, 320, 200);
  // Half the linear light encodes to 188 in sRGB; averaging the stored values would give about
  // 128.
  EXPECT_EQ(grey.At(100, 100), (Rgb8{188, 188, 188}));

  // A third: an odd size whose output pixels straddle source pixels.
  ovl::RgbImage third = ovl::ScaleImage(checker, 213, 133);
  // Each output pixel covers about 3x3 source pixels, of which 4 or 5 are white, giving roughly
  // 178 or 197, hence the tolerance.
  EXPECT_NEAR(third.At(100, 60).r, 188, 12);
}

TEST(Scaling, GrowingBlendsSmoothly) {
  ovl::RgbImage two(2, 1);
  two.At(0, 0) = kBlack;
  two.At(1, 0) = kWhite;
  ovl::RgbImage wide = ovl::FitToPicture(two, Fit::kStretch);
  EXPECT_EQ(wide.At(0, 100), kBlack);
  EXPECT_EQ(wide.At(319, 100), kWhite);
  for (int x = 1; x < 320; ++x) ASSERT_GE(wide.At(x, 100).r, wide.At(x - 1, 100).r) << x;
  // Repeating the nearest pixel would already give 255 here, so the two bounds demand a real
  // blend.
  EXPECT_GT(wide.At(160, 100).r, 60);
  EXPECT_LT(wide.At(160, 100).r, 250);
}

TEST(Scaling, LetterboxKeepsTheAspectWithBlackBars) {
  ovl::RgbImage square(100, 100, kWhite);
  // Height is the limit: the scale is min(320 / 100, 200 / 100) = 2, which leaves (320 - 200) / 2
  // = 60 columns each side.
  ovl::RgbImage boxed = ovl::FitToPicture(square, Fit::kLetterbox);
  // 200x200 in the middle: columns 60..259.
  EXPECT_EQ(boxed.At(59, 100), kBlack);
  EXPECT_EQ(boxed.At(60, 0), kWhite);
  EXPECT_EQ(boxed.At(259, 199), kWhite);
  EXPECT_EQ(boxed.At(260, 100), kBlack);

  ovl::RgbImage wide(640, 100, kWhite);  // 320x50, rows 75..124
  ovl::RgbImage banded = ovl::FitToPicture(wide, Fit::kLetterbox);
  EXPECT_EQ(banded.At(0, 74), kBlack);
  EXPECT_EQ(banded.At(0, 75), kWhite);
  EXPECT_EQ(banded.At(319, 124), kWhite);
  EXPECT_EQ(banded.At(319, 125), kBlack);
}

TEST(Scaling, FillCutsTheOverflowEvenly) {
  // 400x200: the middle 320 columns are blue, the 40 either side are not.
  ovl::RgbImage image(400, 200, {0, 0, 255});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 40; ++x) {
      image.At(x, y) = {255, 0, 0};
      // Each side has its own colour, so a failure tells which one was cut too little. The scale
      // is 1, so the blue stays exact.
      image.At(399 - x, y) = {0, 255, 0};
    }
  ovl::RgbImage filled = ovl::FitToPicture(image, Fit::kFill);
  EXPECT_EQ(filled.At(0, 0), (Rgb8{0, 0, 255}));
  EXPECT_EQ(filled.At(319, 199), (Rgb8{0, 0, 255}));

  // Taller than the picture and larger: rows cut off top and bottom alike.
  ovl::RgbImage tall(640, 800, kWhite);
  // At scale 1/2 the image becomes 320x400 and loses 100 rows at each end, taking the black rows
  // along; cutting at one end only would leave a darkened edge.
  for (int x = 0; x < 640; ++x) tall.At(x, 0) = tall.At(x, 799) = kBlack;
  ovl::RgbImage filled_tall = ovl::FitToPicture(tall, Fit::kFill);
  EXPECT_EQ(filled_tall.At(5, 0), kWhite);
  EXPECT_EQ(filled_tall.At(5, 199), kWhite);
}

}  // namespace
