#include "host/terminal/terminal_host.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "pc/machine.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_picture.h"

namespace pc {
namespace {

// --- What the signal handlers need, kept where they can reach it without
// locks or allocation. Written by the main thread only with the handled
// signals blocked.

// Every signal whose default action ends the process, then those of job
// control and resizing; the real-time ones are added at run time.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGABRT, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGTRAP, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,    SIGIO,   SIGPWR,  SIGPIPE,
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
};
constexpr size_t kMaxSignals = 128;
constexpr size_t kLeaveCapacity = 1024;
// How long giving the terminal back may wait for it to take the bytes.
constexpr int kLeaveTimeoutMs = 1000;

struct SignalList {
  int numbers[kMaxSignals] = {};
  size_t count = 0;
};

const SignalList& HandledSignals() {
  static const SignalList list = [] {
    SignalList l;
    for (int s : kFatalSignals) l.numbers[l.count++] = s;
    for (int s = SIGRTMIN; s <= SIGRTMAX && l.count + 3 < kMaxSignals; ++s) l.numbers[l.count++] = s;
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) l.numbers[l.count++] = s;
    return l;
  }();
  return list;
}

struct SignalShared {
  volatile sig_atomic_t taken = 0;    // the terminal is ours and must be given back
  volatile sig_atomic_t resized = 0;  // SIGWINCH came
  volatile sig_atomic_t resumed = 0;  // SIGCONT came: take the terminal again
  int tty = -1;                       // non-blocking
  struct termios saved {};
  char leave[kLeaveCapacity] = {};  // resets the terminal's modes and leaves the alternate screen
  size_t leave_length = 0;
  int real_stderr = -1;  // standard error while fd 2 points at the capture file
  int stderr_out = -1;   // the same file, non-blocking where it could be opened so
  int capture = -1;
  int wake_read = -1;  // the self-pipe that wakes poll() for a signal
  int wake_write = -1;
};

SignalShared g_shared;

int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Async-signal-safe. Writes to a descriptor that may be non-blocking,
// waiting for room at most timeout_ms in all (negative: without limit), so
// that a terminal that no longer reads cannot hold the caller for ever.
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

// Async-signal-safe: the precomputed reset sequence, what the terminal will
// take of it in a bounded time, and the saved modes set without waiting for
// the output to drain (typeahead the program did not read is dropped).
void LeaveTerminal() {
  if (!g_shared.taken) return;
  g_shared.taken = 0;
  WriteWithin(g_shared.tty, g_shared.leave, g_shared.leave_length, kLeaveTimeoutMs);
  ::tcflush(g_shared.tty, TCIFLUSH);
  ::tcsetattr(g_shared.tty, TCSANOW, &g_shared.saved);
}

// Async-signal-safe: fd 2 back to the real standard error, and what was
// written to it meanwhile copied there.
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

