// The hosts of a build for Linux: the terminal, and (when SDL2 was there at
// build time) a window from the window module.
#include <time.h>
#include <unistd.h>

#include <optional>

#include "host/terminal/terminal_host.h"
#include "shell/host_choice.h"
#ifndef TOBIX_HAVE_WINDOW
#define TOBIX_HAVE_WINDOW 0
#endif
#if TOBIX_HAVE_WINDOW
#include "host/window/window_loader.h"
#endif

namespace {

class NativeHost : public HostOnDemand {
 public:
  explicit NativeHost(DisplayChoice display) : display_(display) {}

  // The start-up reads the clocks and resets the mouse driver before it
  // looks at the command line: answered here, as both hosts would, until
  // the screen is needed (CLOCK_MONOTONIC is both hosts' clock).
  uint64_t MonotonicMs() override {
    if (made()) return Made().MonotonicMs();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
  }
  uint32_t TimeOfDayMs() override {
    if (made()) return Made().TimeOfDayMs();
    return pc::LocalTimeOfDayMs(pc::WallClockNowMs());
  }
  // The seed's moment and its time of day, as both hosts tell them (the
  // wall clock, the local time zone), answered here made or not, so that
  // the two always come from the same clock.
  uint64_t WallClockMs() override { return pc::WallClockNowMs(); }
  uint32_t TimeOfDayMsAt(uint64_t wall_ms) override { return pc::LocalTimeOfDayMs(wall_ms); }
  bool HasMouse() const override {
    // A window always has the pointer; the terminal host learns it from
    // terminfo without taking the terminal.
    if (!made() && WantsWindow()) return true;
    return HostOnDemand::HasMouse();
  }

  std::string Release() override {
    if (!terminal_) return HostOnDemand::Release();
    terminal_->Restore();
    return terminal_->failure();
  }

  std::string Remedy() const override {
    if (isatty(0) || isatty(1)) return {};
    // A window that was asked for and cannot be opened: the terminal needs
    // nothing else.
    if (TOBIX_HAVE_WINDOW && display_ != DisplayChoice::Window)
      return "; start it in a terminal, or from a desktop with --display=window";
    return "; start it in a terminal";
  }

 protected:
  std::unique_ptr<pc::Host> Make(std::string* why) override {
#if TOBIX_HAVE_WINDOW
    if (WantsWindow()) {
      std::string failure;
      std::optional<pc::WindowModule> module = pc::LoadWindowModule(&failure);
      if (module && module->Available(&failure)) {
        if (std::unique_ptr<pc::Host> host = module->MakeHost()) return host;
        failure = "the window host could not be made";
      }
      if (display_ == DisplayChoice::Window) {
        *why = "no window can be opened: " + failure;
        return nullptr;
      }
      // Started with no terminal, for a window: why there is none.
      *why = pc::TerminalProblem() + ", and no window can be opened: " + failure;
      return nullptr;
    }
#endif
    (void)why;
    auto terminal = std::make_unique<pc::TerminalHost>();
    terminal_ = terminal.get();
    return terminal;
  }

 private:
  // A desktop launcher starts the program with no controlling terminal.
  bool WantsWindow() const {
#if TOBIX_HAVE_WINDOW
    if (!wants_window_)
      wants_window_ = display_ == DisplayChoice::Window ||
                      (display_ == DisplayChoice::Automatic && !pc::TerminalAvailable() && pc::DisplayNamed());
    return *wants_window_;
#else
    return false;
#endif
  }

  DisplayChoice display_;
  mutable std::optional<bool> wants_window_;
  pc::TerminalHost* terminal_ = nullptr;
};

}  // namespace

HostChoice ChooseHost(DisplayChoice display) {
  HostChoice choice;
  if (display == DisplayChoice::Window) {
#if TOBIX_HAVE_WINDOW
    // The module is loaded now, so that a window that can never be had is
    // a usage error at once; the display itself is not touched yet.
    std::string failure;
    if (!pc::LoadWindowModule(&failure)) {
      choice.error = "the window host cannot be loaded: " + failure + "; use --display=terminal";
      return choice;
    }
#else
    choice.error = "this build has no window host (it was built without SDL2); use --display=terminal";
    return choice;
#endif
  }
  choice.host = std::make_unique<NativeHost>(display);
  return choice;
}
