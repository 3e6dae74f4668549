// The window host on a video driver other than X11 (SDL's offscreen one,
// which needs no display): the frame is written into SDL's window surface,
// changes and a lost window (an expose) included. Built with the window host
// only.
#if TOBIX_HAVE_WINDOW

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/window/window_host.h"
#include "pc/machine.h"
#include "pc/renderer.h"
#include "support/fixture.h"

namespace {

class WindowHostOffscreen : public ::testing::Test {
 protected:
  virtual pc::MachineConfig Config() const { return {}; }
  pc::Machine& machine() { return *pc_->machine; }

  void SetUp() override {
    pc_ = std::make_unique<VirtualPc>(Config());
    // The window's own pixels, as SDL's x11 driver gives them, not a texture
    // (which would load a GL library, whose allocations outlive SDL).
    Set("SDL_VIDEODRIVER", "offscreen");
    Set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    std::string why;
    if (!pc::WindowAvailable(&why)) GTEST_SKIP() << "SDL's offscreen driver: " << why;
    // No cursor and no blinking: the frame does not change with the time.
    machine().SetBlinking(false);
    machine().SetCursorShape(0x2000);
    host_ = std::make_unique<pc::WindowHost>();
  }

  void TearDown() override {
    host_.reset();
    for (const auto& [name, value] : saved_)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
  }

  // Sets an environment variable for the test, put back as it was after.
  void Set(const char* name, const char* value) {
    const char* was = std::getenv(name);
    saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    ::setenv(name, value, 1);
  }

  SDL_Surface* Surface() {
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowSurface(window);
    return nullptr;
  }

  // The window shows the machine's frame: every window pixel the frame
  // pixel it falls on, the bars black.
  void ExpectWindowShowsFrame() {
    SDL_Surface* surface = Surface();
    ASSERT_NE(surface, nullptr);
    const pc::RgbImage frame = pc::RenderScreen(machine(), 0);
    const pc::Placement place = pc::PlaceFrame(surface->w, surface->h, frame.width, frame.height);
    ASSERT_GT(place.width, 0);
    int wrong = 0;
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        uint8_t want[3] = {0, 0, 0};
        if (x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height) {
          const int fx = (x - place.x) * frame.width / place.width, fy = (y - place.y) * frame.height / place.height;
          std::memcpy(want, frame.pixels.data() + (static_cast<size_t>(fy) * frame.width + fx) * 3, 3);
        }
        uint32_t value = 0;
        std::memcpy(&value,
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                        static_cast<size_t>(x) * surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        if ((r >> surface->format->Rloss) != (want[0] >> surface->format->Rloss) ||
            (g >> surface->format->Gloss) != (want[1] >> surface->format->Gloss) ||
            (b >> surface->format->Bloss) != (want[2] >> surface->format->Bloss))
          ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "window pixels that do not show the frame, of " << surface->w << "x" << surface->h;
  }

  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    const size_t offset = (static_cast<size_t>(row) * 80 + column) * 2;
    machine().PokeText(offset, character);
    machine().PokeText(offset + 1, attribute);
  }

  std::unique_ptr<VirtualPc> pc_;
  std::unique_ptr<pc::WindowHost> host_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(WindowHostOffscreen, TheSurfaceShowsTheFrameThroughChangesAndAfterAnExpose) {
  for (int column = 0; column < 80; ++column) Put(column, 0, static_cast<uint8_t>('A' + column % 26), 0x1E);
  host_->Present(machine());
  {
    SCOPED_TRACE("first frame");
    ExpectWindowShowsFrame();
  }

  Put(3, 5, 'x', 0x4F);
  Put(70, 5, 'y', 0x2A);
  Put(0, 24, 'z', 0x70);
  host_->Present(machine());
  {
    SCOPED_TRACE("cells changed on two rows");
    ExpectWindowShowsFrame();
  }

  // The window's own events from its opening (shown, exposed) taken first,
  // so that the expose below is the one that has it drawn again.
  host_->Wait(machine(), pc::WaitReason::Delay, 5);
  // The window lost what it showed: the expose has it drawn whole again.
  SDL_Surface* surface = Surface();
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  ASSERT_EQ(SDL_PushEvent(&expose), 1);
  host_->Wait(machine(), pc::WaitReason::Delay, 5);
  {
    SCOPED_TRACE("after an expose");
    ExpectWindowShowsFrame();
  }
}

// A 50-row text screen is twice as tall as the picture mode's frame: going
// over to it and back, the window places the frame anew and blacks the bars.
class WindowHostOffscreen50Rows : public WindowHostOffscreen {
 protected:
  pc::MachineConfig Config() const override {
    pc::MachineConfig config;
    config.start_rows = 50;
    config.text_mode_rows = 50;
    return config;
  }
};

TEST_F(WindowHostOffscreen50Rows, AFrameOfAnotherSizeIsPlacedAnewWithBlackBars) {
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 80; ++column) Put(column, row, 0xDB, 0x1E);  // full blocks: no black left
  host_->Present(machine());
  {
    SCOPED_TRACE("50 rows of text");
    ExpectWindowShowsFrame();
  }
  machine().SetVideoMode(0x13);
  uint8_t* picture = machine().GraphicsMemory();
  for (int i = 0; i < 64000; ++i) picture[i] = static_cast<uint8_t>(i % 250 + 1);
  host_->Present(machine());
  {
    SCOPED_TRACE("the picture mode's smaller frame");
    ExpectWindowShowsFrame();
  }
  machine().SetVideoMode(0x03);
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 80; ++column) Put(column, row, 0xDB, 0x2E);
  host_->Present(machine());
  {
    SCOPED_TRACE("back to 50 rows");
    ExpectWindowShowsFrame();
  }
}

}  // namespace

#endif  // TOBIX_HAVE_WINDOW
