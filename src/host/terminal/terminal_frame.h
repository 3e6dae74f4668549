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
// terminal's content is unknown or the area changed.
//
// Only an area of the terminal is drawn cell by cell (the 80-column screen,
// the picture); the rest, however large the terminal, is blank and is
// cleared with the terminal's own erase, so a terminal of any size costs
// what the area does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/terminal_cells.h"

namespace pc {

// One terminal cell as the host wants it shown. Twelve bytes: a screen's
// worth is held twice (what is wanted, what is shown), and each fresh page of
// them costs a fault at start.
struct TermCell {
  char32_t glyph : 21 = U' ';  // every code point fits
  bool bold : 1 = false;
  bool reverse : 1 = false;
  bool underline : 1 = false;
  uint32_t foreground = 0;  // terminal colour numbers at the host's depth
  uint32_t background = 0;

  bool SameLook(const TermCell& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold &&
           reverse == other.reverse && underline == other.underline;
  }
  // Every field, without a branch for each: compared for every cell of
  // every update.
  friend bool operator==(const TermCell& a, const TermCell& b) {
    return ((a.glyph ^ b.glyph) | (a.foreground ^ b.foreground) | (a.background ^ b.background) |
            static_cast<uint32_t>((a.bold != b.bold) | (a.reverse != b.reverse) | (a.underline != b.underline))) == 0;
  }
};
static_assert(sizeof(TermCell) == 12);

// The control strings of a terminal, as terminfo gives them (padding
// removed); empty when the entry lacks one.
struct TerminalControls {
  std::string cup;   // move the cursor to row, column
  std::string cuf;   // move the cursor right by n
  std::string cub;   // left by n
  std::string cuu;   // up by n
  std::string cud;   // down by n
  std::string sgr0;  // attributes and colours off
  std::string bold;
  std::string rev;
  std::string smul;   // underline
  std::string setaf;  // foreground colour n
  std::string setab;  // background colour n
  std::string civis;  // cursor hidden
  std::string cnorm;  // cursor normal
  std::string clear;  // clear the screen
  std::string ech;    // erase n characters from the cursor on, leaving it where it is
  std::string smcup;  // enter the alternate screen
  std::string rmcup;  // leave it
  std::string bel;
  std::string rmam;  // automatic margins off
  std::string smam;  // and on
  int colours = -1;
  bool direct = false;  // RGB: colour numbers are 0xRRGGBB
  bool bce = false;     // erasing fills with the current background colour
  bool am = false;      // automatic margins
  bool xenl = false;    // the last column can be written without a wrap
  bool mouse = false;   // kmous
  bool usable = false;  // can address cells; not a hard-copy or generic entry
  std::string refused;  // the capability that takes a string parameter, for which the entry is refused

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

// How a terminal is asked to tell modified keys apart (Ctrl+Enter from
// Enter above all), and told to stop: the kitty keyboard protocol's first
// level for the terminals of that family, xterm's modifyOtherKeys (level 1,
// which leaves Ctrl with a letter, Tab, Backspace and Esc as they were) for
// xterm and for tmux (which passes it on where its extended-keys option is
// on); nothing for the others. inside_tmux: TMUX is set.
struct KeyReporting {
  std::string on, off;
};
KeyReporting KeyReportingFor(const char* term, bool inside_tmux);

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

// Whether a parameterised string takes a string parameter (%s, %l), which
// the numbers this program passes would be read as.
bool TakesStringParameter(const std::string& capability);

// TERM as a message shows it: one of absurd length is cut.
std::string ShownName(const std::string& name);

// Fills in a parameterised string (tiparm).
std::string Expand(const std::string& capability, int p1, int p2 = 0);

// A rectangle of terminal cells.
struct CellArea {
  int top = 0, left = 0;
  int rows = 0, columns = 0;
  size_t cells() const { return static_cast<size_t>(rows) * static_cast<size_t>(columns); }
  friend bool operator==(const CellArea&, const CellArea&) = default;
};

// A capability with numeric parameters, filled in without tiparm where it
// has the plain form prefix N [separator M] suffix (as the cursor address,
// move and erase of ANSI terminals have), else through it.
class ParameterString {
 public:
  ParameterString() = default;
  ParameterString(const std::string& capability, int parameters);
  bool empty() const { return capability_.empty(); }
  void Append(int p1, int p2, std::string& out) const;
  size_t Length(int p1, int p2) const;

 private:
  bool ReadPlainForm();
  std::string capability_;
  int parameters_ = 1;
  bool plain_ = false;
  int offset_ = 0;  // added to each parameter (%i)
  std::string prefix_, separator_, suffix_;
};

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

  // How the cells outside the area look: the terminal's erase is made to
  // fill with this look where the terminal can (background colour erase, or
  // a look without colours or attributes); until it is set the terminal's
  // default colours are left outside the area, and nothing erased is taken
  // as drawn.
  void SetBlank(const TermCell& blank);

  // Appends to out what makes the terminal show desired (area.rows x
  // area.columns cells, rows top first) in the area (which must lie within
  // the terminal) and blanks outside it, with its cursor at cursor (row,
  // column of the terminal) and shown, or hidden when there is none. A
  // hidden cursor is parked at rest when one is given (where a screen
  // reader's review should land). Appends nothing when the terminal shows
  // that already.
  void Update(const std::vector<TermCell>& desired, const CellArea& area, std::optional<std::pair<int, int>> cursor,
              std::string& out, std::optional<std::pair<int, int>> rest = std::nullopt);
  // The same with the whole terminal as the area.
  void Update(const std::vector<TermCell>& desired, std::optional<std::pair<int, int>> cursor, std::string& out,
              std::optional<std::pair<int, int>> rest = std::nullopt) {
    Update(desired, CellArea{0, 0, lines_, columns_}, cursor, out, rest);
  }

