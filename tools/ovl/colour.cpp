/*
 * Converts colours between 8-bit sRGB, linear light and Oklab. Bytes reach linear light through a
 * table and return by a search among the boundaries between neighbouring values; both tables come
 * from the same curve and are filled on first use. Oklab is computed from linear light, so a byte
 * colour passes through it in both directions.
 */
#include "ovl/colour.h"

#include <algorithm>
#include <cmath>

namespace ovl {

namespace {

double LinearFromSrgbExact(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

const std::array<float, 256>& LinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = static_cast<float>(LinearFromSrgbExact(v / 255.0));
    return t;
  }();
  return table;
}

// Where the 8-bit values meet in linear light: value v covers the range from
// boundary[v - 1] to boundary[v]. Rounding through this table, rather than
// through the inverse curve, makes the round trip exact.
const std::array<float, 255>& BoundaryTable() {
  static const std::array<float, 255> table = [] {
    std::array<float, 255> t{};
    // The half step puts the boundary midway between v and v + 1 on the sRGB scale, before the
    // curve is applied.
    for (int v = 0; v < 255; ++v) t[v] = static_cast<float>(LinearFromSrgbExact((v + 0.5) / 255.0));
    return t;
  }();
  return table;
}

}  // namespace

float LinearFromSrgb(uint8_t v) { return LinearTable()[v]; }

uint8_t SrgbFromLinear(float linear) {
  const auto& boundary = BoundaryTable();
  // The count of boundaries at or below the value is the answer. Negative input passes none and
  // gives 0; 1.0 passes all 255 and gives 255, which is how clamping happens.
  return static_cast<uint8_t>(std::upper_bound(boundary.begin(), boundary.end(), linear) - boundary.begin());
}

Oklab OklabFromLinear(const LinearRgb& c) {
  float l = 0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b;
  float m = 0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b;
  float s = 0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b;
  // cbrt accepts negative values, where pow with a fractional exponent would give NaN.
  l = std::cbrt(l);
  m = std::cbrt(m);
  s = std::cbrt(s);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

LinearRgb LinearFromOklab(const Oklab& c) {
  float l = c.L + 0.3963377774f * c.a + 0.2158037573f * c.b;
  float m = c.L - 0.1055613458f * c.a - 0.0638541728f * c.b;
  float s = c.L - 0.0894841775f * c.a - 1.2914855480f * c.b;
  l = l * l * l;
  m = m * m * m;
  s = s * s * s;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

Rgb8 Rgb8FromOklab(const Oklab& c) {
  LinearRgb linear = LinearFromOklab(c);
  return {SrgbFromLinear(linear.r), SrgbFromLinear(linear.g), SrgbFromLinear(linear.b)};
}

}  // namespace ovl
