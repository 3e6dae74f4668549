#include "pc/terminal_host.h"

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

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace pc {
namespace {

// --- What the signal handlers need, kept where they can reach it without
// locks or allocation. Written by the main thread only with the handled
// signals blocked.

constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT,
                                   SIGBUS,  SIGFPE, SIGILL, SIGTSTP, SIGCONT, SIGWINCH};
constexpr size_t kSignalCount = std::size(kHandledSignals);
constexpr size_t kLeaveCapacity = 1024;

struct SignalShared {
  volatile sig_atomic_t taken = 0;    // the terminal is ours and must be given back
  volatile sig_atomic_t resized = 0;  // SIGWINCH came
  volatile sig_atomic_t resumed = 0;  // SIGCONT came: take the terminal again
  int tty = -1;
  struct termios saved {};
  char leave[kLeaveCapacity] = {};  // resets the terminal's modes and leaves the alternate screen
  size_t leave_length = 0;
  int real_stderr = -1;  // standard error while fd 2 points at the capture file
  int capture = -1;
  int wake_read = -1;  // the self-pipe that wakes poll() for a signal
  int wake_write = -1;
};

SignalShared g_shared;

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
}

// Async-signal-safe: the precomputed reset sequence and the saved modes.
void LeaveTerminal() {
  if (!g_shared.taken) return;
  g_shared.taken = 0;
  WriteAll(g_shared.tty, g_shared.leave, g_shared.leave_length);
  ::tcsetattr(g_shared.tty, TCSAFLUSH, &g_shared.saved);
}

// Async-signal-safe: fd 2 back to the real standard error, and what was
// written to it meanwhile copied there.
void ReleaseStandardError() {
  if (g_shared.real_stderr < 0) return;
  ::dup2(g_shared.real_stderr, 2);
  if (g_shared.capture >= 0) {
    ::lseek(g_shared.capture, 0, SEEK_SET);
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(g_shared.capture, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      WriteAll(2, buffer, static_cast<size_t>(n));
    }
    ::close(g_shared.capture);
    g_shared.capture = -1;
  }
  ::close(g_shared.real_stderr);
  g_shared.real_stderr = -1;
}

void Wake() {
  if (g_shared.wake_write < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(g_shared.wake_write, &byte, 1);
  (void)ignored;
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
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  for (int s : kHandledSignals) sigaddset(&action.sa_mask, s);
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

class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigemptyset(&all);
    for (int s : kHandledSignals) sigaddset(&all, s);
    ::sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

class SuspendBlock {
 public:
  SuspendBlock() {
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &tstp, &old_);
  }
  ~SuspendBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SuspendBlock(const SuspendBlock&) = delete;
  SuspendBlock& operator=(const SuspendBlock&) = delete;

 private:
  sigset_t old_;
};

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

// Terminfo strings lose their padding ("$<5>"): the reset sequence is
// written raw, and terminals that need padding for these are long gone.
std::string WithoutPadding(const char* capability) {
  std::string out;
  if (!capability || capability == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = capability; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Capability(const char* name) { return WithoutPadding(tigetstr(const_cast<char*>(name))); }

// Mouse reporting: buttons, motion with and without buttons, SGR form.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// xterm: Alt (Meta) sends an Esc prefix instead of setting the eighth bit,
// with the setting saved and put back (XTSAVE, XTRESTORE).
constexpr char kMetaOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaOff[] = "\x1b[?1036r";
constexpr char kAlternateOn[] = "\x1b[?1049h";
constexpr char kAlternateOff[] = "\x1b[?1049l";

constexpr uint32_t kUnknownCell = 0xFFFFFFFF;

struct Probe {
  bool usable = false;
  bool mouse = false;
  bool alternate = false;  // the entry enters and leaves an alternate screen
};
Probe ProbeTerminal(const char* term, int fd);

const char* TermName() {
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return nullptr;
  return term;
}

bool IsAsciiLocale() {
  const char* charset = nl_langinfo(CODESET);
  return !charset || std::strcmp(charset, "ANSI_X3.4-1968") == 0 || std::strcmp(charset, "ASCII") == 0;
}

}  // namespace

struct TerminalHost::Screen {
  int tty = -1;
  FILE* file = nullptr;
  SCREEN* curses = nullptr;
  struct termios saved {};
  ColourDepth depth = ColourDepth::Mono;
  std::string enter;  // mouse reporting and the like, after ncurses has started
  bool own_alternate = false;     // the entry has none: ncurses will not send it
  std::string leave_modes;        // mouse reporting off and the like, before endwin
  std::string previous_locale;
  bool locale_changed = false;
  struct sigaction old_actions[kSignalCount] = {};
};

TerminalHost::TerminalHost() {
  if (const char* term = TermName()) has_mouse_ = ProbeTerminal(term, -1).mouse;
}

TerminalHost::~TerminalHost() { Restore(); }

uint64_t TerminalHost::MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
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
    beep();
    return;
  }
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  WriteAll(fd, "\a", 1);
  ::close(fd);
}

