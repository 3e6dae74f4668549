/*
 * Keeps the state of a virtual PC (video memory, cursor, font, palette, mouse, key buffer, random
 * numbers) and passes a program's calls to its Host. Changes are noted as they happen, and Present
 * shows them together just before a wait. Reading a key, pausing and repeated empty polls are
 * where the host gets to wait, and it feeds input back through PushKey and SetMouse meanwhile.
 * EndProgram flushes the output and leaves through LeaveRun, which reaches RunUntilEnd by an
 * exception or, in a build without them, by a stored callback.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace pc {
namespace {

constexpr uint16_t kDacIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// The 16 colours of the text attributes at DAC levels (0..63), for the
// palette that a mode set loads.
// clang-format off
constexpr std::array<std::array<uint8_t, 3>, 16> kDefaultDac = {{
  {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
  {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

bool IsTextMode(uint8_t mode) { return mode <= 0x03 || mode == 0x07; }

}  // namespace

Machine* detail::current_machine = nullptr;

void detail::NoMachineAttached() {
  static const char kMessage[] = "tobix: no virtual PC attached\n";
  ssize_t ignored = ::write(2, kMessage, sizeof kMessage - 1);
  (void)ignored;
  std::abort();
}

void SetCurrent(Machine* machine) { detail::current_machine = machine; }
bool HasCurrent() { return detail::current_machine != nullptr; }

Machine::Machine(Host& host, const MachineConfig& config)
    : host_(host),
      config_(config),
      mode_(config.start_mode),
      columns_(config.display_available ? config.start_columns : 0),
      rows_(config.start_rows),
      cursor_row_(config.start_cursor_row),
      cursor_column_(config.start_cursor_column),
      stdout_(1, config.encoding),
      stderr_(2, config.encoding) {
  text_fill_attribute_ = config.start_attribute;
  if (config_.rom_font) font_ = *config_.rom_font;
  if (mode_ == kGraphicsMode) MadeGraphics();
  ResetDac();
}

Machine::~Machine() {
  stdout_.Flush();
  stderr_.Flush();
  if (detail::current_machine == this) detail::current_machine = nullptr;
}

void Machine::FillText(size_t end) const {
  // A page at a time, so that writes walking up the memory fill it rarely.
  constexpr size_t kStep = 4096;
  // Rounds up to whole steps: an end of 5000 fills to 8192, or to the end of the memory if that
  // comes first.
  end = std::min(text_.size(), (end + kStep - 1) / kStep * kStep);
  for (size_t i = text_filled_; i < end; ++i) text_[i] = BlankText(i);
  text_filled_ = std::max(text_filled_, end);
}

void Machine::CopyToText(size_t offset, const uint8_t* source, size_t count) {
  if (offset >= text_.size()) return;
  count = std::min(count, text_.size() - offset);
  // Bytes not filled yet hold no valid text, so they get their blank value before the comparison.
  // Equal content then counts as no change and causes no redraw.
  FillText(offset + count);
  if (std::memcmp(text_.data() + offset, source, count) == 0) return;
  std::memcpy(text_.data() + offset, source, count);
  Changed();
}

void Machine::CopyFromText(size_t offset, uint8_t* destination, size_t count) const {
  size_t available = offset < text_.size() ? std::min(count, text_.size() - offset) : 0;
  if (available) {
    // Copies what is filled and works out the rest with BlankText, so reading does not fill
    // anything. Past the end of the memory the caller gets zeros.
    const size_t filled = offset < text_filled_ ? std::min(available, text_filled_ - offset) : 0;
    if (filled) std::memcpy(destination, text_.data() + offset, filled);
    for (size_t i = filled; i < available; ++i) destination[i] = BlankText(offset + i);
  }
  if (available < count) std::memset(destination + available, 0, count - available);
}

void Machine::ResetDac() {
  dac_.fill(0);
  for (size_t i = 0; i < kDefaultDac.size(); ++i)
    for (size_t c = 0; c < 3; ++c) dac_[i * 3 + c] = kDefaultDac[i][c];
  for (size_t i = 16; i < 32; ++i)  // a grey ramp, as the BIOS loads
    for (size_t c = 0; c < 3; ++c) dac_[i * 3 + c] = static_cast<uint8_t>((i - 16) * 63 / 15);
  dac_write_index_ = 0;
  dac_component_ = 0;
}

void Machine::SetVideoMode(uint8_t mode) {
  NoteActivity();
  if (!config_.display_available) return;
  Changed();
  // The top bit of a BIOS mode number asks to keep the screen. It is dropped here: 0x83 sets mode
  // 3 and blanks the text just as 0x03 does.
  mode &= 0x7F;
  if (mode == kGraphicsMode) {
    mode_ = mode;
    columns_ = 40;
    rows_ = 25;
    if (graphics_) graphics_->fill(0);
    else MadeGraphics();
  } else if (IsTextMode(mode)) {
    mode_ = mode;
    columns_ = mode < 0x02 ? 40 : 80;
    rows_ = (mode == 0x02 || mode == 0x03 || mode == 0x07) ? config_.text_mode_rows : 25;
    // Clears the text without touching it: with nothing marked as filled, CopyFromText gives
    // blanks and the next CopyToText fills what it needs.
    text_filled_ = 0;
    text_fill_attribute_ = 0x07;
    if (config_.rom_font) font_ = *config_.rom_font;
    else font_.fill(0);
  } else {
    return;  // modes this adapter lacks are ignored, as a VGA BIOS does
  }
  cursor_row_ = 0;
  cursor_column_ = 0;
  cursor_shape_ = 0x0D0E;
  blinking_ = true;
  ResetDac();
}

void Machine::SetCursorShape(uint16_t cx) {
  if (cx == cursor_shape_) return;
  cursor_shape_ = cx;
  Changed();
}

void Machine::SetCursorPosition(uint8_t row, uint8_t column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  cursor_row_ = row;
  cursor_column_ = column;
  Changed();
}

void Machine::Teletype(uint8_t character) {
  if (character != 0x07) Changed();
  switch (character) {
    case 0x07: host_.Bell(); return;
    case 0x08:
      if (cursor_column_ > 0) --cursor_column_;
      return;
    case 0x0A:
      if (cursor_row_ + 1 < rows_) ++cursor_row_;
      return;
    case 0x0D: cursor_column_ = 0; return;
    default: break;
  }
  if (!IsTextMode(mode_)) return;
  // Rows lie kTextColumns cells apart even in a 40-column mode. A cell is two bytes and only the
  // first, the character, is written, so the attribute stays.
  PokeText((size_t{cursor_row_} * kTextColumns + cursor_column_) * 2, character);
  if (++cursor_column_ >= columns_) {
    cursor_column_ = 0;
    if (cursor_row_ + 1 < rows_) ++cursor_row_;
  }
}

void Machine::LoadUserFont(const uint8_t* table, uint16_t first, uint16_t count, uint8_t bytes_per_glyph) {
  // The table advances by bytes_per_glyph, but a glyph here has 16 rows: 8-byte glyphs are padded
  // with zeros below, taller ones are cut. Characters past 255 are left out.
  size_t rows = std::min<size_t>(bytes_per_glyph, 16);
  for (size_t i = 0; i < count && first + i < 256; ++i) {
    uint8_t* glyph = font_.data() + (first + i) * 16;
    std::memset(glyph, 0, 16);
    std::memcpy(glyph, table + i * bytes_per_glyph, rows);
  }
  Changed();
}

void Machine::LoadRomFont() {
  Changed();
  if (config_.rom_font) font_ = *config_.rom_font;
  else font_.fill(0);
}

uint16_t Machine::MouseReset() {
  Changed();
  mouse_installed_ = host_.HasMouse();
  // The level counts hides: MouseShow raises it to 0 at most, so two hides after a show need two
  // shows to undo them.
  mouse_level_ = -1;
  screen_mask_ = 0xFFFF;
  pointer_mask_ = 0x7700;
  return mouse_installed_ ? 0xFFFF : 0x0000;
}

void Machine::MouseShow() {
  if (mouse_level_ < 0) ++mouse_level_;
  Changed();
}

void Machine::MouseHide() {
  --mouse_level_;
  Changed();
}

Machine::MouseState Machine::MouseGetState() {
  if (mouse_changed_) NoteActivity();
  else NoteIdlePoll();
  // Cleared after the idle poll, which may have waited and taken in a new mouse event; the state
  // returned below already has it.
  mouse_changed_ = false;
  if (!mouse_installed_) return {0, 0, 0};
  return {mouse_buttons_, mouse_x_, mouse_y_};
}

void Machine::MouseSetTextPointer(uint16_t screen_mask, uint16_t pointer_mask) {
  if (screen_mask == screen_mask_ && pointer_mask == pointer_mask_) return;
  screen_mask_ = screen_mask;
  pointer_mask_ = pointer_mask;
  Changed();
}

void Machine::OutPort(uint16_t port, uint8_t value) {
  if (port == kDacIndexPort) {
    dac_write_index_ = value;
    dac_component_ = 0;
  } else if (port == kDacDataPort) {
    Changed();
    // After index 5, the values 63, 0, 0 fill dac_[15] to dac_[17] and the index moves on to 6, so
    // neighbouring colours can be sent in one run.
    dac_[size_t{dac_write_index_} * 3 + dac_component_] = value & 0x3F;
    if (++dac_component_ == 3) {
      dac_component_ = 0;
      ++dac_write_index_;
    }
  }
}

void Machine::DosWriteHandle(int handle, const uint8_t* text, size_t length) {
  DosOutput& out = handle == 2 ? stderr_ : stdout_;
  for (size_t i = 0; i < length; ++i) out.Write(text[i]);
  if (handle == 2) out.Flush();
}

void Machine::DosWriteChar(uint8_t character) { stdout_.Write(character); }

bool Machine::KeyWaiting() {
  if (pending_scan_ || !keys_.empty()) {
    NoteActivity();
    return true;
  }
  NoteIdlePoll();
  // The idle poll may have waited for input, so the buffer is looked at again.
  return pending_scan_ || !keys_.empty();
}

uint8_t Machine::ReadKeyChar() {
  NoteActivity();
  while (!pending_scan_ && keys_.empty()) {
    Present();
    // The user's time to answer is not part of an animation, so the next delay starts from its own
    // call.
    delay_chained_ = false;
    host_.Wait(*this, WaitReason::Input, -1);
  }
  if (pending_scan_) {
    uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  BiosKey key = keys_.front();
  keys_.pop_front();
  // An extended key takes two reads: {0, 0x3B} returns 0 now and 0x3B on the next call.
  if (key.character == 0) pending_scan_ = key.scan;
  return key.character;
}

void Machine::DelayMs(uint32_t ms) {
  NoteActivity();
  if (ms == 0) return;
  // From the call, not from when the frame has been shown: showing it is
  // part of the pause, as drawing into video memory took no time.
  const uint64_t called = NowMs();
  Present();
  // Taken from the last delay's deadline while it is recent, so that an
  // animation keeps the pace of its delays however long each step takes to
  // show; after a stall (a suspended terminal, a hidden page) the pace
  // starts again from now instead of hurrying to catch up.
  uint64_t now = NowMs();
  uint64_t start = called;
  // With a last deadline of 1050 and a call at 1058, a delay of 50 ends at 1100, not 1108,
  // provided 8 ms is within kDelayChainMs.
  if (delay_chained_ && called <= delay_deadline_ + kDelayChainMs) start = delay_deadline_;
  const uint64_t deadline = start + ms;
  delay_deadline_ = deadline;
  delay_chained_ = true;
  const uint64_t floor = static_cast<uint64_t>(std::max(host_.TimerFloorMs(), 0));
  for (; now < deadline; now = NowMs()) {
    // Too short for the host's timers: it passes, and the next delay, which
    // starts from this deadline, waits for both.
    if (deadline - now < floor) return;
    host_.Wait(*this, WaitReason::Delay, static_cast<int>(deadline - now));
  }
}

void Machine::SeedRandom() {
  // Only the moment is kept; its time of day is worked out at the first RandomBelow, or not at all
  // if SeedRandomWith comes first.
  seed_moment_ = host_.WallClockMs();
  seed_pending_ = true;
}

void Machine::SeedRandomWith(uint64_t seed) {
  seed_pending_ = false;
  // splitmix64 scrambles the seed so that nearby times give unrelated runs
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  random_state_ = z ^ (z >> 31);
}

uint32_t Machine::RandomBelow(uint32_t n) {
  if (seed_pending_) SeedRandomWith(host_.TimeOfDayMsAt(seed_moment_));
  if (n <= 1) return 0;
  // xorshift64*, with rejection of the top remainder so that every value
  // below n is equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  // limit is a multiple of n. For n = 10 it is 18446744073709551610, so the six highest 64-bit
  // values are drawn again.
  for (;;) {
    random_state_ ^= random_state_ >> 12;
    random_state_ ^= random_state_ << 25;
    random_state_ ^= random_state_ >> 27;
    uint64_t value = random_state_ * 0x2545F4914F6CDD1DULL;
    if (value < limit) return static_cast<uint32_t>(value % n);
  }
}

void Machine::SetArguments(const std::vector<std::string>& words) { arguments_ = words; }

std::string Machine::ProgramArgument(size_t n) const {
  if (n == 0 || n > arguments_.size()) return {};
  return arguments_[n - 1];
}

void Machine::EndProgram(int status) {
  // Flushed before leaving, as LeaveRun does not return and may end the process without running
  // the destructor.
  stdout_.Flush();
  stderr_.Flush();
  LeaveRun(status);
}

void Machine::PushKey(const KeyEvent& event) {
  ++input_events_;
  // Input ends a run of idle polls even when the key has no code or the full buffer drops it.
  idle_polls_ = 0;
  std::optional<BiosKey> code = BiosKeyFor(event);
  if (!code || keys_.size() >= kKeyBufferLimit) return;
  keys_.push_back(*code);
}

void Machine::SetMouse(uint16_t x, uint16_t y, uint16_t buttons) {
  ++input_events_;
  idle_polls_ = 0;
  uint16_t max_x = static_cast<uint16_t>(kTextColumns * 8 - 1);
  uint16_t max_y = static_cast<uint16_t>(rows_ * 8 - 1);
  x = std::min(x, max_x);
  y = std::min(y, max_y);
  if (x != mouse_x_ || y != mouse_y_ || buttons != mouse_buttons_) {
    mouse_changed_ = true;
    Changed();
  }
  mouse_x_ = x;
  mouse_y_ = y;
  mouse_buttons_ = buttons & 0x03;
}

bool Machine::CursorVisible() const {
  if (!IsTextMode(mode_)) return false;
  uint8_t start = static_cast<uint8_t>(cursor_shape_ >> 8);
  uint8_t end = static_cast<uint8_t>(cursor_shape_ & 0xFF);
  return (start & 0x20) == 0 && (start & 0x1F) <= (end & 0x1F);
}

uint16_t Machine::DisplayedCell(int row, int column) const {
  size_t offset = (static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * 2;
  uint16_t cell = static_cast<uint16_t>(PeekText(offset) | PeekText(offset + 1) << 8);
  // The masks set by MouseReset swap the colours: 0x0741 ^ 0x7700 gives 0x7041, the same character
  // in reverse.
  if (mouse_installed_ && MouseShown() && IsTextMode(mode_) && row == MouseCellRow() && column == MouseCellColumn())
    cell = static_cast<uint16_t>((cell & screen_mask_) ^ pointer_mask_);
  return cell;
}

void Machine::Present() {
  if (changes_ == presented_changes_) return;
  presented_changes_ = changes_;
  host_.Present(*this);
}

void Machine::NoteIdlePoll() {
  // Polls short of kIdlePolls in a row return at once, so a program that checks for a key now and
  // then is not stopped.
  if (++idle_polls_ < kIdlePolls) return;
  idle_polls_ = 0;
  Present();
  delay_chained_ = false;
  host_.Wait(*this, WaitReason::Input, -1);
}

#ifndef TOBIX_NO_EXCEPTIONS

void LeaveRun(int status) { throw ProgramEnd{status}; }

std::optional<int> RunUntilEnd(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

void RunUntilEnd(const std::function<void()>& body, const std::function<void(std::optional<int>)>& finish) {
  finish(RunUntilEnd(body));
}

#else

namespace {
const std::function<void(std::optional<int>)>* RunFinish = nullptr;
}  // namespace

void LeaveRun(int status) {
  if (RunFinish) {
    const auto* finish = RunFinish;
    // Cleared before the call, so a finish that calls LeaveRun itself reaches the abort instead of
    // being run again.
    RunFinish = nullptr;
    (*finish)(status);
  }
  // No run to finish, or a finish that came back into a program that has
  // ended: nothing may go on from here.
  std::abort();
}

void RunUntilEnd(const std::function<void()>& body, const std::function<void(std::optional<int>)>& finish) {
  const auto* outer = RunFinish;
  RunFinish = &finish;
  body();
  // Put back before finish runs, so that a LeaveRun inside it goes to the enclosing run.
  RunFinish = outer;
  finish(std::nullopt);
}

#endif

}  // namespace pc
