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
// cursor address and right moves, SGR with 0, 1, 7, 38;5 and 48;5, clearing,
// the cursor shown and hidden, UTF-8 text with the wrap after the last
// column left pending. Anything else fails the test.
struct ModelTerminal {
  int lines, columns;
  std::vector<TermCell> cells;
  TermCell look;
  int row = 0, column = 0;
  bool pending_wrap = false;
  bool cursor_shown = true;

  ModelTerminal(int l, int c) : lines(l), columns(c), cells(static_cast<size_t>(l * c)) {}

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
        i += 2;
      } else if (v >= 30 && v <= 37) look.foreground = static_cast<uint32_t>(v - 30);
      else if (v >= 40 && v <= 47) look.background = static_cast<uint32_t>(v - 40);
      else ADD_FAILURE() << "SGR " << v;
    }
  }

  void Put(char32_t c) {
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
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        if (bytes.compare(i, 3, "\x1b(B") == 0) {
          i += 3;
          continue;
        }
        ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        std::string parameters = bytes.substr(i + 2, j - i - 2);
        char final_byte = bytes[j];
        i = j + 1;
        if (final_byte == 'H') {
          size_t semicolon = parameters.find(';');
          row = (parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon))) - 1;
          column = (semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1))) - 1;
          pending_wrap = false;
        } else if (final_byte == 'C') {
          column = std::min(columns - 1, column + (parameters.empty() ? 1 : std::stoi(parameters)));
          pending_wrap = false;
        } else if (final_byte == 'J' && parameters == "2") {
          for (TermCell& cell : cells) cell = TermCell{};
        } else if (final_byte == 'm') {
          Sgr(parameters);
        } else if (final_byte == 'l' && parameters == "?25") {
          cursor_shown = false;
        } else if (final_byte == 'h' && parameters == "?25") {
          cursor_shown = true;
        } else if (final_byte == 'l' && parameters == "?12") {
        } else {
          ADD_FAILURE() << "sequence " << parameters << final_byte;
        }
        continue;
      }
      // UTF-8
      char32_t c = b;
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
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

std::string Update(FrameWriter& writer, const std::vector<TermCell>& cells,
                   std::optional<std::pair<int, int>> cursor = std::nullopt) {
  std::string out;
  writer.Update(cells, cursor, out);
  return out;
}

TEST(FrameWriter, RandomUpdatesLeaveTheTerminalShowingWhatWasWanted) {
  constexpr int kLines = 6, kColumns = 10;
  std::mt19937 random(7);
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(kLines, kColumns);
  ModelTerminal terminal(kLines, kColumns);
  const char32_t glyphs[] = {U' ', U'a', U'Ж', U'╔', U'▀'};
  std::vector<TermCell> wanted(kLines * kColumns, Cell(U' '));
  for (int round = 0; round < 300; ++round) {
    // A few cells, a run, or everything changes, in few or many looks.
    int changes = round % 10 == 0 ? kLines * kColumns : static_cast<int>(random() % 12);
    for (int k = 0; k < changes; ++k) {
      TermCell& cell = wanted[random() % wanted.size()];
      cell = Cell(glyphs[random() % 5], 16 + random() % 3, random() % 2 ? 16 : 231, random() % 4 == 0);
      cell.reverse = random() % 8 == 0;
    }
    std::optional<std::pair<int, int>> cursor;
    if (round % 3 == 0) cursor = std::make_pair(static_cast<int>(random() % kLines), static_cast<int>(random() % kColumns));
    terminal.Feed(Update(writer, wanted, cursor));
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

TEST(FrameWriter, SendsOnlyWhatChangedInItsShortestForm) {
  const std::vector<TermCell> before(60, Cell(U'x', 248, 16));
  {
    FrameWriter writer(pc::TerminalControls::Xterm256());
    writer.Resize(3, 20);
    std::string first = Update(writer, before);
    EXPECT_EQ(first.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[0;38;5;248;48;5;16mxxx", 0), 0u) << "one SGR for both colours";
    // The rows follow each other without a move: the automatic margins.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\x1b'), 6);
  }
  struct Case {
    const char* what;
    std::vector<std::pair<int, TermCell>> changes;
    std::string expected;
  };
  const Case cases[] = {
      {"one cell in the same look: an address and the character", {{25, Cell(U'y', 248, 16)}}, "\x1b[2;6Hy"},
      {"two cells one apart: the one between written again",
       {{25, Cell(U'a', 248, 16)}, {27, Cell(U'b', 248, 16)}}, "\x1b[2;6Haxb"},
      {"far apart on one row: a move to the right",
       {{20, Cell(U'a', 248, 16)}, {30, Cell(U'b', 248, 16)}}, "\x1b[2;1Ha\x1b[9Cb"},
      {"a new foreground only", {{45, Cell(U'x', 231, 16)}}, "\x1b[3;6H\x1b[38;5;231mx"},
      {"bold goes off: a reset with the colours", {{0, Cell(U'x', 248, 16, true)}, {1, Cell(U'z', 248, 16)}},
       "\x1b[1;1H\x1b[1mx\x1b[0;38;5;248;48;5;16mz"},
      {"Cyrillic as UTF-8", {{59, Cell(U'Ж', 248, 16)}}, "\x1b[3;20H\xd0\x96"},
  };
  for (const Case& c : cases) {
    FrameWriter writer(pc::TerminalControls::Xterm256());
    writer.Resize(3, 20);
    Update(writer, before);
    std::vector<TermCell> next = before;
    for (auto [i, cell] : c.changes) next[static_cast<size_t>(i)] = cell;
    EXPECT_EQ(Update(writer, next), c.expected) << c.what;
  }
}

TEST(FrameWriter, CursorIsShownWhereWantedAndHiddenOtherwise) {
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(2, 10);
  std::vector<TermCell> cells(20, Cell(U' ', 7, 0));
  std::string first = Update(writer, cells);
  EXPECT_EQ(first.substr(first.size() - 6), "\x1b[?25l");
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 3)), "\x1b[2;4H\x1b[?12l\x1b[?25h");
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 3)), "");
  // Two blanks in the same look are shorter than a move.
  EXPECT_EQ(Update(writer, cells, std::make_pair(1, 5)), "  ");
  EXPECT_EQ(Update(writer, cells, std::make_pair(0, 9)), "\x1b[1;10H");
  EXPECT_EQ(Update(writer, cells), "\x1b[?25l");
  // After Forget everything goes out again, from a cleared screen.
  writer.Forget();
  std::string again = Update(writer, cells);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(std::count(again.begin(), again.end(), ' '), 20);
}

