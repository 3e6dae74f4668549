#include "ovl/picture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ovl {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appended piece by piece: GCC 12 takes "'" + std::string&& for an
// overlapping copy at -O2 (-Wrestrict, a false positive).
std::string Quoted(const std::filesystem::path& path) { return std::string("'").append(path.string()).append("'"); }

}  // namespace

std::string GroupedNumber(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

PictureFile ReadPictureFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(Quoted(path) + " is a directory, not a picture file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot open " + Quoted(path) + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw Error("cannot read " + Quoted(path) + ": " + std::strerror(errno));

  if (bytes.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
    throw Error(Quoted(path) + " is a PNG image, not a picture file");
  if (bytes.empty()) throw Error(Quoted(path) + " is empty: a picture file holds at least one picture");
  if (bytes.size() < kRecordBytes)
    throw Error(Quoted(path) + " is not a picture file: " + GroupedNumber(bytes.size()) + " bytes, less than one " +
                GroupedNumber(kRecordBytes) + "-byte picture");

  PictureFile file;
  std::size_t whole = bytes.size() / kRecordBytes;
  file.pictures.resize(whole);
  for (std::size_t n = 0; n < whole; ++n) {
    auto record = bytes.begin() + static_cast<std::ptrdiff_t>(n * kRecordBytes);
    std::copy_n(record, kPaletteBytes, file.pictures[n].palette.begin());
    std::copy_n(record + kPaletteBytes, kPixelBytes, file.pictures[n].pixels.begin());
  }
  file.short_tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole * kRecordBytes), bytes.end());
  return file;
}

void WritePictureFile(const std::filesystem::path& path, const std::vector<Picture>& pictures) {
  for (const Picture& picture : pictures)
    if (picture.pixels.size() != kPixelBytes) throw Error("internal error: a picture without 64,000 pixels");
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    throw Error("cannot write " + Quoted(path) + ": not a regular file");

  // Written beside the target and renamed over it once complete, so that a
  // failure leaves an existing file as it was.
  std::filesystem::path temporary = path;
  temporary += ".partial";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) throw Error("cannot write " + Quoted(path) + ": " + std::strerror(errno));
  for (const Picture& picture : pictures) {
    out.write(reinterpret_cast<const char*>(picture.palette.data()), kPaletteBytes);
    out.write(reinterpret_cast<const char*>(picture.pixels.data()), kPixelBytes);
  }
  out.close();
  int saved = errno;
  if (out) std::filesystem::rename(temporary, path, ec);
  if (!out || ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw Error("cannot write " + Quoted(path) + ": " + (ec ? ec.message() : std::strerror(saved)));
  }
}

}  // namespace ovl
