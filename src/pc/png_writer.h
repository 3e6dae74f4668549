// PNG files of rendered screens (libpng).
#pragma once

#include <string>

#include "pc/renderer.h"

namespace pc {

// Writes image as an 8-bit RGB PNG file. The file appears whole or not at
// all: it is written beside path under another name and then renamed, so a
// reader watching for it never sees half of it. Returns false with a
// message in *error (when given) if the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error = nullptr);

}  // namespace pc
