/*
 * Checks the bytes a FrameWriter sends to bring a terminal from what it shows to what is wanted.
 * Random frames are played into a model terminal whose cells are compared with the wanted ones,
 * while fixed cases pin the exact strings, because a correct picture alone would not show wasted
 * output. The writer remembers the cells, look and cursor position between updates, so the order
 * of calls within a test matters. The last tests cover how a terminal's name and COLORTERM decide
 * its control strings and colour depth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/terminal_frame.h"

namespace {

using pc::FrameWriter;
using pc::TermCell;

// A model of an xterm-like terminal, enough for what the writer sends:
// cursor address, moves by n and the carriage return, SGR with 0, 1, 7, 38;5 and 48;5, clearing
// and erasing characters (in the current look when bce, else the default
// one), the cursor shown and hidden, UTF-8 text with the wrap after the last
// column left pending. Anything else fails the test.
struct ModelTerminal {
  int lines, columns;
  std::vector<TermCell> cells;
  TermCell look;
  int row = 0, column = 0;
  // Set once the last column is written. The column then stays at columns - 1, and only the next
  // character moves on to the following row.
  bool pending_wrap = false;
  bool cursor_shown = true;
  bool bce = true;

  ModelTerminal(int l, int c) : lines(l), columns(c), cells(static_cast<size_t>(l * c)) {}

  // Splits the parameters at semicolons, an empty one counting as 0, then applies them from left
  // to right. "0;38;5;248;48;5;16" resets the look, sets foreground 248 and then background 16.
  void Sgr(const std::string& parameters) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
      size_t end = parameters.find(';', start);
      std::string p = parameters.substr(start, end == std::string::npos ? std::string::npos : end - start);
      values.push_back(p.empty() ? 0 : std::stoi(p));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    for (size_t i = 0; i < values.size(); ++i) {
      int v = values[i];
      if (v == 0) look = TermCell{};
      else if (v == 1) look.bold = true;
      else if (v == 7) look.reverse = true;
      else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
        (v == 38 ? look.foreground : look.background) = static_cast<uint32_t>(values[i + 2]);
        // Steps over the 5 and the colour number, which would otherwise be read as SGR codes of
        // their own.
        i += 2;
      } else if (v >= 30 && v <= 37) look.foreground = static_cast<uint32_t>(v - 30);
      else if (v >= 40 && v <= 47) look.background = static_cast<uint32_t>(v - 40);
      else ADD_FAILURE() << "SGR " << v;
    }
  }

  // The look an erased cell takes: the current colours with bce, the default ones without, and in
  // both cases no bold, reverse or underline.
  TermCell Erased() const {
    TermCell blank = bce ? look : TermCell{};
    blank.glyph = U' ';
    blank.bold = blank.reverse = blank.underline = false;
    return blank;
  }

  void Put(char32_t c) {
    // The wrap put off by the previous character happens here. In a 20-column model a character in
    // column 19 leaves the cursor there, and the next one lands in column 0 of the row below.
    if (pending_wrap) {
      pending_wrap = false;
      column = 0;
      if (++row >= lines) ADD_FAILURE() << "the screen would scroll";
    }
    TermCell& cell = cells[static_cast<size_t>(row * columns + column)];
    cell = look;
    cell.glyph = c;
    if (column == columns - 1) pending_wrap = true;
    else ++column;
  }

  void Feed(const std::string& bytes) {
    // The loop has no step of its own: each branch moves i past the whole sequence or character it
    // has read.
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        // Selects the ASCII character set, which changes nothing the model keeps.
        if (bytes.compare(i, 3, "\x1b(B") == 0) {
          i += 3;
          continue;
        }
        // A failed ASSERT only returns from Feed, so callers have to look for the failure
        // themselves before they go on.
        ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
        // Parameters run up to the first byte from 0x40 to 0x7E, which names the command. In
        // "\x1b[2;6H" they are "2;6" and the command is H.
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        std::string parameters = bytes.substr(i + 2, j - i - 2);
        char final_byte = bytes[j];
        i = j + 1;
        if (final_byte == 'H') {
          size_t semicolon = parameters.find(';');
          // Addresses count from 1 and the model from 0, so "2;6" becomes row 1, column 5. A
          // missing row or column means the first.
          row = (parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon))) - 1;
          column = (semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1))) - 1;
          pending_wrap = false;
        } else if (final_byte == 'C' || final_byte == 'D' || final_byte == 'A' || final_byte == 'B') {
          // A move without a number goes one step. Moves stop at the edges of the screen and never
          // scroll or change rows sideways.
          int n = parameters.empty() ? 1 : std::stoi(parameters);
          if (final_byte == 'C') column = std::min(columns - 1, column + n);
          if (final_byte == 'D') column = std::max(0, column - n);
          if (final_byte == 'A') row = std::max(0, row - n);
          if (final_byte == 'B') row = std::min(lines - 1, row + n);
          pending_wrap = false;
        } else if (final_byte == 'J' && parameters == "2") {
          // Clearing leaves the cursor where it was, so the writer has to home it separately.
          for (TermCell& cell : cells) cell = Erased();
        } else if (final_byte == 'X') {
          // Erases from the cursor to the end of the row at most and does not move the cursor.
          // Text that follows an erased run therefore needs a move first.
          int n = parameters.empty() ? 1 : std::stoi(parameters);
          for (int k = column; k < std::min(columns, column + n); ++k)
            cells[static_cast<size_t>(row * columns + k)] = Erased();
          pending_wrap = false;
        } else if (final_byte == 'm') {
          Sgr(parameters);
        } else if (final_byte == 'l' && parameters == "?25") {
          cursor_shown = false;
        } else if (final_byte == 'h' && parameters == "?25") {
          cursor_shown = true;
        } else if (final_byte == 'l' && parameters == "?12") {
        } else {
          // Keeps the model strict: a sequence newly sent by the writer needs its own branch above
          // before the random tests can pass.
          ADD_FAILURE() << "sequence " << parameters << final_byte;
        }
        continue;
      }
      if (b == '\r') {
        column = 0;
        pending_wrap = false;
        ++i;
        continue;
      }
      // UTF-8
      char32_t c = b;
      // The lead byte tells how many continuation bytes follow: none below 0xC0, then one, two or
      // three.
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      // Keeps the payload bits of the lead byte, five, four or three of them. For D0 96, 0xD0
      // gives 0x10, and shifting that by six and adding 0x16 gives 0x416, the letter Ж.
      if (more) c = b & (0x3F >> more);
      for (int k = 1; k <= more; ++k) c = c << 6 | (static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]) & 0x3F);
      i += static_cast<size_t>(more) + 1;
      ASSERT_GE(c, 0x20u) << "control character " << int(c);
      Put(c);
    }
  }
};

TermCell Cell(char32_t glyph, uint32_t fg = 7, uint32_t bg = 0, bool bold = false) {
  TermCell c;
  c.glyph = glyph;
  c.foreground = fg;
  c.background = bg;
  c.bold = bold;
  return c;
}

// Returns just the bytes of this one update, since the output string starts empty. Without a
// cursor position the writer is asked to hide the cursor.
std::string Update(FrameWriter& writer, const std::vector<TermCell>& cells,
                   std::optional<std::pair<int, int>> cursor = std::nullopt) {
  std::string out;
  writer.Update(cells, cursor, out);
  return out;
}

// The same for an area of the terminal: the cells are those of the area alone, row by row, and the
// cursor stays hidden.
std::string Update(FrameWriter& writer, const std::vector<TermCell>& cells, const pc::CellArea& area) {
  std::string out;
  writer.Update(cells, area, std::nullopt, out);
  return out;
}

TEST(FrameWriter, RandomUpdatesLeaveTheTerminalShowingWhatWasWanted) {
  constexpr int kLines = 6, kColumns = 10;
  // A fixed seed, so that a failing round comes up again on the next run.
  std::mt19937 random(7);
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(kLines, kColumns);
  // The model lives through all rounds, as a real terminal does, so a cell left wrong in one round
  // is not hidden by a fresh start in the next.
  ModelTerminal terminal(kLines, kColumns);
  const char32_t glyphs[] = {U' ', U'a', U'Ж', U'╔', U'▀'};
  std::vector<TermCell> wanted(kLines * kColumns, Cell(U' '));
  for (int round = 0; round < 300; ++round) {
    // A few cells, a run, or everything changes, in few or many looks.
    int changes = round % 10 == 0 ? kLines * kColumns : static_cast<int>(random() % 12);
    for (int k = 0; k < changes; ++k) {
      // Cells are drawn with repetition, so even 60 draws may hit one cell twice and miss another.
      TermCell& cell = wanted[random() % wanted.size()];
      cell = Cell(glyphs[random() % 5], 16 + random() % 3, random() % 2 ? 16 : 231, random() % 4 == 0);
      cell.reverse = random() % 8 == 0;
    }
    std::optional<std::pair<int, int>> cursor;
    if (round % 3 == 0) cursor = std::make_pair(static_cast<int>(random() % kLines), static_cast<int>(random() % kColumns));
    terminal.Feed(Update(writer, wanted, cursor));
    // Failures recorded inside Feed do not end this test, so it stops here instead of comparing
    // cells after output the model could not follow.
    ASSERT_FALSE(testing::Test::HasFailure()) << "round " << round;
    for (size_t i = 0; i < wanted.size(); ++i) ASSERT_EQ(terminal.cells[i], wanted[i]) << "round " << round << " cell " << i;
    EXPECT_EQ(terminal.cursor_shown, cursor.has_value());
    if (cursor) {
      EXPECT_EQ(std::make_pair(terminal.row, terminal.column), *cursor) << "round " << round;
    }
    // Nothing more to send once it is shown.
    EXPECT_EQ(Update(writer, wanted, cursor), "") << "round " << round;
  }
}

// An area inside a larger terminal, on terminals that erase in the current
// background colour or in the default one, with long runs of blanks: what
// the model shows is the area as wanted and the blank look around it.
TEST(FrameWriter, RandomUpdatesOfAnAreaLeaveTheRestBlank) {
  struct Case {
    const char* what;
    bool bce;
    bool blank_set;
    pc::CellArea area;
  };
  constexpr int kLines = 9, kColumns = 23;
  // An area is given as top, left, rows, columns. {2, 5, 5, 12} covers rows 2 to 6 and columns 5
  // to 16, which leaves a margin on all four sides of the 9 by 23 terminal.
  const Case cases[] = {{"background colour erase", true, true, {2, 5, 5, 12}},
                        {"erase in the default colours", false, true, {2, 5, 5, 12}},
                        {"no blank look given", true, false, {2, 5, 5, 12}},
                        {"the whole width: rows follow each other by the wrap", true, true, {1, 0, 6, kColumns}},
                        {"the whole terminal", true, true, {0, 0, kLines, kColumns}}};
  const TermCell blank = Cell(U' ', 248, 16);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const pc::CellArea area = k.area;
    pc::TerminalControls controls = pc::TerminalControls::Xterm256();
    controls.bce = k.bce;
    FrameWriter writer(controls);
    writer.Resize(kLines, kColumns);
    if (k.blank_set) writer.SetBlank(blank);
    ModelTerminal terminal(kLines, kColumns);
    // Must agree with the controls given to the writer, which decides by bce whether an erase
    // leaves the background it wants.
    terminal.bce = k.bce;
    std::mt19937 random(11);
    std::vector<TermCell> wanted(area.cells(), blank);
    for (int round = 0; round < 200; ++round) {
      int changes = static_cast<int>(random() % 8);
      for (int n = 0; n < changes; ++n) {
        // A run along a row: blanks or text, in one of three looks.
        size_t start = random() % wanted.size();
        // Runs use the flat index, so one that starts near the end of a row goes on in the next.
        // With 12 columns, start 10 and length 5 cover the last two cells of the first row and the
        // first three of the second.
        size_t length = 1 + random() % 9;
        TermCell cell = Cell(random() % 3 ? U' ' : U'Ж', random() % 2 ? 248 : 231, random() % 3 ? 16 : 19);
        for (size_t i = start; i < std::min(wanted.size(), start + length); ++i) {
          wanted[i] = cell;
          // Letters strewn into a run break up the blanks, so that erasing and writing have to
          // take turns.
          if (random() % 4 == 0) wanted[i].glyph = U'a';
        }
      }
      terminal.Feed(Update(writer, wanted, area));
      ASSERT_FALSE(testing::Test::HasFailure()) << "round " << round;
      for (int row = 0; row < kLines; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          const TermCell& shown = terminal.cells[static_cast<size_t>(row * kColumns + column)];
          bool inside = row >= area.top && row < area.top + area.rows && column >= area.left &&
                        column < area.left + area.columns;
          if (inside) {
            // Turns the terminal position into an index within the area: in the 12-column area at
            // 2,5 the cell at row 3, column 7 is 1 * 12 + 2 = 14.
            ASSERT_EQ(shown, wanted[static_cast<size_t>((row - area.top) * area.columns + column - area.left)])
                << "round " << round << " at " << row << "," << column;
          } else {
            // Outside the area only the glyph is compared, not the colours.
            EXPECT_EQ(shown.glyph, U' ');
          }
        }
      }
      EXPECT_EQ(Update(writer, wanted, area), "") << "round " << round;
    }
  }
}

// However large the terminal, an update costs what its area does: the rest
// is erased, not written, and the writer keeps only the area's cells.
TEST(FrameWriter, ALargeTerminalCostsWhatItsAreaDoes) {
  const std::string text = "Vermalindoquastery - ";
  std::vector<TermCell> screen(25 * 80);
  // Rows 2, 7, 12, 17 and 22 are blank in a look of their own; the others carry text that runs on
  // from row to row.
  for (size_t i = 0; i < screen.size(); ++i)
    screen[i] = i / 80 % 5 == 2 ? Cell(U' ', 231, 19) : Cell(static_cast<char32_t>(text[i % text.size()]), 248, 240);
  auto first_paint = [&](int lines, int columns) {
    FrameWriter writer(pc::TerminalControls::Xterm256());
    writer.Resize(lines, columns);
    writer.SetBlank(Cell(U' ', 248, 16));
    std::string out;
    // Centres the area, rounding down: in 100 lines by 300 columns it starts at row 37, column
    // 110.
    writer.Update(screen, pc::CellArea{(lines - 25) / 2, (columns - 80) / 2, 25, 80}, std::nullopt, out);
    // The writer's memory follows the area and not the terminal: 2000 cells, even where 65535 by
    // 65535 would come to more than four thousand million.
    EXPECT_EQ(writer.shown().size(), screen.size());
    return out;
  };
  const size_t normal = first_paint(25, 80).size();
  for (auto [lines, columns] : {std::pair{100, 300}, {4000, 4000}, {65535, 65535}, {25, 65535}, {65535, 80}}) {
    std::string out = first_paint(lines, columns);
    // Rows no longer follow each other by the wrap, and their addresses are longer.
    EXPECT_LE(out.size(), normal + normal / 4) << columns << "x" << lines;
    // The first and the last place found are the same only if the sequence does not occur twice.
    EXPECT_EQ(out.find("\x1b[H\x1b[2J"), out.rfind("\x1b[H\x1b[2J")) << "cleared once";
  }
  // A change of area clears the terminal again: what was outside it is unknown.
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(50, 100);
  std::string out;
  writer.Update(screen, pc::CellArea{0, 0, 25, 80}, std::nullopt, out);
  out.clear();
  writer.Update(screen, pc::CellArea{0, 0, 25, 80}, std::nullopt, out);
  EXPECT_EQ(out, "");
  writer.Update(screen, pc::CellArea{10, 10, 25, 80}, std::nullopt, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  // An area that does not lie within the terminal is not drawn.
  out.clear();
  // Rows 30 to 54 would be needed, and the terminal ends at row 49.
  writer.Update(screen, pc::CellArea{30, 0, 25, 80}, std::nullopt, out);
  EXPECT_EQ(out, "");
}

TEST(FrameWriter, SendsOnlyWhatChangedInItsShortestForm) {
  const std::vector<TermCell> before(60, Cell(U'x', 248, 16));
  {
    FrameWriter writer(pc::TerminalControls::Xterm256());
    writer.Resize(3, 20);
    std::string first = Update(writer, before);
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix.
    EXPECT_EQ(first.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[0;38;5;248;48;5;16mxxx", 0), 0u) << "one SGR for both colours";
    // The rows follow each other without a move: the automatic margins.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\x1b'), 6);
  }
  struct Case {
    const char* what;
    // The numbers are flat indices into 3 rows of 20: cell 25 is row 1, column 5, and is addressed
    // as 2;6.
    std::vector<std::pair<int, TermCell>> changes;
    std::string expected;
  };
  // The expected moves start from where the last character left the cursor. After cell 20 it is in
  // column 1, so cell 30 is 9 to the right; after cell 15 it is in column 16, and cell 4 is 12
  // back. Between cells 25 and 27 the one character x is written again because it is shorter than
  // any move.
  const Case cases[] = {
      {"one cell in the same look: an address and the character", {{25, Cell(U'y', 248, 16)}}, "\x1b[2;6Hy"},
      {"two cells one apart: the one between written again",
       {{25, Cell(U'a', 248, 16)}, {27, Cell(U'b', 248, 16)}}, "\x1b[2;6Haxb"},
      {"far apart on one row: a move to the right",
       {{20, Cell(U'a', 248, 16)}, {30, Cell(U'b', 248, 16)}}, "\x1b[2;1Ha\x1b[9Cb"},
      {"a new foreground only", {{45, Cell(U'x', 231, 16)}}, "\x1b[3;6H\x1b[38;5;231mx"},
      {"the cells in the current look first, then the others, back by a carriage return",
       {{0, Cell(U'x', 248, 16, true)}, {1, Cell(U'z', 248, 16)}}, "\x1b[1;2Hz\r\x1b[1mx"},
      {"back along the row", {{4, Cell(U'x', 248, 16, true)}, {15, Cell(U'z', 248, 16)}},
       "\x1b[1;16Hz\x1b[12D\x1b[1mx"},
      {"down in the same column", {{5, Cell(U'a', 231, 16)}, {46, Cell(U'b', 231, 16)}},
       "\x1b[1;6H\x1b[38;5;231ma\x1b[2Bb"},
      {"a long run of blanks erased, then the text after it", [] {
         std::vector<std::pair<int, TermCell>> changes;
         // Cells 20 to 39 are the whole middle row and q is in its column 15. One erase of 20
         // covers the blanks on both sides of it, and the move of 15 then leads to the q.
         for (int i = 20; i < 40; ++i) changes.emplace_back(i, Cell(i == 35 ? U'q' : U' ', 248, 16));
         return changes;
       }(), "\x1b[2;1H\x1b[20X\x1b[15Cq"},
      {"Cyrillic as UTF-8", {{59, Cell(U'Ж', 248, 16)}}, "\x1b[3;20H\xd0\x96"},
  };
  for (const Case& c : cases) {
    FrameWriter writer(pc::TerminalControls::Xterm256());
    writer.Resize(3, 20);
    // Brings a new writer to the common starting picture. Its output is dropped, and only the
    // difference that follows is compared.
    Update(writer, before);
    std::vector<TermCell> next = before;
    for (auto [i, cell] : c.changes) next[static_cast<size_t>(i)] = cell;
    EXPECT_EQ(Update(writer, next), c.expected) << c.what;
  }
  // Bold goes off: a reset with the colours.
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(3, 20);
  std::vector<TermCell> next = before;
  Update(writer, next);
  next[0] = Cell(U'x', 248, 16, true);
  EXPECT_EQ(Update(writer, next), "\x1b[1;1H\x1b[1mx");
  next[5] = Cell(U'y', 248, 16);
  // The bold x left the cursor in column 1, so column 5 is 4 to the right. The reset that ends
  // bold also drops the colours, which is why both are sent again although neither has changed.
  EXPECT_EQ(Update(writer, next), "\x1b[4C\x1b[0;38;5;248;48;5;16my");
}

TEST(FrameWriter, CursorIsShownWhereWantedAndHiddenOtherwise) {
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(2, 10);
  std::vector<TermCell> cells(20, Cell(U' ', 7, 0));
  std::string first = Update(writer, cells);
  // The hiding sequence is six bytes long.
  EXPECT_EQ(first.substr(first.size() - 6), "\x1b[?25l");
  // The blanks were erased, which leaves the cursor at the start of the row.
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 3)), "   \x1b[?12l\x1b[?25h");
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 3)), "");
  // Two blanks in the same look are shorter than a move.
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 5)), "  ");
  // Row 0, column 9 counted from 1.
  EXPECT_EQ(Update(writer, cells, std::make_pair(0, 9)), "\x1b[1;10H");
  EXPECT_EQ(Update(writer, cells), "\x1b[?25l");
  // After Forget everything goes out again, from a cleared screen.
  writer.Forget();
  std::string again = Update(writer, cells);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  ModelTerminal terminal(2, 10);
  // Starts from cells full of something else, so that a cell neither cleared nor written again
  // would be seen.
  terminal.cells.assign(20, Cell(U'#', 1, 2));
  terminal.Feed(again);
  EXPECT_EQ(terminal.cells, cells);
}

TEST(FrameWriter, HiddenCursorRestsWhereGivenAndStaysPutOtherwise) {
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(3, 10);
  std::vector<TermCell> cells(30, Cell(U' ', 7, 0));
  Update(writer, cells);
  // Asks for a hidden cursor and passes the place where it should rest as the last argument.
  auto rest = [&](std::optional<std::pair<int, int>> at, std::vector<TermCell> wanted) {
    std::string out;
    writer.Update(wanted, std::nullopt, out, at);
    return out;
  };
  // The last row's blanks were erased, which left the cursor at its start.
  EXPECT_EQ(rest(std::make_pair(2, 4), cells), "\x1b[4C");
  EXPECT_EQ(rest(std::make_pair(2, 4), cells), "") << "already resting there";
  // A cell written elsewhere moves the cursor; it goes back to rest.
  std::vector<TermCell> changed = cells;
  changed[0] = Cell(U'x', 7, 0);
  EXPECT_EQ(rest(std::make_pair(2, 4), changed), "\x1b[1;1Hx\x1b[3;5H");
  // Outside the terminal, or none: it stays where the writing left it.
  changed[1] = Cell(U'y', 7, 0);
  // The terminal has rows 0 to 2, so row 7 is ignored and no move follows the y.
  EXPECT_EQ(rest(std::make_pair(7, 4), changed), "\x1b[1;2Hy");
  changed[2] = Cell(U'z', 7, 0);
  // The y left the cursor in column 2, just where the z belongs, so the character goes out without
  // an address.
  EXPECT_EQ(rest(std::nullopt, changed), "z");
}

TEST(FrameWriter, BottomRightCellOfAWrappingTerminalIsWrittenWithTheMarginsOff) {
  pc::TerminalControls controls = pc::TerminalControls::Xterm256();
  // Without xenl the terminal wraps as soon as the last column is written, and in the bottom row
  // that would scroll the screen.
  controls.xenl = false;
  FrameWriter writer(controls);
  writer.Resize(2, 3);
  std::vector<TermCell> cells(6, Cell(U'a'));
  std::string out = Update(writer, cells);
  // Compared as text because the model has no branch for switching the margins and would report it
  // as a failure.
  EXPECT_NE(out.find("\x1b[?7la\x1b[?7h"), std::string::npos) << out;
  // Without a way to turn them off it is left alone.
  controls.rmam.clear();
  FrameWriter plain(controls);
  plain.Resize(2, 3);
  out = Update(plain, cells);
  // Of the six cells, the bottom right one is left out.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'a'), 5);
}

TEST(FrameWriter, TerminalsWithOtherSgrFormsGetTheirOwnStrings) {
  // A terminal whose colour strings are not ANSI SGR: each goes out alone.
  pc::TerminalControls controls = pc::TerminalControls::Xterm256();
  controls.setaf = "<f%p1%d>";
  controls.setab = "<b%p1%d>";
  controls.sgr0 = "<0>";
  FrameWriter writer(controls);
  writer.Resize(1, 2);
  // The second cell shares background 2 with the first, so only its foreground string is sent
  // again.
  std::string out = Update(writer, {Cell(U'a', 1, 2), Cell(U'b', 3, 2)});
  EXPECT_NE(out.find("<0><f1><b2>a<f3>b"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(TerminalControls, XtermCompatibleNamesThatTerminfoLacksGetXtermControls) {
  // A known name counts alone or with a suffix after a hyphen, as in foot-extra. A name that
  // merely begins alike, such as footloose, does not, nor does a suffix without a name.
  const std::pair<const char*, bool> names[] = {
      {"xterm-kitty", true},  {"alacritty", true},       {"alacritty-direct", true}, {"foot", true},
      {"foot-extra", true},   {"wezterm", true},         {"xterm-ghostty", true},    {"ghostty", true},
      {"mlterm-256color", true}, {"konsole-direct", true}, {"xterm", false},         {"footloose", false},
      {"-256color", false},   {"vt100", false},          {"dumb", false},            {"no-such-terminal", false},
      {"", false},            {nullptr, false},
  };
  for (auto [name, compatible] : names)
    EXPECT_EQ(pc::XtermCompatibleName(name), compatible) << (name ? name : "(null)");

  struct Case {
    const char* term;
    bool usable, built_in;
    const char* problem;  // a part of it
  };
  // Names made up so that no terminfo database has them.
  const Case cases[] = {
      {"xterm-256color", true, false, ""},
      {"tobixtest-256color", true, true, ""},
      {"tobixtest-direct", true, true, ""},
      {"tobixtest", false, false, "TERM=tobixtest names a terminal that terminfo does not know"},
      {"dumb", false, false, "TERM=dumb names a terminal that cannot move its cursor"},
      {"", false, false, "TERM is not set"},
      {nullptr, false, false, "TERM is not set"},
  };
  for (const Case& c : cases) {
    pc::TerminalChoice choice = pc::ChooseTerminal(c.term, -1);
    const char* name = c.term ? c.term : "(null)";
    EXPECT_EQ(choice.controls.usable, c.usable) << name;
    EXPECT_EQ(choice.built_in, c.built_in) << name;
    // An empty part is found in any string, so for usable terminals this proves nothing; the next
    // check, that a problem is given exactly when the terminal is unusable, covers them.
    EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << name << ": " << choice.problem;
    EXPECT_EQ(choice.problem.empty(), c.usable) << name;
    if (c.built_in) {
      EXPECT_EQ(choice.controls.cup, pc::TerminalControls::Xterm256().cup);
      EXPECT_TRUE(choice.controls.mouse);
    }
  }
}

TEST(TerminalControls, DirectColourWhereColortermOrTheEntrySaysSo) {
  using pc::ColourDepth;
  pc::TerminalControls palette = pc::TerminalControls::Xterm256();
  pc::TerminalControls mono = palette;
  mono.setaf.clear();
  mono.setab.clear();
  // Has no colour strings and no count, so COLORTERM must not talk it into colours.
  mono.colours = -1;
  pc::TerminalControls eight = palette;
  eight.colours = 8;
  pc::TerminalControls direct_entry = palette;  // as xterm-direct has it
  direct_entry.colours = 0x1000000;
  direct_entry.direct = true;
  // Below 8 this gives an ANSI colour, else the three bytes taken apart by division and masking:
  // 0x55FFFF becomes 85, 255 and 255.
  direct_entry.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  struct Case {
    const char* name;
    // Refers to the controls above, several rows sharing the same ones.
    const pc::TerminalControls& controls;
    const char* colorterm;
    ColourDepth depth;
    std::string foreground;  // what sets light cyan (55FFFFh at Direct, else colour 87)
  };
  const std::string rgb = "\x1b[38;2;85;255;255m";
  const Case cases[] = {
      {"xterm-256color", palette, nullptr, ColourDepth::Palette, "\x1b[38;5;87m"},
      {"xterm-256color, COLORTERM=truecolor", palette, "truecolor", ColourDepth::Direct, rgb},
      {"xterm-256color, COLORTERM=24bit", palette, "24bit", ColourDepth::Direct, rgb},
      {"xterm-256color, COLORTERM=yes", palette, "yes", ColourDepth::Palette, "\x1b[38;5;87m"},
      {"eight colours, COLORTERM=truecolor", eight, "truecolor", ColourDepth::Direct, rgb},
      {"no colours, COLORTERM=truecolor", mono, "truecolor", ColourDepth::Mono, ""},
      {"a direct entry", direct_entry, nullptr, ColourDepth::Direct, "\x1b[38:2::85:255:255m"},
      {"a direct entry, COLORTERM=truecolor", direct_entry, "truecolor", ColourDepth::Direct, "\x1b[38:2::85:255:255m"},
  };
  for (const Case& c : cases) {
    // Works on a copy, since preparing may replace the colour strings and a change to the shared
    // controls would carry over into later rows.
    pc::TerminalControls controls = c.controls;
    ColourDepth depth = pc::PrepareColours(controls, c.colorterm);
    EXPECT_EQ(depth, c.depth) << c.name;
    // No colour string is left to expand here.
    if (depth == ColourDepth::Mono) continue;
    // VGA colour 11 is light cyan. At Direct the colour is its RGB value itself, at Palette the
    // index 87.
    int colour = depth == ColourDepth::Direct ? 0x55FFFF : pc::TerminalColour(11, depth);
    EXPECT_EQ(pc::Expand(controls.setaf, colour), c.foreground) << c.name;
    // Checks the background only where COLORTERM brought in the RGB form; an entry that is direct
    // already keeps its own strings.
    if (depth == ColourDepth::Direct && c.colorterm && !c.controls.direct) {
      EXPECT_EQ(pc::Expand(controls.setab, 0x0000AA), "\x1b[48;2;0;0;170m") << c.name;
    }
  }
}

}  // namespace
