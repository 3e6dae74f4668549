#include "painter/lettering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "screen/screen_font.h"

namespace paint {

namespace {

constexpr int kGlyphRows = 16;
constexpr int kSpaceAdvance = 4;  // font pixels of a blank

bool GlyphPixel(uint8_t code, int column, int row) {
  return (ScreenFont[static_cast<std::size_t>(code) * kGlyphRows + row] >> (7 - column)) & 1;
}

// The glyph's inked columns [first, last]; false when it has none.
bool InkedColumns(uint8_t code, int& first, int& last) {
  first = 8, last = -1;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < kGlyphRows; ++r)
      if (GlyphPixel(code, c, r)) first = std::min(first, c), last = std::max(last, c);
  return last >= 0;
}

// The text set in font pixels: a grid one pixel larger than the letters on
// every side, so interpolation fades to nothing at the border.
struct FontGrid {
  int width = 0, height = kGlyphRows + 2;
  std::vector<uint8_t> ink;

  float At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : ink[static_cast<std::size_t>(y) * width + x];
  }
};

int LaidOutWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int first, last;
    width += InkedColumns(static_cast<uint8_t>(text[i]), first, last) ? last - first + 1 : kSpaceAdvance;
    if (i + 1 < text.size()) width += 1;
  }
  return width;
}

FontGrid LayOut(std::string_view text) {
  FontGrid grid;
  grid.width = LaidOutWidth(text) + 2;
  grid.ink.assign(static_cast<std::size_t>(grid.width) * grid.height, 0);
  int pen = 1;
  for (char ch : text) {
    uint8_t code = static_cast<uint8_t>(ch);
    int first, last;
    if (!InkedColumns(code, first, last)) {
      pen += kSpaceAdvance + 1;
      continue;
    }
    for (int c = first; c <= last; ++c)
      for (int r = 0; r < kGlyphRows; ++r)
        if (GlyphPixel(code, c, r)) grid.ink[static_cast<std::size_t>(r + 1) * grid.width + pen + c - first] = 1;
    pen += last - first + 2;
  }
  return grid;
}

// Distance (in font pixels, negative inside) from q to the letters: each
// inked font pixel a square, and each pair of inked pixels that touch only
// at a corner joined by a bar along their diagonal, so that the staircases
// of slanted strokes read as smooth lines.
float InkDistance(const FontGrid& g, Point q) {
  int cx = static_cast<int>(std::floor(q.x)), cy = static_cast<int>(std::floor(q.y));
  float d = 2.0f;
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) {
      if (g.At(x, y) == 0) continue;
      // Each square reaches halfway into inked neighbours, so that no seam
      // shows where two squares meet.
      float left = g.At(x - 1, y) ? 0.5f : 0.0f, right = g.At(x + 1, y) ? 0.5f : 0.0f;
      float up = g.At(x, y - 1) ? 0.5f : 0.0f, down = g.At(x, y + 1) ? 0.5f : 0.0f;
      Point centre{x + 0.5f, y + 0.5f};
      Point box_centre{x + 0.5f + (right - left) / 2, y + 0.5f + (down - up) / 2};
      d = std::min(d, BoxDistance(q, box_centre, 0.5f + (left + right) / 2, 0.5f + (up + down) / 2));
      for (int dx : {-1, 1}) {
        if (g.At(x + dx, y + 1) == 0 || g.At(x + dx, y) != 0 || g.At(x, y + 1) != 0) continue;
        d = std::min(d, SegmentDistance(q, centre, centre + Point{static_cast<float>(dx), 1.0f}, 0.5f));
      }
    }
  return d;
}

}  // namespace

float TextWidth(std::string_view text, float scale) { return LaidOutWidth(text) * scale; }

Mask TextMask(std::string_view text, Point top_left, float scale) {
  FontGrid grid = LayOut(text);
  Mask mask;
  // The grid's pixel (1, 1) is the text's first font pixel.
  float left = top_left.x - scale, top = top_left.y - scale;
  int x0 = std::max(0, static_cast<int>(std::floor(left)));
  int y0 = std::max(0, static_cast<int>(std::floor(top)));
  int x1 = std::min(Mask::kWidth, static_cast<int>(std::ceil(left + grid.width * scale)));
  int y1 = std::min(Mask::kHeight, static_cast<int>(std::ceil(top + grid.height * scale)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Point q{(x + 0.5f - left) / scale, (y + 0.5f - top) / scale};
      mask.At(x, y) = Coverage(InkDistance(grid, q) * scale);
    }
  return mask;
}

void PaintTitle(Canvas& canvas, std::string_view text, float centre_x, float top, float scale,
                const TitleStyle& style) {
  float width = TextWidth(text, scale);
  Mask letters = TextMask(text, {centre_x - width / 2, top}, scale);
  Mask outlined = style.outline_width > 0 ? letters.Grown(style.outline_width) : letters;
  if (style.glow_strength > 0) {
    Mask glow = outlined.Grown(2).Blurred(style.glow_blur);
    for (int y = 0; y < Mask::kHeight; ++y)
      for (int x = 0; x < Mask::kWidth; ++x) canvas.Add(x, y, style.glow, style.glow_strength * glow.Value(x, y));
  }
  if (style.shadow_opacity > 0) {
    Mask shadow = outlined.Shifted(style.shadow_dx, style.shadow_dy);
    if (style.shadow_blur > 0) shadow = shadow.Blurred(style.shadow_blur);
    canvas.FillMask(
        shadow, [&](Point) { return style.shadow; }, style.shadow_opacity);
  }
  if (style.outline_width > 0) canvas.FillMask(outlined, [&](Point) { return style.outline; });
  canvas.FillMask(letters, style.fill);
  if (style.shine_opacity > 0) {
    // Where a stroke has no ink a little above it: its upper edge.
    int lift = std::max(1, static_cast<int>(scale / 2));
    Mask edge = letters.Without(letters.Shifted(0, lift));
    canvas.FillMask(
        edge, [&](Point) { return style.shine; }, style.shine_opacity);
  }
}

}  // namespace paint
