// Colour arithmetic shared by the scaler, the quantiser and the painter:
// 8-bit sRGB, linear light, Oklab (a perceptual space in which Euclidean
// distance follows how different two colours look), and VGA DAC levels.
#pragma once

#include <array>
#include <cstdint>

namespace ovl {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct LinearRgb {
  float r = 0, g = 0, b = 0;
};

struct Oklab {
  float L = 0, a = 0, b = 0;
};

// The 8-bit sRGB value v in linear light, 0..1 (a table lookup).
float LinearFromSrgb(uint8_t v);
// Linear light 0..1 (clamped) back to the nearest 8-bit sRGB value; exact
// inverse of LinearFromSrgb on its 256 values.
uint8_t SrgbFromLinear(float linear);

Oklab OklabFromLinear(const LinearRgb& c);
LinearRgb LinearFromOklab(const Oklab& c);
inline Oklab OklabFromRgb8(const Rgb8& c) {
  return OklabFromLinear({LinearFromSrgb(c.r), LinearFromSrgb(c.g), LinearFromSrgb(c.b)});
}
// Out-of-gamut colours are clamped channel by channel.
Rgb8 Rgb8FromOklab(const Oklab& c);

inline float DistanceSquared(const Oklab& x, const Oklab& y) {
  float dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
  return dL * dL + da * da + db * db;
}

// 8-bit value to the nearest DAC level 0..63, and a DAC level to the 8-bit
// value it shows as (level * 255 / 63, rounded; only the low six bits of the
// level count, as in the adapter). DacLevel(ScreenValue(l)) == l for 0..63.
constexpr uint8_t DacLevel(uint8_t v) { return static_cast<uint8_t>((v * 63 + 127) / 255); }
constexpr uint8_t ScreenValue(uint8_t level) { return static_cast<uint8_t>(((level & 63) * 255 + 31) / 63); }

constexpr Rgb8 DacColour(const Rgb8& c) { return {DacLevel(c.r), DacLevel(c.g), DacLevel(c.b)}; }
constexpr Rgb8 ScreenColour(const Rgb8& dac) { return {ScreenValue(dac.r), ScreenValue(dac.g), ScreenValue(dac.b)}; }

}  // namespace ovl
