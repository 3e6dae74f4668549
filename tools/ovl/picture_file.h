// The picture file: a headerless sequence of records, each a 768-byte
// palette of 256 (red, green, blue) VGA DAC levels 0..63 followed by the
// 64,000 palette indices of a 320x200 picture, top row first, each row left
// to right. Nothing counts the records; a reader takes whole records until
// the end of the file, and whatever is left over is a short last record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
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
// What every failure to get memory says, from the library or from new.
inline constexpr char kOutOfMemory[] = "out of memory: the image is too large for the memory there is";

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

// Reads a picture file one record at a time, so that a file of any size
// takes the memory of one record.
class PictureReader {
 public:
  // Opens `name`; "-" is standard input, which may be a pipe. Any other
  // name must be a regular file. Reads the first record at once: throws
  // Error when the file cannot be opened or read, is not a regular file,
  // starts like a PNG image, or is shorter than one record (an empty file
  // included), for then it is not a picture file.
  explicit PictureReader(const std::string& name);
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // Reads the next whole record into `picture`. False at the end of the
  // file; then ShortTailBytes() says how many bytes came after the last
  // whole record. Throws Error when a read fails.
  bool Next(Picture& picture);
  std::uint64_t ShortTailBytes() const { return tail_bytes_; }

  // The file's size in bytes when it is known before reading (a regular
  // file, standard input included), so that a report can begin with it.
  std::optional<std::uint64_t> Size() const { return size_; }
  // "'name'" in quotes, or "standard input": for messages.
  const std::string& Label() const { return label_; }

 private:
  std::size_t ReadUpTo(uint8_t* into, std::size_t count);

  int fd_ = -1;
  bool own_fd_ = false;
  std::string label_;
  std::optional<std::uint64_t> size_;
  std::uint64_t left_ = 0;  // of a known size, the bytes not read yet
  Picture first_;           // read by the constructor, handed out first
  bool first_pending_ = true;
  std::uint64_t tail_bytes_ = 0;
  bool ended_ = false;
};

// Appends one record to a file being written; false when the write fails.
bool WritePicture(std::FILE* file, const Picture& picture);

// Writes the records one after another. The file is written in full or not
// at all: on a failure an existing file stays as it was, and Error is thrown.
void WritePictureFile(const std::filesystem::path& path, const std::vector<Picture>& pictures);

// "64,768": a count with thousands separated by commas, as the tools print.
std::string GroupedNumber(std::size_t n);

}  // namespace ovl
