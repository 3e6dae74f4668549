// JPEG images in, through libjpeg(-turbo).
#pragma once

#include <cstdio>
#include <filesystem>

#include "ovl/image.h"

namespace ovl {

// A baseline or progressive JPEG in grey, YCbCr, RGB, CMYK or YCCK, as
// 8-bit sRGB, turned upright as its Exif orientation says. Throws Error
// naming the file: cannot open, not a JPEG image, damaged or cut short,
// too large.
RgbImage ReadJpeg(const std::filesystem::path& path);
// The same from a file open at its start, named `path` in messages. A
// large image may be decoded at a fraction of its size (still at least
// twice the picture's); *stored_width and *stored_height, when given, are
// its own size, upright.
RgbImage ReadJpeg(std::FILE* file, const std::filesystem::path& path, int* stored_width = nullptr,
                  int* stored_height = nullptr);

}  // namespace ovl