bool TerminalHost::Take() {
  if (screen_) return true;
  if (failed_) return false;
  const char* term = TermName();
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (!term || tty < 0 || !EnsureWakePipe()) {
    if (tty >= 0) ::close(tty);
    failed_ = true;
    return false;
  }
  auto screen = std::make_unique<Screen>();
  screen->tty = tty;
  if (::tcgetattr(tty, &screen->saved) != 0) {
    ::close(tty);
    failed_ = true;
    return false;
  }

  // ncursesw writes the locale's multibyte characters: take the user's
  // locale, and UTF-8 where that is plain ASCII (as standard output does).
  if (const char* current = std::setlocale(LC_CTYPE, nullptr)) screen->previous_locale = current;
  if (screen->previous_locale == "C" || screen->previous_locale == "POSIX") {
    std::setlocale(LC_CTYPE, "");
    if (IsAsciiLocale() && !std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    screen->locale_changed = true;
  }

  SignalBlock block;
  // Our handlers go in first, so that ncurses installs none of its own.
  for (size_t i = 0; i < kSignalCount; ++i) {
    int s = kHandledSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (int t : kHandledSignals) sigaddset(&action.sa_mask, t);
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

  // Entries without an alternate screen (the Linux console's) get xterm's,
  // which terminals that lack it ignore. It goes first, so that the cursor
  // it saves is the user's, before ncurses's set-up moves it.
  screen->own_alternate = !ProbeTerminal(term, tty).alternate;
  if (screen->own_alternate) WriteAll(tty, kAlternateOn, std::strlen(kAlternateOn));

  int out = ::dup(tty);
  screen->file = out >= 0 ? ::fdopen(out, "r+") : nullptr;
  if (!screen->file) {
    if (out >= 0) ::close(out);
  } else {
    use_tioctl(TRUE);
    screen->curses = newterm(term, screen->file, screen->file);
  }
  if (!screen->curses) {
    if (screen->file) std::fclose(screen->file);
    if (screen->own_alternate) WriteAll(tty, kAlternateOff, std::strlen(kAlternateOff));
    for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kHandledSignals[i], &screen->old_actions[i], nullptr);
    if (screen->locale_changed) std::setlocale(LC_CTYPE, screen->previous_locale.c_str());
    ::tcsetattr(tty, TCSANOW, &screen->saved);
    ::close(tty);
    failed_ = true;
    return false;
  }
  set_term(screen->curses);
  raw();
  noecho();
  nonl();
  typeahead(-1);  // always finish an update, even with input waiting
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  // Bytes exactly as typed: Enter as 0Dh, no flow control, no stripping.
  struct termios modes {};
  if (::tcgetattr(tty, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK | PARMRK | BRKINT);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(tty, TCSANOW, &modes);
    def_prog_mode();
  }

  if (has_colors()) {
    start_color();
    screen->depth = ChooseColourDepth(COLORS, COLOR_PAIRS, tigetflag(const_cast<char*>("RGB")) > 0);
  }
  if (screen->depth != ColourDepth::Mono) {
    assume_default_colors(TerminalColour(7, screen->depth), TerminalColour(0, screen->depth));
    for (int pair = 1; pair < PairCount(screen->depth); ++pair) {
      CellStyle style = PairStyle(pair, screen->depth);
      init_extended_pair(pair, TerminalColour(style.foreground, screen->depth),
                         TerminalColour(style.background, screen->depth));
    }
  }
  curs_set(0);

  screen->enter = std::string(kMetaOn) + (has_mouse_ ? kMouseOn : "");
  screen->leave_modes = std::string(has_mouse_ ? kMouseOff : "") + kMetaOff;
  std::string leave = screen->leave_modes + Capability("sgr0") + Capability("cnorm") +
                      (screen->own_alternate ? kAlternateOff : Capability("rmcup"));
  leave.resize(std::min(leave.size(), kLeaveCapacity));
  // Straight to the terminal: putp would go through standard output.
  WriteAll(tty, screen->enter.data(), screen->enter.size());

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
      if (real >= 0 && ::dup2(capture, 2) >= 0) {
        g_shared.real_stderr = real;
        g_shared.capture = capture;
      } else {
        if (real >= 0) ::close(real);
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
  drawn_lines_ = -1;  // draw everything on the first present
  cursor_on_ = false;
  return true;
}

void TerminalHost::Restore() {
  if (!screen_) return;
  {
    SignalBlock block;
    if (g_shared.taken) {
      WriteAll(screen_->tty, screen_->leave_modes.data(), screen_->leave_modes.size());
      endwin();  // sgr0, cnorm, rmcup, the shell's modes
      if (screen_->own_alternate) WriteAll(screen_->tty, kAlternateOff, std::strlen(kAlternateOff));
      g_shared.taken = 0;
    } else {
      // Suspended and not yet taken again: only ncurses's own state is left.
      endwin();
    }
    ::tcsetattr(screen_->tty, TCSAFLUSH, &screen_->saved);
    delscreen(screen_->curses);
    std::fclose(screen_->file);
    for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kHandledSignals[i], &screen_->old_actions[i], nullptr);
    ReleaseStandardError();
    g_shared.tty = -1;
    ::close(screen_->tty);
  }
  if (screen_->locale_changed) std::setlocale(LC_CTYPE, screen_->previous_locale.c_str());
  screen_.reset();
}

// After a suspension (or any stop): the modes, the alternate screen and the
// mouse reporting again, and everything drawn afresh.
void TerminalHost::Retake() {
  SignalBlock block;
  reset_prog_mode();
  std::string enter = (screen_->own_alternate ? std::string(kAlternateOn) : Capability("smcup")) + screen_->enter;
  WriteAll(screen_->tty, enter.data(), enter.size());
  // The terminal's attributes and cursor were reset behind ncurses's back:
  // make it send them again.
  vid_attr(A_REVERSE, 0, nullptr);
  vid_attr(A_NORMAL, 0, nullptr);
  curs_set(1);
  curs_set(0);
  cursor_on_ = false;
  clearok(curscr, TRUE);
  drawn_lines_ = -1;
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
    winsize size{};
    if (::ioctl(screen_->tty, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    drawn_lines_ = -1;
    redraw = true;
  }
  return redraw;
}

void TerminalHost::PutCell(int y, int x, uint16_t cell) {
  CellStyle style = StyleFor(static_cast<uint8_t>(cell >> 8), screen_->depth);
  attr_t attributes = (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL);
  wchar_t text[2] = {static_cast<wchar_t>(CellGlyph(static_cast<uint8_t>(cell & 0xFF))), 0};
  cchar_t c{};
  setcchar(&c, text, attributes, static_cast<short>(PairOf(style, screen_->depth)), nullptr);
  mvwadd_wch(stdscr, y, x, &c);
}

void TerminalHost::DrawNotice(int rows_needed) {
  std::wstring lines[2] = {
      L"Потрібен термінал щонайменше 80×" + std::to_wstring(rows_needed),
      L"(зараз " + std::to_wstring(COLS) + L"×" + std::to_wstring(LINES) + L")",
  };
  int top = std::max(0, (LINES - 2) / 2);
  for (int i = 0; i < 2 && top + i < LINES; ++i) {
    int width = static_cast<int>(lines[i].size());
    int x = std::max(0, (COLS - width) / 2);
    mvwaddnwstr(stdscr, top + i, x, lines[i].c_str(), std::min(width, COLS));
  }
}

void TerminalHost::Draw(const Machine& machine) {
  int rows = std::clamp(machine.TextRows(), 1, 50);
  bool changed = false;
  if (drawn_lines_ != LINES || drawn_columns_ != COLS || drawn_rows_ != rows) {
    drawn_lines_ = LINES;
    drawn_columns_ = COLS;
    drawn_rows_ = rows;
    rows_ = rows;
    fits_ = COLS >= kTextColumns && LINES >= rows;
    top_ = fits_ ? (LINES - rows) / 2 : 0;
    left_ = fits_ ? (COLS - kTextColumns) / 2 : 0;
    shown_.assign(static_cast<size_t>(rows) * kTextColumns, kUnknownCell);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    if (!fits_) DrawNotice(rows);
    changed = true;
  }
  bool graphics = machine.InGraphicsMode();
  if (fits_) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kTextColumns; ++c) {
        uint16_t cell = graphics ? uint16_t{0x0000} : machine.DisplayedCell(r, c);
        uint32_t& shown = shown_[static_cast<size_t>(r) * kTextColumns + static_cast<size_t>(c)];
        if (shown == cell) continue;
        shown = cell;
        PutCell(top_ + r, left_ + c, cell);
        changed = true;
      }
    }
  }
  bool cursor = fits_ && !graphics && machine.CursorVisible() && machine.CursorRow() < rows &&
                machine.CursorColumn() < kTextColumns;
  int y = cursor ? top_ + machine.CursorRow() : -1;
  int x = cursor ? left_ + machine.CursorColumn() : -1;
  if (!changed && cursor == cursor_on_ && y == cursor_y_ && x == cursor_x_) return;
  // A suspension in the middle of an update would let the rest of it reach
  // the user's screen: it waits until the update is out.
  SuspendBlock block;
  if (!cursor && cursor_on_) curs_set(0);
  leaveok(stdscr, cursor ? FALSE : TRUE);
  if (cursor) wmove(stdscr, y, x);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursor && !cursor_on_) curs_set(1);
  cursor_on_ = cursor;
  cursor_y_ = y;
  cursor_x_ = x;
}

