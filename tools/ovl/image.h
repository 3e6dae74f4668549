// A true-colour image in memory: 8-bit sRGB, rows top first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ovl/colour.h"

namespace ovl {

// Larger images are refused rather than read into memory.
inline constexpr std::uint64_t kLargestImagePixels = 64ull * 1024 * 1024;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb8> pixels;  // width * height, row by row

  RgbImage() = default;
  RgbImage(int w, int h, Rgb8 fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  Rgb8& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgb8& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace ovl