  int lines() const { return lines_; }
  int columns() const { return columns_; }
  const CellArea& area() const { return area_; }
  // The cells of the area as the terminal shows them.
  const std::vector<TermCell>& shown() const { return shown_; }

  // The bytes of a character in the terminal's encoding.
  void AppendGlyph(char32_t glyph, std::string& out) const {
    if (controls_.utf8 && glyph < 0x80) out.push_back(static_cast<char>(glyph));  // most cells: inline
    else AppendWideGlyph(glyph, out);
  }

 private:
  void Clear(std::string& out);
  // Writes the cells of row r of the area that changed (only those in the
  // look looks_[only], when it is not negative).
  void WriteRow(int r, const std::vector<TermCell>& desired, int only, std::string& out);
  // While an update tries an order of writing, the cells it writes are
  // marked with the try's bit rather than stored: a written cell shows its
  // desired cell, so the grid itself changes only once the order is chosen.
  bool Known(size_t i) const { return (written_[i] & trying_) || known_[i]; }
  const TermCell& Shown(size_t i) const { return (written_[i] & trying_) ? (*desired_)[i] : shown_[i]; }
  bool Unchanged(size_t i) const { return Known(i) && Shown(i) == (*desired_)[i]; }
  void MarkWritten(size_t i) { written_[i] |= trying_; }
  // The cells the try of this bit wrote, made the grid's; the marks cleared.
  void Keep(uint8_t try_bit);
  // What a try changes of the writer's own state besides the cells, kept
  // to try a second order of writing.
  struct Pen {
    bool look_known = false;
    TermCell look;
    int cursor_row = -1, cursor_column = -1, wrap_row = -1;
    bool wrap_pending = false;
  };
  Pen SavePen() const;
  void LoadPen(const Pen& pen);
  static constexpr size_t kMostLooksGrouped = 16;
  // Erases the span of cells in one look from cell (r, c) of the area and
  // writes its non-blank cells, when that is shorter than writing what
  // changed: the cells it covered, or 0; span_end then tells where the span
  // ends, so that the cells up to there need not be tried again.
  int EraseSpan(int r, int c, const std::vector<TermCell>& desired, std::string& out, int& span_end);
  // Whether the span from cell (r, c) is to be erased: its end (0: not
  // erased) and where its look ends. Found from the cells as they were
  // before the update (a try writes a span's cells only after asking), so
  // both orders of writing ask the same of the same cells: the first order's
  // answers are noted, in the order of the cells, for the second.
  struct SpanChoice {
    size_t cell = 0;
    int end = 0, span_end = 0;
  };
  SpanChoice ChooseSpan(int r, int c, const std::vector<TermCell>& desired) const;
  std::vector<SpanChoice> span_choices_;
  void MoveTo(int row, int column, std::string& out);
  void SetLook(const TermCell& look, std::string& out);
  // The SGR parameters of a foreground (background false) or background
  // colour; those of the 256 palette colours kept once made.
  const std::string& ColourParameters(bool background, uint32_t colour);

  size_t GlyphLength(char32_t glyph) const {
    if (controls_.utf8) return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
    return LocaleGlyphLength(glyph);
  }
  void AppendWideGlyph(char32_t glyph, std::string& out) const;
  size_t LocaleGlyphLength(char32_t glyph) const;

  TerminalControls controls_;
  ParameterString cup_, cuf_, cub_, cuu_, cud_, ech_;
  bool ansi_ = false;  // the SGR strings are CSI ... m and can be joined
  int lines_ = 0, columns_ = 0;
  CellArea area_;
  std::optional<TermCell> blank_;
  std::vector<TermCell> shown_;                     // area_'s cells
  std::vector<uint8_t> known_;                      // a byte a cell: read for every cell of every update
  std::vector<uint8_t> written_;                    // area_'s cells written by each try (a bit a try)
  uint8_t trying_ = 0;                              // the bit of the try under way
  const std::vector<TermCell>* desired_ = nullptr;  // during an update
  std::vector<TermCell> looks_;                     // of an update's changed cells
  static constexpr uint8_t kNoLook = 0xFF;
  std::vector<uint8_t> look_of_;     // each cell's place in looks_ (kNoLook: unchanged)
  std::vector<uint32_t> row_looks_;  // each row's looks, a bit each, and whether any of its cells changed
  static constexpr uint32_t kRowChanged = 1u << 31;
  std::string tries_[4];  // what each order writes, and its cursor move: kept for their room
  // Made once each, in the order first used: most screens use a handful of
  // the 256, so only those are stored (slot: 1 + their place; 0 none yet).
  std::vector<std::string> colour_parameters_[2];
  std::array<uint16_t, 256> colour_slot_[2] = {};
  std::string direct_parameters_;
  bool content_known_ = false;
  bool look_known_ = false;
  TermCell look_;                             // the terminal's current colours and attributes
  int cursor_row_ = -1, cursor_column_ = -1;  // -1: unknown
  int wrap_row_ = -1;                         // the last column of this row was written last (automatic margins)
  bool wrap_pending_ = false;  // the cursor is taken to be on the next row, which only a character makes so
  std::optional<bool> cursor_shown_;
};

}  // namespace pc
