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
#include <utility>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "pc/machine.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_stderr.h"

namespace pc {
namespace {

void RestoreAtExit() {
  GiveTerminalBack();
  ReleaseStandardError();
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

int OpenTerminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); }

// The terminal as the last look at it (TerminalProblem) opened it, while
// that found it usable: kept for Take, so that a start opens it once. Kept
// above the standard streams, which it must not stand in for meanwhile.
int g_looked_tty = -1;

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
  if (!in && !out)
    return "there is no terminal (standard input and output are not terminals, and there is no controlling terminal)";
  return "there is no controlling terminal (/dev/tty cannot be opened)";
}

// What a wait for the terminal and the wake pipe found.
struct Readiness {
  bool failed = false;  // the wait itself failed (not by a signal)
  bool input = false;   // the terminal has bytes to read
  bool gone = false;    // the terminal hung up
  bool woken = false;   // a signal wrote to the wake pipe
};

// Waits until the terminal or the wake pipe can be read, or timeout (null:
// no limit) passes, to the nanosecond where ppoll is had, else with pselect.
Readiness WaitReadable(int tty, int wake, const timespec* timeout) {
  Readiness result;
#if defined(TOBIX_HAVE_PPOLL)
  pollfd fds[2] = {{tty, POLLIN, 0}, {wake, POLLIN, 0}};
  int ready = ::ppoll(fds, 2, timeout, nullptr);
  result.failed = ready < 0 && errno != EINTR;
  if (ready > 0) {
    result.woken = (fds[1].revents & POLLIN) != 0;
    result.input = (fds[0].revents & POLLIN) != 0;
    result.gone = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }
#else
  // A hung-up terminal reads as ready, and its read then ends the run.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(tty, &readable);
  FD_SET(wake, &readable);
  int ready = ::pselect(std::max(tty, wake) + 1, &readable, nullptr, nullptr, timeout, nullptr);
  result.failed = ready < 0 && errno != EINTR && errno != EAGAIN;
  if (ready > 0) {
    result.woken = FD_ISSET(wake, &readable);
    result.input = FD_ISSET(tty, &readable);
  }
#endif
  return result;
}

// The 16 VGA colours at a depth: the nearest of the 256 palette colours is
// a search, made once for each rather than twice for every attribute.
std::array<uint32_t, 16> TerminalColours(ColourDepth depth) {
  std::array<uint32_t, 16> colours{};
  for (uint8_t vga = 0; vga < 16; ++vga) colours[vga] = static_cast<uint32_t>(TerminalColour(vga, depth));
  return colours;
}

TermCell LookOf(const CellStyle& style, ColourDepth depth, const std::array<uint32_t, 16>& colours) {
  TermCell look;
  if (depth != ColourDepth::Mono) {
    look.foreground = colours[style.foreground & 0x0F];
    look.background = colours[style.background & 0x0F];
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
  std::string enter;  // the alternate screen, mouse reporting and the like
  std::string leave;  // all of it undone
  std::string previous_locale;
  bool locale_changed = false;
  bool built_in = false;        // terminfo lacks TERM: xterm-256color's controls are used
  std::string unknown_charset;  // the locale's, when iconv does not know it
  SignalHandlers handlers;
  StandardErrorCapture stderr_capture;

  std::array<uint32_t, 16> colours{};  // the VGA colours at depth
  std::array<TermCell, 256> looks{};   // the colours and attributes of each text attribute
  std::vector<TermCell> desired;       // what the drawn area is to show
  std::string out;                     // an update, written in one go
  PictureCells picture;                // the picture as last converted

  ~Screen() {
    if (tty >= 0) ::close(tty);
  }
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

uint64_t WallClockNowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
}

uint32_t LocalTimeOfDayMs(uint64_t wall_ms) {
  std::tm local{};
  const time_t seconds = static_cast<time_t>(wall_ms / 1000);
  ::localtime_r(&seconds, &local);
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000) +
         static_cast<uint32_t>(wall_ms % 1000);
}

uint64_t TerminalHost::WallClockMs() { return WallClockNowMs(); }

