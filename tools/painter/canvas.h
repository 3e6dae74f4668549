// A small painting kit for the reward pictures: a 320x200 true-colour
// canvas, shapes given by signed distance (negative inside, in pixels) and
// painted with smooth edges, soft glows, value noise and a repeatable random
// source. Colours are sRGB, 0..1 a channel.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "ovl/image.h"

namespace paint {

struct Colour {
  float r = 0, g = 0, b = 0;
};

// 0xRRGGBB.
constexpr Colour Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}
inline Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Colour Scaled(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k}; }
// Colour along stops spread evenly over t = 0..1.
Colour Ramp(const std::vector<Colour>& stops, float t);

struct Point {
  float x = 0, y = 0;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline float Length(Point a) { return std::sqrt(Dot(a, a)); }
inline Point Rotated(Point a, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// Signed distances.
inline float CircleDistance(Point p, Point centre, float radius) { return Length(p - centre) - radius; }
float EllipseDistance(Point p, Point centre, float rx, float ry);  // close to exact near the edge
float SegmentDistance(Point p, Point a, Point b, float half_width);
float BoxDistance(Point p, Point centre, float half_w, float half_h, float corner = 0);
float PolygonDistance(Point p, const std::vector<Point>& polygon);

using Distance = std::function<float(Point)>;
using Shader = std::function<Colour(Point)>;

// How much of a pixel a shape of distance d at its centre covers.
inline float Coverage(float d) { return d <= -0.5f ? 1.0f : d >= 0.5f ? 0.0f : 0.5f - d; }

// A coverage mask over the canvas, 0..1 a pixel.
struct Mask {
  static constexpr int kWidth = 320, kHeight = 200;
  std::vector<float> cover = std::vector<float>(kWidth * kHeight, 0.0f);

  // 0 outside the canvas.
  float Value(int x, int y) const {
    return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0.0f : cover[static_cast<std::size_t>(y) * kWidth + x];
  }
  float& At(int x, int y) { return cover[static_cast<std::size_t>(y) * kWidth + x]; }

  Mask Grown(float radius) const;  // each pixel the most of its neighbours within radius
  Mask Blurred(int radius) const;  // three box blurs, close to a Gaussian
  Mask Shifted(int dx, int dy) const;
  Mask Without(const Mask& other) const;  // this where other is not
};

class Canvas {
 public:
  static constexpr int kWidth = 320, kHeight = 200;

  Colour& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * kWidth + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kWidth + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

  // Every pixel from shader(pixel centre).
  void FillAll(const Shader& shader);
  // The shape within the box [x0, x1) x [y0, y1), smooth at its edge.
  void FillShape(const Distance& distance, const Shader& shader, int x0 = 0, int y0 = 0, int x1 = kWidth,
                 int y1 = kHeight, float opacity = 1.0f);
  void FillShape(const Distance& distance, Colour colour, int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight,
                 float opacity = 1.0f) {
    FillShape(
        distance, [colour](Point) { return colour; }, x0, y0, x1, y1, opacity);
  }
  void FillMask(const Mask& mask, const Shader& shader, float opacity = 1.0f);
  // Light added around a shape, falling off as exp(-distance / reach).
  void AddGlow(const Distance& distance, Colour colour, float strength, float reach, int x0 = 0, int y0 = 0,
               int x1 = kWidth, int y1 = kHeight);
  // A soft round light of the given radius (a Gaussian spot).
  void AddSpot(Point centre, float radius, Colour colour, float strength);

  void Blend(int x, int y, Colour c, float alpha);
  void Add(int x, int y, Colour c, float amount);

  ovl::RgbImage ToImage() const;

 private:
  std::vector<Colour> pixels_ = std::vector<Colour>(kWidth * kHeight);
};

// Repeatable pseudo-random numbers (the same pictures on every build).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next();
  float Uniform(float lo = 0, float hi = 1);  // in [lo, hi)
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

// Smooth value noise about 0..1 with features `scale` pixels apart, and a
// sum of octaves of it.
float Noise(Point p, float scale, uint32_t seed);
float FractalNoise(Point p, float scale, int octaves, uint32_t seed);

}  // namespace paint
