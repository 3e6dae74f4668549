// The icon's SVG is the same picture as its PNGs: the SVG's rects, read back
// and filled in order, give the 256-pixel image pixel for pixel.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/window/app_icon.h"
#include "screen/screen_font.h"

namespace {

TEST(AppIconSvg, ItsRectsPaintTheSameImageAsThePng) {
  const std::string svg = pc::AppIconSvg(ScreenFont);
  ASSERT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
  pc::RgbImage painted;
  painted.Resize(256, 256);
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})"/>)re");
  int rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it, ++rects) {
    const std::smatch& m = *it;
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
    // A failed bound ends the test here, so the loops below never hand Set a pixel outside the 256
    // by 256 image; a rect at x = 250 may be at most 6 wide.
    ASSERT_LE(x + w, 256);
    ASSERT_LE(y + h, 256);
    const pc::Rgb colour{static_cast<uint8_t>(std::stoi(m[5], nullptr, 16)),
                         static_cast<uint8_t>(std::stoi(m[6], nullptr, 16)),
                         static_cast<uint8_t>(std::stoi(m[7], nullptr, 16))};
    // Later rects paint over earlier ones, so their order in the SVG decides the colour of a pixel
    // covered twice.
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) painted.Set(i, j, colour);
  }
  // The search passes over text that does not match the pattern, such as a rect with capital hex
  // digits, so the count is what shows a rect left unread.
  EXPECT_EQ(static_cast<size_t>(rects), pc::AppIconRects(ScreenFont).size()) << "every rect in the SVG";
  const pc::RgbImage png = pc::DrawAppIcon(ScreenFont, 256);
  int differing = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) differing += !(painted.At(x, y) == png.At(x, y));
  EXPECT_EQ(differing, 0);
}

}  // namespace
