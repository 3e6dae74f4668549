/*
 * Checks that picture files survive a trip through the disk, and that unusable input and failed
 * writes raise an error that gives the reason. Files come about in two ways: WritePictureFile
 * stores pictures, while the fixture's WriteBytes puts down raw bytes, for shapes such as a
 * cut-off record. Valid records come from NumberedPicture, whose bytes depend on the record number
 * and the position, so swapped or shifted data fails the comparison.
 */
#include "ovl/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

using ovl::kRecordBytes;

// A record whose every byte says which record and where it is.
ovl::Picture NumberedPicture(int n) {
  ovl::Picture p;
  // Modulo 64 keeps each palette value within six bits, 0..63.
  for (std::size_t i = 0; i < p.palette.size(); ++i) p.palette[i] = static_cast<uint8_t>((i + n) % 64);
  // The cast wraps modulo 256: pixel 320 of record 2 is 320 * 7 + 2 = 2242, stored as 194.
  // Neighbours differ by 7, so a shift by one shows.
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i * 7 + n);
  return p;
}

// Lays the records out by hand instead of calling the writer, so the reader is tested on bytes the
// writer had no part in.
std::vector<uint8_t> FileBytes(const std::vector<ovl::Picture>& pictures) {
  std::vector<uint8_t> bytes;
  for (const auto& p : pictures) {
    bytes.insert(bytes.end(), p.palette.begin(), p.palette.end());
    bytes.insert(bytes.end(), p.pixels.begin(), p.pixels.end());
  }
  return bytes;
}

class PictureFileTest : public tools_test::ScratchDir {};

TEST_F(PictureFileTest, RecordsAreWrittenBackToBackAndReadBack) {
  std::vector<ovl::Picture> pictures = {NumberedPicture(1), NumberedPicture(2)};
  ovl::WritePictureFile(Path("two.ovl"), pictures);
  EXPECT_EQ(std::filesystem::file_size(Path("two.ovl")), 2 * kRecordBytes);
  EXPECT_EQ(kRecordBytes, 64768u);

  tools_test::WholeFile file = tools_test::ReadWholeFile(Name("two.ovl"));
  // Fatal on a mismatch, because the loop below indexes both records.
  ASSERT_EQ(file.pictures.size(), 2u);
  EXPECT_EQ(file.short_tail, 0u);
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(file.pictures[n].palette, pictures[n].palette) << "record " << n + 1;
    EXPECT_EQ(file.pictures[n].pixels, pictures[n].pixels) << "record " << n + 1;
  }
  // Palette first, then pixels, top row first: byte 768 + 320 is pixel (0, 1).
  EXPECT_EQ(file.pictures[1].PixelAt(0, 1), pictures[1].pixels[320]);
}

TEST_F(PictureFileTest, BytesAfterTheWholeRecordsAreAShortLastRecord) {
  // The tail ends inside the 768-byte palette, then 232 pixels past it, then one byte short of a
  // whole record.
  for (std::size_t extra : {std::size_t{100}, std::size_t{1000}, kRecordBytes - 1}) {
    std::vector<uint8_t> bytes = FileBytes({NumberedPicture(5)});
    for (std::size_t i = 0; i < extra; ++i) bytes.push_back(static_cast<uint8_t>(i));
    WriteBytes("short.ovl", bytes);
    tools_test::WholeFile file = tools_test::ReadWholeFile(Name("short.ovl"));
    EXPECT_EQ(file.pictures.size(), 1u) << extra;
    EXPECT_EQ(file.short_tail, extra);
    EXPECT_EQ(file.pictures[0].pixels, NumberedPicture(5).pixels);
  }
}

TEST_F(PictureFileTest, WhatIsNotAPictureFileIsRefusedWithTheReason) {
  WriteBytes("empty.ovl", {});
  WriteBytes("small.ovl", std::vector<uint8_t>(1000, 1));
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Zero-filled to exactly two records, so the size fits a picture file and only the leading
  // signature tells it apart.
  png.resize(kRecordBytes * 2);
  WriteBytes("image.ovl", png);
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    std::string name, reason;
  };
  for (const Case& c : std::vector<Case>{{"missing.ovl", "cannot open"},
                                         {"empty.ovl", "is empty"},
                                         {"small.ovl", "not a picture file: 1,000 bytes"},
                                         {"image.ovl", "is a PNG image"},
                                         {"folder", "is a directory"}}) {
    try {
      // Construction alone has to throw; no record is requested. A case that gets through is noted
      // as a failure and the loop goes on.
      ovl::PictureReader reader(Name(c.name));
      ADD_FAILURE() << c.name << " was read";
    } catch (const ovl::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
}

TEST_F(PictureFileTest, AFailedWriteSaysSoAndLeavesWhatWasThere) {
  std::filesystem::create_directory(Path("folder"));
  // The first target lacks its parent directories; the second is itself a directory.
  for (std::string target : {"no/such/dir/x.ovl", "folder"}) {
    try {
      ovl::WritePictureFile(Path(target), {NumberedPicture(1)});
      ADD_FAILURE() << target << " was written";
    } catch (const ovl::Error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
  // The one entry is the folder made above; a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), {}), 1) << "a partial file was left";
}

TEST(GroupedNumber, CommasEveryThreeDigits) {
  EXPECT_EQ(ovl::GroupedNumber(0), "0");
  EXPECT_EQ(ovl::GroupedNumber(768), "768");
  EXPECT_EQ(ovl::GroupedNumber(64768), "64,768");
  EXPECT_EQ(ovl::GroupedNumber(1234567), "1,234,567");
}

}  // namespace
