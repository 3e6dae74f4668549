// Helpers for the tools' tests: a scratch directory per test, images made
// to order, picture files read whole, and the tool run in a child process.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

#include "ovl/image.h"
#include "ovl/ovl_tool.h"
#include "ovl/picture_file.h"

namespace tools_test {

// A fresh directory for the running test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests have names like Suite/0
    dir_ = std::filesystem::temp_directory_path() / ("tobix-tools-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  std::string Name(const std::string& name) const { return Path(name).string(); }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path dir_;
};

// A smooth picture-sized image with far more than 256 colours: red across,
// green down, blue along the diagonal.
inline ovl::RgbImage Gradient(int width = 320, int height = 200) {
  ovl::RgbImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.At(x, y) = {static_cast<uint8_t>(x * 255 / (width - 1)), static_cast<uint8_t>(y * 255 / (height - 1)),
                        static_cast<uint8_t>((x + y) * 255 / (width + height - 2))};
  return image;
}

// The address sanitizer reserves terabytes of address space, so a limit on
// it cannot be set there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// A picture file's records and the size of what follows them.
struct WholeFile {
  std::vector<ovl::Picture> pictures;
  std::uint64_t short_tail = 0;
};

inline WholeFile ReadWholeFile(const std::string& name) {
  ovl::PictureReader reader(name);
  WholeFile file;
  ovl::Picture p;
  while (reader.Next(p)) file.pictures.push_back(p);
  file.short_tail = reader.ShortTailBytes();
  return file;
}

struct ChildOptions {
  std::string stdin_file{};                 // standard input from this file,
  std::optional<std::string> stdin_pipe{};  // or these bytes through a pipe
  std::uint64_t memory_limit = 0;           // of address space, in bytes; none under the sanitizer
  unsigned seconds = 120;                   // then the child is killed
};

struct ChildOutcome {
  int status;  // the exit status, or 128 + the signal that ended the child
  std::string out, err;
};

// Runs tobix-ovl's entry point in a forked child, so that a memory limit,
// a hang or a replaced standard input touch only the child. Its output
// goes through files in `scratch`.
inline ChildOutcome RunToolInChild(const std::vector<std::string>& args, const ChildOptions& options,
                                   const std::filesystem::path& scratch) {
  const std::filesystem::path out_file = scratch / "child-out", err_file = scratch / "child-err";
  int pipe_ends[2] = {-1, -1};
  if (options.stdin_pipe && ::pipe(pipe_ends) != 0) return {-1, "", "pipe failed"};
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(options.seconds);
    if (options.memory_limit != 0 && !kUnderAddressSanitizer) {
      rlimit limit{options.memory_limit, options.memory_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(101);
    }
    if (options.stdin_pipe) {
      ::dup2(pipe_ends[0], STDIN_FILENO);
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
    } else if (!options.stdin_file.empty()) {
      int fd = ::open(options.stdin_file.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) ::_exit(102);
      ::close(fd);
    }
    int status;
    {
      std::ofstream out(out_file, std::ios::binary), err(err_file, std::ios::binary);
      status = ovl::RunOvlTool(args, out, err);
    }
    ::_exit(status);
  }
  if (options.stdin_pipe) {
    ::close(pipe_ends[0]);
    // The child may refuse its input without reading it.
    // clang-format off
    struct sigaction ignore {}, before {};
    // clang-format on
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    const std::string& bytes = *options.stdin_pipe;
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::write(pipe_ends[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(pipe_ends[1]);
    ::sigaction(SIGPIPE, &before, nullptr);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return {status, slurp(out_file), slurp(err_file)};
}

struct JpegOptions {
  J_COLOR_SPACE input = JCS_RGB;       // what `data` holds: RGB, grey or CMYK
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's colour space; unknown: libjpeg's default
  bool progressive = false;
  int quality = 95;
  int orientation = 0;  // an Exif orientation to write, 1..8; 0: none
  bool big_endian_exif = true;
};

// A JPEG written by libjpeg itself, `data` holding width * height pixels.
inline void WriteTestJpeg(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& data,
                          const JpegOptions& options = {}) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);  // errors end the test program, which suits a test
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.in_color_space = options.input;
  info.input_components = options.input == JCS_GRAYSCALE ? 1 : options.input == JCS_CMYK ? 4 : 3;
  jpeg_set_defaults(&info);
  if (options.stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, options.stored);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (options.orientation != 0) {
    // An Exif block with one entry in its first directory: the orientation.
    const bool be = options.big_endian_exif;
    auto u16 = [be](unsigned v) {
      return be ? std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)} : std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
    };
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    auto add = [&exif](const std::vector<uint8_t>& b) { exif.insert(exif.end(), b.begin(), b.end()); };
    add(be ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'});
    add(u16(42));
    add(u16(be ? 0 : 8)), add(u16(be ? 8 : 0));  // first directory at 8
    add(u16(1));                                 // one entry
    add(u16(0x0112)), add(u16(3));               // orientation, a short
    add(u16(be ? 0 : 1)), add(u16(be ? 1 : 0));  // one of them
    add(u16(static_cast<unsigned>(options.orientation))), add(u16(0));
    add(u16(0)), add(u16(0));  // no next directory
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  const std::size_t row_bytes = data.size() / static_cast<std::size_t>(height);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(data.data() + info.next_scanline * row_bytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

inline std::vector<uint8_t> RgbBytes(const ovl::RgbImage& image) {
  std::vector<uint8_t> bytes;
  for (const ovl::Rgb8& p : image.pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b});
  return bytes;
}

}  // namespace tools_test
