/*
 * Turns a 320x200 image into a palette and one index per pixel. The image is first reduced to a
 * histogram of its distinct colours, and palette building runs over that instead of over pixels.
 * If those come to at most 256 DAC colours, they are the palette; otherwise a median cut supplies
 * starting centres and k-means moves them. The palette stores DAC values, but nearest-colour
 * matching compares Oklab values of what each entry shows on the screen. Sorting the palette has
 * to come before any index is chosen, since an index is a position in it.
 */
#include "ovl/quantiser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace ovl {

namespace {

constexpr int kPaletteSize = 256;
constexpr int kRefinements = 12;  // k-means rounds at most
constexpr float kDitherStrength = 0.75f;

// Packs a colour as 0xRRGGBB, so sorting by key orders by red, then green, then blue: {1, 2, 3}
// becomes 66051.
uint32_t Key(const Rgb8& c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }
Rgb8 FromKey(uint32_t k) {
  return {static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
}

// One distinct colour of the image and how many pixels have it.
struct Sample {
  Oklab lab;
  double count = 0;
};

// The image's distinct colours, sorted by key, with their pixel counts.
struct Histogram {
  // Parallel arrays: samples[i] describes keys[i]. Reordering one alone would break the lookup by
  // index.
  std::vector<uint32_t> keys;
  std::vector<Sample> samples;

  // The colour must occur in the counted image. For an absent one the binary search gives the
  // position of the next larger key, or the end.
  std::size_t IndexOf(const Rgb8& c) const {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), Key(c)) - keys.begin());
  }
};

Histogram CountColours(const RgbImage& image) {
  std::vector<uint32_t> all;
  all.reserve(image.pixels.size());
  for (const Rgb8& p : image.pixels) all.push_back(Key(p));
  std::sort(all.begin(), all.end());
  Histogram h;
  // Each run of equal keys becomes one entry: sorted keys 5, 5, 9 give counts 2 and 1.
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    while (j < all.size() && all[j] == all[i]) ++j;
    h.keys.push_back(all[i]);
    h.samples.push_back({OklabFromRgb8(FromKey(all[i])), static_cast<double>(j - i)});
    i = j;
  }
  return h;
}

float Axis(const Oklab& c, int axis) { return axis == 0 ? c.L : axis == 1 ? c.a : c.b; }

// A box of the median cut: samples[begin, end) and what it costs to let one
// colour stand for them all.
struct Box {
  std::size_t begin = 0, end = 0;
  double error = 0;  // weighted sum of squared distances from the mean
};

// Needs one pass, because the squared distances from the mean equal the sum of squares minus the
// squared sum over n. Two samples of count 1 at lightness 0 and 1 give 1 - 1/2 = 0.5. The range
// must not be empty, as n is a divisor.
double BoxError(const std::vector<Sample>& s, std::size_t begin, std::size_t end) {
  double n = 0, sum[3] = {}, sq[3] = {};
  for (std::size_t i = begin; i < end; ++i) {
    for (int a = 0; a < 3; ++a) {
      double v = Axis(s[i].lab, a);
      sum[a] += s[i].count * v;
      sq[a] += s[i].count * v * v;
    }
    n += s[i].count;
  }
  double e = 0;
  for (int a = 0; a < 3; ++a) e += sq[a] - sum[a] * sum[a] / n;
  // Rounding can take the difference slightly below zero when the colours are nearly equal.
  return std::max(0.0, e);
}

