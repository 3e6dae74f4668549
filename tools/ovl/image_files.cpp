#include "ovl/image_files.h"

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
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  return KindOf(file.get());
}

RgbImage ReadImage(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(Quoted(path) + " is a directory, not an image");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open " + Quoted(path) + ": " + std::strerror(errno));
  std::optional<ImageKind> kind = KindOf(file.get());
  file.reset();
  if (kind == ImageKind::kPng) return ReadPng(path);
  if (kind == ImageKind::kJpeg) return ReadJpeg(path);
  throw Error(Quoted(path) + " is neither a PNG nor a JPEG image");
}

}  // namespace ovl
