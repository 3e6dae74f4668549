#include "host/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/window/app_icon.h"
#include "host/window/display_probe.h"
#include "host/window/event_wait.h"
#include "host/window/window_keys.h"
#include "host/window/x11_present.h"
#include "pc/machine.h"
#include "pc/png_writer.h"

namespace pc {
namespace {

constexpr char kWindowTitle[] = "Tobix";
constexpr int kIconSize = 64;

// The bell: a PC speaker's square wave.
constexpr int kBellRate = 48000;
constexpr int kBellHz = 800;
constexpr int kBellMs = 150;
constexpr int16_t kBellLevel = 5000;                 // well below full scale: a speaker, not an alarm
constexpr int kBellRampSamples = 48;                 // 1 ms in and out, so that it does not click
constexpr uint32_t kBellQueueLimit = kBellRate * 2;  // bytes: half a second of queued bells at most

// How long an X server may take to answer a new connection.
constexpr int kDisplayAnswerMs = 5000;

void SetHints() {
  SDL_SetHint(SDL_HINT_APP_NAME, "Tobix");
  // SIGINT and SIGTERM end the program as they would anywhere else; SDL's
  // handlers would turn them into a quit event that a waiting program may
  // never read.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A tutor waits for its learner for long stretches: let the screen saver run.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// Where SDL can give the window's own pixels (X11: shared memory that the
// server reads), those are used as they are rather than through a texture
// of the window's size that is drawn whole for every change. (On X11 the
// host sends pixels of its own, x11_present.h; SDL's serve a visual those
// cannot be written in.)
void PreferWindowPixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

WindowPixelFormat PixelFormatOf(const SDL_PixelFormat& format) {
  WindowPixelFormat out;
  out.bytes_per_pixel = format.BytesPerPixel;
  out.red_shift = format.Rshift;
  out.green_shift = format.Gshift;
  out.blue_shift = format.Bshift;
  out.red_loss = format.Rloss;
  out.green_loss = format.Gloss;
  out.blue_loss = format.Bloss;
  out.alpha_mask = format.Amask;
  return out;
}

std::vector<int16_t> BellSamples() {
  const int count = kBellRate * kBellMs / 1000;
  const int half_period = kBellRate / kBellHz / 2;
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int level = (i / half_period) % 2 == 0 ? kBellLevel : -kBellLevel;
    int ramp = std::min({i, count - 1 - i, kBellRampSamples});
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(level * ramp / kBellRampSamples);
  }
  return samples;
}

uint16_t ButtonBit(uint8_t sdl_button) {
  if (sdl_button == SDL_BUTTON_LEFT) return 1;
  if (sdl_button == SDL_BUTTON_RIGHT) return 2;
  return 0;
}

// SDL's video, started with a bounded wait for the X server SDL's x11
// driver would connect to. On failure *reason says why.
bool StartVideo(std::string* reason) {
  SetHints();
  std::optional<DisplayProbe> probe;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!SDL_WasInit(SDL_INIT_VIDEO) && (!driver || !*driver || std::string_view(driver) == "x11")) {
    probe.emplace(std::getenv("DISPLAY"), kDisplayAnswerMs);
    if (!probe->answered()) {
      *reason = probe->why();
      return false;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *reason = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

bool WindowAvailable(std::string* reason) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  const char* chosen_driver = std::getenv("SDL_VIDEODRIVER");
  bool driver_chosen = chosen_driver && *chosen_driver;
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  // Without a display server there is no desktop to show a window on; SDL
  // would fall back to a driver that draws nowhere.
  if (!driver_chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    if (reason) *reason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  std::string why;
  if (!StartVideo(&why)) {
    if (reason) *reason = why;
    SDL_Quit();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (!driver_chosen && (name == "dummy" || name == "offscreen" || name.empty())) {
    if (reason) *reason = "no display (only SDL's '" + name + "' video driver could start)";
    SDL_Quit();
    return false;
  }
  // Kept running for the window host: connecting again at once could meet
  // an X server that resets itself after its last client left.
  return true;
}

struct WindowHost::Sdl {
  SDL_Window* window = nullptr;
  std::optional<EventWait> events;        // made with the window, whose connection it waits on
  std::unique_ptr<X11Present> x11;        // on X11, the window's pixels, shown without SDL's surface
  bool needs_redraw = true;               // the window lost what it showed (exposed, resized)
  int shown_width = 0, shown_height = 0;  // the frame's size as last drawn: another places it anew
  int max_width = 0, max_height = 0;      // the desktop: all displays together

  bool audio_tried = false;
  SDL_AudioDeviceID audio = 0;
  std::vector<int16_t> bell;

  ~Sdl() {
    events.reset();
    x11.reset();
    if (window) SDL_DestroyWindow(window);
    if (audio) SDL_CloseAudioDevice(audio);
    // Also what WindowAvailable left running for a host that never opened.
    if (SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
  }
};

WindowHost::WindowHost() : sdl_(std::make_unique<Sdl>()) {
  if (const char* path = std::getenv("TOBIX_SCREENSHOT"); path && *path) screenshot_path_ = path;
}

WindowHost::~WindowHost() = default;

uint64_t WindowHost::MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t WindowHost::TimeOfDayMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                               now.tv_nsec / 1'000'000);
}

bool WindowHost::Open(const Machine& machine) {
  if (sdl_->window) return true;
  if (failed_) return false;
  Sdl& sdl = *sdl_;
  std::string why;
  if (!StartVideo(&why)) {
    std::fprintf(stderr, "tobix: cannot open a window: %s\n", why.c_str());
    failed_ = true;
    return false;
  }

  // The largest whole multiple of the frame that leaves a tenth of the
  // desktop free.
  const int frame_width = kFrameWidth, frame_height = FrameHeight(machine);
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 9 / 10 / frame_width, usable.h * 9 / 10 / frame_height));
  PreferWindowPixels();
  sdl.window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frame_width * scale,
                                frame_height * scale, SDL_WINDOW_RESIZABLE);
  if (sdl.window) sdl.x11 = X11Present::For(sdl.window);
  if (!sdl.window || (!sdl.x11 && !SDL_GetWindowSurface(sdl.window))) {
    std::fprintf(stderr, "tobix: cannot open a window: %s\n", SDL_GetError());
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    failed_ = true;
    return false;
  }
  sdl.events.emplace(sdl.window);
  SDL_SetWindowMinimumSize(sdl.window, kFrameWidth / 4, frame_height / 4);
  KeepWithinDesktop();

