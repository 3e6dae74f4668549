// The check of a learner's picture file, natively: the browser build
// compiles the same source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/web_pictures.h"

namespace {

using pc::PictureFileCheck;
using pc::PictureFileVerdict;

// Sizes and offsets below are counted in whole records, each a palette followed by pixels.
constexpr size_t kRecord = PictureFileCheck::kRecordBytes;

// Records with palettes of DAC levels (0..63) and pixels of any byte.
std::vector<uint8_t> Records(size_t count) {
  std::vector<uint8_t> bytes(count * kRecord);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The remainder restarts at every record, so each one opens with its own palette.
    const bool palette = i % kRecord < PictureFileCheck::kPaletteBytes;
    // Palette bytes stay within 0..63. Stepping by 7, which is odd, takes the pixels through all
    // 256 values, so many exceed the palette's limit.
    bytes[i] = static_cast<uint8_t>(palette ? i % 64 : (i * 7) % 256);
  }
  return bytes;
}

PictureFileCheck CheckInPieces(const std::vector<uint8_t>& bytes, size_t piece) {
  PictureFileCheck check;
  // The last piece may be shorter than the others. An empty file never reaches Feed at all.
  for (size_t at = 0; at < bytes.size(); at += piece) check.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  return check;
}

TEST(PictureFileCheck, TakesWholeRecordsOfPalettesAndRefusesEverythingElse) {
  std::vector<uint8_t> two = Records(2);
  std::vector<uint8_t> png = Records(1);
  const std::string signature = "\x89PNG\r\n\x1a\n";
  // The first byte, 0x89, is also too high for a palette level, so this file checks that Image is
  // reported ahead of NotPalette.
  std::copy(signature.begin(), signature.end(), png.begin());
  std::vector<uint8_t> jpeg = Records(1);
  jpeg[0] = 0xFF, jpeg[1] = 0xD8, jpeg[2] = 0xFF;
  std::vector<uint8_t> cut = Records(1);
  // The added bytes are zeros, which are valid levels, so only the length is wrong.
  cut.resize(kRecord + 1000);
  std::vector<uint8_t> one_byte_short = Records(1);
  one_byte_short.pop_back();
  std::vector<uint8_t> bright_second_palette = Records(2);
  // Offset 767 is the last palette byte of the second record, and 64 is one above the highest
  // level.
  bright_second_palette[kRecord + 767] = 64;
  std::vector<uint8_t> bright_pixel = Records(1);
  bright_pixel[768] = 255;  // pixels may be any palette index
  // The letter is 120 in ASCII, above 63, so the length is right but the palette is not.
  std::vector<uint8_t> text(kRecord, 'x');

  struct Case {
    const char* what;
    // Refers to the vectors above, which must outlive the table.
    const std::vector<uint8_t>& bytes;
    PictureFileVerdict verdict;
    // Whole records counted even when the file is refused: 1 for the PNG, 0 for the file one byte
    // short.
    uint64_t pictures;
  };
  const std::vector<uint8_t> empty;
  const Case cases[] = {
      {"two records", two, PictureFileVerdict::Pictures, 2},
      {"a pixel of 255", bright_pixel, PictureFileVerdict::Pictures, 1},
      {"empty", empty, PictureFileVerdict::Empty, 0},
      {"a PNG image", png, PictureFileVerdict::Image, 1},
      {"a JPEG image", jpeg, PictureFileVerdict::Image, 1},
      {"one record and 1,000 bytes", cut, PictureFileVerdict::PartRecord, 1},
      {"a record short of a byte", one_byte_short, PictureFileVerdict::PartRecord, 0},
      {"a level of 64 in the second palette", bright_second_palette, PictureFileVerdict::NotPalette, 2},
      {"text of a record's length", text, PictureFileVerdict::NotPalette, 1},
  };
  // Pieces of any size give the same verdict: one byte, an odd size, a
  // record, everything at once.
  for (const Case& c : cases) {
    // The last size exceeds the file's, so a file with any content goes in as a single piece.
    for (size_t piece : {size_t{1}, size_t{1000}, kRecord, c.bytes.size() + 1}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      PictureFileCheck check = CheckInPieces(c.bytes, piece);
      EXPECT_EQ(check.Verdict(), c.verdict);
      EXPECT_EQ(check.Pictures(), c.pictures);
    }
  }
}

TEST(PictureFileCheck, RefusesAFileLargerThanAnyPictureFile) {
  std::vector<uint8_t> piece = Records(16);
  PictureFileCheck check;
  uint64_t fed = 0;
  // Stops while another piece would still fit, so the verdict is first asked within the limit and
  // the next piece crosses it.
  while (fed + piece.size() <= pc::kMaxOwnPictureFileBytes) {
    check.Feed(piece.data(), piece.size());
    fed += piece.size();
  }
  EXPECT_EQ(check.Verdict(), PictureFileVerdict::Pictures);
  check.Feed(piece.data(), piece.size());
  EXPECT_EQ(check.Verdict(), PictureFileVerdict::TooLarge);
}

}  // namespace
