// The text screen as a listener gets it: what a sighted learner reads, in
// reading order, without frames, shadows, shade or the patterned background.
//
// Host-independent: a host that speaks the screen (the browser page) feeds
// a ScreenNarrator at its waits; a host that follows the reader (a terminal)
// reads the machine's ReadingPosition itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {

// Cells in these attributes are not text: the shadow and the background.
inline constexpr uint8_t kShadowAttribute = 0x08;
inline constexpr uint8_t kBackgroundAttribute = 0x87;

// The box-drawing, shade and block characters (B0h..DFh): lines and bars,
// never words.
constexpr bool IsDrawingCharacter(uint8_t c) { return c >= 0xB0 && c <= 0xDF; }

// A framed window's frame, 0-based screen cells, its corners included.
struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(int row, int column) const { return row > top && row < bottom && column > left && column < right; }
  int Area() const { return (right - left + 1) * (bottom - top + 1); }
  friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

// The windows whose whole frame (double or single line) is on the screen,
// top first, then left first.
std::vector<ScreenBox> FindWindows(const Machine& machine);

// The smallest of the windows that holds a cell inside its frame.
std::optional<ScreenBox> WindowAround(const std::vector<ScreenBox>& windows, int row, int column);

// The words of one row between two columns (0-based, inclusive) as UTF-8:
// frame, shade, shadow and background cells count as blanks, blanks run
// together, the ends are trimmed, and a Latin i written inside a Cyrillic
// word (as some fixed texts have it) is read as the Cyrillic one. Empty when
// no letter or digit is there (a row of "=" underlining is no text).
std::string ReadableText(const Machine& machine, int row, int first_column, int last_column);

// Every visible row read so (empty rows stay, as empty strings).
std::vector<std::string> ReadableRows(const Machine& machine);

// A window read: its title, then its lines top to bottom, empty ones left
// out. Each line keeps the screen row it came from.
struct WindowReading {
  std::string title;
  std::vector<std::pair<int, std::string>> lines;
};
WindowReading ReadWindow(const Machine& machine, const ScreenBox& box);

// Follows the screen from wait to wait and says what changed, as a
// listener needs it: a window that opens is read whole (the menu's or
// list's current item after it, with its place); in the same window a move
// of the highlight reads the new item, and changed lines are read, except
// a field that changed by one typed or erased character (the page's own
// text field echoes those) unless the program filled it (a hint). Rows the program marked as news come first.
class ScreenNarrator {
 public:
  // Notes the screen; gives the text to speak when `speak` is set, lines
  // separated by '\n' (empty when there is nothing new).
  std::string Follow(const Machine& machine, bool speak = true);
  // The whole screen again: every window, top first, and the current item.
  std::string ReadAll(const Machine& machine);
  // Forgets what was said, so that the next Follow reads its window whole.
  void Reset();

  // Whether a host should speak at this wait: the program waits for the
  // learner, or holds a notice on the screen for a while (an animation's
  // steps are shorter).
  static bool WorthSpeaking(WaitReason reason, int timeout_ms) {
    return reason == WaitReason::Input || timeout_ms < 0 || timeout_ms >= kNoticePauseMs;
  }
  static constexpr int kNoticePauseMs = 250;

 private:
  std::optional<ScreenBox> CurrentWindow(const Machine& machine, const std::vector<ScreenBox>& windows);

  std::optional<ScreenBox> window_;          // the window last spoken of
  bool window_left_ = false;                 // it went away since (an animation redraws it)
  std::vector<ScreenBox> seen_;              // the windows at the last look
  std::map<int, std::string> lines_;         // its lines by row, as last spoken
  std::optional<ScreenBox> earlier_window_;  // the one before, and its lines
  std::map<int, std::string> earlier_lines_;
  int focus_row_ = -1, focus_item_ = 0;  // the reading position last spoken
  uint32_t news_serial_ = 0;
  uint32_t filled_serial_ = 0;
  bool graphics_ = false;
};

// The line being edited, as a host's own text field mirrors it: its text
// (UTF-8, trailing blanks dropped unless the cursor is past them) and the
// cursor's place in it, counted in characters. Empty, at 0, when no field
// is being edited or the cursor is not on it (a window covers it).
struct EditedField {
  bool shown = false;
  std::string text;
  int caret = 0;
  friend bool operator==(const EditedField&, const EditedField&) = default;
};
EditedField ReadEditedField(const Machine& machine);

// The words of the reading position's item, with its place ("2 з 5") when
// it has one; empty when no position is set.
std::string ReadFocus(const Machine& machine);

}  // namespace pc