void TerminalHost::Present(const Machine& machine) {
  if (!Take()) return;
  HandleSignals();
  Draw(machine);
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
  uint64_t now = MonotonicMs();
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
  // No screen to be had after all (the entry could not be loaded): the
  // program cannot go on, and ends as it does at start without a screen.
  if (!Take()) throw ProgramEnd{1};
  if (DeliverPending(machine)) return;
  const uint64_t start = MonotonicMs();
  const bool forever = timeout_ms < 0;
  const uint64_t deadline = start + static_cast<uint64_t>(std::max(timeout_ms, 0));
  for (;;) {
    uint64_t now = MonotonicMs();
    int wait = -1;
    if (!forever) wait = static_cast<int>(deadline > now ? deadline - now : 0);
    if (std::optional<uint64_t> due = input_.Deadline()) {
      int until = static_cast<int>(*due > now ? *due - now : 0);
      wait = wait < 0 ? until : std::min(wait, until);
    }
    pollfd fds[2] = {{screen_->tty, POLLIN, 0}, {g_shared.wake_read, POLLIN, 0}};
    int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR) HangUp();
    if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
    if (HandleSignals()) Draw(machine);
    if (ready > 0 && (fds[0].revents & POLLIN)) ReadInput();
    else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) HangUp();
    decoded_.clear();
    input_.Expire(MonotonicMs(), decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
    if (DeliverPending(machine)) return;
    if (!forever && MonotonicMs() >= deadline) return;
  }
}

}  // namespace pc

