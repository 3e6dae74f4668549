// A picture file the learner gives the page, checked before it replaces the
// pictures in use: a headerless run of whole records, each a palette of 256
// DAC levels (0..63) followed by one 320x200 picture of palette indices, as
// the reward show reads it. The bytes come in pieces of any size, so that a
// file of any length takes no more memory than one piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Larger than any picture file the program is given (about 500 pictures):
// the page refuses such a file before reading it.
inline constexpr uint64_t kMaxOwnPictureFileBytes = 32u * 1024 * 1024;

enum class PictureFileVerdict : uint8_t {
  Pictures = 0,  // whole records, every palette of DAC levels
  Empty = 1,
  Image = 2,       // starts as a PNG, JPEG or GIF image does
  PartRecord = 3,  // the last record is cut short: the show would stop there
  NotPalette = 4,  // a palette holds bytes no DAC level has
  TooLarge = 5,
};

class PictureFileCheck {
 public:
  static constexpr uint32_t kPaletteBytes = 768;
  static constexpr uint32_t kRecordBytes = kPaletteBytes + 320 * 200;

  void Feed(const uint8_t* bytes, size_t count);
  PictureFileVerdict Verdict() const;
  uint64_t Pictures() const { return total_ / kRecordBytes; }

 private:
  uint64_t total_ = 0;
  uint8_t head_[8] = {};
  bool not_palette_ = false;
};

}  // namespace pc