void Wake() {
  if (g_shared.wake_write < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(g_shared.wake_write, &byte, 1);
  (void)ignored;
}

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

// Every signal the host handles.
sigset_t HandledSet() {
  sigset_t all;
  sigemptyset(&all);
  const SignalList& handled = HandledSignals();
  for (size_t i = 0; i < handled.count; ++i) sigaddset(&all, handled.numbers[i]);
  return all;
}

sigset_t StopSet() {
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  return tstp;
}

void SetDefaultAction(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// Termination and crash: give everything back, then die of the same signal.
void OnFatalSignal(int signal_number) {
  LeaveTerminal();
  ReleaseStandardError();
  SetDefaultAction(signal_number);
  ::raise(signal_number);  // delivered when the handler returns, if not at once
}

void OnSuspend(int) {
  int saved_errno = errno;
  LeaveTerminal();
  SetDefaultAction(SIGTSTP);
  const sigset_t tstp = StopSet();
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  action.sa_mask = HandledSet();
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &action, nullptr);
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

void RestoreAtExit() {
  LeaveTerminal();
  ReleaseStandardError();
}

bool EnsureWakePipe() {
  if (g_shared.wake_read >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_shared.wake_read = fds[0];
  g_shared.wake_write = fds[1];
  return true;
}

void DrainWakePipe() {
  char buffer[64];
  while (::read(g_shared.wake_read, buffer, sizeof buffer) > 0) {
  }
}

// Mouse reporting: buttons, motion with and without buttons, SGR form.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// xterm: Alt (Meta) sends an Esc prefix instead of setting the eighth bit,
// with the setting saved and put back (XTSAVE, XTRESTORE).
constexpr char kMetaOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaOff[] = "\x1b[?1036r";
constexpr char kAlternateOn[] = "\x1b[?1049h";
constexpr char kAlternateOff[] = "\x1b[?1049l";

const char* TermName() { return std::getenv("TERM"); }

// Reading the terminfo entry is the dearest step of a start, and the entry
// does not change while the program runs: it is read once for each TERM.
// (The controls do not depend on which descriptor setupterm is given.)
const TerminalChoice& ChoiceForTerm(int fd) {
  static std::string cached_name;
  static TerminalChoice cached_choice;
  static bool cached = false;
  const char* term = TermName();
  std::string name = term ? term : "";
  if (!cached || name != cached_name) {
    cached_choice = ChooseTerminal(term, fd);
    cached_name = name;
    cached = true;
  }
  return cached_choice;
}

bool IsAsciiLocale() {
  const char* charset = nl_langinfo(CODESET);
  return !charset || std::strcmp(charset, "ANSI_X3.4-1968") == 0 || std::strcmp(charset, "ASCII") == 0;
}

bool IsUtf8Locale() {
  const char* charset = nl_langinfo(CODESET);
  return charset && (std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "utf8") == 0);
}

// The terminal's size; 80x24 when it does not tell.
std::pair<int, int> TerminalSize(int tty) {
  winsize size{};
  if (::ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return {size.ws_row, size.ws_col};
  return {24, 80};
}

std::string NoTerminalProblem() {
  bool in = ::isatty(0), out = ::isatty(1);
  if (!in && !out) return "there is no terminal (standard input and output are not terminals, and there is no controlling terminal)";
  return "there is no controlling terminal (/dev/tty cannot be opened)";
}

TermCell LookOf(const CellStyle& style, ColourDepth depth) {
  TermCell look;
  if (depth != ColourDepth::Mono) {
    look.foreground = static_cast<uint32_t>(TerminalColour(style.foreground, depth));
    look.background = static_cast<uint32_t>(TerminalColour(style.background, depth));
  }
  look.bold = style.bold;
  look.reverse = style.reverse;
  look.underline = style.underline;
  return look;
}

}  // namespace

struct TerminalHost::Screen {
  int tty = -1;
  struct termios saved {};  // the user's modes
  struct termios raw {};    // ours
  ColourDepth depth = ColourDepth::Mono;
  TerminalControls controls;
  FrameWriter writer;
  std::string enter;        // the alternate screen, mouse reporting and the like
  std::string leave_modes;  // mouse reporting and the like off, before the alternate screen goes
  std::string previous_locale;
  bool locale_changed = false;
  bool built_in = false;  // terminfo lacks TERM: xterm-256color's controls are used
  struct sigaction old_actions[kMaxSignals] = {};

  std::array<TermCell, 256> looks{};  // the colours and attributes of each text attribute
  std::vector<TermCell> desired;      // what the terminal is to show, LINES x COLS
  std::string out;                    // an update, written in one go

  // The picture as last converted, so that a present that finds the
  // graphics frame and the DAC unchanged converts nothing.
  bool picture_valid = false;
  PictureLayout picture_layout;
  std::array<uint8_t, kGraphicsBytes> picture_pixels{};
  std::array<uint8_t, kDacBytes> picture_dac{};
  std::vector<TermCell> picture_cells;  // picture_layout.rows x columns
  std::vector<uint32_t> samples;
};

TerminalHost::TerminalHost() {
  const TerminalChoice& choice = ChoiceForTerm(-1);
  has_mouse_ = choice.controls.usable && choice.controls.mouse;
  input_.SetEscapeDelay(EscapeDelayFrom(std::getenv("ESCDELAY")));
}

TerminalHost::~TerminalHost() { Restore(); }

namespace {

uint64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

uint64_t TerminalHost::MonotonicMs() {
  last_clock_read_ns_ = MonotonicNs();
  return last_clock_read_ns_ / 1'000'000;
}

uint32_t TerminalHost::TimeOfDayMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + now.tv_nsec / 1'000'000);
}

void TerminalHost::Bell() {
  if (screen_) {
    const std::string& bel = screen_->controls.bel;
    WriteWithin(screen_->tty, bel.empty() ? "\a" : bel.data(), bel.empty() ? 1 : bel.size(), kLeaveTimeoutMs);
    return;
  }
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  WriteWithin(fd, "\a", 1, kLeaveTimeoutMs);
  ::close(fd);
}

bool TerminalHost::Take() {
  if (screen_) return true;
  if (failed_) return false;
  // Our own open file description of the terminal, non-blocking, so that
  // no write to it waits without limit.
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty < 0 || !EnsureWakePipe()) {
    if (tty >= 0) ::close(tty);
    failure_ = tty < 0 ? NoTerminalProblem() : "no pipe can be made";
    failed_ = true;
    return false;
  }
  auto screen = std::make_unique<Screen>();
  screen->tty = tty;
  const TerminalChoice& choice = ChoiceForTerm(tty);
  screen->controls = choice.controls;
  screen->built_in = choice.built_in;
  if (!screen->controls.usable || ::tcgetattr(tty, &screen->saved) != 0) {
    ::close(tty);
    failure_ = !choice.problem.empty() ? choice.problem : "the terminal's modes cannot be read";
    failed_ = true;
    return false;
  }

  // Text goes out in the locale's multibyte characters: take the user's
  // locale, and UTF-8 where that is plain ASCII (as standard output does).
  if (const char* current = std::setlocale(LC_CTYPE, nullptr)) screen->previous_locale = current;
  if (screen->previous_locale == "C" || screen->previous_locale == "POSIX") {
    std::setlocale(LC_CTYPE, "");
    if (IsAsciiLocale() && !std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    screen->locale_changed = true;
  }
  screen->controls.utf8 = IsUtf8Locale();
  // Typed text comes in the same character set.
  input_.SetCharset(screen->controls.utf8 ? "UTF-8" : nl_langinfo(CODESET));
  screen->depth = PrepareColours(screen->controls, std::getenv("COLORTERM"));
  screen->writer = FrameWriter(screen->controls);

  const sigset_t all = HandledSet();
  SignalsHeld block(all);
  const SignalList& handled = HandledSignals();
  for (size_t i = 0; i < handled.count; ++i) {
    int s = handled.numbers[i];
    struct sigaction action {};
    action.sa_mask = all;
    action.sa_flags = SA_RESTART;
    switch (s) {
      case SIGTSTP: action.sa_handler = OnSuspend; break;
      case SIGCONT: action.sa_handler = OnContinue; break;
      case SIGWINCH: action.sa_handler = OnResize; break;
      default:
        action.sa_handler = OnFatalSignal;
        action.sa_flags |= SA_RESETHAND;
        break;
    }
    ::sigaction(s, nullptr, &screen->old_actions[i]);
    // A signal that was ignored when we started stays ignored (nohup).
    if (screen->old_actions[i].sa_handler == SIG_IGN && s != SIGWINCH && s != SIGCONT) continue;
    ::sigaction(s, &action, nullptr);
  }

  // Bytes exactly as typed: Enter as 0Dh, no flow control, no stripping.
  screen->raw = screen->saved;
  screen->raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK | PARMRK | BRKINT);
  screen->raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  screen->raw.c_cc[VMIN] = 1;
  screen->raw.c_cc[VTIME] = 0;
  ::tcsetattr(tty, TCSANOW, &screen->raw);

  const TerminalControls& controls = screen->controls;
  for (int attribute = 0; attribute < 256; ++attribute)
    screen->looks[static_cast<size_t>(attribute)] = LookOf(StyleFor(static_cast<uint8_t>(attribute), screen->depth),
                                                           screen->depth);

  // Entries without an alternate screen (the Linux console's) get xterm's,
  // which terminals that lack it ignore.
  bool alternate = !controls.smcup.empty() && !controls.rmcup.empty();
  screen->enter = (alternate ? controls.smcup : kAlternateOn) + std::string(kMetaOn) + (has_mouse_ ? kMouseOn : "");
  screen->leave_modes = std::string(has_mouse_ ? kMouseOff : "") + kMetaOff;
  // CAN first: a signal may cut an update in the middle of a control
  // sequence, which CAN ends.
  std::string leave = "\x18" + screen->leave_modes + controls.sgr0 + controls.cnorm +
                      (alternate ? controls.rmcup : kAlternateOff);
  leave.resize(std::min(leave.size(), kLeaveCapacity));
  WriteWithin(tty, screen->enter.data(), screen->enter.size(), kLeaveTimeoutMs);
  auto [lines, columns] = TerminalSize(tty);
  screen->writer.Resize(lines, columns);

  // Standard error written to the terminal would land in the middle of the
  // screen: it goes to a file until the terminal is given back.
  std::fflush(stderr);
  if (::isatty(2)) {
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/tobix-stderr-XXXXXX";
    int capture = ::mkostemp(path.data(), O_CLOEXEC);
    if (capture >= 0) {
      ::unlink(path.c_str());
      int real = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
      // What was captured is copied back through a description of its own,
      // non-blocking without changing the one the shell shares.
      int out = ::open("/proc/self/fd/2", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (real >= 0 && ::dup2(capture, 2) >= 0) {
        g_shared.real_stderr = real;
        g_shared.stderr_out = out;
        g_shared.capture = capture;
      } else {
        if (real >= 0) ::close(real);
        if (out >= 0) ::close(out);
        ::close(capture);
      }
    }
  }

  g_shared.tty = tty;
  g_shared.saved = screen->saved;
  std::memcpy(g_shared.leave, leave.data(), leave.size());
  g_shared.leave_length = leave.size();
  g_shared.resized = 0;
  g_shared.resumed = 0;
  g_shared.taken = 1;
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(RestoreAtExit) == 0;

  screen_ = std::move(screen);
  drawn_rows_ = -1;
  return true;
}

void TerminalHost::Restore() {
  if (!screen_) return;
  {
    SignalsHeld block(HandledSet());
    // Suspended and not yet taken again: the leave sequence went out then.
    LeaveTerminal();
    ::tcsetattr(screen_->tty, TCSANOW, &screen_->saved);
    const SignalList& handled = HandledSignals();
    for (size_t i = 0; i < handled.count; ++i) ::sigaction(handled.numbers[i], &screen_->old_actions[i], nullptr);
    ReleaseStandardError();
    g_shared.tty = -1;
    ::close(screen_->tty);
  }
  if (screen_->locale_changed) std::setlocale(LC_CTYPE, screen_->previous_locale.c_str());
  if (screen_->built_in) {
    std::string term = TermName() ? TermName() : "";
    std::fprintf(stderr, "tobix: TERM=%s is not in terminfo; xterm-256color's controls were used\n",
                 term.c_str());
  }
  screen_.reset();
}

// After a suspension (or any stop): the modes, the alternate screen and the
// mouse reporting again, and everything drawn afresh.
void TerminalHost::Retake() {
  SignalsHeld block(HandledSet());
  ::tcsetattr(screen_->tty, TCSANOW, &screen_->raw);
  WriteWithin(screen_->tty, screen_->enter.data(), screen_->enter.size(), kLeaveTimeoutMs);
  screen_->writer.Forget();
  g_shared.taken = 1;
}

bool TerminalHost::HandleSignals() {
  bool redraw = false;
  if (g_shared.resumed) {
    g_shared.resumed = 0;
    Retake();
    g_shared.resized = 1;  // the size may have changed while stopped
    redraw = true;
  }
  if (g_shared.resized) {
    g_shared.resized = 0;
    // Whatever the new size, the terminal may have cut or moved what it
    // showed: all of it is drawn again.
    auto [lines, columns] = TerminalSize(screen_->tty);
    screen_->writer.Resize(lines, columns);
    redraw = true;
  }
  return redraw;
}

void TerminalHost::DrawNotice(int rows_needed) {
  const int lines = screen_->writer.lines(), columns = screen_->writer.columns();
  std::u32string texts[2] = {
      U"Потрібен термінал щонайменше 80×",
      U"(зараз ",
  };
  auto number = [](int n) {
    std::u32string digits;
    for (char c : std::to_string(n)) digits.push_back(static_cast<char32_t>(c));
    return digits;
  };
  texts[0] += number(rows_needed);
  texts[1] += number(columns) + U"×" + number(lines) + U")";
  int top = std::max(0, (lines - 2) / 2);
  for (int i = 0; i < 2 && top + i < lines; ++i) {
    int width = static_cast<int>(texts[i].size());
    int x = std::max(0, (columns - width) / 2);
    for (int k = 0; k < width && x + k < columns; ++k)
      screen_->desired[static_cast<size_t>(top + i) * static_cast<size_t>(columns) + static_cast<size_t>(x + k)].glyph =
          texts[i][static_cast<size_t>(k)];
  }
}

void TerminalHost::DrawPicture(const Machine& machine) {
  Screen& s = *screen_;
  const int columns = s.writer.columns();
  PictureLayout layout = FitPicture(columns, s.writer.lines());
  if (!s.picture_valid || layout != s.picture_layout || machine.Graphics() != s.picture_pixels ||
      machine.Dac() != s.picture_dac) {
    s.picture_layout = layout;
    s.picture_pixels = machine.Graphics();
    s.picture_dac = machine.Dac();
    s.picture_valid = true;
    AveragePicture(s.picture_pixels.data(), PictureColours(s.picture_dac), layout.samples_wide, layout.samples_high,
                   s.samples);
    s.picture_cells.assign(static_cast<size_t>(layout.rows) * static_cast<size_t>(layout.columns), TermCell{});
    for (int row = 0; row < layout.rows; ++row) {
      for (int column = 0; column < layout.columns; ++column) {
        auto sample = [&](int y) {
          return y < layout.samples_high
                     ? s.samples[static_cast<size_t>(y) * static_cast<size_t>(layout.samples_wide) + static_cast<size_t>(column)]
                     : 0u;
        };
        PictureCell cell = PictureCellFor(sample(2 * row), sample(2 * row + 1), s.depth);
        TermCell& out = s.picture_cells[static_cast<size_t>(row) * static_cast<size_t>(layout.columns) + static_cast<size_t>(column)];
        out.glyph = cell.glyph;
        out.foreground = static_cast<uint32_t>(cell.foreground);
        out.background = static_cast<uint32_t>(cell.background);
      }
    }
  }
  for (int row = 0; row < layout.rows; ++row) {
    std::copy_n(s.picture_cells.begin() + static_cast<ptrdiff_t>(row) * layout.columns, layout.columns,
                s.desired.begin() + static_cast<ptrdiff_t>(layout.top + row) * columns + layout.left);
  }
}

void TerminalHost::Draw(const Machine& machine) {
  Screen& s = *screen_;
  const int lines = s.writer.lines(), columns = s.writer.columns();
  const int rows = std::clamp(machine.TextRows(), 1, 50);
  const bool graphics = machine.InGraphicsMode();
  rows_ = rows;
  fits_ = columns >= kTextColumns && lines >= rows;
  top_ = fits_ ? (lines - rows) / 2 : 0;
  left_ = fits_ ? (columns - kTextColumns) / 2 : 0;
  drawn_rows_ = rows;

  TermCell blank = s.looks[0x07];
  blank.glyph = U' ';
  s.desired.assign(static_cast<size_t>(lines) * static_cast<size_t>(columns), blank);
  if (graphics) {
    DrawPicture(machine);
  } else if (fits_) {
    for (int r = 0; r < rows; ++r) {
      TermCell* line = s.desired.data() + static_cast<size_t>(top_ + r) * static_cast<size_t>(columns) + left_;
      for (int c = 0; c < kTextColumns; ++c) {
        uint16_t cell = machine.DisplayedCell(r, c);
        uint8_t shown = static_cast<uint8_t>(cell >> 8);
        uint8_t under = machine.PeekText((static_cast<size_t>(r) * kTextColumns + static_cast<size_t>(c)) * 2 + 1);
        // The pointer's cell: kept apart from what is under it.
        line[c] = shown == under ? s.looks[shown] : LookOf(PointerStyle(under, shown, s.depth), s.depth);
        line[c].glyph = CellGlyph(static_cast<uint8_t>(cell & 0xFF));
      }
    }
  } else {
    DrawNotice(rows);
  }
  std::optional<std::pair<int, int>> cursor;
  if (fits_ && !graphics && machine.CursorVisible() && machine.CursorRow() < rows &&
      machine.CursorColumn() < kTextColumns)
    cursor = std::make_pair(top_ + machine.CursorRow(), left_ + machine.CursorColumn());

  // Hidden, the cursor rests where a reader is: the highlighted item, the
  // line being read, or where the program left its own cursor.
  std::optional<std::pair<int, int>> rest;
  if (fits_ && !graphics) {
    const ReadingPosition& reading = machine.Reading();
    if (reading.Set() && reading.row < rows && reading.column < kTextColumns)
      rest = std::make_pair(top_ + reading.row, left_ + reading.column);
    else if (machine.CursorRow() < rows && machine.CursorColumn() < kTextColumns)
      rest = std::make_pair(top_ + machine.CursorRow(), left_ + machine.CursorColumn());
  }

  s.out.clear();
  s.writer.Update(s.desired, cursor, s.out, rest);
  if (s.out.empty()) return;
  WriteWithin(s.tty, s.out.data(), s.out.size(), -1);
}

void TerminalHost::Refresh(const Machine& machine, bool always) {
  // A suspension between the look at the signals and the end of the update
  // would let the update reach the user's screen after the alternate screen
  // was left: it waits until the update is out, and the next one, after
  // the terminal is taken again, draws everything.
  SignalsHeld block(StopSet());
  if (HandleSignals() || always) Draw(machine);
}

void TerminalHost::Present(const Machine& machine) {
  // No screen to be had: the program cannot be shown, and ends as it does
  // at start without a screen (the entry says why).
  if (!Take()) throw ProgramEnd{1};
  Refresh(machine, true);
}

void TerminalHost::HangUp() {
  Restore();
  SetDefaultAction(SIGHUP);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

void TerminalHost::ReadInput() {
  uint8_t buffer[4096];
  ssize_t n = ::read(screen_->tty, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) HangUp();  // the terminal is gone
  uint64_t now = MonotonicNs() / 1'000'000;
  decoded_.clear();
  for (ssize_t i = 0; i < n; ++i) input_.Feed(buffer[i], now, decoded_);
  pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
}

bool TerminalHost::DeliverPending(Machine& machine) {
  bool delivered = false;
  while (!pending_.empty()) {
    TerminalEvent event = pending_.front();
    pending_.pop_front();
    if (event.kind == TerminalEvent::Kind::Key) {
      machine.PushKey(event.key);
      delivered = true;
      continue;
    }
    if (!fits_) continue;  // no screen to point at
    int column = std::clamp(event.mouse.column - left_, 0, kTextColumns - 1);
    int row = std::clamp(event.mouse.row - top_, 0, rows_ - 1);
    bool buttons_changed = event.mouse.buttons != mouse_buttons_;
    if (!buttons_changed && column == mouse_column_ && row == mouse_row_) continue;
    machine.SetMouseCell(column, row, event.mouse.buttons);
    mouse_column_ = column;
    mouse_row_ = row;
    mouse_buttons_ = event.mouse.buttons;
    delivered = true;
    // A press or release is left for the program to see before the next
    // report changes the buttons again.
    if (buttons_changed) break;
  }
  return delivered;
}

void TerminalHost::Wait(Machine& machine, WaitReason, int timeout_ms) {
  if (!Take()) throw ProgramEnd{1};
  if (DeliverPending(machine)) return;
  // The machine reads the clock in whole milliseconds just before it waits
  // for what is left of its delay: the wait is measured from that reading,
  // to the nanosecond, so that a delay of 3 ms lasts 3 ms and not up to 4.
  const uint64_t entry = MonotonicNs();
  const uint64_t anchor = entry - last_clock_read_ns_ < 2'000'000 ? last_clock_read_ns_ : entry;
  const bool forever = timeout_ms < 0;
  const uint64_t deadline = anchor + static_cast<uint64_t>(std::max(timeout_ms, 0)) * 1'000'000;
  for (;;) {
    const uint64_t now = MonotonicNs();
    std::optional<uint64_t> until;  // ns from now
    if (!forever) until = deadline > now ? deadline - now : 0;
    if (std::optional<uint64_t> due = input_.Deadline()) {
      uint64_t due_ns = *due * 1'000'000;
      uint64_t left = due_ns > now ? due_ns - now : 0;
      until = until ? std::min(*until, left) : left;
    }
    timespec timeout{};
    if (until) {
      timeout.tv_sec = static_cast<time_t>(*until / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(*until % 1'000'000'000);
    }
    pollfd fds[2] = {{screen_->tty, POLLIN, 0}, {g_shared.wake_read, POLLIN, 0}};
    int ready = ::ppoll(fds, 2, until ? &timeout : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) HangUp();
    if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
    Refresh(machine, false);
    if (ready > 0 && (fds[0].revents & POLLIN)) ReadInput();
    else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) HangUp();
    decoded_.clear();
    input_.Expire(MonotonicNs() / 1'000'000, decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
    if (DeliverPending(machine)) return;
    if (!forever && MonotonicNs() >= deadline) return;
  }
}

std::string TerminalProblem() {
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty < 0) return NoTerminalProblem();
  const TerminalChoice& choice = ChoiceForTerm(tty);
  ::close(tty);
  return choice.problem;
}

bool TerminalAvailable() { return TerminalProblem().empty(); }

}  // namespace pc