  RgbImage icon = DrawAppIcon(machine.Font(), kIconSize);
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 24,
                                                                icon.width * 3, SDL_PIXELFORMAT_RGB24)) {
    SDL_SetWindowIcon(sdl.window, surface);
    SDL_FreeSurface(surface);
  }
  SDL_StartTextInput();
  return true;
}

void WindowHost::Present(const Machine& machine) {
  if (!Open(machine)) throw ProgramEnd{1};
  Show(frame_.Update(machine, MonotonicMs()));
}

namespace {

// Black, as the window's pixels hold it (opaque where they have alpha).
void FillBlack(uint8_t* pixels, int pitch, int width, int height, const WindowPixelFormat& format) {
  if (format.alpha_mask == 0 || format.bytes_per_pixel != 4) {
    std::memset(pixels, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
    return;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = 0; x < width; ++x) std::memcpy(line + static_cast<size_t>(x) * 4, &format.alpha_mask, 4);
  }
}

// Writes the frame into a window's pixels: all of it with the bars when
// whole, else the changed rectangles. Returns the window rectangles written.
std::vector<FrameRect> DrawFrame(const RgbImage& frame, const std::vector<FrameRect>& changed, bool whole,
                                 const WindowPixelFormat& format, uint8_t* pixels, int pitch, int width, int height) {
  const Placement place = PlaceFrame(width, height, frame.width, frame.height);
  std::vector<FrameRect> written;
  if (whole) {
    FillBlack(pixels, pitch, width, height, format);
    ScaleFrameRect(frame, {0, 0, frame.width, frame.height}, place, format, pixels, pitch);
    written.push_back({0, 0, width, height});
    return written;
  }
  for (const FrameRect& rect : changed) {
    FrameRect out = ScaleFrameRect(frame, rect, place, format, pixels, pitch);
    if (out.width > 0) written.push_back(out);
  }
  return written;
}

}  // namespace

