// The program's icon, drawn with its own screen font: a blue text screen in a
// double frame with "En" over "Ук", as the program's windows look. Used for
// the window's icon and, written as PNG files at build time, for the
// desktop's.
#pragma once

#include <array>
#include <cstdint>

#include "pc/renderer.h"

namespace pc {

// The icon at size x size pixels (16 to 1024; drawn at 256 and shrunk by
// averaging for smaller sizes, so a power of two below 256 looks best).
RgbImage DrawAppIcon(const std::array<uint8_t, 4096>& font, int size);

}  // namespace pc
