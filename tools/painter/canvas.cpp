/*
 * Draws antialiased shapes, masks and light on a floating-point canvas. The distance functions are
 * negative inside a shape and positive outside; the fills sample them at pixel centres and turn
 * the result into coverage, which Blend uses as alpha. Add sums light without a limit, so a
 * channel may pass 1 until ToImage clamps it. Noise depends on position, scale and seed alone,
 * while Random advances its own state with each draw.
 */
#include "painter/canvas.h"

#include <algorithm>

namespace paint {

// The stops are spread evenly over 0 to 1 and there must be at least one. With three stops, t =
// 0.75 lands at 1.5, halfway between the second and the third.
Colour Ramp(const std::vector<Colour>& stops, float t) {
  if (stops.size() == 1) return stops[0];
  t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(stops.size() - 1);
  // The cap keeps i + 1 in range at t = 1, where the last stop is reached with a fraction of 1.
  std::size_t i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

// k is 1 on the edge. For a circle the result is exact: the gradient comes to 1 / r, leaving the
// distance from the centre minus r.
float EllipseDistance(Point p, Point centre, float rx, float ry) {
  Point q = p - centre;
  float k = std::sqrt(q.x * q.x / (rx * rx) + q.y * q.y / (ry * ry));
  // The gradient vanishes at the centre and could not be divided by.
  if (k == 0) return -std::min(rx, ry);
  // The implicit function over its gradient: the distance near the edge.
  float gx = q.x / (rx * rx), gy = q.y / (ry * ry);
  float gradient = std::sqrt(gx * gx + gy * gy) / k;
  return (k - 1) / gradient;
}

float SegmentDistance(Point p, Point a, Point b, float half_width) {
  Point pa = p - a, ba = b - a;
  // h is the nearest point's place along the segment, held to its ends, which makes the caps
  // round. The floor on the divisor turns a segment of no length into a disc.
  float h = std::clamp(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)), 0.0f, 1.0f);
  return Length(pa - ba * h) - half_width;
}

// Measures to a box smaller by `corner` on each side, then takes `corner` off to round it. With
// half_w 10 and corner 2, a point 11 to the right of the centre gives q.x = 3 and a distance of 1.
float BoxDistance(Point p, Point centre, float half_w, float half_h, float corner) {
  Point q{std::abs(p.x - centre.x) - half_w + corner, std::abs(p.y - centre.y) - half_h + corner};
  Point outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - corner;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge a sideways ray from p crosses, so an odd number means inside, whichever way the
// vertices run. Neighbouring vertices must differ, as the edge length is a divisor.
float PolygonDistance(Point p, const std::vector<Point>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float sign = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Point e = v[j] - v[i], w = p - v[i];
    Point b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    // One end of the edge counts and the other does not, so a vertex level with p is not counted
    // twice.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

Mask Mask::Grown(float radius) const {
  Mask out;
  int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          // Fades over one pixel around the radius: for radius 2, offsets up to 1.5 away count
          // fully, 2 counts half and 2.5 nothing.
          float reach = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
          best = std::max(best, Value(x + dx, y + dy) * reach);
        }
      out.At(x, y) = best;
    }
  return out;
}

// Repeated box blurs come close to a Gaussian. Rows go from a to b and columns back from b to a,
// so no pass reads values it has already overwritten.
Mask Mask::Blurred(int radius) const {
  Mask a = *this, b;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        float sum = 0;
        for (int d = -radius; d <= radius; ++d) sum += a.Value(x + d, y);
        b.At(x, y) = sum / (2 * radius + 1);
      }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        float sum = 0;
        for (int d = -radius; d <= radius; ++d) sum += b.Value(x, y + d);
        a.At(x, y) = sum / (2 * radius + 1);
      }
  }
  return a;
}

Mask Mask::Shifted(int dx, int dy) const {
  Mask out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.At(x, y) = Value(x - dx, y - dy);
  return out;
}

// Covers multiply, so soft edges stay soft: 0.8 with 0.25 taken out leaves 0.6.
Mask Mask::Without(const Mask& other) const {
  Mask out;
  for (std::size_t i = 0; i < cover.size(); ++i) out.cover[i] = cover[i] * (1 - other.cover[i]);
  return out;
}