void WindowHost::Show(const std::vector<FrameRect>& changed) {
  Sdl& sdl = *sdl_;
  const RgbImage& frame = frame_.Frame();
  if (frame.width == 0) return;  // nothing rendered yet
  if (!sdl.needs_redraw && changed.empty()) return;
  if (frame.width != sdl.shown_width || frame.height != sdl.shown_height) sdl.needs_redraw = true;
  if (sdl.x11) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(sdl.window, &width, &height);
    if (width <= 0 || height <= 0) return;
    // Larger than the desktop only until KeepWithinDesktop's size takes:
    // drawn then, so that memory stays bounded.
    if (sdl.max_width > 0 && (width > sdl.max_width || height > sdl.max_height)) return;
    X11Present& x11 = *sdl.x11;
    const bool whole = sdl.needs_redraw || width != x11.width() || height != x11.height();
    x11.Resize(width, height);
    x11.Send(DrawFrame(frame, changed, whole, x11.format(), x11.pixels(), x11.pitch(), width, height));
    sdl.needs_redraw = false;
    sdl.shown_width = frame.width;
    sdl.shown_height = frame.height;
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const bool whole = sdl.needs_redraw;
  // SDL fills the bars in its own pixel format; the frame is then written as
  // one changed rectangle.
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const std::vector<FrameRect> written = DrawFrame(
      frame, whole ? std::vector<FrameRect>{{0, 0, frame.width, frame.height}} : changed, false,
      PixelFormatOf(*surface->format), static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::vector<SDL_Rect> sent;
  for (const FrameRect& rect : written) sent.push_back({rect.x, rect.y, rect.width, rect.height});
  const int result =
      whole ? SDL_UpdateWindowSurface(sdl.window)
            : (sent.empty() ? 0 : SDL_UpdateWindowSurfaceRects(sdl.window, sent.data(), static_cast<int>(sent.size())));
  sdl.needs_redraw = result != 0;  // a surface gone stale (resized) is drawn whole next time
  sdl.shown_width = frame.width;
  sdl.shown_height = frame.height;
}

void WindowHost::Wait(Machine& machine, WaitReason, int timeout_ms) {
  if (!Open(machine)) throw ProgramEnd{1};
  const uint64_t before = machine.InputEvents();
  const bool forever = timeout_ms < 0;
  const uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(std::max(timeout_ms, 0));
  // The instant MonotonicMs reaches ms: a wait to it ends when the
  // millisecond begins, not up to one later.
  auto at = [](uint64_t ms) { return EventWait::Clock::time_point(std::chrono::milliseconds(ms)); };
  for (;;) {
    const uint64_t now = MonotonicMs();
    std::optional<uint64_t> until;
    if (!forever) until = deadline;
    const bool blinks = ScreenBlinks(machine);
    const uint64_t blink_due = blinks ? NextBlinkChange(machine, now) : 0;
    if (blinks) until = until ? std::min(*until, blink_due) : blink_due;
    SDL_Event event;
    bool buttons_changed = false;
    if (sdl_->events->Next(&event, until ? std::optional(at(*until)) : std::nullopt)) {
      // A press or release is left for the program to see before the next
      // event changes the buttons again: a click's press and release often
      // arrive together. The events after it wait in SDL's queue.
      buttons_changed = HandleEvent(machine, &event);
      while (!buttons_changed && SDL_PollEvent(&event)) buttons_changed = HandleEvent(machine, &event);
    }
    if (buttons_changed) return;
    if (blinks && MonotonicMs() >= blink_due) Present(machine);
    else Show({});
    if (machine.InputEvents() != before) return;
    if (!forever && MonotonicMs() >= deadline) return;
  }
}

bool WindowHost::HandleEvent(Machine& machine, const void* raw) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
  Sdl& sdl = *sdl_;
  switch (event.type) {
    case SDL_QUIT: throw ProgramEnd{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: throw ProgramEnd{0};
        case SDL_WINDOWEVENT_LEAVE:
          SDL_ShowCursor(SDL_ENABLE);
          over_screen_ = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          KeepWithinDesktop();
          sdl.needs_redraw = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: sdl.needs_redraw = true; break;
        default: break;
      }
      break;
    case SDL_DISPLAYEVENT: KeepWithinDesktop(); break;
    case SDL_KEYDOWN: {
      WindowKeyDown press = MapKeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod);
      drop_text_ = press.consumes_text;
      if (press.command == WindowCommand::ToggleFullscreen && !event.key.repeat) ToggleFullscreen();
      if (press.command == WindowCommand::Screenshot && !event.key.repeat) WriteScreenshot();
      if (press.key) machine.PushKey(*press.key);
      break;
    }
    case SDL_TEXTINPUT:
      if (std::exchange(drop_text_, false)) break;
      for (const KeyEvent& key : TypedText(event.text.text)) machine.PushKey(key);
      break;
    case SDL_MOUSEMOTION: return DeliverMouse(machine, event.motion.x, event.motion.y, mouse_buttons_);
    case SDL_MOUSEBUTTONDOWN:
      return DeliverMouse(machine, event.button.x, event.button.y, mouse_buttons_ | ButtonBit(event.button.button));
    case SDL_MOUSEBUTTONUP:
      return DeliverMouse(machine, event.button.x, event.button.y,
                          mouse_buttons_ & static_cast<uint16_t>(~ButtonBit(event.button.button)));
    default: break;
  }
  return false;
}

