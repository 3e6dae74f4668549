#include "host/terminal/terminal_signals.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/terminal/terminal_stderr.h"

namespace pc {
namespace {

// Every signal whose default action ends the process; the real-time ones
// are added at run time, then those of job control and resizing.
constexpr int kFatalSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGABRT, SIGBUS,  SIGFPE, SIGILL,  SIGTRAP,
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGPIPE,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr size_t kListCapacity = 128;

struct SignalList {
  int numbers[kListCapacity] = {};
  size_t count = 0;
};

const SignalList& HandledSignals() {
  static const SignalList list = [] {
    SignalList l;
    for (int s : kFatalSignals) l.numbers[l.count++] = s;
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX && l.count + 5 < kListCapacity; ++s) l.numbers[l.count++] = s;
#endif
    for (int s : kStopSignals) l.numbers[l.count++] = s;
    for (int s : {SIGCONT, SIGWINCH}) l.numbers[l.count++] = s;
    return l;
  }();
  return list;
}

bool IsStopSignal(int s) { return s == SIGTSTP || s == SIGTTIN || s == SIGTTOU; }

// What the handlers may touch.
struct Shared {
  volatile sig_atomic_t taken = 0;    // the terminal is ours and must be given back
  volatile sig_atomic_t resized = 0;  // SIGWINCH came
  volatile sig_atomic_t resumed = 0;  // SIGCONT came: take the terminal again
  int tty = -1;                       // non-blocking
  struct termios saved {};
  const char* leave = nullptr;  // resets the terminal's modes and leaves the alternate screen
  size_t leave_length = 0;
  int real_stderr = -1;  // standard error while fd 2 points at the capture file
  int stderr_out = -1;   // the same file, non-blocking where it could be opened so
  int capture = -1;
  int wake_read = -1;  // the self-pipe that wakes the wait for a signal
  int wake_write = -1;
};

Shared g_shared;
// The leave sequence's bytes; replaced only while the handlers are held.
std::string g_leave;

int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void Wake() {
  if (g_shared.wake_write < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(g_shared.wake_write, &byte, 1);
  (void)ignored;
}

bool MakeWakePipe() {
  int fds[2];
#if defined(TOBIX_HAVE_PIPE2)
  // Both ends close-on-exec and non-blocking in one call, where the system
  // has it: six calls fewer before the first frame.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (int& fd : fds) fd = AboveStandardStreams(fd);  // the copy keeps both
  if (fds[0] < 0 || fds[1] < 0) {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    return false;
  }
#else
  if (::pipe(fds) != 0) return false;
  for (int& fd : fds) {
    fd = AboveStandardStreams(fd);
    if (fd < 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
      if (fds[0] >= 0) ::close(fds[0]);
      if (fds[1] >= 0) ::close(fds[1]);
      return false;
    }
  }
#endif
  g_shared.wake_read = fds[0];
  g_shared.wake_write = fds[1];
  return true;
}

// Termination and crash: give everything back, then die of the same signal.
void OnFatalSignal(int signal_number) {
  GiveTerminalBack();
  ReleaseStandardError();
  SetDefaultAction(signal_number);
  ::raise(signal_number);  // delivered when the handler returns, if not at once
}

void OnStop(int signal_number);

void InstallStop(int signal_number) {
  struct sigaction action {};
  action.sa_handler = OnStop;
  action.sa_mask = HandledSignalSet();
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

// A stop: the terminal given back, the stop taken by its default action,
// and on resumption the main thread told to take the terminal again.
void OnStop(int signal_number) {
  int saved_errno = errno;
  GiveTerminalBack();
  SetDefaultAction(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(signal_number);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStop(signal_number);
  g_shared.resumed = 1;
  Wake();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  g_shared.resumed = 1;
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_shared.resized = 1;
  Wake();
  errno = saved_errno;
}

}  // namespace

bool WriteWithin(int fd, const char* data, size_t length, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      int64_t left = deadline - NowMs();
      if (left <= 0) return false;
      wait_ms = static_cast<int>(left);
    }
    pollfd out = {fd, POLLOUT, 0};
    if (::poll(&out, 1, wait_ms) < 0 && errno != EINTR) return false;
  }
  return true;
}

sigset_t HandledSignalSet() {
  sigset_t all;
  sigemptyset(&all);
  const SignalList& handled = HandledSignals();
  for (size_t i = 0; i < handled.count; ++i) sigaddset(&all, handled.numbers[i]);
  return all;
}

sigset_t StopSignalSet() {
  sigset_t stop;
  sigemptyset(&stop);
  for (int s : kStopSignals) sigaddset(&stop, s);
  return stop;
}

void SignalHandlers::Arm() {
  if (armed_) return;
  const sigset_t all = HandledSignalSet();
  SignalsHeld block(all);
  const SignalList& handled = HandledSignals();
  for (size_t i = 0; i < handled.count; ++i) {
    int s = handled.numbers[i];
    struct sigaction action {};
    action.sa_mask = all;
    action.sa_flags = SA_RESTART;
    if (IsStopSignal(s)) {
      action.sa_handler = OnStop;
    } else if (s == SIGCONT) {
      action.sa_handler = OnContinue;
    } else if (s == SIGWINCH) {
      action.sa_handler = OnResize;
    } else {
      action.sa_handler = OnFatalSignal;
      action.sa_flags |= SA_RESETHAND;
    }
    // One call sets the handler and gives the action found; an ignored
    // signal is put back to ignored at once (it is held meanwhile, and a
    // held signal that becomes ignored is dropped, as it would have been).
    if (::sigaction(s, &action, &old_[i]) != 0) {
      old_[i] = {};  // the default action, put back by Disarm
      continue;
    }
    if (old_[i].sa_handler == SIG_IGN && s != SIGWINCH && s != SIGCONT) ::sigaction(s, &old_[i], nullptr);
  }
  armed_ = true;
}

void SignalHandlers::Disarm() {
  if (!armed_) return;
  SignalsHeld block(HandledSignalSet());
  const SignalList& handled = HandledSignals();
  for (size_t i = 0; i < handled.count; ++i) ::sigaction(handled.numbers[i], &old_[i], nullptr);
  armed_ = false;
}

void ShareTerminal(int tty, const struct termios& saved, std::string_view leave) {
  g_leave.assign(leave);
  g_shared.tty = tty;
  g_shared.saved = saved;
  g_shared.leave = g_leave.data();
  g_shared.leave_length = g_leave.size();
  g_shared.resized = 0;
  g_shared.resumed = 0;
  g_shared.taken = 1;
}

void MarkTerminalTaken() {
  if (g_shared.tty >= 0) g_shared.taken = 1;
}

void GiveTerminalBack() {
  if (!g_shared.taken) return;
  g_shared.taken = 0;
  WriteWithin(g_shared.tty, g_shared.leave, g_shared.leave_length, kLeaveTimeoutMs);
  ::tcflush(g_shared.tty, TCIFLUSH);
  ::tcsetattr(g_shared.tty, TCSANOW, &g_shared.saved);
}

void UnshareTerminal() {
  g_shared.taken = 0;
  g_shared.tty = -1;
}

void ShareStandardError(int real_stderr, int stderr_out, int capture) {
  g_shared.real_stderr = real_stderr;
  g_shared.stderr_out = stderr_out;
  g_shared.capture = capture;
}

void ReleaseStandardError() {
  if (g_shared.real_stderr < 0) return;
  ::dup2(g_shared.real_stderr, 2);
  if (g_shared.capture >= 0) {
    ::lseek(g_shared.capture, 0, SEEK_SET);
    char buffer[4096];
    const int64_t deadline = NowMs() + kLeaveTimeoutMs;
    int out = g_shared.stderr_out >= 0 ? g_shared.stderr_out : 2;
    for (;;) {
      ssize_t n = ::read(g_shared.capture, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      int64_t left = deadline - NowMs();
      if (left <= 0 || !WriteWithin(out, buffer, static_cast<size_t>(n), static_cast<int>(left))) break;
    }
    ::close(g_shared.capture);
    g_shared.capture = -1;
  }
  if (g_shared.stderr_out >= 0) ::close(g_shared.stderr_out);
  g_shared.stderr_out = -1;
  ::close(g_shared.real_stderr);
  g_shared.real_stderr = -1;
}

int WakeDescriptor() {
  if (g_shared.wake_read < 0) MakeWakePipe();
  return g_shared.wake_read;
}

void DrainWake() {
  char buffer[64];
  while (g_shared.wake_read >= 0 && ::read(g_shared.wake_read, buffer, sizeof buffer) > 0) {
  }
}

bool TakeResumed() {
  if (!g_shared.resumed) return false;
  g_shared.resumed = 0;
  return true;
}

bool TakeResized() {
  if (!g_shared.resized) return false;
  g_shared.resized = 0;
  return true;
}

void ClearSignalFlags() {
  g_shared.resized = 0;
  g_shared.resumed = 0;
}

void SetDefaultAction(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace pc
