/*
 * Turns a frame of palette indices and its DAC into terminal cells, two samples to a cell.
 * PictureCells::Convert drives the work: it builds the RGB palette, averages the pixels down to
 * the sample grid of the layout it is given, then pairs samples from neighbouring rows and picks a
 * glyph and colours for each pair. The layout comes from FitPicture, so that must run first. Only
 * PictureCells keeps state, a copy of its last inputs and results; the other functions depend on
 * their arguments alone.
 */
#include "host/terminal/terminal_picture.h"

#include <algorithm>

namespace pc {

std::array<uint32_t, 256> PictureColours(const std::array<uint8_t, 256 * 3>& dac) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = static_cast<uint32_t>(DacLevelToByte(dac[3 * i])) << 16 |
                 static_cast<uint32_t>(DacLevelToByte(dac[3 * i + 1])) << 8 | DacLevelToByte(dac[3 * i + 2]);
  }
  return colours;
}

// The width is settled first and the height derived from it. An 80x24 terminal offers 48 samples
// of height, which allow 48 * 320 / 200 = 76 columns; 76 samples of width then give 48 of height,
// so 76x24 cells at left 2, top 0.
PictureLayout FitPicture(int terminal_columns, int terminal_lines) {
  PictureLayout layout;
  // A size of zero or less counts as 1, so the layout always has at least one cell.
  const int all_columns = std::max(terminal_columns, 1), all_lines = std::max(terminal_lines, 1);
  int columns = std::min(all_columns, kPictureWidth);
  int samples_high = 2 * std::min(all_lines, kPictureHeight / 2);
  // As wide as the terminal, or as wide as its height allows at 320:200.
  layout.samples_wide = std::max(1, std::min(columns, samples_high * kPictureWidth / kPictureHeight));
  layout.samples_high =
      std::clamp((layout.samples_wide * kPictureHeight + kPictureWidth / 2) / kPictureWidth, 1, samples_high);
  layout.columns = layout.samples_wide;
  // Rounded up, so that an odd last sample row still gets a cell row.
  layout.rows = (layout.samples_high + 1) / 2;
  layout.left = (all_columns - layout.columns) / 2;
  layout.top = (all_lines - layout.rows) / 2;
  return layout;
}

namespace {

// How much of each source pixel a sample covers along one axis: sample s of
// count spans [s * size, (s + 1) * size) and pixel i spans [i * count,
// (i + 1) * count), in units of 1 / (size * count) of the whole length.
struct Cover {
  int first = 0;             // the first pixel covered
  std::vector<int> weights;  // from first on; they add up to size
};

// For size 320 and count 76, sample 0 spans [0, 320) and pixels are 76 units long: pixels 0 to 3
// weigh 76 each and pixel 4 the remaining 16. Sample 1 starts at pixel 4 again with its other 60,
// so a pixel on a border is shared without loss. Both arguments must be positive.
std::vector<Cover> Covers(int size, int count) {
  std::vector<Cover> covers(static_cast<size_t>(count));
  for (int s = 0; s < count; ++s) {
    int begin = s * size, end = (s + 1) * size;
    Cover& cover = covers[static_cast<size_t>(s)];
    cover.first = begin / count;
    for (int i = cover.first; i * count < end; ++i) {
      int overlap = std::min(end, (i + 1) * count) - std::max(begin, i * count);
      cover.weights.push_back(overlap);
    }
  }
  return covers;
}

}  // namespace

