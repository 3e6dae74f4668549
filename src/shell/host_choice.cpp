#include "shell/host_choice.h"

#include "pc/machine.h"

// Stands in when there is nothing to show the screen on: what needs no
// screen runs; showing or waiting ends the program, and why is kept for
// the message.
class NoScreen : public pc::Host {
 public:
  explicit NoScreen(std::string why) : why_(std::move(why)) {}
  void Present(const pc::Machine&) override { Fail(); }
  void Wait(pc::Machine&, pc::WaitReason, int) override { Fail(); }
  uint64_t MonotonicMs() override { return 0; }
  uint32_t TimeOfDayMs() override { return 0; }
  void Bell() override {}
  bool HasMouse() const override { return false; }
  std::string failure() const { return failed_ ? why_ : std::string(); }

 private:
  [[noreturn]] void Fail() {
    failed_ = true;
    pc::LeaveRun(1);
  }
  std::string why_;
  bool failed_ = false;
};

pc::Host& HostOnDemand::Made() {
  if (!host_) {
    std::string why;
    host_ = Make(&why);
    if (!host_) {
      auto none = std::make_unique<NoScreen>(why);
      no_screen_ = none.get();
      host_ = std::move(none);
    }
  }
  return *host_;
}

std::string HostOnDemand::Release() { return no_screen_ ? no_screen_->failure() : std::string(); }
