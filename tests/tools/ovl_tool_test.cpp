// tobix-ovl as its users meet it: PNG images of every kind in, picture
// files out and back, and clear refusals of bad input.
#include "ovl/ovl_tool.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "ovl/picture_file.h"
#include "ovl/png_files.h"
#include "ovl/quantiser.h"
#include "ovl/scaling.h"
#include "test_files.h"

namespace {

using ovl::Rgb8;

// A PNG written by libpng itself in the given simplified-API format.
void WriteTestPng(const std::filesystem::path& path, png_uint_32 format, int width, int height, const void* data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data, 0, nullptr)) << image.message;
}

struct Outcome {
  int status;
  std::string out, err;
};

class OvlToolTest : public tools_test::ScratchDir {
 protected:
  Outcome Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = ovl::RunOvlTool(args, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST_F(OvlToolTest, PngImagesOfEveryKindAreReadAsSrgbOnBlack) {
  // Grey, grey with alpha, RGBA, 16-bit linear RGB: one row of two pixels.
  uint8_t grey[] = {0, 200};
  uint8_t grey_alpha[] = {200, 255, 200, 0};
  uint8_t rgba[] = {250, 20, 10, 255, 250, 20, 10, 0};
  uint16_t linear[] = {65535, 65535, 65535, 0, 0, 0};
  WriteTestPng(Path("grey.png"), PNG_FORMAT_GRAY, 2, 1, grey);
  WriteTestPng(Path("ga.png"), PNG_FORMAT_GA, 2, 1, grey_alpha);
  WriteTestPng(Path("rgba.png"), PNG_FORMAT_RGBA, 2, 1, rgba);
  WriteTestPng(Path("deep.png"), PNG_FORMAT_LINEAR_RGB, 2, 1, linear);
  struct Case {
    std::string name;
    Rgb8 left, right;
  };
  for (const Case& c : std::vector<Case>{{"grey.png", {0, 0, 0}, {200, 200, 200}},
                                         {"ga.png", {200, 200, 200}, {0, 0, 0}},
                                         {"rgba.png", {250, 20, 10}, {0, 0, 0}},
                                         {"deep.png", {255, 255, 255}, {0, 0, 0}}}) {
    ovl::RgbImage image = ovl::ReadPng(Path(c.name));
    ASSERT_EQ(image.width, 2) << c.name;
    EXPECT_EQ(image.At(0, 0), c.left) << c.name;
    EXPECT_EQ(image.At(1, 0), c.right) << c.name;
  }
}

TEST_F(OvlToolTest, PackThenUnpackGivesThePicturesBack) {
  // A picture-sized image of few colours comes back exactly; a larger
  // photograph-like one comes back close to itself at half size.
  ovl::RgbImage flat(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      flat.At(x, y) = ovl::ScreenColour({static_cast<uint8_t>(x / 10), static_cast<uint8_t>(y / 25 * 9), 63});
  ovl::RgbImage photo = tools_test::Gradient(640, 400);
  ovl::WriteRgbPng(Path("flat.png"), flat);
  ovl::WriteRgbPng(Path("photo.png"), photo);

  Outcome pack = Tool({"pack", Name("show.ovl"), Name("flat.png"), Name("photo.png")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(std::filesystem::file_size(Path("show.ovl")), 2 * ovl::kRecordBytes);

  Outcome list = Tool({"list", Name("show.ovl")});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("2 pictures of 64,768 bytes\n"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("short"), std::string::npos) << list.out;

  Outcome unpack = Tool({"unpack", Name("show.ovl"), Name("out")});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_EQ(ovl::ReadPng(Path("out/picture-01.png")).pixels, flat.pixels);
  ovl::RgbImage back = ovl::ReadPng(Path("out/picture-02.png"));
  ovl::RgbImage expected = ovl::ScaleImage(photo, 320, 200);
  double error = 0;
  for (std::size_t i = 0; i < back.pixels.size(); ++i)
    error += std::abs(back.pixels[i].r - expected.pixels[i].r) + std::abs(back.pixels[i].g - expected.pixels[i].g) +
             std::abs(back.pixels[i].b - expected.pixels[i].b);
  EXPECT_LT(error / (3.0 * back.pixels.size()), 5.0);
  EXPECT_FALSE(std::filesystem::exists(Path("out/picture-03.png")));

  // Unpacked pictures pack again to the same file.
  ASSERT_EQ(Tool({"pack", Name("again.ovl"), Name("out/picture-01.png"), Name("out/picture-02.png")}).status, 0);
  EXPECT_EQ(ovl::ReadPictureFile(Path("again.ovl")).pictures[1].pixels,
            ovl::ReadPictureFile(Path("show.ovl")).pictures[1].pixels);
}

TEST_F(OvlToolTest, ListNamesAShortLastRecordAndItsSize) {
  ovl::WritePictureFile(Path("one.ovl"), {ovl::QuantiseImage(tools_test::Gradient())});
  std::vector<uint8_t> bytes(ovl::kRecordBytes + 1000);
  {
    std::ifstream in(Path("one.ovl"), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), ovl::kRecordBytes);
  }
  struct Case {
    std::size_t extra;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{{100, "short last record: 100 bytes, less than a palette (768 bytes)"},
                                         {1000, "short last record: 1,000 bytes, a palette and 232 of 64,000 pixel bytes"}}) {
    bytes.resize(ovl::kRecordBytes + c.extra);
    WriteBytes("short.ovl", bytes);
    Outcome list = Tool({"list", Name("short.ovl")});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("1 picture of 64,768 bytes and a short last record"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(c.says), std::string::npos) << list.out;

    Outcome unpack = Tool({"unpack", Name("short.ovl"), Name("dir")});
    EXPECT_EQ(unpack.status, 0);
    EXPECT_TRUE(std::filesystem::exists(Path("dir/picture-01.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("dir/picture-02.png")));
    EXPECT_NE(unpack.err.find("short last record"), std::string::npos) << unpack.err;
  }
}

TEST_F(OvlToolTest, BadInputIsRefusedWithAMessageAndAFailureStatus) {
  ovl::WriteRgbPng(Path("good.png"), tools_test::Gradient(32, 20));
  ovl::WritePictureFile(Path("good.ovl"), {ovl::QuantiseImage(tools_test::Gradient())});
  WriteBytes("text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  std::vector<uint8_t> damaged = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
  WriteBytes("damaged.png", damaged);
  WriteBytes("small.ovl", std::vector<uint8_t>(5000, 7));
  WriteBytes("a-file", {1});

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{}, ovl::kExitUsage, "no command"},
      {{"frobnicate"}, ovl::kExitUsage, "unknown command 'frobnicate'"},
      {{"pack"}, ovl::kExitUsage, "pack needs"},
      {{"pack", Name("x.ovl")}, ovl::kExitUsage, "at least one PNG image"},
      {{"pack", "--sepia", Name("x.ovl"), Name("good.png")}, ovl::kExitUsage, "unknown option '--sepia'"},
      {{"pack", Name("good.png"), Name("good.png")}, ovl::kExitUsage, "name the picture file first"},
      {{"pack", Name("x.ovl"), Name("missing.png")}, ovl::kExitFailure, "cannot open"},
      {{"pack", Name("x.ovl"), Name("good.png"), Name("text.png")}, ovl::kExitFailure, "is not a PNG image"},
      {{"pack", Name("x.ovl"), Name("damaged.png")}, ovl::kExitFailure, "damaged PNG image"},
      {{"pack", Name("no/dir/x.ovl"), Name("good.png")}, ovl::kExitFailure, "cannot write"},
      {{"list"}, ovl::kExitUsage, "list needs"},
      {{"list", Name("missing.ovl")}, ovl::kExitFailure, "cannot open"},
      {{"list", Name("good.png")}, ovl::kExitFailure, "is a PNG image, not a picture file"},
      {{"list", Name("small.ovl")}, ovl::kExitFailure, "not a picture file: 5,000 bytes"},
      {{"unpack", Name("good.ovl")}, ovl::kExitUsage, "unpack needs"},
      {{"unpack", Name("small.ovl"), Name("out")}, ovl::kExitFailure, "not a picture file"},
      {{"unpack", Name("good.ovl"), Name("a-file")}, ovl::kExitFailure, "cannot make the directory"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    Outcome run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << line;
    EXPECT_EQ(run.err.rfind("tobix-ovl: ", 0), 0u) << line << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.ovl"))) << "a failed pack wrote its output";
  EXPECT_EQ(ovl::ReadPng(Path("good.png")).width, 32) << "a PNG named first was overwritten";
}

TEST_F(OvlToolTest, HelpReadsLikeAManualPage) {
  Outcome help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.err.empty());
  EXPECT_EQ(help.out.rfind("NAME\n", 0), 0u);
  std::size_t at = 0;
  for (const char* section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"}) {
    std::size_t found = help.out.find(std::string("\n") + section + "\n");
    ASSERT_NE(found, std::string::npos) << section;
    EXPECT_GT(found, at) << section << " out of order";
    at = found;
  }
  EXPECT_NE(help.out.find("letterbox"), std::string::npos);
  EXPECT_EQ(Tool({"pack", "-h"}).out, help.out);
}

}  // namespace
