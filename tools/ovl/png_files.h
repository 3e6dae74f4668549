// PNG images in and out, through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "ovl/image.h"
#include "ovl/picture_file.h"

namespace ovl {

// Any PNG (every colour type and bit depth, palette, grey, 16-bit, with or
// without alpha or a transparent colour), as 8-bit sRGB; transparency is
// composited on black. Throws Error naming the file: cannot open, not a PNG
// image, damaged, too large.
RgbImage ReadPng(const std::filesystem::path& path);
// The same from a file open at its start, named `path` in messages.
RgbImage ReadPng(std::FILE* file, const std::filesystem::path& path);

// The picture as a palette PNG in its screen colours: each DAC level shows
// as level * 255 / 63, rounded, of its low six bits.
void WritePicturePng(const std::filesystem::path& path, const Picture& picture);

// An 8-bit RGB PNG.
void WriteRgbPng(const std::filesystem::path& path, const RgbImage& image);

}  // namespace ovl