// Splits a box where the two halves leave the least error along the axis
// on which the box varies most. Returns false when the box is one colour.
bool SplitBox(std::vector<Sample>& s, const Box& box, Box& low, Box& high) {
  if (box.end - box.begin < 2) return false;
  int best_axis = 0;
  double best_spread = -1;
  for (int a = 0; a < 3; ++a) {
    double n = 0, sum = 0, sq = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      double v = Axis(s[i].lab, a);
      n += s[i].count;
      sum += s[i].count * v;
      sq += s[i].count * v * v;
    }
    double spread = sq - sum * sum / n;
    if (spread > best_spread) best_spread = spread, best_axis = a;
  }
  auto first = s.begin() + static_cast<std::ptrdiff_t>(box.begin);
  auto last = s.begin() + static_cast<std::ptrdiff_t>(box.end);
  // Only this box's range is reordered, so the bounds of the other boxes stay valid.
  std::sort(first, last,
            [best_axis](const Sample& x, const Sample& y) { return Axis(x.lab, best_axis) < Axis(y.lab, best_axis); });

  // Prefix sums along the chosen axis give each cut's error in one pass.
  std::size_t n = box.end - box.begin;
  double total_n = 0, total_sum = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    total_n += s[i].count;
    total_sum += s[i].count * Axis(s[i].lab, best_axis);
  }
  double left_n = 0, left_sum = 0, best_gain = -1;
  std::size_t best_cut = 1;
  // k is the size of the lower half and stops at n - 1, so neither half is empty and both divisors
  // are positive. Three samples of count 1 at 0, 0 and 1 gain 0.5 with k = 1 and 1 with k = 2, so
  // the cut falls before the 1.
  for (std::size_t k = 1; k < n; ++k) {
    const Sample& p = s[box.begin + k - 1];
    left_n += p.count;
    left_sum += p.count * Axis(p.lab, best_axis);
    double right_n = total_n - left_n, right_sum = total_sum - left_sum;
    // Between-halves variance: the larger, the less error is left inside.
    double gain = left_sum * left_sum / left_n + right_sum * right_sum / right_n;
    if (gain > best_gain) best_gain = gain, best_cut = k;
  }
  // The errors are computed afresh over all three axes, because the gain above covers the chosen
  // axis alone.
  low = {box.begin, box.begin + best_cut, BoxError(s, box.begin, box.begin + best_cut)};
  high = {box.begin + best_cut, box.end, BoxError(s, box.begin + best_cut, box.end)};
  return true;
}

Oklab MeanOf(const std::vector<Sample>& s, std::size_t begin, std::size_t end) {
  double n = 0, L = 0, a = 0, b = 0;
  for (std::size_t i = begin; i < end; ++i) {
    n += s[i].count;
    L += s[i].count * s[i].lab.L;
    a += s[i].count * s[i].lab.a;
    b += s[i].count * s[i].lab.b;
  }
  return {static_cast<float>(L / n), static_cast<float>(a / n), static_cast<float>(b / n)};
}

// Takes the samples by value because SplitBox sorts them in place, while the caller's order must
// keep matching its keys. May return fewer centres than asked for, when no box has any error left
// to remove.
std::vector<Oklab> MedianCut(std::vector<Sample> samples, int colours) {
  std::vector<Box> boxes{{0, samples.size(), BoxError(samples, 0, samples.size())}};
  // Each round replaces the box with the largest error by its two halves, so the count grows by
  // one.
  while (static_cast<int>(boxes.size()) < colours) {
    auto worst =
        std::max_element(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) { return x.error < y.error; });
    Box low, high;
    if (worst->error <= 0 || !SplitBox(samples, *worst, low, high)) break;
    *worst = low;
    // The lower half had to be stored first: push_back may reallocate the vector and leave `worst`
    // dangling.
    boxes.push_back(high);
  }
  std::vector<Oklab> centres;
  for (const Box& box : boxes) centres.push_back(MeanOf(samples, box.begin, box.end));
  return centres;
}

