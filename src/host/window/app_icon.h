// The program's icon, drawn with its own screen font: a blue text screen in a
// double frame with "En" over "Ук", as the program's windows look. Used for
// the window's icon and, written as PNG files at build time, for the
// desktop's, with the same picture as an SVG of rects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/renderer.h"

namespace pc {

// The icon is drawn on a square of this many pixels.
inline constexpr int kAppIconDrawnSize = 256;

// One filled rectangle of the drawing, in its pixels; later ones paint over
// earlier ones.
struct IconRect {
  int x, y, width, height;
  Rgb colour;
};

// The drawing: the background, the frames and the letters' pixel runs.
std::vector<IconRect> AppIconRects(const std::array<uint8_t, 4096>& font);

// The icon at size x size pixels (16 to 1024; drawn at 256 and shrunk by
// averaging for smaller sizes, so a power of two below 256 looks best).
RgbImage DrawAppIcon(const std::array<uint8_t, 4096>& font, int size);

// The drawing as an SVG document of 256x256 units, one <rect> per IconRect.
std::string AppIconSvg(const std::array<uint8_t, 4096>& font);

}  // namespace pc