uint32_t TerminalHost::TimeOfDayMs() { return LocalTimeOfDayMs(WallClockNowMs()); }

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
  // no write to it waits without limit; never one of the standard streams.
  int tty = g_looked_tty >= 0 ? std::exchange(g_looked_tty, -1) : AboveStandardStreams(OpenTerminal());
  if (tty < 0 || WakeDescriptor() < 0) {
    if (tty >= 0) ::close(tty);
    failure_ = tty < 0 ? NoTerminalProblem() : "no pipe can be made";
    failed_ = true;
    return false;
  }
  // Default-initialised: value-initialising would first zero all of it, the
  // handlers' table of old actions too, which Arm fills only as far as
  // there are signals.
  auto screen = std::make_unique_for_overwrite<Screen>();
  screen->tty = tty;
  const TerminalChoice& choice = ChoiceForTerm(tty);
  screen->controls = choice.controls;
  screen->built_in = choice.built_in;
  if (!screen->controls.usable || ::tcgetattr(tty, &screen->saved) != 0) {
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
  const char* charset = screen->controls.utf8 ? "UTF-8" : nl_langinfo(CODESET);
  if (!input_.SetCharset(charset)) screen->unknown_charset = charset ? charset : "";
  screen->depth = PrepareColours(screen->controls, std::getenv("COLORTERM"));
  screen->writer = FrameWriter(screen->controls);
  const TerminalControls& controls = screen->controls;
  screen->colours = TerminalColours(screen->depth);
  for (int attribute = 0; attribute < 256; ++attribute)
    screen->looks[static_cast<size_t>(attribute)] =
        LookOf(StyleFor(static_cast<uint8_t>(attribute), screen->depth), screen->depth, screen->colours);

  // Bytes exactly as typed: Enter as 0Dh, no flow control, no stripping.
  screen->raw = screen->saved;
  screen->raw.c_iflag &=
      ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK | PARMRK | BRKINT);
  screen->raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  screen->raw.c_cc[VMIN] = 1;
  screen->raw.c_cc[VTIME] = 0;

  // Entries without an alternate screen (the Linux console's) get xterm's,
  // which terminals that lack it ignore.
  bool alternate = !controls.smcup.empty() && !controls.rmcup.empty();
  // Ctrl+Enter told from Enter where the terminal can be asked to.
  const KeyReporting keys = KeyReportingFor(TermName(), std::getenv("TMUX") != nullptr);
  screen->enter =
      (alternate ? controls.smcup : kAlternateOn) + std::string(kMetaOn) + keys.on + (has_mouse_ ? kMouseOn : "");
  // CAN first: a signal may cut an update in the middle of a control
  // sequence, which CAN ends.
  screen->leave = "\x18" + std::string(has_mouse_ ? kMouseOff : "") + keys.off + kMetaOff + controls.sgr0 +
                  controls.cnorm + (alternate ? controls.rmcup : kAlternateOff);
  auto [lines, columns] = TerminalSize(tty);
  screen->writer.Resize(lines, columns);

  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(RestoreAtExit) == 0;
  screen->stderr_capture.Start(std::getenv("TMPDIR"));

  // Everything that may fail or allocate is done: from here on every way
  // out gives the terminal back.
  {
    SignalsHeld block(HandledSignalSet());
    screen->handlers.Arm();
    ShareTerminal(tty, screen->saved, screen->leave);
    ::tcsetattr(tty, TCSANOW, &screen->raw);
    WriteWithin(tty, screen->enter.data(), screen->enter.size(), kLeaveTimeoutMs);
  }

  screen_ = std::move(screen);
  drawn_rows_ = -1;
  return true;
}

void TerminalHost::Restore() {
  if (!screen_) return;
  {
    SignalsHeld block(HandledSignalSet());
    // Suspended and not yet taken again: the leave sequence went out then.
    GiveTerminalBack();
    ::tcsetattr(screen_->tty, TCSANOW, &screen_->saved);
    screen_->handlers.Disarm();
    screen_->stderr_capture.Release();
    UnshareTerminal();
  }
  if (screen_->locale_changed) std::setlocale(LC_CTYPE, screen_->previous_locale.c_str());
  if (!screen_->unknown_charset.empty()) {
    std::fprintf(stderr,
                 "tobix: the locale's character set %s is not known to iconv; letters outside ASCII were shown as "
                 "'?' and typed ones were dropped (a UTF-8 locale shows them all)\n",
                 ShownName(screen_->unknown_charset).c_str());
  }
  if (screen_->built_in) {
    std::string term = ShownName(TermName() ? TermName() : "");
    std::fprintf(stderr, "tobix: TERM=%s is not in terminfo; xterm-256color's controls were used\n", term.c_str());
  }
  screen_.reset();
}

// After a suspension (or any stop): the modes, the alternate screen and the
// mouse reporting again, and everything drawn afresh.
void TerminalHost::Retake() {
  SignalsHeld block(HandledSignalSet());
  ::tcsetattr(screen_->tty, TCSANOW, &screen_->raw);
  WriteWithin(screen_->tty, screen_->enter.data(), screen_->enter.size(), kLeaveTimeoutMs);
  screen_->writer.Forget();
  MarkTerminalTaken();
}

bool TerminalHost::HandleSignals() {
  bool redraw = false;
  bool resized = TakeResized();
  if (TakeResumed()) {
    Retake();
    resized = true;  // the size may have changed while stopped
    redraw = true;
  }
  if (resized) {
    // Whatever the new size, the terminal may have cut or moved what it
    // showed: all of it is drawn again.
    auto [lines, columns] = TerminalSize(screen_->tty);
    screen_->writer.Resize(lines, columns);
    redraw = true;
  }
  return redraw;
}