// Nearest-colour search: the colours sorted by lightness, searched outward
// from the query's lightness until the lightness gap alone is too far.
class NearestColour {
 public:
  explicit NearestColour(const std::vector<Oklab>& colours) {
    order_.resize(colours.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::sort(order_.begin(), order_.end(), [&](int x, int y) { return colours[x].L < colours[y].L; });
    for (int i : order_) sorted_.push_back(colours[i]);
  }

  // Returns an index into the vector given to the constructor, which must not have been empty.
  // With equal a and b, a query at lightness 0.5 among 0.2, 0.45 and 0.9 starts at 0.9, then finds
  // 0.45 with a squared distance of 0.0025. The gap to 0.2 squares to 0.09, so the search ends
  // there.
  int Find(const Oklab& q) const {
    int n = static_cast<int>(sorted_.size());
    int start = static_cast<int>(
        std::lower_bound(sorted_.begin(), sorted_.end(), q.L, [](const Oklab& c, float L) { return c.L < L; }) -
        sorted_.begin());
    float best = std::numeric_limits<float>::max();
    int best_i = 0;
    for (int up = start, down = start - 1; up < n || down >= 0;) {
      if (up < n) {
        float dL = sorted_[up].L - q.L;
        // Entries further up are at least as far away in lightness, so this whole direction can be
        // dropped. The same holds downwards.
        if (dL * dL >= best) {
          up = n;
        } else {
          float d = DistanceSquared(sorted_[up], q);
          if (d < best) best = d, best_i = up;
          ++up;
        }
      }
      if (down >= 0) {
        float dL = q.L - sorted_[down].L;
        if (dL * dL >= best) {
          down = -1;
        } else {
          float d = DistanceSquared(sorted_[down], q);
          if (d < best) best = d, best_i = down;
          --down;
        }
      }
    }
    return order_[best_i];
  }

 private:
  // order_[k] is the caller's index of the colour held in sorted_[k].
  std::vector<int> order_;
  std::vector<Oklab> sorted_;
};

// Each round gives every sample to its nearest centre, then moves each centre to the mean of its
// samples, weighted by pixel count.
void Refine(const std::vector<Sample>& samples, std::vector<Oklab>& centres) {
  for (int round = 0; round < kRefinements; ++round) {
    // Built anew each round, because it holds sorted copies of the centres and these have since
    // moved.
    NearestColour nearest(centres);
    std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
    for (const Sample& s : samples) {
      auto& sum = sums[nearest.Find(s.lab)];
      sum[0] += s.count * s.lab.L;
      sum[1] += s.count * s.lab.a;
      sum[2] += s.count * s.lab.b;
      sum[3] += s.count;
    }
    float moved = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      if (sums[i][3] == 0) continue;  // keeps its place; it may win samples later
      Oklab c{static_cast<float>(sums[i][0] / sums[i][3]), static_cast<float>(sums[i][1] / sums[i][3]),
              static_cast<float>(sums[i][2] / sums[i][3])};
      moved = std::max(moved, DistanceSquared(c, centres[i]));
      centres[i] = c;
    }
    // The limit applies to a squared distance, so it stands for a move of 0.0001.
    if (moved < 1e-8f) break;
  }
}

std::vector<Rgb8> DistinctColours(std::vector<Rgb8> colours) {
  std::sort(colours.begin(), colours.end(), [](const Rgb8& x, const Rgb8& y) { return Key(x) < Key(y); });
  // std::unique drops only neighbouring equals, hence the sort by key first.
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  return colours;
}

// Dark to light as shown on the screen.
void SortByLightness(std::vector<Rgb8>& dac) {
  std::vector<std::pair<float, Rgb8>> keyed;
  for (const Rgb8& c : dac) keyed.push_back({OklabFromRgb8(ScreenColour(c)).L, c});
  // Being stable, the sort leaves colours of equal lightness in the order they came in, so the
  // result is repeatable.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = keyed[i].second;
}

}  // namespace

