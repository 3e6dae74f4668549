/*
 * Checks the pixel buffer against the image's size, has libpng encode it into a process-specific
 * part file and moves that onto the target path, deleting the part file and reporting through fail
 * when the write or the rename goes wrong.
 */
#include "pc/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace pc {

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write '" + path + "': " + why;
    return false;
  };
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3)
    return fail("the image is empty");

  const std::string part = path + ".part." + std::to_string(::getpid());
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, part.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    std::string why = png.message;
    png_image_free(&png);
    std::remove(part.c_str());
    return fail(why);
  }
  png_image_free(&png);
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    // Read before std::remove, which may set errno itself and hide why the rename failed.
    std::string why = std::strerror(errno);
    std::remove(part.c_str());
    return fail(why);
  }
  return true;
}

}  // namespace pc
