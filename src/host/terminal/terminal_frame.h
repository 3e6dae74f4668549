// What the terminal host sends: the terminal's control strings (read from
// terminfo) and a writer that turns the cells the terminal shows now into
// the cells wanted with as few bytes as it can.
//
// The writer keeps its own copy of what the terminal shows, so an update
// sends only the cells that changed: for each, the shortest way to get the
// cursor there (a cursor address, a move to the right, or writing again the
// unchanged cells in between when that is shorter), one SGR sequence with
// only what changed of the colours and attributes (where the terminal's
// strings are the ANSI ones, which lets them be joined), and the character.
// Nothing else: no reset at the end of an update, no clearing unless the
// terminal's content is unknown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/terminal_cells.h"

namespace pc {

// One terminal cell as the host wants it shown.
struct TermCell {
  char32_t glyph = U' ';
  uint32_t foreground = 0;  // terminal colour numbers at the host's depth
  uint32_t background = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;

  bool SameLook(const TermCell& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold &&
           reverse == other.reverse && underline == other.underline;
  }
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// The control strings of a terminal, as terminfo gives them (padding
// removed); empty when the entry lacks one.
struct TerminalControls {
  std::string cup;    // move the cursor to row, column
  std::string cuf;    // move the cursor right by n
  std::string sgr0;   // attributes and colours off
  std::string bold;
  std::string rev;
  std::string smul;   // underline
  std::string setaf;  // foreground colour n
  std::string setab;  // background colour n
  std::string civis;  // cursor hidden
  std::string cnorm;  // cursor normal
  std::string clear;  // clear the screen
  std::string smcup;  // enter the alternate screen
  std::string rmcup;  // leave it
  std::string bel;
  std::string rmam;   // automatic margins off
  std::string smam;   // and on
  int colours = -1;
  bool direct = false;  // RGB: colour numbers are 0xRRGGBB
  bool am = false;      // automatic margins
  bool xenl = false;    // the last column can be written without a wrap
  bool mouse = false;   // kmous
  bool usable = false;  // can address cells; not a hard-copy or generic entry

  // Whether text is sent as UTF-8 (the locale's codeset); otherwise each
  // character goes through the locale's multibyte conversion.
  bool utf8 = true;

  // The xterm-256color entry's strings, for tests and as a model.
  static TerminalControls Xterm256();
};

// Reads the entry of term (setupterm on fd; -1 for standard output) and
// puts the previous entry back. Leaves usable false when there is none;
// found (if given) tells whether terminfo has the entry at all.
TerminalControls LoadTerminalControls(const char* term, int fd, bool* found = nullptr);

// Whether a name that terminfo may not know stands for a terminal that
// speaks xterm's controls: the newer emulators (kitty, alacritty, foot,
// wezterm, ghostty) and any name ending in -256color or -direct.
bool XtermCompatibleName(const char* term);

// The controls to drive a terminal with: its terminfo entry, or for an
// xterm-compatible name that terminfo lacks xterm-256color's built in.
struct TerminalChoice {
  TerminalControls controls;
  bool built_in = false;  // terminfo has no entry for TERM; xterm-256color's stand in
  std::string problem;    // when controls are not usable: why, for the user
};
TerminalChoice ChooseTerminal(const char* term, int fd);

// The colours to use: direct colour where COLORTERM (colorterm, may be
// null) says truecolor or 24bit of a terminal that has colours, or where the
// entry has direct colours (RGB, or 2^24 colours); then the foreground and
// background strings are made to send 24-bit colours if the entry's do not.
ColourDepth PrepareColours(TerminalControls& controls, const char* colorterm);

// Fills in a parameterised string (tiparm).
std::string Expand(const std::string& capability, int p1, int p2 = 0);

class FrameWriter {
 public:
  FrameWriter() = default;
  explicit FrameWriter(const TerminalControls& controls);

  // The terminal's size; what it shows becomes unknown.
  void Resize(int lines, int columns);
  // What the terminal shows, where its cursor is and its attributes are no
  // longer known (after a suspension, or anything else writing to it): the
  // next update clears it and writes every cell.
  void Forget();

  // Appends to out what makes the terminal show desired (lines x columns
  // cells, rows top first) with its cursor at cursor (row, column) and
  // shown, or hidden when there is none. A hidden cursor is parked at rest
  // when one is given (where a screen reader's review should land).
  // Appends nothing when the terminal shows that already.
  void Update(const std::vector<TermCell>& desired, std::optional<std::pair<int, int>> cursor, std::string& out,
              std::optional<std::pair<int, int>> rest = std::nullopt);

  int lines() const { return lines_; }
  int columns() const { return columns_; }
  const std::vector<TermCell>& shown() const { return shown_; }

  // The bytes of a character in the terminal's encoding.
  void AppendGlyph(char32_t glyph, std::string& out) const;

 private:
  void MoveTo(int row, int column, std::string& out);
  void SetLook(const TermCell& look, std::string& out);
  std::string ColourParameters(const std::string& capability, uint32_t colour) const;

  TerminalControls controls_;
  bool ansi_ = false;  // the SGR strings are CSI ... m and can be joined
  int lines_ = 0, columns_ = 0;
  std::vector<TermCell> shown_;
  std::vector<bool> known_;
  bool content_known_ = false;
  bool look_known_ = false;
  TermCell look_;  // the terminal's current colours and attributes
  int cursor_row_ = -1, cursor_column_ = -1;  // -1: unknown
  int wrap_row_ = -1;  // the last column of this row was written last (automatic margins)
  std::optional<bool> cursor_shown_;
};

}  // namespace pc
