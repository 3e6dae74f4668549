/*
 * Moves images between PNG files and memory through libpng's simplified API. Reading checks the
 * signature, then the header, and only then allocates pixels, so a wrong type or an excessive size
 * is refused early. Both writers just describe their pixels in a png_image and pass it to one
 * shared helper, which commits the file after libpng reports success.
 */
#include "ovl/png_files.h"
#include "ovl/files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace ovl {

namespace {

// png_image owns libpng's state until png_image_free.
struct ImageGuard {
  png_image image;
  ImageGuard() {
    // The simplified API wants a zeroed structure with its version set before the first call. The
    // null state pointer also lets the destructor run when nothing was begun.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~ImageGuard() { png_image_free(&image); }
};

// Writes an image described by `image` to `path`, or throws. The file is
// made afresh and renamed into place, so a link planted at `path` is
// replaced, never written through.
void WritePng(const std::filesystem::path& path, png_image& image, const void* buffer, const void* colormap) {
  ReplacingFile file(path);
  bool written = png_image_write_to_stdio(&image, file.get(), 0, buffer, 0, colormap) != 0;
  std::string message = image.message;
  png_image_free(&image);
  // Throwing here skips Commit, so a half-written image is not put in place.
  if (!written) throw Error("cannot write " + Quoted(path) + ": " + message);
  file.Commit();
}

}  // namespace

RgbImage ReadPng(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(Quoted(path) + " is a directory, not a PNG image");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open " + Quoted(path) + ": " + std::strerror(errno));
  return ReadPng(file.get(), path);
}

RgbImage ReadPng(std::FILE* file, const std::filesystem::path& path) {
  uint8_t signature[8] = {};
  std::size_t got = std::fread(signature, 1, sizeof signature, file);
  if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0)
    throw Error(Quoted(path) + " is not a PNG image");
  // libpng reads the signature itself, so the stream goes back to its start and must be seekable.
  std::rewind(file);

  ImageGuard guard;
  png_image& image = guard.image;
  if (!png_image_begin_read_from_stdio(&image, file))
    throw Error(Quoted(path) + " is a damaged PNG image: " + image.message);
  // Widened before multiplying: 65536x65536 would wrap to 0 in 32 bits and pass the limit.
  if (image.width == 0 || image.height == 0 ||
      static_cast<std::uint64_t>(image.width) * image.height > kLargestImagePixels)
    throw Error(Quoted(path) + " is too large: " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels, more than 64 megapixels");

  // Set after the header is read, because that call fills in the file's own format.
  image.format = PNG_FORMAT_RGB;
  RgbImage out(static_cast<int>(image.width), static_cast<int>(image.height));
  // A row stride of 0 below means tightly packed rows, which holds only while a pixel is three
  // bytes.
  static_assert(sizeof(Rgb8) == 3);
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, out.pixels.data(), 0, nullptr))
    throw Error(Quoted(path) + " is a damaged PNG image: " + image.message);
  return out;
}

void WritePicturePng(const std::filesystem::path& path, const Picture& picture) {
  uint8_t colormap[kPaletteBytes];
  for (std::size_t i = 0; i < kPaletteBytes; ++i) colormap[i] = ScreenValue(picture.palette[i]);
  ImageGuard guard;
  png_image& image = guard.image;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  WritePng(path, image, picture.pixels.data(), colormap);
}

void WriteRgbPng(const std::filesystem::path& path, const RgbImage& rgb) {
  ImageGuard guard;
  png_image& image = guard.image;
  image.width = static_cast<png_uint_32>(rgb.width);
  image.height = static_cast<png_uint_32>(rgb.height);
  image.format = PNG_FORMAT_RGB;
  WritePng(path, image, rgb.pixels.data(), nullptr);
}

}  // namespace ovl
