#include "host/window/app_icon.h"

#include <algorithm>
#include <string_view>

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr int kDrawnSize = 256;
constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};
constexpr Rgb kCyan{0x55, 0xFF, 0xFF};

void FillRect(RgbImage& image, int x, int y, int width, int height, Rgb colour) {
  for (int j = std::max(0, y); j < std::min(image.height, y + height); ++j)
    for (int i = std::max(0, x); i < std::min(image.width, x + width); ++i) image.Set(i, j, colour);
}

void FrameRect(RgbImage& image, int inset, int thickness, Rgb colour) {
  const int size = image.width - 2 * inset;
  FillRect(image, inset, inset, size, thickness, colour);
  FillRect(image, inset, inset + size - thickness, size, thickness, colour);
  FillRect(image, inset, inset, thickness, size, colour);
  FillRect(image, inset + size - thickness, inset, thickness, size, colour);
}

// Code page 1125 text drawn glyph by glyph, each font pixel a scale x scale block.
void DrawText(RgbImage& image, const std::array<uint8_t, 4096>& font, std::string_view text, int left, int top,
              int scale, Rgb colour) {
  for (size_t n = 0; n < text.size(); ++n) {
    const uint8_t* glyph = font.data() + size_t{static_cast<uint8_t>(text[n])} * 16;
    const int x0 = left + static_cast<int>(n) * 8 * scale;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c)
        if (glyph[r] & (0x80 >> c)) FillRect(image, x0 + c * scale, top + r * scale, scale, scale, colour);
  }
}

RgbImage Shrink(const RgbImage& source, int size) {
  RgbImage out;
  out.Resize(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The source pixels that this pixel covers, averaged.
      const int x0 = x * source.width / size, x1 = std::max(x0 + 1, (x + 1) * source.width / size);
      const int y0 = y * source.height / size, y1 = std::max(y0 + 1, (y + 1) * source.height / size);
      unsigned sum[3] = {0, 0, 0}, count = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i, ++count) {
          Rgb p = source.At(i, j);
          sum[0] += p.red;
          sum[1] += p.green;
          sum[2] += p.blue;
        }
      out.Set(x, y, {static_cast<uint8_t>((sum[0] + count / 2) / count), static_cast<uint8_t>((sum[1] + count / 2) / count),
                     static_cast<uint8_t>((sum[2] + count / 2) / count)});
    }
  }
  return out;
}

RgbImage Enlarge(const RgbImage& source, int size) {
  RgbImage out;
  out.Resize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.Set(x, y, source.At(x * source.width / size, y * source.height / size));
  return out;
}

}  // namespace

RgbImage DrawAppIcon(const std::array<uint8_t, 4096>& font, int size) {
  size = std::clamp(size, 16, 1024);
  RgbImage icon;
  icon.Resize(kDrawnSize, kDrawnSize);
  FillRect(icon, 0, 0, kDrawnSize, kDrawnSize, kBlue);
  FrameRect(icon, 14, 6, kWhite);
  FrameRect(icon, 26, 6, kWhite);
  // Glyphs of 6x6 blocks; letters fill font rows 2..10, so the two lines
  // below are centred on the icon.
  constexpr int kScale = 6;
  DrawText(icon, font, Utf8ToCp1125("En"), 80, 57, kScale, kYellow);
  DrawText(icon, font, Utf8ToCp1125("Ук"), 80, 121, kScale, kCyan);
  if (size == kDrawnSize) return icon;
  return size < kDrawnSize ? Shrink(icon, size) : Enlarge(icon, size);
}

}  // namespace pc
