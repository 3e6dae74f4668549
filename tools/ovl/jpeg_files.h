// JPEG images in, through libjpeg(-turbo).
#pragma once

#include <filesystem>

#include "ovl/image.h"

namespace ovl {

// A baseline or progressive JPEG in grey, YCbCr, RGB, CMYK or YCCK, as
// 8-bit sRGB, turned upright as its Exif orientation says. Throws Error
// naming the file: cannot open, not a JPEG image, damaged or cut short,
// too large.
RgbImage ReadJpeg(const std::filesystem::path& path);

}  // namespace ovl
