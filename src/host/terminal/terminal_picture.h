// The 320x200 256-colour picture of mode 13h as terminal cells.
//
// A cell holds two samples, one above the other, shown as the upper half
// block (U+2580) with the upper sample as its foreground and the lower as
// its background. Samples are near square on a terminal whose cells are
// twice as high as wide, so the picture keeps its shape when it is fitted
// into the terminal as samples: as large as fits with the 320:200 aspect,
// centred. Each sample is the average of the source pixels it covers,
// weighted by how much of each it covers, and then shown in the terminal
// colour nearest to that average.
//
// Pure: no terminal, no machine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_frame.h"

namespace pc {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr char32_t kUpperHalfBlock = U'\u2580';
inline constexpr char32_t kLowerHalfBlock = U'\u2584';
inline constexpr char32_t kFullBlock = U'\u2588';

// A DAC level (its low 6 bits) on the 8-bit scale: v * 255 / 63, rounded.
constexpr uint8_t DacLevelToByte(uint8_t level) { return static_cast<uint8_t>(((level & 0x3F) * 255 + 31) / 63); }

// The 256 colours of a DAC (768 bytes: red, green, blue levels) as 0xRRGGBB.
std::array<uint32_t, 256> PictureColours(const std::array<uint8_t, 256 * 3>& dac);

// Where the picture goes on a terminal of columns x lines: the cells from
// (left, top), columns x rows of them, holding samples_wide (= columns) x
// samples_high samples; when samples_high is odd the lower half of the last
// row is left black. Never more samples than pixels: on a terminal larger
// than 320x100 the picture keeps that size, centred.
struct PictureLayout {
  int left = 0, top = 0;
  int columns = 0, rows = 0;
  int samples_wide = 0, samples_high = 0;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};
PictureLayout FitPicture(int terminal_columns, int terminal_lines);

// The average colour of each sample of a width x height grid laid over the
// 320x200 pixels (palette indices, rows top first) in colours: out holds
// width * height values 0xRRGGBB, rows top first.
void AveragePicture(const uint8_t* pixels, const std::array<uint32_t, 256>& colours, int width, int height,
                    std::vector<uint32_t>& out);

// One cell of the picture: the two samples it shows at a depth.
struct PictureCell {
  char32_t glyph = U' ';
  int foreground = 0;  // terminal colour numbers (unused in Mono)
  int background = 0;
  friend bool operator==(const PictureCell&, const PictureCell&) = default;
};
// With colours: the upper half block in the two nearest colours, or a blank
// in the background colour when both are the same. In Mono the blocks show
// which halves are light (brighter than mid-grey).
PictureCell PictureCellFor(uint32_t upper, uint32_t lower, ColourDepth depth);

// The picture as terminal cells (layout.rows x layout.columns, rows top
// first), converted again only when the layout, the pixels, the DAC or the
// depth changed since the last call.
class PictureCells {
 public:
  const std::vector<TermCell>& Convert(const PictureLayout& layout,
                                       const std::array<uint8_t, kPictureWidth * kPictureHeight>& pixels,
                                       const std::array<uint8_t, 256 * 3>& dac, ColourDepth depth);

 private:
  bool valid_ = false;
  PictureLayout layout_;
  ColourDepth depth_ = ColourDepth::Mono;
  std::vector<uint8_t> pixels_;  // made on the first conversion: text mode never needs it
  std::array<uint8_t, 256 * 3> dac_{};
  std::vector<uint32_t> samples_;
  std::vector<TermCell> cells_;
};

}  // namespace pc
