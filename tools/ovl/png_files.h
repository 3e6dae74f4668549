// PNG images in and out, through libpng.
#pragma once

#include <cstdint>
#include <filesystem>

#include "ovl/image.h"
#include "ovl/picture_file.h"

namespace ovl {

// Larger images are refused rather than read into memory.
inline constexpr std::uint64_t kLargestPngPixels = 64ull * 1024 * 1024;

// Any PNG (every colour type and bit depth, palette, grey, 16-bit, with or
// without alpha or a transparent colour), as 8-bit sRGB; transparency is
// composited on black. Throws Error naming the file: cannot open, not a PNG
// image, damaged, too large.
RgbImage ReadPng(const std::filesystem::path& path);

// The picture as a palette PNG in its screen colours: each DAC level shows
// as level * 255 / 63, rounded, of its low six bits.
void WritePicturePng(const std::filesystem::path& path, const Picture& picture);

// An 8-bit RGB PNG.
void WriteRgbPng(const std::filesystem::path& path, const RgbImage& image);

}  // namespace ovl