void AveragePicture(const uint8_t* pixels, const std::array<uint32_t, 256>& colours, int width, int height,
                    std::vector<uint32_t>& out) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const std::vector<Cover> across = Covers(kPictureWidth, width);
  const std::vector<Cover> down = Covers(kPictureHeight, height);
  // Each source row summed across into the sample columns first (weights
  // totalling 320 a sample), then the rows summed down (200 a sample).
  std::vector<uint32_t> rows(static_cast<size_t>(kPictureHeight) * static_cast<size_t>(width) * 3);
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* line = pixels + static_cast<size_t>(y) * kPictureWidth;
    uint32_t* sums = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      const Cover& cover = across[static_cast<size_t>(x)];
      uint32_t r = 0, g = 0, b = 0;
      for (size_t k = 0; k < cover.weights.size(); ++k) {
        uint32_t colour = colours[line[static_cast<size_t>(cover.first) + k]];
        uint32_t w = static_cast<uint32_t>(cover.weights[k]);
        r += (colour >> 16 & 0xFF) * w;
        g += (colour >> 8 & 0xFF) * w;
        b += (colour & 0xFF) * w;
      }
      sums[3 * x] = r;
      sums[3 * x + 1] = g;
      sums[3 * x + 2] = b;
    }
  }
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The two weightings multiply to 320 * 200 = 64000 for any grid size. Adding half of that rounds
  // to nearest, and a channel cannot exceed 255, so none spills into its neighbour when packed.
  constexpr uint64_t kArea = uint64_t{kPictureWidth} * kPictureHeight;
  for (int sy = 0; sy < height; ++sy) {
    const Cover& cover = down[static_cast<size_t>(sy)];
    for (int x = 0; x < width; ++x) {
      uint64_t r = 0, g = 0, b = 0;
      for (size_t k = 0; k < cover.weights.size(); ++k) {
        const uint32_t* sums = rows.data() + (static_cast<size_t>(cover.first) + k) * static_cast<size_t>(width) * 3 +
                               3 * static_cast<size_t>(x);
        uint64_t w = static_cast<uint64_t>(cover.weights[k]);
        r += sums[0] * w;
        g += sums[1] * w;
        b += sums[2] * w;
      }
      out[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>((r + kArea / 2) / kArea) << 16 | static_cast<uint32_t>((g + kArea / 2) / kArea) << 8 |
          static_cast<uint32_t>((b + kArea / 2) / kArea);
    }
  }
}

namespace {

bool IsLight(uint32_t rgb) {
  // Rec. 601 luma, in thousandths.
  uint32_t luma = 299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF);
  // The weights add up to 1000, so a grey of 128 gives exactly 128000 and counts as dark; 129 is
  // light.
  return luma > 128 * 1000;
}

}  // namespace

PictureCell PictureCellFor(uint32_t upper, uint32_t lower, ColourDepth depth) {
  if (depth == ColourDepth::Mono) {
    bool top = IsLight(upper), bottom = IsLight(lower);
    return PictureCell{top && bottom ? kFullBlock : top ? kUpperHalfBlock : bottom ? kLowerHalfBlock : U' ', 0, 0};
  }
  PictureCell cell{kUpperHalfBlock, NearestTerminalColour(upper, depth), NearestTerminalColour(lower, depth)};
  // The terminal colour numbers are compared, not the averages, so two different samples that
  // share a nearest colour also become a blank.
  if (cell.foreground == cell.background) cell.glyph = U' ';
  return cell;
}

}  // namespace pc

namespace pc {

// The returned reference is to the object's own buffer, which the next conversion overwrites.
const std::vector<TermCell>& PictureCells::Convert(const PictureLayout& layout,
                                                   const std::array<uint8_t, kPictureWidth * kPictureHeight>& pixels,
                                                   const std::array<uint8_t, 256 * 3>& dac, ColourDepth depth) {
  // valid_ has to be tested first: before the first conversion pixels_ is empty, and std::equal
  // would read past its end. The small comparisons come before the 64000 pixels.
  if (valid_ && layout == layout_ && depth == depth_ && dac == dac_ &&
      std::equal(pixels.begin(), pixels.end(), pixels_.begin()))
    return cells_;
  valid_ = true;
  layout_ = layout;
  depth_ = depth;
  pixels_.assign(pixels.begin(), pixels.end());
  dac_ = dac;
  AveragePicture(pixels_.data(), PictureColours(dac_), layout.samples_wide, layout.samples_high, samples_);
  cells_.assign(static_cast<size_t>(layout.rows) * static_cast<size_t>(layout.columns), TermCell{});
  // With 25 sample rows there are 13 cell rows, and the last asks for row 25, which does not
  // exist; it reads as black.
  auto sample = [&](int y, int column) {
    return y < layout.samples_high ? samples_[static_cast<size_t>(y) * static_cast<size_t>(layout.samples_wide) +
                                              static_cast<size_t>(column)]
                                   : 0u;
  };
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      PictureCell cell = PictureCellFor(sample(2 * row, column), sample(2 * row + 1, column), depth);
      TermCell& out =
          cells_[static_cast<size_t>(row) * static_cast<size_t>(layout.columns) + static_cast<size_t>(column)];
      out.glyph = cell.glyph;
      out.foreground = static_cast<uint32_t>(cell.foreground);
      out.background = static_cast<uint32_t>(cell.background);
    }
  }
  return cells_;
}

}  // namespace pc
