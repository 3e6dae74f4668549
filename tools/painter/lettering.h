// Big lettering from the program's 8x16 screen font: each glyph's pixels
// are enlarged to squares with smooth edges, pixels that meet only at a
// corner are joined along their diagonal, and the letters are set
// proportionally, one font pixel apart.
#pragma once

#include <string_view>

#include "painter/canvas.h"

namespace paint {

// Width in canvas pixels of `text` (code page 1125 bytes) at `scale`
// canvas pixels to a font pixel.
float TextWidth(std::string_view text, float scale);

// The mask of `text` whose glyph cells start at `top_left` (font row 0 at the
// top; capitals stand on rows 2..10).
Mask TextMask(std::string_view text, Point top_left, float scale);

struct TitleStyle {
  Shader fill;  // the letters' face
  Colour outline = Hex(0x000000);
  float outline_width = 2;  // canvas pixels, 0 for none
  Colour shadow = Hex(0x000000);
  float shadow_opacity = 0.5f;
  int shadow_dx = 3, shadow_dy = 3, shadow_blur = 2;
  Colour shine = Hex(0xFFFFFF);  // a light edge at the top of each stroke
  float shine_opacity = 0.45f;
  Colour glow = Hex(0xFFFFFF);  // light around the letters, added
  float glow_strength = 0;      // 0 for none
  int glow_blur = 4;
};

// Paints `text` centred on centre_x with glyph row 0 at `top`.
void PaintTitle(Canvas& canvas, std::string_view text, float centre_x, float top, float scale, const TitleStyle& style);

}  // namespace paint