TEST(FrameWriter, HiddenCursorRestsWhereGivenAndStaysPutOtherwise) {
  FrameWriter writer(pc::TerminalControls::Xterm256());
  writer.Resize(3, 10);
  std::vector<TermCell> cells(30, Cell(U' ', 7, 0));
  Update(writer, cells);
  auto rest = [&](std::optional<std::pair<int, int>> at, std::vector<TermCell> wanted) {
    std::string out;
    writer.Update(wanted, std::nullopt, out, at);
    return out;
  };
  EXPECT_EQ(rest(std::make_pair(2, 4), cells), "\x1b[3;5H");
  EXPECT_EQ(rest(std::make_pair(2, 4), cells), "") << "already resting there";
  // A cell written elsewhere moves the cursor; it goes back to rest.
  std::vector<TermCell> changed = cells;
  changed[0] = Cell(U'x', 7, 0);
  EXPECT_EQ(rest(std::make_pair(2, 4), changed), "\x1b[1;1Hx\x1b[3;5H");
  // Outside the terminal, or none: it stays where the writing left it.
  changed[1] = Cell(U'y', 7, 0);
  EXPECT_EQ(rest(std::make_pair(7, 4), changed), "\x1b[1;2Hy");
  changed[2] = Cell(U'z', 7, 0);
  EXPECT_EQ(rest(std::nullopt, changed), "z");
}

TEST(FrameWriter, BottomRightCellOfAWrappingTerminalIsWrittenWithTheMarginsOff) {
  pc::TerminalControls controls = pc::TerminalControls::Xterm256();
  controls.xenl = false;
  FrameWriter writer(controls);
  writer.Resize(2, 3);
  std::vector<TermCell> cells(6, Cell(U'a'));
  std::string out = Update(writer, cells);
  EXPECT_NE(out.find("\x1b[?7la\x1b[?7h"), std::string::npos) << out;
  // Without a way to turn them off it is left alone.
  controls.rmam.clear();
  FrameWriter plain(controls);
  plain.Resize(2, 3);
  out = Update(plain, cells);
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
  std::string out = Update(writer, {Cell(U'a', 1, 2), Cell(U'b', 3, 2)});
  EXPECT_NE(out.find("<0><f1><b2>a<f3>b"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(TerminalControls, XtermCompatibleNamesThatTerminfoLacksGetXtermControls) {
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
  mono.colours = -1;
  pc::TerminalControls eight = palette;
  eight.colours = 8;
  pc::TerminalControls direct_entry = palette;  // as xterm-direct has it
  direct_entry.colours = 0x1000000;
  direct_entry.direct = true;
  direct_entry.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  struct Case {
    const char* name;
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
    pc::TerminalControls controls = c.controls;
    ColourDepth depth = pc::PrepareColours(controls, c.colorterm);
    EXPECT_EQ(depth, c.depth) << c.name;
    if (depth == ColourDepth::Mono) continue;
    int colour = depth == ColourDepth::Direct ? 0x55FFFF : pc::TerminalColour(11, depth);
    EXPECT_EQ(pc::Expand(controls.setaf, colour), c.foreground) << c.name;
    if (depth == ColourDepth::Direct && c.colorterm && !c.controls.direct) {
      EXPECT_EQ(pc::Expand(controls.setab, 0x0000AA), "\x1b[48;2;0;0;170m") << c.name;
    }
  }
}

}  // namespace
