/*
 * Turns the text screen into words that can be spoken. Complete frames are found by their corner
 * and side characters, cells become UTF-8 text with the drawing left out, and a window's title,
 * lines and highlighted item are put together from that text. ScreenNarrator::Follow compares such
 * a reading with the one kept from its last spoken look and returns what is new, so its answer
 * depends on the calls before it. ReadAll and ReadEditedField change none of that memory. In
 * graphics mode the results are empty.
 */
#include "pc/screen_reading.h"

#include <algorithm>

#include "pc/cp1125.h"

namespace pc {
namespace {

// The two constants below are filled by position, so the order of these fields must match the
// order of their codes.
struct FrameSet {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr FrameSet kDoubleFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr FrameSet kSingleFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};

// A cell is two bytes, the character and then its attribute: row 1, column 2 is cell 82, bytes 164
// and 165. Nothing is checked here, so callers must pass a cell that is on the screen.
uint8_t CharAt(const Machine& machine, int row, int column) {
  return machine.PeekText((static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * 2);
}
uint8_t AttributeAt(const Machine& machine, int row, int column) {
  return machine.PeekText((static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * 2 + 1);
}

bool IsCyrillicLetter(uint8_t c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF9); }
bool IsLetterOrDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsCyrillicLetter(c);
}

// The frame whose top-left corner is at (row, column), if all of it is there.
// The top border may carry a title and the bottom one the last text row of
// an odd-sized window, so only the corners and the sides are insisted on.
std::optional<ScreenBox> FrameAt(const Machine& machine, int row, int column, const FrameSet& set, int rows) {
  // The first matching corner to the right is taken, and no later one is tried if the frame then
  // fails to close.
  int right = -1;
  for (int c = column + 1; c < kTextColumns; ++c)
    if (CharAt(machine, row, c) == set.top_right) {
      right = c;
      break;
    }
  if (right < 0) return std::nullopt;
  int bottom = -1;
  for (int r = row + 1; r < rows; ++r) {
    const uint8_t c = CharAt(machine, r, column);
    if (c == set.bottom_left) {
      bottom = r;
      break;
    }
    // Both sides must be unbroken on every row down to the bottom corner. A window partly covered
    // on a side by another is therefore not found.
    if (c != set.vertical || CharAt(machine, r, right) != set.vertical) return std::nullopt;
  }
  if (bottom < 0 || CharAt(machine, bottom, right) != set.bottom_right) return std::nullopt;
  // In a box two columns wide this cell is the right corner, so the narrowest frame accepted is
  // three columns.
  if (CharAt(machine, bottom, column + 1) != set.horizontal) return std::nullopt;
  return ScreenBox{column, row, right, bottom};
}

// Splits the text into code points, because a Cyrillic letter is two bytes in UTF-8 and comparing
// bytes would count one typed letter as two edits.
std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  Utf8Decoder decoder;
  for (char byte : utf8)
    if (std::optional<char32_t> c = decoder.Feed(static_cast<uint8_t>(byte))) out += *c;
  return out;
}

// Whether two texts differ by one character put in or taken out.
bool OneEditApart(const std::string& a, const std::string& b) {
  const std::u32string x = Characters(a), y = Characters(b);
  const std::u32string& longer = x.size() > y.size() ? x : y;
  const std::u32string& shorter = x.size() > y.size() ? y : x;
  if (longer.size() != shorter.size() + 1) return false;
  // Skips the common beginning, then the rest must match with one character of the longer text
  // left out. For "cat" and "cart" i stops at 2, and "t" is compared with the "t" after the "r". A
  // replaced character leaves the lengths equal and has already given false.
  size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  return std::equal(shorter.begin() + static_cast<ptrdiff_t>(i), shorter.end(),
                    longer.begin() + static_cast<ptrdiff_t>(i) + 1);
}

// The newline goes in only between lines, so the result never begins with one, and empty readings
// can be passed without a check.
void AddLine(std::string& out, const std::string& line) {
  if (line.empty()) return;
  if (!out.empty()) out += '\n';
  out += line;
}

bool Contains(const std::vector<ScreenBox>& boxes, const ScreenBox& box) {
  return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

// Read after a list's first item: how to move and choose.
constexpr const char* kListKeys = "Стрілки вгору і вниз — вибір, Enter — вибрати.";

}  // namespace

std::vector<ScreenBox> FindWindows(const Machine& machine) {
  std::vector<ScreenBox> windows;
  if (machine.InGraphicsMode()) return windows;
  const int rows = std::min(machine.TextRows(), 50);
  // The scan order gives the order of the result, top first and then left first. The last row and
  // column are skipped because a frame needs a cell below and to the right of its corner.
  for (int row = 0; row + 1 < rows; ++row)
    for (int column = 0; column + 1 < kTextColumns; ++column)
      for (const FrameSet* set : {&kDoubleFrame, &kSingleFrame})
        if (CharAt(machine, row, column) == set->top_left)
          if (std::optional<ScreenBox> box = FrameAt(machine, row, column, *set, rows)) windows.push_back(*box);
  return windows;
}

// Holds leaves out the border, so a cell on a window's own frame belongs to the window around it,
// if there is one. Of two equal areas the earlier box stays.
std::optional<ScreenBox> WindowAround(const std::vector<ScreenBox>& windows, int row, int column) {
  std::optional<ScreenBox> best;
  for (const ScreenBox& box : windows)
    if (box.Holds(row, column) && (!best || box.Area() < best->Area())) best = box;
  return best;
}

std::string ReadableText(const Machine& machine, int row, int first_column, int last_column) {
  first_column = std::max(first_column, 0);
  last_column = std::min(last_column, kTextColumns - 1);
  if (row < 0 || row >= machine.TextRows() || machine.InGraphicsMode()) return {};
  std::string bytes;
  bool any_word = false;
  for (int column = first_column; column <= last_column; ++column) {
    uint8_t c = CharAt(machine, row, column);
    const uint8_t attribute = AttributeAt(machine, row, column);
    if (attribute == kShadowAttribute || attribute == kBackgroundAttribute || IsDrawingCharacter(c) || c < 0x20 ||
        c == 0xFF)
      c = ' ';
    // Drops leading blanks and all but the first of a run; the loop after this one removes the
    // blank that may be left at the end.
    if (c == ' ' && (bytes.empty() || bytes.back() == ' ')) continue;
    any_word = any_word || IsLetterOrDigit(c);
    bytes += static_cast<char>(c);
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  if (!any_word) return {};
  // A Latin i between Cyrillic letters stands for the Cyrillic one.
  for (size_t i = 0; i < bytes.size(); ++i) {
    // One Cyrillic neighbour is enough. The bytes are changed in place from left to right, so
    // after a Cyrillic letter a pair "ii" is converted whole: the first becomes F7h, which counts
    // as Cyrillic for the second.
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c != 'i' && c != 'I') continue;
    const bool before = i > 0 && IsCyrillicLetter(static_cast<uint8_t>(bytes[i - 1]));
    const bool after = i + 1 < bytes.size() && IsCyrillicLetter(static_cast<uint8_t>(bytes[i + 1]));
    if (before || after) bytes[i] = static_cast<char>(c == 'i' ? 0xF7 : 0xF6);
  }
  return Cp1125ToUtf8(bytes);
}

std::vector<std::string> ReadableRows(const Machine& machine) {
  std::vector<std::string> rows;
  if (machine.InGraphicsMode()) return rows;
  for (int row = 0; row < machine.TextRows(); ++row) rows.push_back(ReadableText(machine, row, 0, kTextColumns - 1));
  return rows;
}

WindowReading ReadWindow(const Machine& machine, const ScreenBox& box) {
  WindowReading reading;
  reading.title = ReadableText(machine, box.top, box.left + 1, box.right - 1);
  // The bottom border is included because it may carry a text row; a plain border reads as empty
  // and is dropped.
  for (int row = box.top + 1; row <= box.bottom; ++row) {
    std::string line = ReadableText(machine, row, box.left + 1, box.right - 1);
    if (!line.empty()) reading.lines.emplace_back(row, std::move(line));
  }
  return reading;
}

// With pages set the item numbers count pages, so the row's text is not read: item 2 of 5 gives
// "сторінка 2 з 5". Otherwise the place follows the words after a comma, or stands alone when the
// row has none.
std::string ReadFocus(const Machine& machine) {
  const ReadingPosition& at = machine.Reading();
  if (!at.Set() || machine.InGraphicsMode()) return {};
  std::string text = at.pages ? std::string() : ReadableText(machine, at.row, at.column, at.column + at.width - 1);
  if (at.items > 0) {
    std::string place = std::to_string(at.item) + " з " + std::to_string(at.items);
    if (at.pages) place = "сторінка " + place;
    text = text.empty() ? place : text + ", " + place;
  }
  return text;
}

// Picks the window to speak of, in falling order of preference: around the reading position,
// around the visible cursor, the smallest new one, the one last spoken of if it is still there,
// and the smallest of all. Empty only when there are no windows.
std::optional<ScreenBox> ScreenNarrator::CurrentWindow(const Machine& machine, const std::vector<ScreenBox>& windows) {
  const ReadingPosition& at = machine.Reading();
  if (at.Set())
    if (std::optional<ScreenBox> box = WindowAround(windows, at.row, at.column)) return box;
  if (machine.CursorVisible())
    if (std::optional<ScreenBox> box = WindowAround(windows, machine.CursorRow(), machine.CursorColumn())) return box;
  // A window that has just opened is where the learner's eyes go.
  std::optional<ScreenBox> fresh;
  for (const ScreenBox& box : windows) {
    // A window that went away and came back in the same place is still in seen_, so window_left_
    // is what marks it as new.
    const bool is_new = !Contains(seen_, box) || (window_ == box && window_left_);
    if (is_new && (!fresh || box.Area() < fresh->Area())) fresh = box;
  }
  if (fresh) return fresh;
  if (window_ && Contains(windows, *window_)) return window_;
  std::optional<ScreenBox> smallest;
  for (const ScreenBox& box : windows)
    if (!smallest || box.Area() < smallest->Area()) smallest = box;
  return smallest;
}

std::string ScreenNarrator::Follow(const Machine& machine, bool speak) {
  if (machine.InGraphicsMode()) {
    // Remembered until the next spoken look at a text screen, which then reads its window afresh
    // even if the box is the same.
    graphics_ = true;
    return {};
  }
  const std::vector<ScreenBox> windows = FindWindows(machine);
  // Must run before the silent return: a window that vanishes during an unspoken look and is back
  // by the next spoken one would otherwise pass for unchanged. The other text-mode memory is left
  // alone on silent looks, so changes add up until they are spoken.
  if (window_ && !Contains(windows, *window_)) window_left_ = true;
  if (!speak) return {};

  std::string said;
  const ReadingPosition& at = machine.Reading();
  if (at.news_serial != news_serial_) {
    news_serial_ = at.news_serial;
    for (int row = 0; row < 64; ++row) {
      if (!(at.news_rows >> row & 1)) continue;
      // A news row has no column of its own, so the window around the middle of the screen decides
      // how much of it is read.
      std::optional<ScreenBox> box = WindowAround(windows, row, kTextColumns / 2);
      AddLine(said, box ? ReadableText(machine, row, box->left + 1, box->right - 1)
                        : ReadableText(machine, row, 0, kTextColumns - 1));
    }
  }

  const std::optional<ScreenBox> current = CurrentWindow(machine, windows);
  const bool list = at.Set() && at.items > 0 && !at.pages;
  if (current) {
    const WindowReading reading = ReadWindow(machine, *current);
    const bool same_box = window_ == current;
    const bool fresh = !same_box || window_left_ || graphics_;
    std::map<int, std::string> now;
    for (const auto& [row, text] : reading.lines) now[row] = text;
    // Back from a window opened over a list that is as it was: its item.
    const bool back_to_list = fresh && !same_box && list && earlier_window_ == current && earlier_lines_ == now;
    if (back_to_list) {
      AddLine(said, ReadFocus(machine));
    } else if (fresh) {
      if (!at.said_as.empty()) {
        AddLine(said, reading.title);
        AddLine(said, Cp1125ToUtf8(at.said_as));
      } else {
        // The same window drawn again for the next question: what changed,
        // or all of it when nothing did (the same word asked again).
        std::string changed;
        // Only rows present now are compared, so a line that was erased is not announced. A row
        // missing from lines_ counts as empty there.
        if (same_box && !graphics_)
          for (const auto& [row, text] : reading.lines)
            if (lines_[row] != text) AddLine(changed, text);
        if (!changed.empty()) {
          AddLine(said, changed);
        } else {
          AddLine(said, reading.title);
          for (const auto& [row, text] : reading.lines) AddLine(said, text);
        }
      }
      AddLine(said, ReadFocus(machine));
      if (list && at.items > 1) AddLine(said, kListKeys);
    } else {
      const bool moved = at.row != focus_row_ || at.item != focus_item_;
      // With the cursor hidden, -1 matches no row, so no change is taken for typing.
      const int field_row = machine.CursorVisible() ? machine.CursorRow() : -1;
      // The program filled the field itself: that is read, not taken for typing.
      const bool filled = at.filled_serial != filled_serial_;
      if (moved && list) AddLine(said, ReadFocus(machine));
      for (const auto& [row, text] : reading.lines) {
        auto old = lines_.find(row);
        const std::string before = old == lines_.end() ? std::string() : old->second;
        if (before == text) continue;
        // ReadFocus speaks for the highlighted row; reading it here too would say the item twice
        // after a move.
        if (list && row == at.row) continue;
        if (row == field_row && !filled && OneEditApart(before, text)) continue;
        AddLine(said, text);
      }
      if (moved && at.pages) AddLine(said, ReadFocus(machine));
    }
    // Needs window_ and lines_ as they were before this look, so it must come before both are
    // overwritten below.
    if (!same_box) {
      earlier_window_ = window_;
      earlier_lines_ = std::move(lines_);
    }
    lines_ = std::move(now);
  } else {
    lines_.clear();
  }
  window_ = current;
  window_left_ = false;
  graphics_ = false;
  seen_ = windows;
  focus_row_ = at.row;
  focus_item_ = at.item;
  filled_serial_ = at.filled_serial;
  return said;
}

std::string ScreenNarrator::ReadAll(const Machine& machine) {
  std::string said;
  if (machine.InGraphicsMode()) return said;
  const std::vector<ScreenBox> windows = FindWindows(machine);
  for (const ScreenBox& box : windows) {
    // A window inside another is read with it.
    bool inside = false;
    // Both corners must lie strictly within the outer frame. Windows that merely overlap or share
    // an edge are read separately.
    for (const ScreenBox& outer : windows)
      if (!(outer == box) && outer.Holds(box.top, box.left) && outer.Holds(box.bottom, box.right)) inside = true;
    if (inside) continue;
    const WindowReading reading = ReadWindow(machine, box);
    const std::string said_as =
        machine.Reading().said_as.empty() ? std::string() : Cp1125ToUtf8(machine.Reading().said_as);
    AddLine(said, reading.title);
    if (!said_as.empty() && CurrentWindow(machine, windows) == box) {
      AddLine(said, said_as);
      continue;
    }
    for (const auto& [row, text] : reading.lines) AddLine(said, text);
  }
  if (windows.empty())
    for (const std::string& row : ReadableRows(machine)) AddLine(said, row);
  AddLine(said, ReadFocus(machine));
  return said;
}

// News counts as unsaid again too: the serial returns to 0, so rows marked under any other serial
// are repeated.
void ScreenNarrator::Reset() { *this = ScreenNarrator(); }

EditedField ReadEditedField(const Machine& machine) {
  const ReadingPosition& at = machine.Reading();
  EditedField field;
  if (at.field_row < 0 || at.field_width <= 0 || machine.InGraphicsMode() || !machine.CursorVisible()) return field;
  if (at.field_row >= machine.TextRows() || machine.CursorRow() != at.field_row) return field;
  const int first = std::max(at.field_column, 0);
  const int last = std::min(at.field_column + at.field_width - 1, kTextColumns - 1);
  const int cursor = machine.CursorColumn();
  // One cell past the field is allowed, where the cursor stands after the last character of a full
  // field.
  if (cursor < first || cursor > last + 1) return field;
  std::string bytes;
  for (int column = first; column <= last; ++column) {
    const uint8_t c = CharAt(machine, at.field_row, column);
    bytes += static_cast<char>(c < 0x20 ? ' ' : c);
  }
  const size_t caret = static_cast<size_t>(cursor - first);
  size_t end = bytes.find_last_not_of(' ');
  end = end == std::string::npos ? 0 : end + 1;
  // Blanks up to the cursor are kept so that the caret never lies beyond the text. With "cat" in a
  // field of ten and the cursor at 5, end is 3 and five characters stay; with the cursor at 1,
  // three do.
  bytes.resize(std::min(bytes.size(), std::max(end, caret)));
  field.shown = true;
  field.text = Cp1125ToUtf8(bytes);
  field.caret = static_cast<int>(caret);
  return field;
}

}  // namespace pc
