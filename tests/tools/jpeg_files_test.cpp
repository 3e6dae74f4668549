// JPEG images in: every kind libjpeg writes, told apart from PNG by their
// content, turned upright by their Exif orientation, refused when damaged.
#include "ovl/jpeg_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ovl/image_files.h"
#include "ovl/png_files.h"
#include "test_files.h"

namespace {

using ovl::Rgb8;

class JpegFilesTest : public tools_test::ScratchDir {};

// An image of four flat quadrants: each is whole blocks of the JPEG
// (chroma subsampled too), so it comes back close to its colour.
std::vector<uint8_t> Quadrants(int width, int height, const std::vector<std::vector<uint8_t>>& colours) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto& c = colours[(y >= height / 2) * 2 + (x >= width / 2)];
      bytes.insert(bytes.end(), c.begin(), c.end());
    }
  return bytes;
}

// The colours at the quadrants' centres: top left, top right, bottom left, bottom right.
std::vector<Rgb8> QuadrantColours(const ovl::RgbImage& image) {
  int w = image.width, h = image.height;
  return {image.At(w / 4, h / 4), image.At(3 * w / 4, h / 4), image.At(w / 4, 3 * h / 4),
          image.At(3 * w / 4, 3 * h / 4)};
}

bool Near(const Rgb8& a, const Rgb8& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) about a
// string literal put before a std::string.
std::string Show(const Rgb8& c) {
  std::string shown = "(";
  shown += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  return shown;
}

const Rgb8 kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{40, 50, 210}, kWhite{240, 240, 240};

TEST_F(JpegFilesTest, EveryColourSpaceAndCodingIsReadAsSrgb) {
  auto rgb = [](Rgb8 c) { return std::vector<uint8_t>{c.r, c.g, c.b}; };
  // CMYK as Adobe's programs store it: each ink inverted, 255 for none.
  auto cmyk = [](Rgb8 c) {
    uint8_t k = std::max({c.r, c.g, c.b});  // 255 - black ink
    auto ink = [k](uint8_t v) { return static_cast<uint8_t>(k == 0 ? 255 : 255 - (255 * (k - v) + k / 2) / k); };
    return std::vector<uint8_t>{ink(c.r), ink(c.g), ink(c.b), k};
  };
  std::vector<Rgb8> colours = {kRed, kGreen, kBlue, kWhite};
  std::vector<Rgb8> greys = {{20, 20, 20}, {90, 90, 90}, {160, 160, 160}, {230, 230, 230}};
  auto quadrants = [&](auto convert, const std::vector<Rgb8>& from) {
    std::vector<std::vector<uint8_t>> q;
    for (Rgb8 c : from) q.push_back(convert(c));
    return Quadrants(64, 32, q);
  };
  struct Case {
    std::string name;
    std::vector<uint8_t> data;
    tools_test::JpegOptions options;
    std::vector<Rgb8> expected;
  };
  const std::vector<Case> cases = {
      {"baseline YCbCr", quadrants(rgb, colours), {}, colours},
      {"progressive", quadrants(rgb, colours), {.progressive = true}, colours},
      {"RGB", quadrants(rgb, colours), {.stored = JCS_RGB}, colours},
      {"grey", quadrants([](Rgb8 c) { return std::vector<uint8_t>{c.r}; }, greys), {.input = JCS_GRAYSCALE}, greys},
      {"CMYK", quadrants(cmyk, colours), {.input = JCS_CMYK, .stored = JCS_CMYK}, colours},
      {"YCCK", quadrants(cmyk, colours), {.input = JCS_CMYK, .stored = JCS_YCCK}, colours},
  };
  for (const Case& c : cases) {
    tools_test::WriteTestJpeg(Path("image.jpg"), 64, 32, c.data, c.options);
    ovl::RgbImage image = ovl::ReadImage(Path("image.jpg"));
    ASSERT_EQ(image.width, 64) << c.name;
    ASSERT_EQ(image.height, 32) << c.name;
    std::vector<Rgb8> got = QuadrantColours(image);
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(Near(got[q], c.expected[q])) << c.name << " quadrant " << q << ": " << Show(got[q]) << " for "
                                               << Show(c.expected[q]);
  }
}

