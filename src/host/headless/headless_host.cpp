/*
 * Plays a script of keys, mouse states and checks into a machine on a virtual clock, so no real
 * time passes, and reads the text screen back as UTF-8. The builder calls queue steps; Wait,
 * called whenever the program idles, delivers the front step or moves the clock forward. Delays
 * and the time limit both count from the last delivery.
 */
#include "host/headless/headless_host.h"

#include <cstring>
#include <utility>

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr uint64_t kVirtualTimeLimitMs = 24ull * 60 * 60 * 1000;

}  // namespace

HeadlessHost::Step& HeadlessHost::Add(Step step) {
  // Taking the pending delay also clears it, so After affects just the next step queued: in
  // After(50) followed by Click, the press waits 50 ms and the release has no delay of its own.
  step.after_ms = std::exchange(next_after_, std::nullopt);
  script_.push_back(std::move(step));
  return script_.back();
}

HeadlessHost& HeadlessHost::Press(const KeyEvent& event) {
  Add(Step{Step::Kind::Key, event, 0, 0, 0, {}, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Type(std::string_view utf8) {
  Utf8Decoder decoder;
  for (char b : utf8) {
    // The decoder yields nothing until a UTF-8 sequence is complete; characters without a CP1125
    // code are then dropped silently.
    auto c = decoder.Feed(static_cast<uint8_t>(b));
    if (!c) continue;
    if (auto code = UnicodeToCp1125(*c)) Press(Typed(*code));
  }
  return *this;
}

HeadlessHost& HeadlessHost::Mouse(int column, int row, uint16_t buttons) {
  Add(Step{Step::Kind::Mouse, {}, column, row, buttons, {}, {}});
  return *this;
}

HeadlessHost& HeadlessHost::Click(int column, int row, uint16_t button) {
  Mouse(column, row, button);
  return Mouse(column, row, 0);
}

HeadlessHost& HeadlessHost::Then(std::function<void(Machine&)> check) {
  Add(Step{Step::Kind::Check, {}, 0, 0, 0, std::move(check), {}});
  return *this;
}

HeadlessHost& HeadlessHost::After(uint32_t ms) {
  next_after_ = ms;
  return *this;
}

void HeadlessHost::Present(const Machine& machine) {
  ++presents_;
  if (record_frames_) {
    Frame frame{now_ms_, {}};
    machine.CopyFromText(0, frame.text.data(), frame.text.size());
    frames_.push_back(frame);
  }
}

// No value means the step has no time of its own and goes out at an input wait. Otherwise, with
// the last delivery at 1000, After(500) gives 1500, however late the step was queued.
std::optional<uint64_t> HeadlessHost::DueTime(const Step& step) const {
  if (!step.after_ms) return std::nullopt;
  return last_delivery_ms_ + *step.after_ms;
}

void HeadlessHost::Deliver(Machine& machine, const Step& step) {
  // Checks count as deliveries too, so they restart both the next step's delay and the virtual-day
  // limit.
  last_delivery_ms_ = now_ms_;
  switch (step.kind) {
    case Step::Kind::Key: machine.PushKey(step.key); break;
    case Step::Kind::Mouse: machine.SetMouseCell(step.column, step.row, step.buttons); break;
    case Step::Kind::Check: step.check(machine); break;
  }
}

void HeadlessHost::RunChecks(Machine& machine) {
  // Checks run one after another until one of them gives the machine input:
  // the program must take that in before the next check looks at it.
  uint64_t events_before = machine.InputEvents();
  while (!script_.empty() && script_.front().kind == Step::Kind::Check && !script_.front().after_ms &&
         machine.InputEvents() == events_before) {
    // The step leaves the queue before its callback runs, so the script is already consistent if
    // the check throws.
    Step step = std::move(script_.front());
    script_.pop_front();
    Deliver(machine, step);
  }
}

void HeadlessHost::Wait(Machine& machine, WaitReason reason, int timeout_ms) {
  waits_.push_back({reason, timeout_ms});
  if (now_ms_ - last_delivery_ms_ > kVirtualTimeLimitMs)
    throw ScriptExhausted("the program ran for a virtual day without taking input");
  // The machine waits for input only once the program polls in a loop, as
  // it does when it really waits for the user: the script moves on there.
  bool settled = reason == WaitReason::Input;
  if (settled) {
    uint64_t events_before = machine.InputEvents();
    if (observer_) observer_(machine);
    RunChecks(machine);
    if (machine.InputEvents() != events_before) return;  // the observer typed something
  }
  if (!script_.empty()) {
    const Step& step = script_.front();
    std::optional<uint64_t> due = DueTime(step);
    if (!due && settled) {
      Step taken = std::move(script_.front());
      script_.pop_front();
      Deliver(machine, taken);
      return;
    }
    if (due) {
      // A negative timeout waits without limit. At 1000 with a timeout of 200, a step due at 1150
      // ends the wait there; one due at 1300 stays queued and the clock goes to 1200.
      uint64_t deadline = timeout_ms < 0 ? UINT64_MAX : now_ms_ + static_cast<uint64_t>(timeout_ms);
      if (*due <= deadline) {
        // A due time may already have passed; the clock must not run backwards.
        now_ms_ = std::max(now_ms_, *due);
        Step taken = std::move(script_.front());
        script_.pop_front();
        Deliver(machine, taken);
        return;
      }
    }
  }
  // A timed step is always delivered above when the timeout is negative, so here the script is
  // empty or its front step is untimed and this is not an input wait.
  if (timeout_ms < 0) {
    throw ScriptExhausted(script_.empty() ? "the script ran out while the program waits for input"
                                          : "the program waits for input while the next step is not due");
  }
  now_ms_ += static_cast<uint64_t>(timeout_ms);
}

std::vector<std::string> ScreenText(const Machine& machine, bool with_pointer) {
  std::vector<std::string> rows;
  for (int r = 0; r < machine.TextRows(); ++r) {
    std::string row;
    for (int c = 0; c < kTextColumns; ++c) {
      uint8_t ch = with_pointer ? static_cast<uint8_t>(machine.DisplayedCell(r, c) & 0xFF)
                                : machine.PeekText((static_cast<size_t>(r) * kTextColumns + c) * 2);
      AppendUtf8(row, kCp1125Glyphs[ch]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string RowText(const Machine& machine, int row) {
  std::string out;
  for (int c = 1; c <= kTextColumns; ++c) AppendUtf8(out, kCp1125Glyphs[CharAt(machine, c, row)]);
  return out;
}

uint8_t CharAt(const Machine& machine, int column, int row) {
  // Column and row count from 1, unlike the loops in ScreenText. Each cell is two bytes, character
  // then attribute.
  return machine.PeekText((static_cast<size_t>(row - 1) * kTextColumns + static_cast<size_t>(column - 1)) * 2);
}

uint8_t AttributeAt(const Machine& machine, int column, int row) {
  return machine.PeekText((static_cast<size_t>(row - 1) * kTextColumns + static_cast<size_t>(column - 1)) * 2 + 1);
}

}  // namespace pc
