/*
 * Resamples a rectangle of an image in two one-dimensional passes. For each axis it first works
 * out which source pixels feed each output pixel and with what weights, then applies the
 * horizontal weights to the source rows needed and the vertical weights to that result. The rows
 * in between are kept as linear-light floats, so rounding to 8 bits happens once, at the end.
 * Whole-image scaling and fitting go through the same path and differ in the rectangle and size
 * they pass.
 */
#include "ovl/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ovl/picture_file.h"

namespace ovl {

namespace {

// The source pixels that make up one output pixel along one axis, with
// weights that add up to 1.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

// Taps mapping output pixels 0..count-1 onto the source interval [from, to)
// of an axis `size` pixels long.
std::vector<Tap> AxisTaps(int size, double from, double to, int count) {
  std::vector<Tap> taps(count);
  double step = (to - from) / count;
  // The first and last source pixels the interval touches: from 2.3 to 7.5 they are 2 and 7.
  // Limiting the taps to these keeps pixels outside a crop from bleeding into its edges.
  int last_pixel = std::max(0, std::min(size, static_cast<int>(std::ceil(to))) - 1);
  int first_pixel = std::min(last_pixel, std::max(0, static_cast<int>(std::floor(from))));
  for (int i = 0; i < count; ++i) {
    Tap& tap = taps[i];
    if (step >= 1.0) {
      // Shrinking: each source pixel counts by how much of it the output
      // pixel covers.
      double lo = from + i * step, hi = lo + step;
      // Five pixels shrunk to two give a step of 2.5. Output 0 covers pixels 0 and 1 and half of
      // 2, so its weights are 0.4, 0.4 and 0.2.
      int a = std::max(first_pixel, static_cast<int>(std::floor(lo)));
      int b = std::min(last_pixel, static_cast<int>(std::ceil(hi)) - 1);
      tap.first = a;
      double total = 0;
      for (int p = a; p <= b; ++p) {
        double w = std::min<double>(hi, p + 1) - std::max<double>(lo, p);
        tap.weights.push_back(static_cast<float>(std::max(0.0, w)));
        total += std::max(0.0, w);
      }
      // Dividing by a total of zero would spoil the weights, so the tap falls back to one pixel at
      // full weight.
      if (total <= 0) {
        tap.weights.assign(1, 1.0f);
        continue;
      }
      for (float& w : tap.weights) w = static_cast<float>(w / total);
    } else {
      // Growing: blend the two source pixels whose centres are either side
      // of the output pixel's centre.
      double centre = from + (i + 0.5) * step - 0.5;
      // Whole numbers are pixel centres here. Two pixels grown to four give centres -0.25, 0.25,
      // 0.75 and 1.25; the outer two are clamped to 0 and 1, and the second blends 0.75 with 0.25.
      centre = std::clamp(centre, static_cast<double>(first_pixel), static_cast<double>(last_pixel));
      int a = static_cast<int>(std::floor(centre));
      double t = centre - a;
      tap.first = a;
      if (a + 1 <= last_pixel && t > 0) {
        tap.weights = {static_cast<float>(1 - t), static_cast<float>(t)};
      } else {
        tap.weights = {1.0f};
      }
    }
  }
  return taps;
}

struct LinearImage {
  int width = 0, height = 0;
  std::vector<LinearRgb> pixels;
  LinearRgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace

RgbImage ScaleRegion(const RgbImage& source, double x0, double y0, double x1, double y1, int width, int height) {
  // Written as !(x1 > x0) so that a NaN bound is refused too.
  if (width < 1 || height < 1 || source.width < 1 || source.height < 1 || !(x1 > x0) || !(y1 > y0))
    throw Error("internal error: scaling to or from an empty image");
  if (source.width == width && source.height == height && x0 == 0 && y0 == 0 && x1 == width && y1 == height)
    return source;

  std::vector<Tap> across = AxisTaps(source.width, x0, x1, width);
  std::vector<Tap> down = AxisTaps(source.height, y0, y1, height);

  // Rows first, only those the vertical taps reach.
  int row_from = down.front().first;
  int row_to = row_from;
  for (const Tap& tap : down) row_to = std::max(row_to, tap.first + static_cast<int>(tap.weights.size()));
  LinearImage rows{width, row_to - row_from, {}};
  rows.pixels.resize(static_cast<std::size_t>(rows.width) * rows.height);
  for (int y = row_from; y < row_to; ++y) {
    for (int x = 0; x < width; ++x) {
      const Tap& tap = across[x];
      LinearRgb sum;
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const Rgb8& p = source.At(tap.first + static_cast<int>(k), y);
        float w = tap.weights[k];
        sum.r += w * LinearFromSrgb(p.r);
        sum.g += w * LinearFromSrgb(p.g);
        sum.b += w * LinearFromSrgb(p.b);
      }
      rows.At(x, y - row_from) = sum;
    }
  }

  RgbImage out(width, height);
  for (int y = 0; y < height; ++y) {
    const Tap& tap = down[y];
    for (int x = 0; x < width; ++x) {
      LinearRgb sum;
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        // `rows` begins at source row row_from, so that offset is taken off.
        const LinearRgb& p = rows.At(x, tap.first + static_cast<int>(k) - row_from);
        float w = tap.weights[k];
        sum.r += w * p.r;
        sum.g += w * p.g;
        sum.b += w * p.b;
      }
      out.At(x, y) = {SrgbFromLinear(sum.r), SrgbFromLinear(sum.g), SrgbFromLinear(sum.b)};
    }
  }
  return out;
}

RgbImage ScaleImage(const RgbImage& source, int width, int height) {
  return ScaleRegion(source, 0, 0, source.width, source.height, width, height);
}

RgbImage FitToPicture(const RgbImage& source, Fit fit) {
  const int W = kPictureWidth, H = kPictureHeight;
  double sw = source.width, sh = source.height;
  switch (fit) {
    case Fit::kStretch: return ScaleImage(source, W, H);
    case Fit::kFill: {
      // The largest centred part of the source with the picture's shape.
      double scale = std::max(W / sw, H / sh);
      // A 640x480 source has scale 0.5, so the part kept is 640x400 with y0 = 40, losing 40 rows
      // at the top and at the bottom.
      double cw = W / scale, ch = H / scale;
      double x0 = (sw - cw) / 2, y0 = (sh - ch) / 2;
      return ScaleRegion(source, x0, y0, x0 + cw, y0 + ch, W, H);
    }
    case Fit::kLetterbox: break;
  }
  double scale = std::min(W / sw, H / sh);
  // 640x480 becomes 267x200. The lower bound matters for very thin images: 1000x1 would round to
  // height 0, which ScaleRegion refuses.
  int w = std::clamp(static_cast<int>(std::lround(sw * scale)), 1, W);
  int h = std::clamp(static_cast<int>(std::lround(sh * scale)), 1, H);
  RgbImage inner = ScaleImage(source, w, h);
  RgbImage out(W, H);
  int left = (W - w) / 2, top = (H - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(left + x, top + y) = inner.At(x, y);
  return out;
}

}  // namespace ovl
