// The terminal host's signal handling, and the little state its handlers
// share with the main thread.
//
// Handlers may touch only what is declared here as shared (the terminal's
// descriptor and saved modes, the leave sequence, the standard-error
// capture's descriptors, the flags and the wake pipe) and call only
// async-signal-safe functions. The main thread changes the shared state only
// with the handled signals held (SignalsHeld(HandledSignalSet())).
//
// On a signal that ends the process (and on a crash) the terminal is given
// back and standard error released, then the process dies of the same
// signal. On a stop signal (SIGTSTP, SIGTTIN, SIGTTOU) the terminal is given
// back before the process stops; on SIGCONT and SIGWINCH the main thread is
// woken through the wake pipe and told by TakeResumed and TakeResized.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>
#include <termios.h>

namespace pc {

// How long giving the terminal back may wait for it to take the bytes.
inline constexpr int kLeaveTimeoutMs = 1000;

// Async-signal-safe. Writes to a descriptor that may be non-blocking,
// waiting for room at most timeout_ms in all (negative: without limit), so
// that a terminal that no longer reads cannot hold the caller for ever.
bool WriteWithin(int fd, const char* data, size_t length, int timeout_ms);

// Every signal the handlers are armed for.
sigset_t HandledSignalSet();
// The signals that stop the process from the terminal.
sigset_t StopSignalSet();

// Holds back a set of signals while it lives.
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) { ::sigprocmask(SIG_BLOCK, &signals, &old_); }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The handlers, armed while it lives; the actions found before are put
// back when it goes. A signal that was ignored when armed (nohup) stays
// ignored, except the ones that only wake.
class SignalHandlers {
 public:
  SignalHandlers() = default;
  ~SignalHandlers() { Disarm(); }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  void Arm();
  void Disarm();

 private:
  static constexpr size_t kMaxSignals = 128;
  struct sigaction old_[kMaxSignals];  // the first HandledSignalSet's count of them, set by Arm
  bool armed_ = false;
};

// --- The terminal as the handlers see it (main thread, signals held).

// The terminal is ours from now on: given back with leave (copied; any
// length) and the saved modes, on every way out.
void ShareTerminal(int tty, const struct termios& saved, std::string_view leave);
// Taken again after a stop: given back again on the next way out.
void MarkTerminalTaken();
// Gives the terminal back now if it is taken (async-signal-safe): the leave
// sequence, what the terminal takes of it in a bounded time, and the saved
// modes set without waiting for the output to drain.
void GiveTerminalBack();
// The terminal is closed: the handlers no longer touch it.
void UnshareTerminal();

// --- Standard error while a capture is put over it (see StandardErrorCapture).
void ShareStandardError(int real_stderr, int stderr_out, int capture);
// Async-signal-safe: fd 2 back to the real standard error, and what was
// written to it meanwhile copied there.
void ReleaseStandardError();

// --- Waking the main thread.

// The read end of the wake pipe (made on the first call; -1 if it cannot be).
int WakeDescriptor();
void DrainWake();
// Whether SIGCONT (or the end of a stop) / SIGWINCH came since last asked.
bool TakeResumed();
bool TakeResized();
void ClearSignalFlags();

// The default action for a signal (async-signal-safe).
void SetDefaultAction(int signal_number);

}  // namespace pc
