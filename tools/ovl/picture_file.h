// The picture file: a headerless sequence of records, each a 768-byte
// palette of 256 (red, green, blue) VGA DAC levels 0..63 followed by the
// 64,000 palette indices of a 320x200 picture, top row first, each row left
// to right. Nothing counts the records; a reader takes whole records until
// the end of the file, and whatever is left over is a short last record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovl {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr std::size_t kPaletteBytes = 768;
inline constexpr std::size_t kPixelBytes = 64000;
inline constexpr std::size_t kRecordBytes = kPaletteBytes + kPixelBytes;  // 64,768

// Everything the tools report as a failure: the text says what went wrong
// and with which file, ready for standard error.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record. The palette holds DAC levels; the adapter keeps only the low
// six bits of each, so a file from elsewhere may hold larger bytes.
struct Picture {
  std::array<uint8_t, kPaletteBytes> palette{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixelBytes);

  uint8_t PixelAt(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kPictureWidth + x]; }
  // The DAC levels of palette entry `index`: red, green, blue.
  std::array<uint8_t, 3> Colour(int index) const {
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
  }
};

struct PictureFile {
  std::vector<Picture> pictures;    // the whole records, in file order
  std::vector<uint8_t> short_tail;  // the bytes after them (empty: none)
};

// Throws Error when the file cannot be read, starts like a PNG image, or is
// shorter than one record (an empty file included): it is not a picture file.
PictureFile ReadPictureFile(const std::filesystem::path& path);

// Writes the records one after another. The file is written in full or not
// at all: on a failure an existing file stays as it was, and Error is thrown.
void WritePictureFile(const std::filesystem::path& path, const std::vector<Picture>& pictures);

// "64,768": a count with thousands separated by commas, as the tools print.
std::string GroupedNumber(std::size_t n);

}  // namespace ovl
