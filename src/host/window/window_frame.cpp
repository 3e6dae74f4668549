/*
 * Scales one rectangle of an RGB frame into a window's pixel buffer by nearest pixel. The
 * rectangle's edges are first turned into window edges, then the columns' widths are worked out
 * once, and each row is either packed from the frame or copied from the row above. Nothing is
 * clipped to the buffer, so the caller must pass a rectangle inside the frame and a placement
 * inside the window.
 */
#include "host/window/window_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/machine.h"

namespace pc {
FrameRect ScaleFrameRect(const RgbImage& frame, const FrameRect& rect, const Placement& place,
                         const WindowPixelFormat& format, uint8_t* pixels, int pitch) {
  if (frame.width <= 0 || frame.height <= 0 || place.width <= 0 || place.height <= 0) return {};
  // Window pixel d (from the placement's corner) shows frame pixel
  // d * frame / placed; those that fall on [from, to) are
  // [ceil(from * placed / frame), ceil(to * placed / frame)).
  auto first_covering = [](int64_t source, int64_t placed, int64_t size) {
    // Rounds up. With 640 frame columns placed on 960, column 1 starts at (960 + 639) / 640 = 2
    // and column 2 at 3, so column 1 gets one window pixel and column 0 two. One rectangle's end
    // is computed as the next one's start, so neighbours leave no gap.
    return static_cast<int>((source * placed + size - 1) / size);
  };
  const int x0 = first_covering(rect.x, place.width, frame.width);
  const int x1 = first_covering(rect.x + rect.width, place.width, frame.width);
  const int y0 = first_covering(rect.y, place.height, frame.height);
  const int y1 = first_covering(rect.y + rect.height, place.height, frame.height);
  // When the frame is shrunk, a thin rectangle may cover no window pixel: at half size, column 1
  // runs from 1 to 1.
  if (x1 <= x0 || y1 <= y0) return {};

  auto map = [&format](const uint8_t* rgb) {
    // The loss drops the low bits a narrower field cannot hold: with a loss of 3, 255 becomes 31
    // before it is shifted into place.
    return static_cast<uint32_t>(rgb[0] >> format.red_loss) << format.red_shift |
           static_cast<uint32_t>(rgb[1] >> format.green_loss) << format.green_shift |
           static_cast<uint32_t>(rgb[2] >> format.blue_loss) << format.blue_shift | format.alpha_mask;
  };
  // The same for every row: the frame columns [x0, x1) falls on, and how many
  // window pixels each takes, so that a frame pixel is packed once however
  // large the scale.
  const int source_x0 = static_cast<int>(static_cast<int64_t>(x0) * frame.width / place.width);
  // x1 - 1 is the last window pixel written; the one added makes the end exclusive again.
  const int source_x1 = static_cast<int>(static_cast<int64_t>(x1 - 1) * frame.width / place.width) + 1;
  std::vector<int> widths(static_cast<size_t>(source_x1 - source_x0));
  for (int sx = source_x0; sx < source_x1; ++sx) {
    const int from = std::max(first_covering(sx, place.width, frame.width), x0);
    const int to = std::min(first_covering(sx + 1, place.width, frame.width), x1);
    // A column that no window pixel falls on gets 0 and is passed over, so the widths add up to x1
    // - x0.
    widths[static_cast<size_t>(sx - source_x0)] = std::max(to - from, 0);
  }
  const int bytes = format.bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bytes);
  const uint8_t* previous_line = nullptr;
  int previous_source = -1;
  for (int y = y0; y < y1; ++y) {
    uint8_t* line = pixels + static_cast<size_t>(place.y + y) * static_cast<size_t>(pitch) +
                    static_cast<size_t>(place.x + x0) * static_cast<size_t>(bytes);
    const int source_y = static_cast<int>(static_cast<int64_t>(y) * frame.height / place.height);
    // previous_line points into the window's own buffer, at the row last packed. At twice the
    // size, rows 0 and 1 both show frame row 0, and the second is a copy.
    if (source_y == previous_source) {  // a whole-multiple scale repeats rows
      std::memcpy(line, previous_line, row_bytes);
      continue;
    }
    const uint8_t* source = frame.pixels.data() + static_cast<size_t>(source_y) * static_cast<size_t>(frame.width) * 3;
    uint8_t* out = line;
    for (int sx = source_x0; sx < source_x1; ++sx) {
      const uint32_t value = map(source + static_cast<size_t>(sx) * 3);
      const int count = widths[static_cast<size_t>(sx - source_x0)];
      switch (bytes) {
        case 4:
          for (int i = 0; i < count; ++i, out += 4) std::memcpy(out, &value, 4);
          break;
        case 2: {
          // Narrowed by value first: copying two bytes straight from the 32-bit value would take
          // the wrong half on a big-endian machine.
          const uint16_t narrow = static_cast<uint16_t>(value);
          for (int i = 0; i < count; ++i, out += 2) std::memcpy(out, &narrow, 2);
          break;
        }
        default:  // 3 bytes, in the machine's byte order
          for (int i = 0; i < count; ++i, out += bytes) {
            for (int b = 0; b < bytes; ++b) {
              if constexpr (std::endian::native == std::endian::little) out[b] = static_cast<uint8_t>(value >> (8 * b));
              else out[b] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - b)));
            }
          }
          break;
      }
    }
    previous_line = line;
    previous_source = source_y;
  }
  // Counted from the window's corner, not the placement's, so the caller can use it directly as
  // the area to update.
  return {place.x + x0, place.y + y0, x1 - x0, y1 - y0};
}

}  // namespace pc
