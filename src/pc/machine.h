// The virtual PC: the one source of truth for what the program's platform
// holds (text and graphics frames, video BIOS state, font, DAC, mouse driver,
// keyboard buffer, clock, random numbers, arguments, standard streams).
//
// The program reaches it through the procedures of src/screen; hosts show it
// and feed it input through the Host interface.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_output.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "pc/speech.h"

namespace pc {

inline constexpr size_t kTextMemoryBytes = 32 * 1024;  // B800:0000, 32 KB
inline constexpr size_t kGraphicsWidth = 320;
inline constexpr size_t kGraphicsHeight = 200;
inline constexpr size_t kGraphicsBytes = kGraphicsWidth * kGraphicsHeight;
inline constexpr size_t kFontBytes = 256 * 16;
inline constexpr size_t kDacBytes = 256 * 3;
inline constexpr int kTextColumns = 80;
inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kGraphicsMode = 0x13;
inline constexpr size_t kKeyBufferLimit = 1 << 16;  // typeahead kept for pastes

// Thrown by EndProgram: unwinds to whoever runs the program (main, or a
// scenario in the tests) with the exit status.
struct ProgramEnd {
  int status = 0;
};

// Leaves the run with this exit status (EndProgram without the flush):
// throws ProgramEnd, or in a build without exceptions (TOBIX_NO_EXCEPTIONS,
// the browser's) calls the finish of the run under way where the program
// stands.
[[noreturn]] void LeaveRun(int status);

#ifndef TOBIX_NO_EXCEPTIONS
// Runs the program body until it returns or calls EndProgram; gives the exit
// status in the second case.
std::optional<int> RunUntilEnd(const std::function<void()>& body);
#endif

// Runs the program body, then finish with the exit status (none when the
// body returned). Without exceptions there is nothing to unwind the program
// with: EndProgram calls finish on top of the program's stack, and finish
// must not return there (the browser's host leaves that stack waiting for
// good); one that does aborts the run.
void RunUntilEnd(const std::function<void()>& body, const std::function<void(std::optional<int>)>& finish);

// Where a reader of the screen should rest while the text cursor is hidden:
// the highlighted item, the line being read. A plain value the program sets
// and hosts read (a terminal parks its hidden cursor there, a page reads the
// window around it aloud). Rows and columns are 0-based.
struct ReadingPosition {
  int row = -1;  // -1: none set
  int column = 0;
  int width = 0;  // cells of the item
  // The item's place in its list (item of items), when it is one of a list.
  int item = 0;
  int items = 0;
  bool pages = false;  // the place counts pages of a list, not its items
  // Rows whose news should be read out before the window (bit r for row r),
  // raised with news_serial each time the program marks some.
  uint64_t news_rows = 0;
  uint32_t news_serial = 0;
  // What the window says when its cells spell it out in big letters
  // (code page 1125); empty otherwise.
  std::string_view said_as;
  // The line being edited (a host mirrors it into its own text field while
  // the cursor is on it): its row (-1: none), first column and width.
  int field_row = -1;
  int field_column = 0;
  int field_width = 0;
  // Raised each time the program fills the field itself (a hint), so that
  // the change is read out rather than taken for typing.
  uint32_t filled_serial = 0;

