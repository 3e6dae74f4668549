/*
 * Tells PNG from JPEG by the leading bytes and passes the open stream to the matching decoder.
 * Finding the kind uses up bytes, so the stream has to be rewound before decoding, and input that
 * cannot be rewound is copied to a temporary file first. Reading reports failure by throwing
 * Error, while detection alone returns nothing.
 */
#include "ovl/image_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "ovl/jpeg_files.h"
#include "ovl/picture_file.h"
#include "ovl/png_files.h"
#include "ovl/files.h"

namespace ovl {

namespace {

// Leaves the stream past the bytes it read; a caller that goes on to decode must rewind.
std::optional<ImageKind> KindOf(std::FILE* file) {
  unsigned char start[8] = {};
  std::size_t got = std::fread(start, 1, sizeof start, file);
  constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got == sizeof kPng && std::memcmp(start, kPng, sizeof kPng) == 0) return ImageKind::kPng;
  // The start-of-image marker, then the next marker.
  if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) return ImageKind::kJpeg;
  return std::nullopt;
}

}  // namespace

std::optional<ImageKind> DetectImageKind(const std::filesystem::path& path) {
  std::error_code ec;
  // Stops before opening a pipe, whose bytes would be lost to a later reader.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  return KindOf(file.get());
}

RgbImage ReadImage(const std::filesystem::path& path, int* stored_width, int* stored_height) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(Quoted(path) + " is a directory, not an image");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open " + Quoted(path) + ": " + std::strerror(errno));
  struct stat status;
  if (::fstat(::fileno(file.get()), &status) == 0 && !S_ISREG(status.st_mode)) {
    // A pipe or a device cannot be read twice: its bytes go to an unnamed
    // temporary file, which is read as the image.
    File copy(std::tmpfile());
    if (!copy) throw Error("cannot read " + Quoted(path) + ": no temporary file: " + std::strerror(errno));
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
      if (std::fwrite(buffer, 1, n, copy.get()) != n)
        throw Error("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    // A zero from fread means the end or an error, and ferror tells which. The flush brings out
    // write errors still held in the buffer.
    if (std::ferror(file.get()) || std::fflush(copy.get()) != 0)
      throw Error("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    // Closes the original stream; from here on the copy is the image.
    file = std::move(copy);
  }
  std::rewind(file.get());
  std::optional<ImageKind> kind = KindOf(file.get());
  std::rewind(file.get());
  if (kind == ImageKind::kPng) {
    RgbImage image = ReadPng(file.get(), path);
    // A PNG's stored size is taken from the decoded image, while ReadJpeg fills in its own.
    if (stored_width) *stored_width = image.width;
    if (stored_height) *stored_height = image.height;
    return image;
  }
  if (kind == ImageKind::kJpeg) return ReadJpeg(file.get(), path, stored_width, stored_height);
  throw Error(Quoted(path) + " is neither a PNG nor a JPEG image");
}

}  // namespace ovl
