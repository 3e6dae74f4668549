// tobix-ovl as its users meet it: PNG and JPEG images in, picture files
// out and back, standard input and output, files larger than memory, and
// clear refusals of bad input.
#include "ovl/ovl_tool.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ovl/image_files.h"
#include "ovl/picture_file.h"
#include "ovl/png_files.h"
#include "ovl/quantiser.h"
#include "ovl/scaling.h"
#include "test_files.h"

namespace {

using ovl::Rgb8;

// A PNG written by libpng itself in the given simplified-API format.
void WriteTestPng(const std::filesystem::path& path, png_uint_32 format, int width, int height, const void* data) {
  // This is libpng's simplified writing interface. It needs the structure zeroed, its opaque
  // pointer being null, and the version filled in before the call.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The zeros ask libpng to keep 16-bit linear data at 16 bits and to take the rows as packed
  // without padding. ASSERT_TRUE in a helper leaves only the helper, so the calling test runs on
  // after a failed write.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data, 0, nullptr)) << image.message;
}

// What one run inside the test process leaves behind: the exit status and the full text of both
// output streams. Runs that need their own standard input or a memory limit give a ChildOutcome
// instead.
struct Outcome {
  int status;
  std::string out, err;
};

// Tests of the whole command. The files of a test live in its scratch directory, reached as
// Path(...) by the library calls and as Name(...) in the argument lists.
class OvlToolTest : public tools_test::ScratchDir {
 protected:
  // Calls the tool's entry function directly with string streams in place of standard output and
  // standard error, so a test can check which of the two a message went to.
  Outcome Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = ovl::RunOvlTool(args, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST_F(OvlToolTest, PngImagesOfEveryKindAreReadAsSrgbOnBlack) {
  // Grey, grey with alpha, RGBA, 16-bit linear RGB: one row of two pixels.
  uint8_t grey[] = {0, 200};
  // Both pixels hold the same grey, 200, and differ only in alpha: 255 keeps it, 0 lets the black
  // behind show, so 0 is expected on the right. The RGBA row is built the same way.
  uint8_t grey_alpha[] = {200, 255, 200, 0};
  uint8_t rgba[] = {250, 20, 10, 255, 250, 20, 10, 0};
  // Full and zero intensity are the same in linear light and in sRGB, so 65535 must become exactly
  // 255 and 0 stay 0, with no rounding to allow for.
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
    // Fatal, because the checks below read the pixel at x = 1.
    ASSERT_EQ(image.width, 2) << c.name;
    EXPECT_EQ(image.At(0, 0), c.left) << c.name;
    EXPECT_EQ(image.At(1, 0), c.right) << c.name;
  }
}

TEST_F(OvlToolTest, PackThenUnpackGivesThePicturesBack) {
  // A picture-sized image of few colours comes back exactly; a larger
  // photograph-like one comes back close to itself at half size.
  ovl::RgbImage flat(320, 200);
  // Builds 32 columns by 8 rows of flat colours: x / 10 runs from 0 to 31 and y / 25 * 9 from 0 to
  // 63 (199 / 25 = 7, times 9). That is 256 colours, as many as a palette has entries, each made
  // from levels of 0 to 63, so nothing has to be approximated.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      flat.At(x, y) = ovl::ScreenColour({static_cast<uint8_t>(x / 10), static_cast<uint8_t>(y / 25 * 9), 63});
  ovl::RgbImage photo = tools_test::Gradient(640, 400);
  ovl::WriteRgbPng(Path("flat.png"), flat);
  ovl::WriteRgbPng(Path("photo.png"), photo);

  // The order of the images is the order of the records: flat.png becomes picture 1 and photo.png
  // picture 2, which the checks after unpacking rely on.
  Outcome pack = Tool({"pack", Name("show.ovl"), Name("flat.png"), Name("photo.png")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(std::filesystem::file_size(Path("show.ovl")), 2 * ovl::kRecordBytes);

  Outcome list = Tool({"list", Name("show.ovl")});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("2 pictures of 64,768 bytes\n"), std::string::npos) << list.out;
  // The file is exactly two records long, so the listing must not speak of a short one.
  EXPECT_EQ(list.out.find("short"), std::string::npos) << list.out;

  Outcome unpack = Tool({"unpack", Name("show.ovl"), Name("out")});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_EQ(ovl::ReadPng(Path("out/picture-01.png")).pixels, flat.pixels);
  ovl::RgbImage back = ovl::ReadPng(Path("out/picture-02.png"));
  // 640x400 has the same proportions as 320x200, so a plain scaling to half size is a fair
  // reference: no bars or cropping come into it.
  ovl::RgbImage expected = ovl::ScaleImage(photo, 320, 200);
  double error = 0;
  for (std::size_t i = 0; i < back.pixels.size(); ++i)
    error += std::abs(back.pixels[i].r - expected.pixels[i].r) + std::abs(back.pixels[i].g - expected.pixels[i].g) +
             std::abs(back.pixels[i].b - expected.pixels[i].b);
  // The sum runs over three channels of each pixel, so this is the mean difference per channel, on
  // a scale of 0 to 255. It leaves room for reducing the photograph to 256 colours.
  EXPECT_LT(error / (3.0 * back.pixels.size()), 5.0);
  EXPECT_FALSE(std::filesystem::exists(Path("out/picture-03.png")));

  // Unpacked pictures pack again to the same file.
  ASSERT_EQ(Tool({"pack", Name("again.ovl"), Name("out/picture-01.png"), Name("out/picture-02.png")}).status, 0);
  // Compares palette indices, not colours: a second packing that put the used palette entries in
  // another order would fail here even if the picture looked the same.
  EXPECT_EQ(tools_test::ReadWholeFile(Name("again.ovl")).pictures[1].pixels,
            tools_test::ReadWholeFile(Name("show.ovl")).pictures[1].pixels);
}

TEST_F(OvlToolTest, ListNamesAShortLastRecordAndItsSize) {
  ovl::WritePictureFile(Path("one.ovl"), {ovl::QuantiseImage(tools_test::Gradient())});
  // Room for one whole record and the longer of the two tails. The read below fills only the
  // record, so the tail stays zero.
  std::vector<uint8_t> bytes(ovl::kRecordBytes + 1000);
  {
    std::ifstream in(Path("one.ovl"), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), ovl::kRecordBytes);
  }
  struct Case {
    std::size_t extra;
    std::string says;
  };
  // The two tails fall on either side of the palette's 768 bytes: 100 bytes do not even fill it,
  // while 1,000 bytes hold it and 1,000 - 768 = 232 bytes of pixels.
  for (const Case& c :
       std::vector<Case>{{100, "short last record: 100 bytes, less than a palette (768 bytes)"},
                         {1000, "short last record: 1,000 bytes, a palette and 232 of 64,000 pixel bytes"}}) {
    // Shrinks the buffer to a tail of 100 bytes, then grows it to 1,000 with new zeros. The whole
    // record at the front is untouched by either step.
    bytes.resize(ovl::kRecordBytes + c.extra);
    WriteBytes("short.ovl", bytes);
    Outcome list = Tool({"list", Name("short.ovl")});
    // A short last record is reported but is no failure: list and unpack both still end with
    // status 0.
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("1 picture of 64,768 bytes and a short last record"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(c.says), std::string::npos) << list.out;

    // The second case unpacks into the directory made by the first, so an existing directory and
    // an existing picture-01.png must both be accepted. The short record gives a message on
    // standard error and no file.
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
  // The eight bytes of the PNG signature, then the start of the IHDR chunk: its length, 13, and
  // the first two letters of its type. The content says PNG, so the refusal must come from the
  // reading, not from the detection.
  std::vector<uint8_t> damaged = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
  WriteBytes("damaged.png", damaged);
  // Less than one record of 64,768 bytes, so there is not a single whole picture in it.
  WriteBytes("small.ovl", std::vector<uint8_t>(5000, 7));
  WriteBytes("a-file", {1});
  // A JPEG whose name has no extension: when it stands where the picture file belongs, only its
  // content can give it away.
  tools_test::WriteTestJpeg(Path("photo"), 16, 16, tools_test::RgbBytes(tools_test::Gradient(16, 16)));
  tools_test::WriteTestJpeg(Path("whole.jpg"), 256, 160, tools_test::RgbBytes(tools_test::Gradient(256, 160)));
  {
    // Cut in the middle of the coded pixels, well after the headers.
    std::ifstream in(Path("whole.jpg"), std::ios::binary);
    std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), {}};
    // Three quarters of more than 4,000 bytes leaves at least 3,000, which puts the cut past the
    // headers. A smaller file could be cut inside them and fail for another reason.
    ASSERT_GT(jpeg.size(), 4000u);
    jpeg.resize(jpeg.size() * 3 / 4);
    WriteBytes("cut.jpg", jpeg);
    // The same cut, closed with an end-of-image marker.
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    // With the marker in place the data no longer stops without a proper end, so the missing
    // pixels themselves must be noticed. libjpeg on its own only warns about them and fills in the
    // rest.
    WriteBytes("cut-closed.jpg", jpeg);
  }
  {
    // A photograph larger than a picture record, named where a picture
    // file belongs.
    std::vector<uint8_t> noise(200 * 200 * 3);
    // A linear congruential generator with a fixed seed, so each run gets the same noise. The
    // multiplication wraps modulo 2^32 as unsigned arithmetic does, and the top byte is taken
    // because the low bits of such a generator repeat soon. The first state, 1103527590, gives the
    // byte 65.
    uint32_t state = 1;
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    tools_test::WriteTestJpeg(Path("photo.jpg"), 200, 200, noise, {.quality = 100});
    // Noise at quality 100 hardly compresses. The size matters because a file below one record
    // would be refused as too small, as small.ovl is, and the test would not show that the content
    // is looked at.
    ASSERT_GT(std::filesystem::file_size(Path("photo.jpg")), ovl::kRecordBytes);
  }
  // Start of image, then an APP0 segment of length 3, which counts its own two length bytes and
  // the x. The frame header after it claims 0x0102 = 258 bytes where only one is left.
  WriteBytes("garbled.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 3, 'x', 0xFF, 0xC0, 1, 2, 3});
  std::filesystem::create_directory(Path("folder"));

  // `says` is a part of the message to look for on standard error, not the whole of it.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // A command line that is wrong in itself gives kExitUsage; a well-formed one whose files cannot
  // be read or written gives kExitFailure. The three cases with an image named first differ in
  // what reveals it: good.png exists under an image name, photo has only its content, and x.JPG
  // does not exist, so only its name can tell.
  const std::vector<Case> cases = {
      {{}, ovl::kExitUsage, "no command"},
      {{"frobnicate"}, ovl::kExitUsage, "unknown command 'frobnicate'"},
      {{"pack"}, ovl::kExitUsage, "pack needs"},
      {{"pack", Name("x.ovl")}, ovl::kExitUsage, "at least one image"},
      {{"pack", "--sepia", Name("x.ovl"), Name("good.png")}, ovl::kExitUsage, "unknown option '--sepia'"},
      {{"pack", Name("good.png"), Name("good.png")}, ovl::kExitUsage, "name the picture file first"},
      {{"pack", Name("photo"), Name("good.png")}, ovl::kExitUsage, "name the picture file first"},
      {{"pack", Name("x.JPG"), Name("good.png")}, ovl::kExitUsage, "name the picture file first"},
      {{"pack", Name("x.ovl"), Name("missing.png")}, ovl::kExitFailure, "cannot open"},
      {{"pack", Name("x.ovl"), Name("good.png"), Name("text.png")},
       ovl::kExitFailure,
       "is neither a PNG nor a JPEG image"},
      {{"pack", Name("x.ovl"), Name("damaged.png")}, ovl::kExitFailure, "damaged PNG image"},
      {{"pack", Name("x.ovl"), Name("cut.jpg")}, ovl::kExitFailure, "damaged JPEG image: it ends early"},
      {{"pack", Name("x.ovl"), Name("cut-closed.jpg")}, ovl::kExitFailure, "damaged JPEG image: it ends early"},
      {{"pack", Name("x.ovl"), Name("garbled.jpg")}, ovl::kExitFailure, "damaged JPEG image"},
      {{"pack", Name("x.ovl"), Name("folder")}, ovl::kExitFailure, "is a directory"},
      {{"pack", Name("no/dir/x.ovl"), Name("good.png")}, ovl::kExitFailure, "cannot write"},
      {{"list"}, ovl::kExitUsage, "list needs"},
      {{"list", Name("missing.ovl")}, ovl::kExitFailure, "cannot open"},
      {{"list", Name("good.png")}, ovl::kExitFailure, "is a PNG image, not a picture file"},
      {{"list", Name("small.ovl")}, ovl::kExitFailure, "not a picture file: 5,000 bytes"},
      {{"list", Name("photo.jpg")}, ovl::kExitFailure, "is a JPEG image, not a picture file"},
      {{"unpack", Name("photo.jpg"), Name("noise")}, ovl::kExitFailure, "is a JPEG image, not a picture file"},
      {{"unpack", Name("good.ovl")}, ovl::kExitUsage, "unpack needs"},
      {{"unpack", Name("small.ovl"), Name("out")}, ovl::kExitFailure, "not a picture file"},
      {{"unpack", Name("good.ovl"), Name("a-file")}, ovl::kExitFailure, "cannot make the directory"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    Outcome run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << line;
    // rfind with position 0 can match only at the start, so this checks a prefix. The same idiom
    // is used in the tests below.
    EXPECT_EQ(run.err.rfind("tobix-ovl: ", 0), 0u) << line << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
  }
  // Checked once for all the pack cases above that name x.ovl, including the one whose first image
  // is good and whose second is not: a good start must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("x.ovl"))) << "a failed pack wrote its output";
  // The directory may have been made before the refusal, as long as nothing was put in it. The
  // existence test comes first because is_empty throws on a missing path.
  EXPECT_TRUE(!std::filesystem::exists(Path("noise")) || std::filesystem::is_empty(Path("noise")))
      << "a photograph was unpacked as pictures";
  // These two files were named as the output of a pack. Reading them back at their own widths
  // shows that they are still the images written at the start.
  EXPECT_EQ(ovl::ReadPng(Path("good.png")).width, 32) << "a PNG named first was overwritten";
  EXPECT_EQ(ovl::ReadImage(Path("photo")).width, 16) << "a JPEG named first was overwritten";
}

TEST_F(OvlToolTest, HelpReadsLikeAManualPage) {
  Outcome help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.err.empty());
  EXPECT_EQ(help.out.rfind("NAME\n", 0), 0u);
  // Position of the last section found. Each heading must come after the one before it, so the
  // list below is also the required order.
  std::size_t at = 0;
  for (const char* section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"}) {
    // The newlines on both sides demand a line of its own, so the word inside a sentence does not
    // count. NAME has no newline before it, being the first line, and is checked separately above.
    std::size_t found = help.out.find(std::string("\n") + section + "\n");
    ASSERT_NE(found, std::string::npos) << section;
    EXPECT_GT(found, at) << section << " out of order";
    at = found;
  }
  // Every option the command takes is described.
  for (const char* option : {"--letterbox", "--fill", "--stretch", "--dither", "-h, --help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n    ") + option + "\n"), std::string::npos) << option;
  // The option is honoured after a command too, and before the missing arguments of pack are
  // complained about.
  EXPECT_EQ(Tool({"pack", "-h"}).out, help.out);
}

TEST_F(OvlToolTest, PackToStandardOutputWritesOnlyThePictureFileThere) {
  ovl::WriteRgbPng(Path("a.png"), tools_test::Gradient(64, 40));
  tools_test::WriteTestJpeg(Path("b.jpg"), 64, 40, tools_test::RgbBytes(tools_test::Gradient(64, 40)));
  // The same images packed to a named file give the bytes that standard output must match.
  ASSERT_EQ(Tool({"pack", Name("file.ovl"), Name("a.png"), Name("b.jpg")}).status, 0);
  std::ifstream in(Path("file.ovl"), std::ios::binary);
  std::string file_bytes{std::istreambuf_iterator<char>(in), {}};

  // After -- a word is no longer an option, and the lone - still stands for standard output.
  Outcome piped = Tool({"pack", "--", "-", Name("a.png"), Name("b.jpg")});
  ASSERT_EQ(piped.status, 0) << piped.err;
  // EXPECT_TRUE rather than EXPECT_EQ, so that a difference prints the size and not some 129,000
  // bytes of binary data.
  EXPECT_TRUE(piped.out == file_bytes) << "standard output holds " << piped.out.size() << " bytes";
  // With the picture file on standard output, the report that otherwise goes there has to go to
  // standard error. The total below is two records: 2 * 64,768 = 129,536.
  EXPECT_NE(piped.err.find("picture 2: " + Name("b.jpg") + " (64x40, "), std::string::npos) << piped.err;
  EXPECT_NE(piped.err.find("wrote standard output: 2 pictures, 129,536 bytes"), std::string::npos) << piped.err;
  // A relative path, so this looks in the working directory, where a tool that took - for a file
  // name would have made the file.
  EXPECT_FALSE(std::filesystem::exists("-"));

  std::ostream closed(nullptr);  // a stream that fails every write
  std::ostringstream err;
  EXPECT_EQ(ovl::RunOvlTool({"pack", "-", Name("a.png")}, closed, err), ovl::kExitFailure);
  EXPECT_NE(err.str().find("cannot write standard output"), std::string::npos) << err.str();
}

TEST_F(OvlToolTest, ListAndUnpackReadStandardInputFromAPipeOrAFile) {
  ovl::WriteRgbPng(Path("a.png"), tools_test::Gradient(64, 40));
  ovl::WriteRgbPng(Path("b.png"), tools_test::Gradient(40, 64));
  ASSERT_EQ(Tool({"pack", Name("two.ovl"), Name("a.png"), Name("b.png")}).status, 0);
  std::ifstream in(Path("two.ovl"), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The tail makes a short last record of 100 bytes, less than a palette. The piped runs get these
  // bytes directly, and tail.ovl holds the same for the run with a redirected file.
  bytes += std::string(100, '\x07');
  WriteBytes("tail.ovl", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::string summary = "standard input: 2 pictures of 64,768 bytes and a short last record\n";
  const std::string tail = "short last record: 100 bytes, less than a palette (768 bytes)\n";

  // From a pipe the size is known only at the end, and the summary follows the table.
  tools_test::ChildOutcome piped = tools_test::RunToolInChild({"list", "-"}, {.stdin_pipe = bytes}, Path(""));
  ASSERT_EQ(piped.status, 0) << piped.err;
  // The table's heading comes first here, where a named file has its summary.
  EXPECT_EQ(piped.out.rfind("picture  entries used", 0), 0u) << piped.out;
  // The second picture's row, recognised by its number after a line break and the padding of the
  // first column.
  std::size_t second = piped.out.find("\n      2  ");
  ASSERT_NE(second, std::string::npos) << piped.out;
  EXPECT_GT(piped.out.find(summary + tail), second) << piped.out;

  // From a file the summary comes first, as for a named file.
  tools_test::ChildOutcome redirected =
      tools_test::RunToolInChild({"list", "-"}, {.stdin_file = Name("tail.ovl")}, Path(""));
  ASSERT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_EQ(redirected.out.rfind(summary, 0), 0u) << redirected.out;
  Outcome named = Tool({"list", Name("tail.ovl")});
  // Compares from the first line break on, because the first lines differ in how they name the
  // input: standard input or the path.
  EXPECT_EQ(redirected.out.substr(redirected.out.find('\n')), named.out.substr(named.out.find('\n')));

  tools_test::ChildOutcome unpacked =
      tools_test::RunToolInChild({"unpack", "-", Name("out")}, {.stdin_pipe = bytes}, Path(""));
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_NE(unpacked.err.find("standard input: the short last record (100 bytes)"), std::string::npos) << unpacked.err;
  // Unpacking the file by name gives the reference: the pictures from the pipe must have the same
  // names and the same pixels.
  ASSERT_EQ(Tool({"unpack", Name("two.ovl"), Name("direct")}).status, 0);
  for (const char* name : {"picture-01.png", "picture-02.png"})
    EXPECT_EQ(ovl::ReadPng(Path("out") / name).pixels, ovl::ReadPng(Path("direct") / name).pixels) << name;
  EXPECT_FALSE(std::filesystem::exists(Path("out/picture-03.png")));

  tools_test::ChildOutcome empty = tools_test::RunToolInChild({"list", "-"}, {.stdin_pipe = ""}, Path(""));
  // Input without a single byte is a failure, not a picture file with no pictures in it.
  EXPECT_EQ(empty.status, ovl::kExitFailure);
  EXPECT_NE(empty.err.find("tobix-ovl: standard input is empty"), std::string::npos) << empty.err;
}

TEST_F(OvlToolTest, InputsThatAreNotRegularFilesAreRefusedWithoutReadingThem) {
  // Each run is in a child with little memory and a time limit, so that
  // reading /dev/zero or waiting for a writer on the named pipe fails the
  // test instead of taking the machine.
  std::filesystem::create_directory(Path("folder"));
  // Nobody ever opens this pipe for writing, so a plain open for reading would block until the
  // child's time limit.
  ASSERT_EQ(::mkfifo(Name("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path, says;
  };
  for (const Case& c : std::vector<Case>{
           {Name("folder"), "is a directory, not a picture file"},
           {"/dev/zero", "is a character device, not a picture file"},
           {Name("fifo"), "is a named pipe, not a picture file (a pipe can be read as standard input, -)"}}) {
    // Both commands that read a picture file must refuse each path in the same words.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", c.path}, std::vector<std::string>{"unpack", c.path, Name("out")}}) {
      tools_test::ChildOutcome run =
          tools_test::RunToolInChild(args, {.memory_limit = 256u << 20, .seconds = 20}, Path(""));
      EXPECT_EQ(run.status, ovl::kExitFailure) << args[0] << " " << c.path;
      // The whole of standard error is compared, so nothing may be printed besides this one line.
      EXPECT_EQ(run.err, "tobix-ovl: '" + c.path + "' " + c.says + "\n") << args[0];
      EXPECT_TRUE(run.out.empty()) << run.out;
      // The input has to be checked before the output directory is made.
      EXPECT_FALSE(std::filesystem::exists(Path("out"))) << "unpack made its directory for " << c.path;
    }
  }
}

// A record at `index` of a file, written in place.
void WriteRecordAt(const std::filesystem::path& path, std::uint64_t index, const ovl::Picture& p) {
  // Opening for both reading and writing keeps the existing contents; for writing alone the file
  // would be cut to nothing, and the records already in place would be lost.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // The offset needs more than 32 bits: record 69,499 starts at 4,501,311,232, past 4 GiB
  // (4,294,967,296).
  file.seekp(static_cast<std::streamoff>(index * ovl::kRecordBytes));
  // The order is that of a record: 768 bytes of palette, then 64,000 of pixels.
  file.write(reinterpret_cast<const char*>(p.palette.data()), ovl::kPaletteBytes);
  file.write(reinterpret_cast<const char*>(p.pixels.data()), ovl::kPixelBytes);
  ASSERT_TRUE(file.good()) << path;
}

TEST_F(OvlToolTest, AFileLargerThanMemoryIsReadARecordAtATime) {
  if (tools_test::kUnderAddressSanitizer) GTEST_SKIP() << "the address space cannot be limited under the sanitizer";
  // A sparse file of 69,500 records (4.5 GB, past 4 GiB) and 1,000 bytes,
  // read by a child allowed 256 MiB of address space. Records 2 to 69,499
  // are zeros; the first and the last say where they are.
  constexpr std::uint64_t kRecords = 69500;
  const std::filesystem::path big = Path("big.ovl");
  // Creates the file empty, since resize_file works only on one that exists. Growing it then fills
  // it with zeros without writing them out.
  std::ofstream(big).close();
  std::filesystem::resize_file(big, kRecords * ovl::kRecordBytes + 1000);
  ovl::Picture first, last;
  // Entry i gets red i % 64 and blue 63 minus that, so entry 6 is 6 0 57. The pixels use only
  // entries 0 to 6, which is why the listing below shows 7 entries and 7 colours, from 0 0 63 to 6
  // 0 57.
  for (int i = 0; i < 256; ++i) {
    first.palette[3 * i] = static_cast<uint8_t>(i % 64);
    first.palette[3 * i + 2] = static_cast<uint8_t>(63 - i % 64);
  }
  for (int y = 0; y < ovl::kPictureHeight; ++y)
    for (int x = 0; x < ovl::kPictureWidth; ++x)
      first.pixels[y * ovl::kPictureWidth + x] = static_cast<uint8_t>((x + y) % 7);
  // Bytes 600 to 602 are the three levels of entry 200 (200 * 3 = 600), the one index that all
  // pixels of the last picture have.
  last.palette[600] = 10, last.palette[601] = 20, last.palette[602] = 30;
  std::fill(last.pixels.begin(), last.pixels.end(), 200);
  WriteRecordAt(big, 0, first);
  WriteRecordAt(big, kRecords - 1, last);
  const tools_test::ChildOptions limited{.memory_limit = 256u << 20};

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", big.string()}, std::vector<std::string>{"list", "-"}}) {
    tools_test::ChildOptions options = limited;
    // Standard input is the file itself, not a pipe, so its size can be found and the summary
    // comes first here as well.
    if (args[1] == "-") options.stdin_file = big.string();
    tools_test::ChildOutcome list = tools_test::RunToolInChild(args, options, Path(""));
    ASSERT_EQ(list.status, 0) << args[1] << ": " << list.err;
    EXPECT_EQ(list.out.rfind((args[1] == "-" ? "standard input" : args[1]) +
                                 ": 69500 pictures of 64,768 bytes and a short last record\n"
                                 "picture  entries used  colours  darkest   brightest\n"
                                 "      1             7        7   0  0 63   6  0 57\n"
                                 "      2             1        1   0  0  0   0  0  0\n",
                             0),
              0u)
        << list.out.substr(0, 400);
    const std::string end =
        "  69500             1        1  10 20 30  10 20 30\n"
        "short last record: 1,000 bytes, a palette and 232 of 64,000 pixel bytes\n";
    // Guards the subtraction below, which would wrap round to a huge offset if the output were
    // shorter than the expected end.
    ASSERT_GE(list.out.size(), end.size());
    EXPECT_EQ(list.out.substr(list.out.size() - end.size()), end);
    // One line each for the summary, the heading and the short record, and 69,500 for the
    // pictures.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 69503);
  }

  // Unpacking stops at the third picture, where a directory has its name:
  // the first two are written by then, so the file was not read whole first.
  std::filesystem::create_directories(Path("out/picture-00003.png"));
  // With 69,500 pictures the numbers in the file names have five digits, where the small files
  // above have two.
  tools_test::ChildOutcome unpack =
      tools_test::RunToolInChild({"unpack", big.string(), Name("out")}, limited, Path(""));
  EXPECT_EQ(unpack.status, ovl::kExitFailure) << unpack.err;
  EXPECT_NE(unpack.err.find("cannot write '" + Name("out/picture-00003.png") + "'"), std::string::npos) << unpack.err;
  ovl::RgbImage one = ovl::ReadPng(Path("out/picture-00001.png"));
  ASSERT_EQ(one.width, ovl::kPictureWidth);
  for (int y = 0; y < ovl::kPictureHeight; ++y)
    for (int x = 0; x < ovl::kPictureWidth; ++x) {
      // The same formula that filled first.pixels. The entry has red i and blue 63 - i, and
      // ScreenColour turns these levels into the colour the PNG must hold.
      uint8_t i = static_cast<uint8_t>((x + y) % 7);
      ASSERT_EQ(one.At(x, y), ovl::ScreenColour({i, 0, static_cast<uint8_t>(63 - i)})) << x << "," << y;
    }
  // The second record is all zeros: index 0 at each pixel, and a black entry 0.
  EXPECT_EQ(ovl::ReadPng(Path("out/picture-00002.png")).At(160, 100), (Rgb8{0, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists(Path("out/picture-00004.png")));
}

TEST_F(OvlToolTest, PackReadsJpegPhotographsAsItReadsPng) {
  // The same photograph-like image as PNG and as JPEG (named .png, for the
  // content decides) packs to nearly the same picture.
  ovl::RgbImage photo = tools_test::Gradient(640, 400);
  ovl::WriteRgbPng(Path("photo.png"), photo);
  tools_test::WriteTestJpeg(Path("photo-jpeg.png"), 640, 400, tools_test::RgbBytes(photo));
  Outcome pack = Tool({"pack", Name("show.ovl"), Name("photo-jpeg.png"), Name("photo.png")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  // Here the picture file has a name, so the report goes to standard output. The size in it is the
  // image's own, not the 320x200 of the picture.
  EXPECT_NE(pack.out.find("picture 1: " + Name("photo-jpeg.png") + " (640x400, 256 colours)"), std::string::npos)
      << pack.out;
  EXPECT_EQ(std::filesystem::file_size(Path("show.ovl")), 2 * ovl::kRecordBytes);
  Outcome unpack = Tool({"unpack", Name("show.ovl"), Name("out")});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  ovl::RgbImage from_jpeg = ovl::ReadPng(Path("out/picture-01.png"));
  ovl::RgbImage expected = ovl::ScaleImage(photo, 320, 200);
  double error = 0;
  for (std::size_t i = 0; i < from_jpeg.pixels.size(); ++i)
    error += std::abs(from_jpeg.pixels[i].r - expected.pixels[i].r) +
             std::abs(from_jpeg.pixels[i].g - expected.pixels[i].g) +
             std::abs(from_jpeg.pixels[i].b - expected.pixels[i].b);
  // The same limit as for the PNG in the pack and unpack test, so the loss from JPEG has to fit
  // within it as well.
  EXPECT_LT(error / (3.0 * from_jpeg.pixels.size()), 5.0);
}

// The whole file as bytes. A file that cannot be opened reads as an empty string, with no error.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(OvlToolTest, WritingNeverFollowsAPlantedLinkNorRemovesTheUsersFiles) {
  ovl::WriteRgbPng(Path("a.png"), tools_test::Gradient(32, 20));
  ovl::WritePictureFile(Path("good.ovl"), {ovl::QuantiseImage(tools_test::Gradient())});
  // Made beforehand, because one case plants its link inside it before unpack runs.
  std::filesystem::create_directory(Path("out"));
  // What is planted where, and the command that writes beside it: a link
  // where an older tool put its temporary file, a user's own file of that
  // name, a link at the target itself, a link at a picture unpack writes.
  struct Case {
    std::string name;
    std::string planted;
    bool link;  // a symbolic link to precious.txt, or a file of the user's
    std::vector<std::string> args;
    std::string written;  // the file the command must make as its own
  };
  const std::vector<Case> cases = {
      {"link at pack's old temporary", "out.ovl.partial", true, {"pack", Name("out.ovl"), Name("a.png")}, "out.ovl"},
      {"user's file of that name", "notes.ovl.partial", false, {"pack", Name("notes.ovl"), Name("a.png")}, "notes.ovl"},
      {"link at the picture file", "linked.ovl", true, {"pack", Name("linked.ovl"), Name("a.png")}, "linked.ovl"},
      {"link at an unpacked picture",
       "out/picture-01.png",
       true,
       {"unpack", Name("good.ovl"), Name("out")},
       "out/picture-01.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, so that damage done in one does not show up as a failure of
    // the next.
    WriteBytes("precious.txt", {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's', '\n'});
    // Takes away whatever has the name, for create_symlink fails if it is taken. remove acts on a
    // link itself and not on what it points to.
    std::filesystem::remove(Path(c.planted));
    if (c.link) std::filesystem::create_symlink(Path("precious.txt"), Path(c.planted));
    else WriteBytes(c.planted, {'m', 'i', 'n', 'e'});
    Outcome run = Tool(c.args);
    EXPECT_EQ(run.status, ovl::kExitOk) << run.err;
    EXPECT_EQ(Contents(Path("precious.txt")), "precious\n");
    // symlink_status looks at the entry itself. status would follow a link left in place and
    // report the regular file behind it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(c.written))));
    // Where the planted name is the output itself, it has to be replaced. Elsewhere it must
    // outlive the command as it was: a link still a link, a file still a file with its own text.
    if (c.planted != c.written) {
      EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(Path(c.planted))), c.link);
      if (!c.link) {
        EXPECT_EQ(Contents(Path(c.planted)), "mine");
      }
    }
  }
  // No temporary file is left behind, and a new file gets the usual modes.
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  // The mask can be read only by setting it, so a stand-by value goes in and the old one is put
  // back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat status;
  ASSERT_EQ(::stat(Name("out.ovl").c_str(), &status), 0);
  // With the common mask 022 this is 0644. A file made by mkstemp starts as 0600 and would fail
  // here unless its mode were widened.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OvlToolTest, AnImageFromAPipeIsReadWhole) {
  ovl::RgbImage image = tools_test::Gradient(64, 40);
  ovl::WriteRgbPng(Path("a.png"), image);
  tools_test::WriteTestJpeg(Path("b.jpg"), 64, 40, tools_test::RgbBytes(image));
  ASSERT_EQ(Tool({"pack", Name("from-files.ovl"), Name("a.png"), Name("b.jpg")}).status, ovl::kExitOk);
  // As bash's <(cat a.png) gives it: /dev/fd/N, the read end of a pipe.
  std::vector<int> readers;
  // The writing needs threads of its own: a pipe holds a limited amount, and a write of more than
  // that waits until the tool, started further down, begins to read.
  std::vector<std::thread> writers;
  std::vector<std::string> args = {"pack", Name("from-pipes.ovl")};
  for (const char* name : {"a.png", "b.jpg"}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    readers.push_back(ends[0]);
    args.push_back("/dev/fd/" + std::to_string(ends[0]));
    // The bytes and the descriptor are copied into the thread, since name and ends are gone when
    // the loop moves on. Closing the write end when done is what lets the reader see the end of
    // the image; otherwise it would wait for more.
    writers.emplace_back([bytes = Contents(Path(name)), fd = ends[1]] {
      for (std::size_t done = 0; done < bytes.size();) {
        // write may take only part of what it is given, so the loop goes on from where the last
        // call stopped.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  Outcome run = Tool(args);
  // The read ends are closed only after the writers have finished: writing to a pipe that has no
  // reader raises SIGPIPE, which by default ends the process.
  for (std::thread& writer : writers) writer.join();
  for (int fd : readers) ::close(fd);
  EXPECT_EQ(run.status, ovl::kExitOk) << run.err;
  EXPECT_NE(run.out.find("(64x40, "), std::string::npos) << run.out;
  // Byte for byte the same file as from the named images, so reading from a pipe loses nothing at
  // either end.
  EXPECT_EQ(Contents(Path("from-pipes.ovl")), Contents(Path("from-files.ovl")));
}

TEST_F(OvlToolTest, ALargeJpegIsDecodedSmallerAndReportedAtItsOwnSize) {
  // 2000x1300: decoded at half its size, 1000x650, the least that keeps
  // twice the picture's 320x200, and reported at its own size.
  const ovl::RgbImage large = tools_test::Gradient(2000, 1300);
  tools_test::WriteTestJpeg(Path("large.jpg"), large.width, large.height, tools_test::RgbBytes(large), {.quality = 80});
  int width = 0, height = 0;
  // The two pointers receive the size of the image in the file, while the returned image has the
  // size it was decoded at. A quarter would be 500x325, below the 640x400 that is twice the
  // picture.
  ovl::RgbImage read = ovl::ReadImage(Path("large.jpg"), &width, &height);
  EXPECT_EQ(width, 2000);
  EXPECT_EQ(height, 1300);
  EXPECT_EQ(read.width, 1000);
  EXPECT_EQ(read.height, 650);
  Outcome run = Tool({"pack", Name("large.ovl"), Name("large.jpg")});
  EXPECT_EQ(run.status, ovl::kExitOk) << run.err;
  EXPECT_NE(run.out.find("(2000x1300, "), std::string::npos) << run.out;
}

TEST_F(OvlToolTest, RunningOutOfMemorySaysSoInOneClearLine) {
  if (tools_test::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator ignores the memory limit";
  // 8192x8192 black pixels: a small file that needs 192 MB to hold.
  {
    // Written with libpng's row interface, so that the test itself never holds the full image.
    std::FILE* file = std::fopen(Name("huge.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 8192, 8192, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One black row of 24,576 bytes, handed over 8,192 times.
    std::vector<png_byte> row(8192 * 3, 0);
    for (int y = 0; y < 8192; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  // The pixels take 8192 * 8192 * 3 = 201,326,592 bytes, and the child may have 128 MiB
  // (134,217,728), so holding the image must fail.
  tools_test::ChildOutcome run = tools_test::RunToolInChild({"pack", Name("huge.ovl"), Name("huge.png")},
                                                            {.memory_limit = 128u << 20, .seconds = 60}, Path(""));
  EXPECT_EQ(run.status, ovl::kExitFailure);
  // An exact match: the message names the image that did not fit, and nothing else is printed.
  EXPECT_EQ(run.err, "tobix-ovl: '" + Name("huge.png") + "': " + ovl::kOutOfMemory + "\n");
  EXPECT_FALSE(std::filesystem::exists(Path("huge.ovl")));
}

}  // namespace
