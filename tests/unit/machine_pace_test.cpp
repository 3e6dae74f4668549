// The pace of delays on a host whose drawing takes time and whose timers
// cannot wait less than a floor, as a browser's.
#include <gtest/gtest.h>

#include <algorithm>

#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine.h"

namespace {

class SlowHost : public pc::Host {
 public:
  SlowHost(uint64_t draw_ms, int floor_ms) : draw_ms_(draw_ms), floor_ms_(floor_ms) {}

  void Present(const pc::Machine&) override { now_ += draw_ms_; }
  void Wait(pc::Machine& machine, pc::WaitReason reason, int timeout_ms) override {
    ++timers;
    if (reason == pc::WaitReason::Input) {  // the learner presses a key
      now_ += input_after_ms;
      machine.PushKey(pc::Typed('k'));
      return;
    }
    // A timer never fires before its floor, and a little late besides.
    now_ += static_cast<uint64_t>(std::max(timeout_ms, floor_ms_)) + lateness_ms;
  }
  int TimerFloorMs() const override { return floor_ms_; }
  uint64_t MonotonicMs() override { return now_; }
  uint32_t TimeOfDayMs() override { return 0; }
  void Bell() override {}
  bool HasMouse() const override { return false; }

  void Stall(uint64_t ms) { now_ += ms; }
  uint64_t now() const { return now_; }
  int timers = 0;
  uint64_t lateness_ms = 0;
  uint64_t input_after_ms = 0;

 private:
  uint64_t now_ = 1000;
  uint64_t draw_ms_;
  int floor_ms_;
};

// Steps that each change the screen and pause.
void Animate(pc::Machine& machine, int steps, uint32_t ms) {
  for (int i = 0; i < steps; ++i) {
    machine.PokeText(0, static_cast<uint8_t>('a' + i % 26));
    machine.DelayMs(ms);
  }
}

TEST(DelayPace, AnAnimationTakesTheSumOfItsDelaysHoweverLongItsStepsTakeToDraw) {
  struct Case {
    const char* name;
    uint64_t draw_ms;
    int floor_ms;
    uint64_t lateness_ms;
    int steps;
    uint32_t ms;
  };
  const Case cases[] = {
      {"a quick host", 0, 0, 0, 17, 3},
      {"slow drawing", 2, 0, 0, 17, 3},
      {"timers a millisecond late", 0, 0, 1, 17, 3},
      {"a browser's floor and its drawing", 1, 4, 1, 17, 3},
      {"opening steps in a browser", 2, 4, 1, 11, 25},
  };
  for (const Case& c : cases) {
    SlowHost host(c.draw_ms, c.floor_ms);
    host.lateness_ms = c.lateness_ms;
    pc::Machine machine(host);
    const uint64_t start = host.now();
    Animate(machine, c.steps, c.ms);
    const double total = static_cast<double>(c.steps) * c.ms;
    const double took = static_cast<double>(host.now() - start);
    EXPECT_GE(took, total) << c.name;
    // The last step's own drawing and lateness come on top of the sum.
    EXPECT_LE(took, total * 1.05 + static_cast<double>(c.draw_ms + c.lateness_ms)) << c.name;
  }
}

TEST(DelayPace, TheFirstStepsDrawingIsPartOfItsDelay) {
  // Ten steps of 3 ms whose frames take 2 ms each to show: 30 ms from the
  // first step to the end of the last pause, not 32.
  SlowHost host(2, 0);
  pc::Machine machine(host);
  const uint64_t start = host.now();
  Animate(machine, 10, 3);
  EXPECT_EQ(host.now() - start, 30u);
}

TEST(DelayPace, WaitsShorterThanTheTimerFloorPassWithoutATimer) {
  SlowHost host(0, 4);
  pc::Machine machine(host);
  Animate(machine, 16, 3);
  // 48 ms in timers of at least 4 ms: no more than 12, not one a step.
  EXPECT_LE(host.timers, 12);
  EXPECT_GE(host.timers, 1);
}

TEST(DelayPace, AfterAStallThePaceStartsAgainInsteadOfCatchingUp) {
  SlowHost host(0, 0);
  pc::Machine machine(host);
  Animate(machine, 1, 25);
  host.Stall(10'000);
  const uint64_t resumed = host.now();
  Animate(machine, 10, 25);
  EXPECT_GE(host.now() - resumed, 250u) << "each step after the stall keeps its delay";
}

TEST(DelayPace, AWaitForInputEndsTheChainOfDelays) {
  SlowHost host(0, 0);
  host.input_after_ms = 20;
  pc::Machine machine(host);
  const uint64_t start = host.now();
  machine.DelayMs(100);
  EXPECT_EQ(machine.ReadKeyChar(), 'k');
  machine.DelayMs(100);
  EXPECT_EQ(host.now() - start, 220u) << "the second pause starts at the key, not at the first one's end";
}

}  // namespace
