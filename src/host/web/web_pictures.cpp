/*
 * Judges a file as a stream: Feed keeps only the first eight bytes, a running total and one flag,
 * and Verdict weighs them in a fixed order. The exported functions share a single check, so begin
 * must come before the pieces of each new file, and two files cannot be checked at once.
 */
#include "host/web/web_pictures.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pc {

void PictureFileCheck::Feed(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (total_ + i < sizeof head_) head_[total_ + i] = bytes[i];
    // The place in a record comes from the running total, so a record may straddle pieces. Byte
    // 768 is a pixel and may exceed 63; byte 64768 opens the next palette.
    if ((total_ + i) % kRecordBytes < kPaletteBytes && bytes[i] > 63) not_palette_ = true;
  }
  total_ += count;
}

PictureFileVerdict PictureFileCheck::Verdict() const {
  if (total_ > kMaxOwnPictureFileBytes) return PictureFileVerdict::TooLarge;
  if (total_ == 0) return PictureFileVerdict::Empty;
  const std::string_view head(reinterpret_cast<const char*>(head_), std::min<uint64_t>(total_, sizeof head_));
  // Tested before the palette flag, which these signatures also set: each begins with a byte above
  // 63.
  if (head.starts_with("\x89PNG") || head.starts_with("\xFF\xD8\xFF") || head.starts_with("GIF8"))
    return PictureFileVerdict::Image;
  if (total_ % kRecordBytes != 0) return PictureFileVerdict::PartRecord;
  if (not_palette_) return PictureFileVerdict::NotPalette;
  return PictureFileVerdict::Pictures;
}

}  // namespace pc

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's check of a learner's file: begin, the pieces in order, the verdict.
namespace {
pc::PictureFileCheck ActiveCheck;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void tobix_pictures_check_begin() { ActiveCheck = {}; }

EMSCRIPTEN_KEEPALIVE void tobix_pictures_check_feed(const uint8_t* bytes, int count) {
  if (count > 0) ActiveCheck.Feed(bytes, static_cast<size_t>(count));
}

EMSCRIPTEN_KEEPALIVE int tobix_pictures_check_verdict() { return static_cast<int>(ActiveCheck.Verdict()); }

EMSCRIPTEN_KEEPALIVE double tobix_pictures_check_count() { return static_cast<double>(ActiveCheck.Pictures()); }

EMSCRIPTEN_KEEPALIVE double tobix_pictures_max_bytes() { return static_cast<double>(pc::kMaxOwnPictureFileBytes); }

}  // extern "C"
#endif
