#include "ovl/jpeg_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "ovl/picture_file.h"
#include "ovl/files.h"

namespace ovl {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: ours keeps the message and jumps back into the step that called
// the library.
struct JpegErrors {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool cut_short;
};

JpegErrors& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

[[noreturn]] void OnError(j_common_ptr info) {
  JpegErrors& errors = ErrorsOf(info);
  info->err->format_message(info, errors.message);
  std::longjmp(errors.jump, 1);
}

// Warnings are about corrupt data the library gets past, and are not
// printed. Coded data that stops early is the exception, whether the file
// ends there or a marker (an end of image, say) follows: the library would
// make up the rest of the picture in grey.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) ErrorsOf(info).cut_short = true;
}

// The most a decoding may ask of libjpeg's memory manager: a progressive
// image keeps every coefficient of the whole image while it is read.
constexpr long kLargestDecoderMemory = 256l * 1024 * 1024;

// The picture is 320x200: an image much larger is decoded at 1/2, 1/4 or
// 1/8 of its size by the library itself (in the DCT, at no extra memory),
// keeping at least twice the picture's size for the area averaging.
unsigned ScaleDenominator(JDIMENSION width, JDIMENSION height) {
  const JDIMENSION small = std::min(width, height), large = std::max(width, height);
  unsigned denominator = 1;
  while (denominator < 8 && small / (denominator * 2) >= 2 * kPictureHeight &&
         large / (denominator * 2) >= 2 * kPictureWidth)
    denominator *= 2;
  return denominator;
}

// The steps that call into libjpeg. An error leaves them by longjmp, so
// they hold nothing that needs destroying; each returns false on an error,
// with the message in the JpegErrors.
bool BeginRead(jpeg_decompress_struct& info, JpegErrors& errors, std::FILE* file) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kLargestDecoderMemory;
  jpeg_stdio_src(&info, file);
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);  // Exif
  jpeg_read_header(&info, TRUE);
  return true;
}

// Decodes into `out`, output_width x output_height pixels. A CMYK image is
// decoded a row at a time into `cmyk_row` (4 bytes a pixel) and converted.
bool Decode(jpeg_decompress_struct& info, JpegErrors& errors, Rgb8* out, JSAMPLE* cmyk_row) {
  if (setjmp(errors.jump)) return false;
  jpeg_start_decompress(&info);
  // Adobe's CMYK files, the usual kind, store each ink inverted: 255 is none.
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    Rgb8* row_out = out + static_cast<std::size_t>(info.output_scanline) * info.output_width;
    JSAMPROW row = cmyk_row != nullptr ? cmyk_row : reinterpret_cast<JSAMPLE*>(row_out);
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk_row == nullptr) continue;
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const JSAMPLE* p = cmyk_row + 4 * x;
      auto none = [&](int i) { return static_cast<unsigned>(inverted ? p[i] : 255 - p[i]); };
      auto channel = [&](int i) { return static_cast<uint8_t>((none(i) * none(3) + 127) / 255); };
      row_out[x] = {channel(0), channel(1), channel(2)};
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

// The Exif orientation, 1..8 (1: upright), from an APP1 marker; 1 when
// there is none or it cannot be read.
int ExifOrientation(jpeg_saved_marker_ptr marker) {
  for (; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 + 8 || std::memcmp(marker->data, "Exif\0\0", 6) != 0)
      continue;
    const JOCTET* tiff = marker->data + 6;
    const std::size_t size = marker->data_length - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
    else continue;
    auto u16 = [&](std::size_t at) -> uint32_t {
      return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) -> uint32_t {
      return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) continue;
    const std::uint64_t ifd = u32(4);
    if (ifd + 2 > size) continue;
    const uint32_t entries = u16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
      const std::uint64_t at = ifd + 2 + 12ull * i;
      if (at + 12 > size) break;
      constexpr uint32_t kOrientationTag = 0x0112, kShort = 3;
      if (u16(at) == kOrientationTag && u16(at + 2) == kShort && u32(at + 4) == 1) {
        uint32_t value = u16(at + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
      }
    }
  }
  return 1;
}

// The image as it is meant to be seen, for an Exif orientation: 2 to 4
// mirror it or turn it half round, 5 to 8 turn it a quarter (swapping
// width and height), 5 and 7 mirrored too.
RgbImage Upright(RgbImage stored, int orientation) {
  if (orientation == 1) return stored;
  const int w = stored.width, h = stored.height;
  const bool turned = orientation >= 5;
  RgbImage shown(turned ? h : w, turned ? w : h);
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
      }
      shown.At(x, y) = stored.At(sx, sy);
    }
  return shown;
}

}  // namespace

RgbImage ReadJpeg(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(Quoted(path) + " is a directory, not a JPEG image");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error("cannot open " + Quoted(path) + ": " + std::strerror(errno));
  return ReadJpeg(file.get(), path);
}

RgbImage ReadJpeg(std::FILE* file, const std::filesystem::path& path, int* stored_width, int* stored_height) {
  unsigned char start[3] = {};
  if (std::fread(start, 1, sizeof start, file) != sizeof start || start[0] != 0xFF || start[1] != 0xD8 ||
      start[2] != 0xFF)
    throw Error(Quoted(path) + " is not a JPEG image");
  std::rewind(file);

  // Zeroed, so that destroying it is safe however far creating it got.
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.emit_message = OnMessage;
  struct Destroyer {
    jpeg_decompress_struct& info;
    ~Destroyer() { jpeg_destroy_decompress(&info); }
  } destroyer{info};
  auto damaged = [&] {
    const int code = errors.manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY) return Error(Quoted(path) + ": " + kOutOfMemory);
    if (code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE)
      return Error(Quoted(path) + " is too large to decode in " + std::to_string(kLargestDecoderMemory >> 20) +
                   " MB: " + std::to_string(info.image_width) + "x" + std::to_string(info.image_height) + " pixels");
    return Error(Quoted(path) + " is a damaged JPEG image: " + errors.message);
  };
  if (!BeginRead(info, errors, file)) throw damaged();
  if (info.image_width == 0 || info.image_height == 0 ||
      static_cast<std::uint64_t>(info.image_width) * info.image_height > kLargestImagePixels)
    throw Error(Quoted(path) + " is too large: " + std::to_string(info.image_width) + "x" +
                std::to_string(info.image_height) + " pixels, more than 64 megapixels");
  // Saved markers last only until the decoding ends.
  const int orientation = ExifOrientation(info.marker_list);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = ScaleDenominator(info.image_width, info.image_height);
  jpeg_calc_output_dimensions(&info);
  RgbImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  static_assert(sizeof(Rgb8) == 3);
  std::vector<JSAMPLE> cmyk_row(cmyk ? 4 * static_cast<std::size_t>(info.output_width) : 0);
  if (!Decode(info, errors, image.pixels.data(), cmyk ? cmyk_row.data() : nullptr)) throw damaged();
  if (errors.cut_short) throw Error(Quoted(path) + " is a damaged JPEG image: it ends early");
  const bool turned = orientation >= 5;
  if (stored_width) *stored_width = static_cast<int>(turned ? info.image_height : info.image_width);
  if (stored_height) *stored_height = static_cast<int>(turned ? info.image_width : info.image_height);
  return Upright(std::move(image), orientation);
}

}  // namespace ovl
