// The terminal host: the virtual PC shown on the user's terminal.
//
// The screen goes to the controlling terminal (/dev/tty), so redirected
// standard streams do not disturb it: the 80-column screen on the alternate
// screen, centred in a larger terminal, with a notice while the terminal is
// too small; the 320x200 pictures of mode 13h fitted into the whole
// terminal, two pixels a cell. Updates send only the cells that changed
// (FrameWriter), with the terminal's own control strings from terminfo. Keys and mouse reports are read from the same
// terminal and decoded by TerminalInput. The terminal is given back on every
// way out: Restore, the destructor, exit, every signal whose default action
// ends the process, a crash (with async-signal-safe calls only), and a
// suspension (taken again on resumption); giving it back waits a bounded
// time for a terminal that no longer reads, and sets the modes without
// waiting for the output to drain.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host.h"
#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_input.h"

namespace pc {

// Whether a screen can be had at all: a controlling terminal (/dev/tty
// opens) whose TERM can address cells (TERM set, not "dumb", its terminfo
// entry found and able to move the cursor, or an xterm-compatible name).
// Leaves the terminal as it is.
bool TerminalAvailable();
// Why not, for the user; empty when it can.
std::string TerminalProblem();

// The wall clock, in milliseconds since the epoch; and the local time of
// day (milliseconds since midnight) at such a moment, which takes the time
// zone (a file to read the first time).
uint64_t WallClockNowMs();
uint32_t LocalTimeOfDayMs(uint64_t wall_ms);

class TerminalHost : public Host {
 public:
  // Does not touch the terminal yet: it is taken on the first Present or
  // Wait, so a run that only writes to standard output never changes it,
  // and needs none. Present and Wait end the program (ProgramEnd, status 1)
  // when no terminal can be taken; failure() then says why.
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Gives the terminal back as it was: modes, normal screen, cursor, mouse
  // reporting off, standard error back (with what was written to it while
  // the screen was up). Does nothing when the terminal is not taken.
  void Restore();

  void Present(const Machine& machine) override;
  void Wait(Machine& machine, WaitReason reason, int timeout_ms) override;
  uint64_t MonotonicMs() override;
  uint32_t TimeOfDayMs() override;
  uint64_t WallClockMs() override;
  uint32_t TimeOfDayMsAt(uint64_t wall_ms) override { return LocalTimeOfDayMs(wall_ms); }
  void Bell() override;
  bool HasMouse() const override { return has_mouse_; }

  // Why the terminal could not be taken; empty while it has not failed.
  const std::string& failure() const { return failure_; }

 private:
  struct Screen;  // the terminal as taken: modes, control strings, what it shows

  bool Take();
  void Retake();
  bool HandleSignals();
  void Draw(const Machine& machine);
  void Refresh(const Machine& machine, bool always);
  CellArea DrawNotice(int rows_needed);
  CellArea DrawPicture(const Machine& machine);
  CellArea DrawText(const Machine& machine);
  bool DeliverPending(Machine& machine);
  void ReadInput();
  [[noreturn]] void HangUp();

  bool has_mouse_ = false;
  bool failed_ = false;  // taking the terminal failed; not tried again
  std::string failure_;
  std::unique_ptr<Screen> screen_;

  TerminalInput input_;
  std::deque<TerminalEvent> pending_;
  std::vector<TerminalEvent> decoded_;

  // Where the text screen stands in the terminal, as last drawn.
  int drawn_rows_ = -1;
  bool fits_ = false;
  int top_ = 0, left_ = 0, rows_ = 25;

  // When the machine last read the clock, in ns: where its waits start.
  uint64_t last_clock_read_ns_ = 0;

  // The pointer as last given to the machine.
  int mouse_column_ = -1, mouse_row_ = -1;
  uint16_t mouse_buttons_ = 0;
};

}  // namespace pc