bool WindowHost::DeliverMouse(Machine& machine, int window_x, int window_y, uint32_t buttons) {
  const RgbImage& frame = frame_.Frame();
  if (frame.width == 0) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl_->window, &width, &height);
  Placement place = PlaceFrame(width, height, frame.width, frame.height);
  const bool inside = window_x >= place.x && window_x < place.x + place.width && window_y >= place.y &&
                      window_y < place.y + place.height;
  if (inside != over_screen_) {
    SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
    over_screen_ = inside;
  }
  MouseUnits units = MouseUnitsAt(place, frame.width, frame.height, window_x, window_y);
  const uint16_t held = static_cast<uint16_t>(buttons & 3);
  if (units.x == mouse_x_ && units.y == mouse_y_ && held == mouse_buttons_) return false;
  const bool buttons_changed = held != mouse_buttons_;
  mouse_x_ = units.x;
  mouse_y_ = units.y;
  mouse_buttons_ = held;
  machine.SetMouse(static_cast<uint16_t>(units.x), static_cast<uint16_t>(units.y), held);
  return buttons_changed;
}

void WindowHost::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  sdl_->needs_redraw = true;
}

void WindowHost::KeepWithinDesktop() {
  Sdl& sdl = *sdl_;
  int right = 0, bottom = 0, left = 0, top = 0;
  for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    left = std::min(left, bounds.x);
    top = std::min(top, bounds.y);
    right = std::max(right, bounds.x + bounds.w);
    bottom = std::max(bottom, bounds.y + bounds.h);
  }
  if (right <= left || bottom <= top) return;  // no display known: nothing to go by
  sdl.max_width = right - left;
  sdl.max_height = bottom - top;
  SDL_SetWindowMaximumSize(sdl.window, sdl.max_width, sdl.max_height);
  // A window manager keeps to that; a client that sets the size itself is
  // answered by setting it back.
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl.window, &width, &height);
  if ((width > sdl.max_width || height > sdl.max_height) && !(SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN))
    SDL_SetWindowSize(sdl.window, std::min(width, sdl.max_width), std::min(height, sdl.max_height));
}

void WindowHost::WriteScreenshot() {
  if (screenshot_path_.empty() || frame_.Frame().width == 0) return;
  std::string error;
  if (!WritePng(screenshot_path_, frame_.Frame(), &error)) std::fprintf(stderr, "tobix: %s\n", error.c_str());
}

void WindowHost::Bell() {
  Sdl& sdl = *sdl_;
  if (!sdl.audio_tried) {
    sdl.audio_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kBellRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (sdl.audio) {
        sdl.bell = BellSamples();
        SDL_PauseAudioDevice(sdl.audio, 0);
      } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (!sdl.audio || SDL_GetQueuedAudioSize(sdl.audio) > kBellQueueLimit) return;
  SDL_QueueAudio(sdl.audio, sdl.bell.data(), static_cast<uint32_t>(sdl.bell.size() * sizeof(int16_t)));
}

}  // namespace pc
