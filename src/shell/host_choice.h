// The host a run of the program is shown on: the one place that knows this
// build's hosts (host_choice_native.cpp, host_choice_web.cpp).
//
// The host is chosen and made when the run first needs it (by default on
// any call; a build may answer the clocks and the mouse's presence before
// that), so a run that writes only to standard output (the listing, the
// usage text, --help, --version) never takes a terminal, loads the window
// module or connects to a display.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"
#include "shell/platform_options.h"

class NoScreen;

class HostOnDemand : public pc::Host {
 public:
  HostOnDemand() = default;
  HostOnDemand(const HostOnDemand&) = delete;
  HostOnDemand& operator=(const HostOnDemand&) = delete;

  void Present(const pc::Machine& machine) override { Made().Present(machine); }
  void Wait(pc::Machine& machine, pc::WaitReason reason, int timeout_ms) override {
    Made().Wait(machine, reason, timeout_ms);
  }
  uint64_t MonotonicMs() override { return Made().MonotonicMs(); }
  uint32_t TimeOfDayMs() override { return Made().TimeOfDayMs(); }
  uint64_t WallClockMs() override { return Made().WallClockMs(); }
  uint32_t TimeOfDayMsAt(uint64_t wall_ms) override { return Made().TimeOfDayMsAt(wall_ms); }
  void Bell() override { Made().Bell(); }
  bool HasMouse() const override { return const_cast<HostOnDemand*>(this)->Made().HasMouse(); }

  // Gives back what the host took (the terminal's modes); then why the
  // screen could not be shown: empty when it was, or was never needed.
  virtual std::string Release();
  // What the user can do instead, said after why (may be empty).
  virtual std::string Remedy() const { return {}; }
  // The run is over with this status.
  virtual void Ended(int) {}

 protected:
  // The host for the run, or null with *why saying why there is none.
  virtual std::unique_ptr<pc::Host> Make(std::string* why) = 0;
  bool made() const { return host_ != nullptr; }
  // The host, made now if it is not yet.
  pc::Host& Made();

 private:
  std::unique_ptr<pc::Host> host_;
  NoScreen* no_screen_ = nullptr;  // when there is no host to be had
};

struct HostChoice {
  std::unique_ptr<HostOnDemand> host;  // null when the display asked for cannot be had in this build
  std::string error;                   // then why, for the usage message
};

// This build's host for the display the command line asked for.
HostChoice ChooseHost(DisplayChoice display);