Picture QuantiseImage(const RgbImage& image, const QuantiseOptions& options) {
  if (image.width != kPictureWidth || image.height != kPictureHeight)
    throw Error("internal error: only a 320x200 image can become a picture");
  Histogram histogram = CountColours(image);

  // The DAC colours the image asks for; few enough, and they are the palette.
  std::vector<Rgb8> wanted;
  // wanted[i] belongs to keys[i]. DistinctColours sorts a copy, so this order survives for the
  // exact lookup further down.
  for (uint32_t k : histogram.keys) wanted.push_back(DacColour(FromKey(k)));
  std::vector<Rgb8> palette = DistinctColours(wanted);
  bool exact = palette.size() <= kPaletteSize;
  if (!exact) {
    std::vector<Oklab> centres = MedianCut(histogram.samples, kPaletteSize);
    Refine(histogram.samples, centres);
    std::vector<Rgb8> dac;
    // Separate centres can round to the same DAC colour, so the palette may end up with fewer than
    // 256 entries.
    for (const Oklab& c : centres) dac.push_back(DacColour(Rgb8FromOklab(c)));
    palette = DistinctColours(dac);
  }
  SortByLightness(palette);

  Picture picture;
  std::vector<Oklab> shown;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    picture.palette[3 * i] = palette[i].r;
    picture.palette[3 * i + 1] = palette[i].g;
    picture.palette[3 * i + 2] = palette[i].b;
    shown.push_back(OklabFromRgb8(ScreenColour(palette[i])));
  }

  // Without dithering each distinct colour of the image has one index.
  if (exact || !options.dither) {
    // An exact palette ignores the dither option, since each colour already has its own entry.
    // Choosing per distinct colour saves a search for every pixel.
    std::vector<uint8_t> choice(histogram.keys.size());
    if (exact) {
      for (std::size_t i = 0; i < choice.size(); ++i)
        choice[i] = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), wanted[i]) - palette.begin());
    } else {
      NearestColour nearest(shown);
      for (std::size_t i = 0; i < choice.size(); ++i)
        choice[i] = static_cast<uint8_t>(nearest.Find(histogram.samples[i].lab));
    }
    for (std::size_t p = 0; p < image.pixels.size(); ++p)
      picture.pixels[p] = choice[histogram.IndexOf(image.pixels[p])];
    return picture;
  }

  NearestColour nearest(shown);
  // Floyd-Steinberg in Oklab, rows alternately left to right and back.
  const int W = kPictureWidth, H = kPictureHeight;
  // Pixel x uses slot x + 1. The spare slot at each end takes the error pushed past the edge of a
  // row, so the spreading needs no bounds checks.
  std::vector<Oklab> error_this(W + 2), error_next(W + 2);
  for (int y = 0; y < H; ++y) {
    bool forward = y % 2 == 0;
    // After the swap this buffer still holds the errors of the row just finished.
    std::fill(error_next.begin(), error_next.end(), Oklab{});
    for (int step = 0; step < W; ++step) {
      int x = forward ? step : W - 1 - step;
      int dir = forward ? 1 : -1;
      Oklab want = histogram.samples[histogram.IndexOf(image.At(x, y))].lab;
      const Oklab& e = error_this[x + 1];
      Oklab target{want.L + e.L, want.a + e.a, want.b + e.b};
      int index = nearest.Find(target);
      picture.pixels[static_cast<std::size_t>(y) * W + x] = static_cast<uint8_t>(index);
      // A quarter of the error is dropped. A lightness error of 0.16 passes on 0.12: 0.0525 to the
      // next pixel, and 0.0225, 0.0375 and 0.0075 to the row below.
      Oklab err{(target.L - shown[index].L) * kDitherStrength, (target.a - shown[index].a) * kDitherStrength,
                (target.b - shown[index].b) * kDitherStrength};
      auto spread = [](Oklab& to, const Oklab& by, float share) {
        to.L += by.L * share;
        to.a += by.a * share;
        to.b += by.b * share;
      };
      // `dir` mirrors the pattern on rows running right to left, so the largest share goes to the
      // pixel visited next and not to one already chosen.
      spread(error_this[x + 1 + dir], err, 7.0f / 16);
      spread(error_next[x + 1 - dir], err, 3.0f / 16);
      spread(error_next[x + 1], err, 5.0f / 16);
      spread(error_next[x + 1 + dir], err, 1.0f / 16);
    }
    std::swap(error_this, error_next);
  }
  return picture;
}

RgbImage ScreenImage(const Picture& picture) {
  RgbImage image(kPictureWidth, kPictureHeight);
  for (std::size_t p = 0; p < kPixelBytes; ++p) {
    auto c = picture.Colour(picture.pixels[p]);
    image.pixels[p] = ScreenColour({c[0], c[1], c[2]});
  }
  return image;
}

}  // namespace ovl