void Canvas::FillAll(const Shader& shader) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) At(x, y) = shader({x + 0.5f, y + 0.5f});
}

// The bounds are half-open and clipped to the canvas. They limit the work, so they must enclose
// the shape, soft edge included, or it is cut off.
void Canvas::FillShape(const Distance& distance, const Shader& shader, int x0, int y0, int x1, int y1, float opacity) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kWidth), y1 = std::min(y1, kHeight);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Point p{x + 0.5f, y + 0.5f};
      float c = Coverage(distance(p));
      if (c > 0) Blend(x, y, shader(p), c * opacity);
    }
}

void Canvas::FillMask(const Mask& mask, const Shader& shader, float opacity) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float c = mask.Value(x, y);
      if (c > 0) Blend(x, y, shader({x + 0.5f, y + 0.5f}), c * opacity);
    }
}

void Canvas::AddGlow(const Distance& distance, Colour colour, float strength, float reach, int x0, int y0, int x1,
                     int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kWidth), y1 = std::min(y1, kHeight);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Points inside the shape count as distance 0 and get full strength; at a distance of
      // `reach` about 0.37 of it is left.
      float d = std::max(0.0f, distance({x + 0.5f, y + 0.5f}));
      Add(x, y, colour, strength * std::exp(-d / reach));
    }
}

void Canvas::AddSpot(Point centre, float radius, Colour colour, float strength) {
  // `radius` is the standard deviation of the falloff. At three times that, about 0.011 of the
  // strength is left, so the loop stops there.
  int r = static_cast<int>(std::ceil(radius * 3));
  for (int y = static_cast<int>(centre.y) - r; y <= static_cast<int>(centre.y) + r; ++y)
    for (int x = static_cast<int>(centre.x) - r; x <= static_cast<int>(centre.x) + r; ++x) {
      if (!Inside(x, y)) continue;
      Point d = Point{x + 0.5f, y + 0.5f} - centre;
      Add(x, y, colour, strength * std::exp(-Dot(d, d) / (2 * radius * radius)));
    }
}

void Canvas::Blend(int x, int y, Colour c, float alpha) {
  if (!Inside(x, y)) return;
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  At(x, y) = Mix(At(x, y), c, alpha);
}

void Canvas::Add(int x, int y, Colour c, float amount) {
  if (!Inside(x, y)) return;
  Colour& p = At(x, y);
  p.r += c.r * amount;
  p.g += c.g * amount;
  p.b += c.b * amount;
}

ovl::RgbImage Canvas::ToImage() const {
  ovl::RgbImage image(kWidth, kHeight);
  // Clamping comes before the narrowing cast, which would otherwise wrap a bright channel round to
  // a dark one.
  auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Colour& c = pixels_[i];
    image.pixels[i] = {channel(c.r), channel(c.g), channel(c.b)};
  }
  return image;
}

uint32_t Random::Next() {
  // SplitMix64, cut to 32 bits.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// A float holds 24 bits exactly, so the fraction stays below 1; converting all 32 bits could round
// up to 1.
float Random::Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 8) / 16777216.0f; }

namespace {

// A repeatable value from 0 to 1 for a grid point. The unsigned arithmetic wraps by definition, so
// negative coordinates work too.
float Lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

}  // namespace

float Noise(Point p, float scale, uint32_t seed) {
  float x = p.x / scale, y = p.y / scale;
  // Floor, not truncation, keeps cells even across zero: -0.25 falls in cell -1 with fraction
  // 0.75.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // Eases the fraction so the slope is zero at cell borders and no creases show: 0.25 becomes
  // 0.15625.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * fx;
  float bottom = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * fx;
  return top + (bottom - top) * fy;
}

// Each octave has half the scale and half the weight of the one before, and its own seed. Dividing
// by the total, 1.75 for three octaves, keeps the range of a single one. `octaves` must be at
// least 1.
float FractalNoise(Point p, float scale, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * Noise(p, scale, seed + static_cast<uint32_t>(o));
    total += weight;
    weight *= 0.5f;
    scale *= 0.5f;
  }
  return sum / total;
}

}  // namespace paint
