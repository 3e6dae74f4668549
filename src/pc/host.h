// The narrow interface between the virtual PC and whatever shows it.
//
// A host shows the machine's state (text or graphics frame, cursor, mouse
// pointer), waits for input and feeds it back as key and mouse events, tells
// the time and sounds the bell. The machine calls Present before it waits
// whenever its state changed since the last call, so a host never needs to
// poll the machine; what changes with time alone (a blinking cursor) is the
// host's to show while it waits.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

enum class WaitReason : uint8_t {
  Input,  // the program is polling for a key or the mouse and found nothing
  Delay,  // the program is pausing for a fixed time
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the machine's current state. Called before a wait when something
  // may have changed since the last call (at least once before the first).
  virtual void Present(const Machine& machine) = 0;

  // Waits at most timeout_ms (negative: without limit) and feeds any input
  // that arrives to the machine (Machine::PushKey, Machine::SetMouse...).
  // Returns early once input has been delivered. For WaitReason::Delay the
  // machine calls again until its deadline has passed. A wait for input
  // comes only once the program polls in a loop, and is without limit: the
  // host wakes for input and for what it shows by itself, nothing else.
  virtual void Wait(Machine& machine, WaitReason reason, int timeout_ms) = 0;

  // The shortest wait the host's timers keep to; a delay with less than
  // this left passes at once, and the next delay's deadline, taken from
  // this one's, makes up for it.
  virtual int TimerFloorMs() const { return 0; }

  // Milliseconds on a monotonic clock.
  virtual uint64_t MonotonicMs() = 0;

  // Milliseconds since midnight, local time; seeds the random numbers.
  virtual uint32_t TimeOfDayMs() = 0;
  // The same in two steps, for a host whose local time costs a time zone
  // to read: the moment (cheap), and later, when the seed is first used,
  // that moment's time of day. By default the moment is the time of day.
  virtual uint64_t WallClockMs() { return TimeOfDayMs(); }
  virtual uint32_t TimeOfDayMsAt(uint64_t wall_ms) { return static_cast<uint32_t>(wall_ms); }

  virtual void Bell() = 0;

  // Whether a pointing device is there (the mouse driver's reset answer).
  virtual bool HasMouse() const = 0;
};

}  // namespace pc
