/*
 * Writes window pixels to the X server through function pointers taken from SDL's libX11. For
 * binds those calls, reads the window's visual and the server's pixel layout, and gives null as
 * soon as one of them does not fit. Resize then allocates a buffer with that layout, the caller
 * fills it, and Send passes the given rectangles on. Until the first Resize the size is zero and
 * Send does nothing.
 */
#include "host/window/x11_present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

#include "host/window/sdl_xlib.h"

namespace pc {

struct X11Present::Xlib {
  std::unique_ptr<SdlXlib> library;  // SDL's libX11, held while its calls are used
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage image{};

  decltype(&::XGetWindowAttributes) get_window_attributes = nullptr;
  decltype(&::XListPixmapFormats) list_pixmap_formats = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XCreateGC) create_gc = nullptr;
  decltype(&::XFreeGC) free_gc = nullptr;
  decltype(&::XInitImage) init_image = nullptr;
  decltype(&::XPutImage) put_image = nullptr;
  decltype(&::XFlush) flush = nullptr;

  // Stops at the first call that cannot be bound, so For must drop the object on false: later
  // pointers are still null.
  bool Bind(SDL_Window* sdl_window) {
    library = SdlXlib::For(sdl_window);
    if (!library) return false;
    display = static_cast<Display*>(library->display());
    window = library->window();
    const SdlXlib& x = *library;
    return x.Bind(get_window_attributes, "XGetWindowAttributes") && x.Bind(list_pixmap_formats, "XListPixmapFormats") &&
           x.Bind(free, "XFree") && x.Bind(create_gc, "XCreateGC") && x.Bind(free_gc, "XFreeGC") &&
           x.Bind(init_image, "XInitImage") && x.Bind(put_image, "XPutImage") && x.Bind(flush, "XFlush");
  }

  ~Xlib() {
    // A GC exists only after every call was bound, so free_gc is set here. This body runs before
    // the members are destroyed, while library is still held.
    if (gc) free_gc(display, gc);
  }
};

namespace {

// An 8-bit channel in a visual's mask: where it goes and the low bits it
// loses (a mask of more than 8 bits is not one the frame is written in).
bool Channel(unsigned long mask, uint8_t* shift, uint8_t* loss) {
  if (mask == 0 || mask > 0xFFFFFFFFUL) return false;
  // For the mask 0x07E0 bits is 6 and low is 5, so the shift is 5 and the loss 2.
  const int bits = std::popcount(mask);
  const int low = std::countr_zero(mask);
  if (bits > 8 || (mask >> low) != (1UL << bits) - 1) return false;  // not one run of bits
  *shift = static_cast<uint8_t>(low);
  *loss = static_cast<uint8_t>(8 - bits);
  return true;
}

}  // namespace

std::unique_ptr<X11Present> X11Present::For(SDL_Window* window) {
  // The constructor is private, which rules out make_unique. Each early return below frees what
  // was gathered so far through this pointer.
  std::unique_ptr<X11Present> present(new X11Present());
  present->xlib_ = std::make_unique<Xlib>();
  Xlib& x = *present->xlib_;
  if (!x.Bind(window)) return nullptr;

  XWindowAttributes attributes{};
  if (!x.get_window_attributes(x.display, x.window, &attributes) || !attributes.visual) return nullptr;
  const Visual& visual = *attributes.visual;
  WindowPixelFormat& format = present->format_;
  // SDL gives a DirectColor window a colormap of even ramps, which shows
  // pixels as TrueColor would.
  if ((visual.c_class != TrueColor && visual.c_class != DirectColor) ||
      !Channel(visual.red_mask, &format.red_shift, &format.red_loss) ||
      !Channel(visual.green_mask, &format.green_shift, &format.green_loss) ||
      !Channel(visual.blue_mask, &format.blue_shift, &format.blue_loss))
    return nullptr;
  // The server's layout of pixels of this depth.
  int count = 0, bits_per_pixel = 0, scanline_pad = 0;
  if (XPixmapFormatValues* formats = x.list_pixmap_formats(x.display, &count)) {
    for (int i = 0; i < count; ++i) {
      if (formats[i].depth != attributes.depth) continue;
      bits_per_pixel = formats[i].bits_per_pixel;
      scanline_pad = formats[i].scanline_pad;
    }
    x.free(formats);
  }
  // Both stay 0 when no format has the window's depth, and this test refuses that too. A pad of
  // whole bytes lets Resize give the pitch in bytes.
  if ((bits_per_pixel != 16 && bits_per_pixel != 24 && bits_per_pixel != 32) || scanline_pad % 8 != 0 ||
      scanline_pad <= 0)
    return nullptr;
  const uint64_t depth_bits = attributes.depth >= 32 ? 0xFFFFFFFFULL : (1ULL << attributes.depth) - 1;
  format.bytes_per_pixel = bits_per_pixel / 8;
  // The bits of the depth that no colour uses: a depth of 32 with masks covering 0xFFFFFF gives
  // 0xFF000000, a depth of 24 gives 0.
  format.alpha_mask = static_cast<uint32_t>(depth_bits & ~(visual.red_mask | visual.green_mask | visual.blue_mask));
  present->bits_per_pixel_ = bits_per_pixel;

  x.gc = x.create_gc(x.display, x.window, 0, nullptr);
  if (!x.gc) return nullptr;
  XImage& image = x.image;
  image.format = ZPixmap;
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;  // as the pixels are written
  image.bitmap_unit = 32;
  image.bitmap_bit_order = MSBFirst;
  image.bitmap_pad = scanline_pad;
  image.depth = attributes.depth;
  image.bits_per_pixel = bits_per_pixel;
  image.red_mask = visual.red_mask;
  image.green_mask = visual.green_mask;
  image.blue_mask = visual.blue_mask;
  // Xlib takes an image of this layout (its padding one it knows), or
  // SDL's surface serves.
  image.width = image.height = 1;
  image.bytes_per_line = 0;
  if (!x.init_image(&image)) return nullptr;
  return present;
}

// Defined here because unique_ptr needs the complete Xlib to delete it.
X11Present::~X11Present() = default;

void X11Present::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const int pad_bits = xlib_->image.bitmap_pad;
  // Rounds each line up to the server's padding: 5 pixels of 24 bits are 120 bits, padded to 32
  // they take 128, a pitch of 16 bytes.
  pitch_ = (width * bits_per_pixel_ + pad_bits - 1) / pad_bits * pad_bits / 8;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
  pixels_.shrink_to_fit();
}

void X11Present::Send(const std::vector<FrameRect>& rects) {
  Xlib& x = *xlib_;
  if (width_ <= 0 || height_ <= 0) return;
  XImage& image = x.image;
  image.width = width_;
  image.height = height_;
  image.xoffset = 0;
  // Set again each time, since Resize may have moved the buffer.
  image.data = reinterpret_cast<char*>(pixels_.data());
  image.bytes_per_line = pitch_;
  if (!x.init_image(&image)) return;
  bool sent = false;
  for (const FrameRect& rect : rects) {
    const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    // Clipped to the buffer, so that Xlib does not read outside it; a rectangle with nothing left
    // is skipped.
    const int right = std::min(rect.x + rect.width, width_), bottom = std::min(rect.y + rect.height, height_);
    if (right <= left || bottom <= top) continue;
    x.put_image(x.display, x.window, x.gc, &image, left, top, left, top, static_cast<unsigned>(right - left),
                static_cast<unsigned>(bottom - top));
    sent = true;
  }
  if (sent) x.flush(x.display);
}

}  // namespace pc