  bool Set() const { return row >= 0; }
};

struct MachineConfig {
  // The video state the program finds at start.
  uint8_t start_mode = kTextMode;
  uint8_t start_columns = kTextColumns;
  uint8_t start_rows = 25;
  // Text rows that a set of mode 03h gives on this adapter (25 or 50).
  uint8_t text_mode_rows = 25;
  // Where the cursor stands at start (0-based).
  uint8_t start_cursor_row = 0;
  uint8_t start_cursor_column = 0;
  // Attribute of the blank screen the program finds.
  uint8_t start_attribute = 0x07;
  OutputEncoding encoding = OutputEncoding::Locale;
  // False when no screen can be had at all: the adapter then reports no
  // usable mode and mode sets change nothing.
  bool display_available = true;
  // The adapter's own font, which a mode set and function 1111h load; blank
  // when none is given.
  const std::array<uint8_t, 256 * 16>* rom_font = nullptr;
};

class Machine {
 public:
  Machine(Host& host, const MachineConfig& config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Host& host() { return host_; }

  // --- Text frame (B800h): checked byte access, writes past the memory are
  // dropped and reads past it give 0.
  uint8_t PeekText(size_t offset) const {
    if (offset < text_filled_) return text_[offset];
    return offset < text_.size() ? BlankText(offset) : 0;
  }
  void PokeText(size_t offset, uint8_t value) {
    if (offset < text_.size() && PeekText(offset) != value) {
      FillText(offset + 1);
      text_[offset] = value;
      Changed();
    }
  }
  void CopyToText(size_t offset, const uint8_t* source, size_t count);
  void CopyFromText(size_t offset, uint8_t* destination, size_t count) const;
  const std::array<uint8_t, kTextMemoryBytes>& TextMemory() const {
    FillText(text_.size());
    return text_;
  }

  // --- Graphics frame (A000h, mode 13h).
  // Counts as a change of the screen: the caller may write through it.
  uint8_t* GraphicsMemory() {
    Changed();
    return MadeGraphics().data();
  }
  // All zero until the frame is first set or written.
  const std::array<uint8_t, kGraphicsBytes>& Graphics() const { return MadeGraphics(); }

  // clang-format off
  // --- Video BIOS (interrupt 10h).
  void SetVideoMode(uint8_t mode);                  // 00h
  void SetCursorShape(uint16_t cx);                 // 01h
  void SetCursorPosition(uint8_t row, uint8_t column);  // 02h
  uint16_t CursorPosition() const { return static_cast<uint16_t>(cursor_row_ << 8 | cursor_column_); }  // 03h
  void SelectPage(uint8_t page) {                   // 05h
    page_ = page;
    Changed();
  }
  void Teletype(uint8_t character);                 // 0Eh
  uint8_t VideoMode() const { return mode_; }       // 0Fh: AL
  uint8_t VideoColumns() const { return columns_; } // 0Fh: AH
  void SetBlinking(bool blink) {                    // 1003h
    blinking_ = blink;
    Changed();
  }
  void LoadUserFont(const uint8_t* table, uint16_t first, uint16_t count, uint8_t bytes_per_glyph);  // 1110h
  void LoadRomFont();                               // 1111h
  uint8_t FontRowsValue() const { return static_cast<uint8_t>(rows_ - 1); }  // 1130h: DL

  // --- Mouse driver (interrupt 33h).
  uint16_t MouseReset();                            // 0000h
  void MouseShow();                                 // 0001h
  void MouseHide();                                 // 0002h
  struct MouseState {
    uint16_t buttons;  // bit 0 left, bit 1 right
    uint16_t x, y;     // 8 units a text cell
  };
  MouseState MouseGetState();                       // 0003h (may wait: a poll)
  void MouseSetTextPointer(uint16_t screen_mask, uint16_t pointer_mask);  // 000Ah, BX = 0
  // clang-format on

  // --- VGA ports (DAC at 3C8h/3C9h).
  void OutPort(uint16_t port, uint8_t value);

  // --- DOS (interrupt 21h).
  void DosWriteHandle(int handle, const uint8_t* text, size_t length);  // 40h
  void DosWriteChar(uint8_t character);                                 // 02h
  DosOutput& StandardOutput() { return stdout_; }
  DosOutput& StandardError() { return stderr_; }

  // --- Keyboard (BIOS buffer, as the console reads it).
  bool KeyWaiting();      // a poll: may show the screen and wait
  uint8_t ReadKeyChar();  // waits; an extended key gives 0, then its scan code

  // --- Time and random numbers.
  void DelayMs(uint32_t ms);
  uint64_t NowMs() { return host_.MonotonicMs(); }
  void SeedRandom();  // from the time of day now
  void SeedRandomWith(uint64_t seed);
  uint32_t RandomBelow(uint32_t n);

  // --- Program arguments (code page 1125 words of the command tail).
  void SetArguments(const std::vector<std::string>& words);
  size_t ArgumentCount() const { return arguments_.size(); }
  std::string ProgramArgument(size_t n) const;  // 1-based; empty beyond the count

  // --- Speech: English words said by the platform's voice, when it has
  // one; nothing happens without.
  void SetSpeech(Speech* speech) { speech_ = speech; }
  bool HasSpeech() const { return speech_ != nullptr; }
  void Say(std::string_view text) {
    if (speech_) speech_->Say(text);
  }

  // --- Program end: flushes the standard streams, then leaves the run
  // (LeaveRun).
  [[noreturn]] void EndProgram(int status);

  // --- Input from hosts.
  void PushKey(const KeyEvent& event);
  void SetMouse(uint16_t x, uint16_t y, uint16_t buttons);
  void SetMouseCell(int column, int row, uint16_t buttons) {
    SetMouse(static_cast<uint16_t>(column * 8), static_cast<uint16_t>(row * 8), buttons);
  }
  uint64_t InputEvents() const { return input_events_; }

  // --- What hosts show.
  // Shows the screen in the host if anything on it may have changed since
  // it was last shown.
  void Present();
  int TextRows() const { return rows_; }
  bool InGraphicsMode() const { return mode_ == kGraphicsMode; }
  bool Blinking() const { return blinking_; }
  bool CursorVisible() const;
  uint8_t CursorRow() const { return cursor_row_; }
  uint8_t CursorColumn() const { return cursor_column_; }
  uint16_t CursorShape() const { return cursor_shape_; }
  // The cell as the screen shows it: memory, with the mouse text pointer
  // applied as (cell AND screen mask) XOR pointer mask. Low byte character.
  uint16_t DisplayedCell(int row, int column) const;
  bool MouseShown() const { return mouse_level_ == 0; }
  int MouseShowLevel() const { return mouse_level_; }
  int MouseCellColumn() const { return mouse_x_ / 8; }
  int MouseCellRow() const { return mouse_y_ / 8; }
  uint16_t MouseButtons() const { return mouse_buttons_; }
  uint16_t MouseScreenMask() const { return screen_mask_; }
  uint16_t MousePointerMask() const { return pointer_mask_; }
  const std::array<uint8_t, kFontBytes>& Font() const { return font_; }
  const std::array<uint8_t, kDacBytes>& Dac() const { return dac_; }
  const ReadingPosition& Reading() const { return reading_; }
  ReadingPosition& Reading() { return reading_; }
  size_t PendingKeys() const { return keys_.size() + (pending_scan_ ? 1 : 0); }
  uint8_t DisplayPage() const { return page_; }

 private:
  void NoteIdlePoll();
  void NoteActivity() { idle_polls_ = 0; }
  void Changed() { ++changes_; }
  void ResetDac();
  // The frame, made (all zero) on its first use, a read included: making it
  // changes nothing that can be read, so a const read may. Inline, with no
  // data of the machine's own, for the window module.
  std::array<uint8_t, kGraphicsBytes>& MadeGraphics() const {
    if (!graphics_) graphics_ = std::make_unique<std::array<uint8_t, kGraphicsBytes>>();
    return *graphics_;
  }

  Host& host_;
  MachineConfig config_;

  // The text memory is blank (spaces in text_fill_attribute_) from
  // text_filled_ on, and written there only when something is written at or
  // beyond it: a start then touches the pages of the screen alone, not all
  // 32 KB. Filling changes nothing that can be read, so a const read may.
  uint8_t BlankText(size_t offset) const { return offset % 2 == 0 ? 0x20 : text_fill_attribute_; }
  void FillText(size_t end) const;  // text_ as read, up to end at least
  mutable std::array<uint8_t, kTextMemoryBytes> text_;
  mutable size_t text_filled_ = 0;
  uint8_t text_fill_attribute_ = 0x07;
  // Made when mode 13h is first set or the frame first used: a run in text
  // mode never touches its 64 KB.
  mutable std::unique_ptr<std::array<uint8_t, kGraphicsBytes>> graphics_;
  std::array<uint8_t, kFontBytes> font_{};
  std::array<uint8_t, kDacBytes> dac_{};
  uint8_t dac_write_index_ = 0;
  uint8_t dac_component_ = 0;

  uint8_t mode_;
  uint8_t columns_;
  int rows_;
  uint8_t cursor_row_;
  uint8_t cursor_column_;
  uint16_t cursor_shape_ = 0x0D0E;
  uint8_t page_ = 0;
  bool blinking_ = true;
  ReadingPosition reading_;

  bool mouse_installed_ = false;
  int mouse_level_ = -1;  // 0: shown; each hide lowers it, each show raises it up to 0
  uint16_t screen_mask_ = 0xFFFF;
  uint16_t pointer_mask_ = 0x7700;
  uint16_t mouse_x_ = 0, mouse_y_ = 0, mouse_buttons_ = 0;
  bool mouse_changed_ = false;

  std::deque<BiosKey> keys_;
  std::optional<uint8_t> pending_scan_;

  uint64_t random_state_ = 0x853C49E6748FEA9BULL;
  // Seeded from this moment (the host's wall clock) on the first draw: the
  // local time of day is learnt only once a random number is wanted.
  bool seed_pending_ = false;
  uint64_t seed_moment_ = 0;

  std::vector<std::string> arguments_;

  DosOutput stdout_;
  DosOutput stderr_;

  Speech* speech_ = nullptr;

  // Idle detection: a program that polls the keyboard and the mouse this many
  // times in a row, finding nothing and neither reading a key, pausing nor
  // switching modes in between, is in a loop that waits for the user (every
  // loop of the program makes two or three polls a pass; the polls outside
  // loops, such as emptying the keyboard between two windows, come one or
  // two at a time). The machine then shows the screen and sleeps in the host
  // until input arrives, so that the loop costs no CPU.
  static constexpr int kIdlePolls = 16;
  int idle_polls_ = 0;
  uint64_t input_events_ = 0;

  // Changes to what the screen shows (memory, mode, cursor, font, palette,
  // pointer), counted so that an unchanged screen is not shown again.
  uint64_t changes_ = 1;
  uint64_t presented_changes_ = 0;

  // The pace of animations: a delay that follows another within
  // kDelayChainMs of its end runs to the earlier delay's deadline plus its
  // own length, so the time spent drawing between steps does not add up.
  // A wait for input breaks the chain.
  static constexpr uint64_t kDelayChainMs = 50;
  bool delay_chained_ = false;
  uint64_t delay_deadline_ = 0;
};

namespace detail {
extern Machine* current_machine;
[[noreturn]] void NoMachineAttached();
}  // namespace detail

// The machine the program's procedures act on. Set by main or by a test.
// Inline: the program reaches it for every character it writes.
inline Machine& Current() {
  if (!detail::current_machine) [[unlikely]]
    detail::NoMachineAttached();
  return *detail::current_machine;
}
void SetCurrent(Machine* machine);
bool HasCurrent();

}  // namespace pc