TEST_F(JpegFilesTest, TheExifOrientationSetsThePictureUpright) {
  // Stored: red, green over blue, white; 64x32. Seen, for each orientation
  // (2 mirrored, 3 half round, 4 upside down, 5 transposed, 6 a quarter
  // clockwise, 7 transposed the other way, 8 a quarter anticlockwise):
  struct Case {
    int orientation;
    std::vector<Rgb8> seen;
  };
  const std::vector<Case> cases = {
      {1, {kRed, kGreen, kBlue, kWhite}}, {2, {kGreen, kRed, kWhite, kBlue}}, {3, {kWhite, kBlue, kGreen, kRed}},
      {4, {kBlue, kWhite, kRed, kGreen}}, {5, {kRed, kBlue, kGreen, kWhite}}, {6, {kBlue, kRed, kWhite, kGreen}},
      {7, {kWhite, kGreen, kBlue, kRed}}, {8, {kGreen, kWhite, kRed, kBlue}},
  };
  std::vector<std::vector<uint8_t>> stored;
  for (Rgb8 c : {kRed, kGreen, kBlue, kWhite}) stored.push_back({c.r, c.g, c.b});
  for (const Case& c : cases) {
    for (bool big_endian : {true, false}) {
      tools_test::WriteTestJpeg(Path("turned.jpg"), 64, 32, Quadrants(64, 32, stored),
                                {.orientation = c.orientation, .big_endian_exif = big_endian});
      ovl::RgbImage image = ovl::ReadJpeg(Path("turned.jpg"));
      bool quarter = c.orientation >= 5;
      EXPECT_EQ(image.width, quarter ? 32 : 64) << c.orientation;
      EXPECT_EQ(image.height, quarter ? 64 : 32) << c.orientation;
      std::vector<Rgb8> got = QuadrantColours(image);
      for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(Near(got[q], c.seen[q])) << "orientation " << c.orientation << (big_endian ? " MM" : " II")
                                             << " quadrant " << q << ": " << Show(got[q]);
    }
  }
}

TEST_F(JpegFilesTest, TheKindOfImageIsToldByItsContentNotItsName) {
  ovl::RgbImage image = tools_test::Gradient(24, 16);
  ovl::WriteRgbPng(Path("png.jpg"), image);
  tools_test::WriteTestJpeg(Path("jpeg.png"), 24, 16, tools_test::RgbBytes(image));
  tools_test::WriteTestJpeg(Path("jpeg"), 24, 16, tools_test::RgbBytes(image));
  WriteBytes("text.jpg", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_EQ(ovl::DetectImageKind(Path("png.jpg")), ovl::ImageKind::kPng);
  EXPECT_EQ(ovl::DetectImageKind(Path("jpeg.png")), ovl::ImageKind::kJpeg);
  EXPECT_EQ(ovl::DetectImageKind(Path("jpeg")), ovl::ImageKind::kJpeg);
  EXPECT_EQ(ovl::DetectImageKind(Path("text.jpg")), std::nullopt);
  EXPECT_EQ(ovl::DetectImageKind(Path("missing")), std::nullopt);

  EXPECT_EQ(ovl::ReadImage(Path("png.jpg")).pixels, image.pixels);  // PNG is lossless
  ovl::RgbImage jpeg = ovl::ReadImage(Path("jpeg.png"));
  ASSERT_EQ(jpeg.width, 24);
  EXPECT_EQ(jpeg.pixels, ovl::ReadJpeg(Path("jpeg.png")).pixels);
  try {
    ovl::ReadJpeg(Path("png.jpg"));
    ADD_FAILURE() << "a PNG image was read as JPEG";
  } catch (const ovl::Error& e) {
    EXPECT_NE(std::string(e.what()).find("is not a JPEG image"), std::string::npos) << e.what();
  }
}

}  // namespace
