// Images in, whatever their kind: told apart by their first bytes, not by
// the name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ovl/image.h"

namespace ovl {

enum class ImageKind { kPng, kJpeg };

// The kind of the image in `path`, if it starts as a PNG or JPEG image
// does; nothing when it does not or cannot be read.
std::optional<ImageKind> DetectImageKind(const std::filesystem::path& path);

// A PNG or JPEG image (see ReadPng and ReadJpeg). Throws Error naming the
// file: cannot open, neither kind of image, damaged, too large.
// The file is opened once: a pipe (bash's <(...)) is copied aside first,
// so that telling its kind loses none of it. *stored_width and
// *stored_height, when given, are the image's own size (a large JPEG is
// decoded smaller).
RgbImage ReadImage(const std::filesystem::path& path, int* stored_width = nullptr, int* stored_height = nullptr);

}  // namespace ovl
