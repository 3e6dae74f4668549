// The headless host: the virtual PC without a screen, for tests.
//
// Time is virtual: delays and waits advance the clock without sleeping.
// Input comes from a script of steps. Each step is delivered when the program
// next waits for input (it keeps polling and finding nothing, as a program
// waiting for the user does, not merely once or twice between two windows),
// unless After() makes it
// due at a time instead, in which case it can also arrive during a delay. A
// program that waits for input when the script has run out ends the scenario
// with ScriptExhausted, never a hang.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/speech.h"

namespace pc {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr uint16_t kLeftButton = 1;
inline constexpr uint16_t kRightButton = 2;

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(bool has_mouse = true) : has_mouse_(has_mouse) {}

  // --- Script.
  HeadlessHost& Press(const KeyEvent& event);
  HeadlessHost& Press(Key key, bool shift = false, bool ctrl = false, bool alt = false) {
    return Press(pc::Press(key, shift, ctrl, alt));
  }
  // Each character of the UTF-8 text typed as one key (code page 1125).
  HeadlessHost& Type(std::string_view utf8);
  // Moves the pointer to a cell (0-based) with the buttons given.
  HeadlessHost& Mouse(int column, int row, uint16_t buttons = 0);
  // Press and release of a button at a cell (0-based), as two steps.
  HeadlessHost& Click(int column, int row, uint16_t button = kLeftButton);
  // Runs when the program next waits for input, before the next step.
  HeadlessHost& Then(std::function<void(Machine&)> check);
  // Makes the next step due this long after the step before it was
  // delivered (or after the start), waits or delays alike.
  HeadlessHost& After(uint32_t ms);
  size_t StepsLeft() const { return script_.size(); }
  // Called at every wait for input, before the script moves on (a soak test
  // looks at the screen there).
  void SetInputWaitObserver(std::function<void(Machine&)> observer) { observer_ = std::move(observer); }

  // --- Observations.
  uint64_t now_ms() const { return now_ms_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  // Keeps a copy of the first 8000 bytes of the text frame at every present.
  void RecordFrames(bool on) { record_frames_ = on; }
  struct Frame {
    uint64_t time_ms;
    std::array<uint8_t, 8000> text;
  };
  const std::vector<Frame>& frames() const { return frames_; }
  void ClearFrames() { frames_.clear(); }
  // Each (reason, timeout) the machine waited with.
  struct WaitRecord {
    WaitReason reason;
    int timeout_ms;
  };
  const std::vector<WaitRecord>& waits() const { return waits_; }

  // --- Host.
  void Present(const Machine& machine) override;
  void Wait(Machine& machine, WaitReason reason, int timeout_ms) override;
  uint64_t MonotonicMs() override { return now_ms_; }
  uint32_t TimeOfDayMs() override { return static_cast<uint32_t>(now_ms_ % 86'400'000); }
  void Bell() override { ++bells_; }
  bool HasMouse() const override { return has_mouse_; }

 private:
  struct Step {
    enum class Kind { Key, Mouse, Check } kind;
    KeyEvent key{};
    int column = 0, row = 0;
    uint16_t buttons = 0;
    std::function<void(Machine&)> check;
    std::optional<uint32_t> after_ms;  // timed step: due after the previous one
  };
  Step& Add(Step step);
  void Deliver(Machine& machine, const Step& step);
  void RunChecks(Machine& machine);
  std::optional<uint64_t> DueTime(const Step& step) const;

  bool has_mouse_;
  std::deque<Step> script_;
  std::function<void(Machine&)> observer_;
  std::optional<uint32_t> next_after_;
  uint64_t now_ms_ = 0;
  uint64_t last_delivery_ms_ = 0;
  int presents_ = 0;
  int bells_ = 0;
  bool record_frames_ = false;
  std::vector<Frame> frames_;
  std::vector<WaitRecord> waits_;
};

// A voice that keeps what it was asked to say, for tests.
class RecordedSpeech : public Speech {
 public:
  void Say(std::string_view text) override { said_.emplace_back(text); }
  const std::vector<std::string>& said() const { return said_; }
  void Clear() { said_.clear(); }

 private:
  std::vector<std::string> said_;
};

// The visible text screen as UTF-8 rows (as the screen font draws the codes),
// with or without the mouse pointer applied.
std::vector<std::string> ScreenText(const Machine& machine, bool with_pointer = false);
std::string RowText(const Machine& machine, int row);  // 1-based row, 80 columns
// Character and attribute of a 1-based cell in memory.
uint8_t CharAt(const Machine& machine, int column, int row);
uint8_t AttributeAt(const Machine& machine, int column, int row);

}  // namespace pc
