/*
 * Describes the icon once, as a list of coloured rectangles, and gives it out in two forms.
 * DrawAppIcon paints the list into a bitmap at the drawn size and then scales that; AppIconSvg
 * writes the same list as vector elements. In both, later rectangles cover earlier ones, so the
 * blue background has to stay first in the list.
 */
#include "host/window/app_icon.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};
constexpr Rgb kCyan{0x55, 0xFF, 0xFF};

// Clipped to the image on all four sides, so a rectangle partly outside loses only that part.
void FillRect(RgbImage& image, const IconRect& r) {
  for (int j = std::max(0, r.y); j < std::min(image.height, r.y + r.height); ++j)
    for (int i = std::max(0, r.x); i < std::min(image.width, r.x + r.width); ++i) image.Set(i, j, r.colour);
}

// The top and bottom bars take the full width and the sides fit between them, so no corner is
// covered twice. At a drawn size of 256, inset 14 and thickness 6 give bars 228 wide at y 14 and
// 236, and sides 216 high from y 20.
void AddFrame(std::vector<IconRect>& rects, int inset, int thickness, Rgb colour) {
  const int size = kAppIconDrawnSize - 2 * inset;
  rects.push_back({inset, inset, size, thickness, colour});
  rects.push_back({inset, inset + size - thickness, size, thickness, colour});
  rects.push_back({inset, inset + thickness, thickness, size - 2 * thickness, colour});
  rects.push_back({inset + size - thickness, inset + thickness, thickness, size - 2 * thickness, colour});
}

// Code page 1125 text drawn glyph by glyph, each font pixel a scale x scale
// block; a run of set pixels in a glyph row is one rect.
void AddText(std::vector<IconRect>& rects, const std::array<uint8_t, 4096>& font, std::string_view text, int left,
             int top, int scale, Rgb colour) {
  for (size_t n = 0; n < text.size(); ++n) {
    // The cast to uint8_t comes first because char may be signed: a code above 127 would otherwise
    // index before the font. Each glyph is 16 bytes, one a row.
    const uint8_t* glyph = font.data() + size_t{static_cast<uint8_t>(text[n])} * 16;
    const int x0 = left + static_cast<int>(n) * 8 * scale;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 8;) {
        // The highest bit is the leftmost pixel. A row of 0x3C runs from c = 2 to end = 6, which
        // at scale 6 is one rectangle 24 wide, 12 right of x0.
        if (!(glyph[r] & (0x80 >> c))) {
          ++c;
          continue;
        }
        int end = c;
        while (end < 8 && (glyph[r] & (0x80 >> end))) ++end;
        rects.push_back({x0 + c * scale, top + r * scale, (end - c) * scale, scale, colour});
        c = end;
      }
    }
  }
}

RgbImage Shrink(const RgbImage& source, int size) {
  RgbImage out;
  out.Resize(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The source pixels that this pixel covers, averaged.
      const int x0 = x * source.width / size, x1 = std::max(x0 + 1, (x + 1) * source.width / size);
      // Taking at least one source row and column keeps count above zero for the division below.
      // From 256 to 48, output pixel 1 averages source pixels 5 to 9.
      const int y0 = y * source.height / size, y1 = std::max(y0 + 1, (y + 1) * source.height / size);
      unsigned sum[3] = {0, 0, 0}, count = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i, ++count) {
          Rgb p = source.At(i, j);
          sum[0] += p.red;
          sum[1] += p.green;
          sum[2] += p.blue;
        }
      // Half of count is added so that the division rounds to nearest: a sum of 50 over 4 pixels
      // gives 13, not 12.
      out.Set(x, y,
              {static_cast<uint8_t>((sum[0] + count / 2) / count), static_cast<uint8_t>((sum[1] + count / 2) / count),
               static_cast<uint8_t>((sum[2] + count / 2) / count)});
    }
  }
  return out;
}

// Repeats the nearest source pixel instead of blending, so edges stay hard: from 256 to 512,
// output columns 0 and 1 both copy source column 0.
RgbImage Enlarge(const RgbImage& source, int size) {
  RgbImage out;
  out.Resize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.Set(x, y, source.At(x * source.width / size, y * source.height / size));
  return out;
}

}  // namespace

std::vector<IconRect> AppIconRects(const std::array<uint8_t, 4096>& font) {
  std::vector<IconRect> rects{{0, 0, kAppIconDrawnSize, kAppIconDrawnSize, kBlue}};
  AddFrame(rects, 14, 6, kWhite);
  AddFrame(rects, 26, 6, kWhite);
  // Glyphs of 6x6 blocks; letters fill font rows 2..10, so the two lines
  // below are centred on the icon.
  constexpr int kScale = 6;
  // Two glyphs are 96 wide, so x runs from 80 to 176, centred on 128. Rows 2 to 10 put the lines
  // at y 69 to 123 and 133 to 187, also centred on 128.
  AddText(rects, font, Utf8ToCp1125("En"), 80, 57, kScale, kYellow);
  AddText(rects, font, Utf8ToCp1125("Ук"), 80, 121, kScale, kCyan);
  return rects;
}

RgbImage DrawAppIcon(const std::array<uint8_t, 4096>& font, int size) {
  // Zero and negative sizes become 16, so the scaling always has a real size to divide by.
  size = std::clamp(size, 16, 1024);
  RgbImage icon;
  icon.Resize(kAppIconDrawnSize, kAppIconDrawnSize);
  for (const IconRect& r : AppIconRects(font)) FillRect(icon, r);
  if (size == kAppIconDrawnSize) return icon;
  return size < kAppIconDrawnSize ? Shrink(icon, size) : Enlarge(icon, size);
}

std::string AppIconSvg(const std::array<uint8_t, 4096>& font) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\""
      " shape-rendering=\"crispEdges\">\n";
  // An element with three-digit numbers takes 64 characters; snprintf would cut off a longer one
  // at the buffer's end.
  char line[128];
  for (const IconRect& r : AppIconRects(font)) {
    std::snprintf(line, sizeof line, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n",
                  r.x, r.y, r.width, r.height, r.colour.red, r.colour.green, r.colour.blue);
    svg += line;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace pc