// The notice that the terminal is too small, centred: the area is the two
// lines of it, however large the terminal is the other way.
CellArea TerminalHost::DrawNotice(int rows_needed) {
  Screen& s = *screen_;
  const int lines = s.writer.lines(), columns = s.writer.columns();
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
  CellArea area;
  area.rows = std::min(2, lines);
  area.columns = std::min(columns, static_cast<int>(std::max(texts[0].size(), texts[1].size())));
  area.top = (lines - area.rows) / 2;
  area.left = (columns - area.columns) / 2;
  TermCell blank = s.looks[0x07];
  blank.glyph = U' ';
  s.desired.assign(area.cells(), blank);
  for (int i = 0; i < area.rows; ++i) {
    const int width = static_cast<int>(texts[i].size());
    const int x = std::max(0, (area.columns - width) / 2);
    for (int k = 0; k < width && x + k < area.columns; ++k)
      s.desired[static_cast<size_t>(i) * static_cast<size_t>(area.columns) + static_cast<size_t>(x + k)].glyph =
          texts[i][static_cast<size_t>(k)];
  }
  return area;
}

CellArea TerminalHost::DrawPicture(const Machine& machine) {
  Screen& s = *screen_;
  PictureLayout layout = FitPicture(s.writer.columns(), s.writer.lines());
  s.desired = s.picture.Convert(layout, machine.Graphics(), machine.Dac(), s.depth);
  return CellArea{layout.top, layout.left, layout.rows, layout.columns};
}

CellArea TerminalHost::DrawText(const Machine& machine) {
  Screen& s = *screen_;
  s.desired.resize(static_cast<size_t>(rows_) * kTextColumns);
  uint8_t memory[kTextColumns * 2];
  for (int r = 0; r < rows_; ++r) {
    TermCell* line = s.desired.data() + static_cast<size_t>(r) * kTextColumns;
    // A row of text memory at a time: only the mouse pointer's cell shows
    // anything else.
    machine.CopyFromText(static_cast<size_t>(r) * kTextColumns * 2, memory, sizeof memory);
    for (int c = 0; c < kTextColumns; ++c) {
      line[c] = s.looks[memory[2 * c + 1]];
      line[c].glyph = CellGlyph(memory[2 * c]);
    }
    const int c = machine.MouseCellColumn();
    if (r != machine.MouseCellRow() || c >= kTextColumns) continue;
    uint16_t cell = machine.DisplayedCell(r, c);
    uint8_t shown = static_cast<uint8_t>(cell >> 8);
    uint8_t under = memory[2 * c + 1];
    // The pointer's cell: kept apart from what is under it.
    line[c] = shown == under ? s.looks[shown] : LookOf(PointerStyle(under, shown, s.depth), s.depth, s.colours);
    line[c].glyph = CellGlyph(static_cast<uint8_t>(cell & 0xFF));
  }
  return CellArea{top_, left_, rows_, kTextColumns};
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

  // Only the area is drawn cell by cell; the rest of the terminal is erased.
  TermCell blank = s.looks[0x07];
  blank.glyph = U' ';
  s.writer.SetBlank(blank);
  const CellArea area = graphics ? DrawPicture(machine) : fits_ ? DrawText(machine) : DrawNotice(rows);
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
  s.writer.Update(s.desired, area, cursor, s.out, rest);
  if (s.out.empty()) return;
  WriteWithin(s.tty, s.out.data(), s.out.size(), -1);
}

void TerminalHost::Refresh(const Machine& machine, bool always) {
  // A suspension between the look at the signals and the end of the update
  // would let the update reach the user's screen after the alternate screen
  // was left: it waits until the update is out, and the next one, after
  // the terminal is taken again, draws everything.
  SignalsHeld block(StopSignalSet());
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
    const Readiness ready = WaitReadable(screen_->tty, WakeDescriptor(), until ? &timeout : nullptr);
    if (ready.failed) HangUp();
    if (ready.woken) DrainWake();
    Refresh(machine, false);
    if (ready.input) ReadInput();
    else if (ready.gone) HangUp();
    decoded_.clear();
    input_.Expire(MonotonicNs() / 1'000'000, decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
    if (DeliverPending(machine)) return;
    if (!forever && MonotonicNs() >= deadline) return;
  }
}

std::string TerminalProblem() {
  if (g_looked_tty >= 0) ::close(std::exchange(g_looked_tty, -1));
  int tty = AboveStandardStreams(OpenTerminal());
  if (tty < 0) return NoTerminalProblem();
  const TerminalChoice& choice = ChoiceForTerm(tty);
  if (choice.problem.empty()) g_looked_tty = tty;
  else ::close(tty);
  return choice.problem;
}

bool TerminalAvailable() { return TerminalProblem().empty(); }

}  // namespace pc