// The terminfo level, whose header defines a macro for every capability
// name; kept at the end so that those names cannot reach the code above.
#include <term.h>

namespace pc {
namespace {

Probe ProbeTerminal(const char* term, int fd) {
  Probe probe;
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(const_cast<char*>(term), fd < 0 ? STDOUT_FILENO : fd, &error) != OK) {
    set_curterm(previous);
    return probe;
  }
  const char* move = tigetstr(const_cast<char*>("cup"));
  bool can_move = move && move != reinterpret_cast<const char*>(-1);
  probe.usable = can_move && tigetflag(const_cast<char*>("hc")) <= 0 && tigetflag(const_cast<char*>("gn")) <= 0;
  const char* mouse = tigetstr(const_cast<char*>("kmous"));
  probe.mouse = mouse && mouse != reinterpret_cast<const char*>(-1) && *mouse;
  probe.alternate = !WithoutPadding(tigetstr(const_cast<char*>("smcup"))).empty() &&
                    !WithoutPadding(tigetstr(const_cast<char*>("rmcup"))).empty();
  del_curterm(cur_term);
  set_curterm(previous);
  return probe;
}

}  // namespace

bool TerminalAvailable() {
  const char* term = TermName();
  if (!term) return false;
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  bool usable = ProbeTerminal(term, tty).usable;
  ::close(tty);
  return usable;
}

}  // namespace pc
