// The word list browser and the list loop and help it shares with the
// dictionary window: keys, mouse releases, pointer shapes, the help window
// and the way out, run against both windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"
#include "words/dictionary_window.h"
#include "words/word_browser.h"
#include "words/word_list.h"

namespace {

using pc::Key;
using pc::KeyEvent;

// Names the window a test opens. The shared list behaviour is checked by looping over both values,
// so a change that suits one window and breaks the other is caught.
enum class ListWindow { Browser, Dictionary };

const char* NameOf(ListWindow window) { return window == ListWindow::Browser ? "browser" : "dictionary"; }

// A page cell that every page write blanks (the end of the first page row)
// and nothing else touches: a mark put there shows whether the page was
// written again.
constexpr int kMarkColumn = 42, kMarkRow = 13;
// The page blanks the marked cell when it is written, so '#' still standing there means that no
// page write took place since the mark was put.
constexpr uint8_t kMark = '#';

// One run of a list window on a fresh virtual PC, over a patterned
// background that SavedScreenA holds, as the main menu leaves it.
class ListWindowRun {
 public:
  // The member pc_ is built before this body runs, so the console calls below already have their
  // virtual PC. The pattern must be on the screen before SaveScreen, because SavedScreenA is what
  // the windows put back on leaving.
  ListWindowRun() {
    StartConsole();
    InitScreen();
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        // Neighbouring cells get different letters: one column further adds 7 and one row further
        // adds 1, modulo 26. A background put back one cell off would therefore not compare equal.
        // Column 1, row 1 gives 8, the letter 'i'.
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (column * 7 + row) % 26));
        // A cell is two bytes, the character and then its attribute. The attributes run from 0x10
        // to 0x1F, for example 0x13 at column 1, row 1, so a restore that brought back only the
        // characters would be noticed too.
        TextFramePoke(CellOffset(column, row) + 1, static_cast<uint8_t>(0x10 + (column + 2 * row) % 16));
      }
    SaveScreen();
    // A copy of its own, because the help window overwrites SavedScreenA while it is open and the
    // tests need something unchanged to compare with.
    background_ = SavedScreenA;
  }

  pc::HeadlessHost& host() { return pc_.host; }
  pc::Machine& machine() { return *pc_.machine; }
  const ScreenImage& background() const { return background_; }

  // Returns only once the window has been left, so the whole script of keys, clicks and checks
  // must be queued on the host before this call.
  void Open(ListWindow window) {
    if (window == ListWindow::Browser) BrowseWords();
    else LookUpWords();
  }

  // The first 25 rows of the text frame, and of the background.
  std::vector<uint8_t> Screen() const {
    // 80 columns by 25 rows at 2 bytes a cell make 4000 bytes.
    std::vector<uint8_t> cells(4000);
    TextFrameCopyOut(0, cells.data(), cells.size());
    return cells;
  }
  // Cut to the same 4000 bytes as Screen(), so that the two vectors compare directly.
  std::vector<uint8_t> Background() const { return {background_.begin(), background_.begin() + 4000}; }

  // The characters of a screen row between two columns, as UTF-8.
  std::string Cells(int row, int from, int to) const {
    // Both columns are included, and a range whose end lies before its start gives an empty
    // string. The result is UTF-8, so a Cyrillic cell takes two bytes and string positions match
    // columns only as long as the text is ASCII.
    std::string bytes;
    for (int column = from; column <= to; ++column)
      bytes.push_back(static_cast<char>(pc::CharAt(*pc_.machine, column, row)));
    return pc::Cp1125ToUtf8(bytes);
  }

 private:
  // Must outlive every use of the console, whose text frame the tests go on reading after the
  // window has closed.
  VirtualPc pc_;
  ScreenImage background_{};
};

// --- Keys: where each key takes TopEntry, and whether the page is written.

enum class Outcome { Redrawn, NotRedrawn, Leaves };

// One row of the key table: the keys in before are pressed first, then the mark is put on the
// page, and only then comes the key under test.
struct KeyCase {
  const char* name;
  std::vector<KeyEvent> before;  // brings TopEntry to the start position
  KeyEvent key;                  // the key under test
  uint16_t top;                  // TopEntry afterwards
  Outcome outcome;
};

std::vector<KeyEvent> Times(int times, Key key) { return std::vector<KeyEvent>(times, pc::Press(key)); }
// Takes the first list by value and appends to that copy. 153 Downs and then PgDn lead from entry
// 1 to 154 and on to 161.
std::vector<KeyEvent> Then(std::vector<KeyEvent> first, const std::vector<KeyEvent>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// These stand above kKeyCases because the table copies them, and objects at namespace scope in one
// file are initialised in the order of their definition.
const KeyEvent kPgDn = pc::Press(Key::PageDown), kPgUp = pc::Press(Key::PageUp);
const KeyEvent kUp = pc::Press(Key::Up), kDown = pc::Press(Key::Down);

// clang-format off
const KeyCase kKeyCases[] = {
  // name                  before                                        key                                   top  outcome
  {"PgDn from 1",          {},                                           kPgDn,                                8,   Outcome::Redrawn},
  {"PgDn from 148",        Times(21, Key::PageDown),                     kPgDn,                                155, Outcome::Redrawn},
  {"PgDn from 155",        Times(22, Key::PageDown),                     kPgDn,                                162, Outcome::Redrawn},
  {"PgDn at 162",          Times(23, Key::PageDown),                     kPgDn,                                162, Outcome::Redrawn},
  {"PgDn from 154",        Times(153, Key::Down),                        kPgDn,                                161, Outcome::Redrawn},
  {"PgDn from 161",        Then(Times(153, Key::Down), {kPgDn}),         kPgDn,                                162, Outcome::Redrawn},
  {"PgUp from 5",          Times(4, Key::Down),                          kPgUp,                                1,   Outcome::Redrawn},
  {"PgUp from 8",          Times(7, Key::Down),                          kPgUp,                                1,   Outcome::Redrawn},
  {"PgUp from 9",          Times(8, Key::Down),                          kPgUp,                                2,   Outcome::Redrawn},
  {"PgUp at 1",            {},                                           kPgUp,                                1,   Outcome::Redrawn},
  {"Down 161st time",      Times(160, Key::Down),                        kDown,                                162, Outcome::Redrawn},
  {"Down 162nd time",      Times(161, Key::Down),                        kDown,                                162, Outcome::NotRedrawn},
  {"Up from 2",            {kDown},                                      kUp,                                  1,   Outcome::Redrawn},
  {"Up at 1",              {},                                           kUp,                                  1,   Outcome::NotRedrawn},
  {"Home at 1",            {},                                           pc::Press(Key::Home),                 1,   Outcome::Redrawn},
  {"Home from 162",        {pc::Press(Key::End)},                        pc::Press(Key::Home),                 1,   Outcome::Redrawn},
  {"End",                  {},                                           pc::Press(Key::End),                  162, Outcome::Redrawn},
  {"Ctrl+PgDn",            {},                                           pc::Press(Key::PageDown, false, true), 162, Outcome::Redrawn},
  {"Ctrl+PgUp",            {pc::Press(Key::End)},                        pc::Press(Key::PageUp, false, true),   1,   Outcome::Redrawn},
  {"Left is ignored",      {kDown},                                      pc::Press(Key::Left),                 2,   Outcome::NotRedrawn},
  {"a is ignored",         {kDown},                                      pc::Typed('a'),                       2,   Outcome::NotRedrawn},
  // Plain characters with the codes of the keys above act alike.
  {"H steps up",           {kDown},                                      pc::Typed('H'),                       1,   Outcome::Redrawn},
  {"P steps down",         {},                                           pc::Typed('P'),                       2,   Outcome::Redrawn},
  {"Q pages down",         {},                                           pc::Typed('Q'),                       8,   Outcome::Redrawn},
  {"I pages up",           Times(8, Key::Down),                          pc::Typed('I'),                       2,   Outcome::Redrawn},
  {"G goes home",          {pc::Press(Key::End)},                        pc::Typed('G'),                       1,   Outcome::Redrawn},
  {"O goes to the end",    {},                                           pc::Typed('O'),                       162, Outcome::Redrawn},
  {"v goes to the end",    {},                                           pc::Typed('v'),                       162, Outcome::Redrawn},
  {"Д goes home",          {pc::Press(Key::End)},                        pc::Typed(0x84),                      1,   Outcome::Redrawn},
  {"- leaves",             {kDown},                                      pc::Typed('-'),                       2,   Outcome::Leaves},
};
// clang-format on

TEST(ListWindow, KeysMoveThePageOfBothWindows) {
  for (ListWindow window : {ListWindow::Browser, ListWindow::Dictionary}) {
    // A page has 8 rows and a page step moves 7 entries, so 23 steps from 1 reach 1 + 23 * 7 =
    // 162, where the last row holds entry 169. Steps that would pass an end stop there: PgDn from
    // 161 gives 162, PgUp from 5 gives 1.
    for (const KeyCase& c : kKeyCases) {
      SCOPED_TRACE(std::string(NameOf(window)) + ": " + c.name);
      ListWindowRun run;
      pc::HeadlessHost& host = run.host();
      for (const KeyEvent& key : c.before) host.Press(key);
      // The mark goes in at the wait after the preparing keys, since their own page writes would
      // blank it. It is poked straight into the text memory, so the program takes no part in it.
      host.Then([](pc::Machine& m) { m.PokeText(CellOffset(kMarkColumn, kMarkRow), kMark); });
      host.Press(c.key);
      uint16_t top_after = 0;
      bool redrawn = false;
      // Runs at the next wait for input, when the key under test has been dealt with and the
      // window is still open.
      host.Then([&](pc::Machine& m) {
        top_after = TopEntry;
        redrawn = pc::CharAt(m, kMarkColumn, kMarkRow) != kMark;
      });
      host.Press(Key::Escape);
      run.Open(window);
      if (c.outcome == Outcome::Leaves) {
        // A key that leaves the window ends the run before the check and the Esc queued after it
        // are reached, which makes two steps left. TopEntry is read directly here because the
        // check that fills top_after did not run.
        EXPECT_EQ(host.StepsLeft(), 2u) << "left at once";
        EXPECT_EQ(TopEntry, c.top);
        continue;
      }
      EXPECT_EQ(host.StepsLeft(), 0u);
      EXPECT_EQ(top_after, c.top);
      EXPECT_EQ(redrawn, c.outcome == Outcome::Redrawn);
    }
  }
}

// --- The browser's page and window.

TEST(WordBrowser, PageShowsEnglishRightAlignedThenUkrainian) {
  ListWindowRun run;
  TopEntry = 77;  // as an earlier opening may leave it: each opening starts at 1
  struct Page {
    std::vector<KeyEvent> keys;
    uint16_t top;
  };
  // The keys add up within a single opening: PgDn goes from 1 to 8, and End then goes from 8 to
  // 162.
  const Page pages[] = {{{}, 1}, {{kPgDn}, 8}, {{pc::Press(Key::End)}, 162}};
  std::vector<std::vector<std::string>> seen;
  for (const Page& page : pages) {
    for (const KeyEvent& key : page.keys) run.host().Press(key);
    // The step runs inside BrowseWords, after this loop has ended, so it takes its own copy of top
    // instead of referring to the loop variable.
    run.host().Then([&, top = page.top](pc::Machine& m) {
      SCOPED_TRACE("TopEntry " + std::to_string(top));
      EXPECT_EQ(TopEntry, top);
      std::vector<std::string> rows;
      for (int row = 13; row <= 20; ++row) {
        // Row 13 shows entry top and row 20 entry top + 7; with top at 162 that is 169, the last
        // word.
        const WordPair& pair = WordList[top + row - 13];
        // The English word ends at column 22 of a field of 14 cells: "above" has 5 letters and
        // gets 9 spaces before it.
        EXPECT_EQ(run.Cells(row, 9, 22), std::string(14 - pair.English.length, ' ') + pair.English.Utf8()) << row;
        EXPECT_EQ(run.Cells(row, 23, 27), "  -  ") << row;
        EXPECT_EQ(run.Cells(row, 28, 27 + pair.Ukrainian.length), pair.Ukrainian.Utf8()) << row;
        // The rest of the 15-cell field up to column 42 must be blank, or letters of a longer word
        // from the page before would stay. A word of 15 letters leaves the range 43 to 42, and
        // both sides are empty strings.
        EXPECT_EQ(run.Cells(row, 28 + pair.Ukrainian.length, 42), std::string(15 - pair.Ukrainian.length, ' ')) << row;
        // White on green over the whole row, the padding included.
        for (int column = 9; column <= 42; ++column) EXPECT_EQ(pc::AttributeAt(m, column, row), 0x2F) << column;
        rows.push_back(run.Cells(row, 9, 42));
      }
      seen.push_back(rows);
    });
  }
  run.host().Press(Key::Escape);
  BrowseWords();
  // Stops the test before the indexing below if one of the three looks did not run.
  ASSERT_EQ(seen.size(), 3u);
  // The stored order, in words.
  EXPECT_EQ(seen[0][0], "         above  -  над" + std::string(12, ' '));
  EXPECT_EQ(seen[0][1], "         apple  -  яблуко" + std::string(9, ' '));
  EXPECT_EQ(seen[0][2], "     arm-chair  -  крісло" + std::string(9, ' '));
  // The first page holds entries 1 to 8 and the next one 8 to 15.
  EXPECT_EQ(seen[1][0], seen[0][7]) << "a page step keeps the last row as the first";
  // Taking 14 bytes as 14 columns works here because the English field is plain ASCII.
  EXPECT_EQ(seen[2][7].substr(0, 14),
            std::string(14 - WordList[169].English.length, ' ') + WordList[169].English.Utf8());
}

TEST(WordBrowser, WindowIsTheGreenFrameWithItsTitle) {
  ListWindowRun run;
  run.host().Then([&](pc::Machine& m) {
    EXPECT_EQ(run.Cells(11, 11, 39), " Цi слова треба запам'ятати: ");
    EXPECT_EQ(pc::CharAt(m, 13, 11), 'i') << "a Latin i after Ц";
    // The double-line corners at columns 8 and 43, rows 11 and 22, leave an inside of 9 to 42 by
    // 12 to 21. The page fills rows 13 to 20 of it, with one blank row above and one below.
    EXPECT_EQ(pc::CharAt(m, 8, 11), 0xC9);
    EXPECT_EQ(pc::CharAt(m, 43, 22), 0xBC);
    for (int row = 12; row <= 21; ++row) {
      EXPECT_EQ(pc::CharAt(m, 8, row), 0xBA) << row;
      EXPECT_EQ(pc::CharAt(m, 43, row), 0xBA) << row;
    }
    EXPECT_EQ(run.Cells(12, 9, 42), std::string(34, ' ')) << "the row above the page";
    EXPECT_EQ(run.Cells(21, 9, 42), std::string(34, ' ')) << "the row below the page";
    EXPECT_EQ(m.MouseShowLevel(), 0) << "the pointer is shown";
  });
  run.host().Press(Key::Escape);
  BrowseWords();
}

// --- Leaving.

TEST(ListWindow, EnterEscAndAltXLeaveAndTheBackgroundIsBack) {
  // Alt+X is tried as well because it reaches the list as a key with its own code, apart from
  // Enter and Esc.
  const KeyEvent leaving[] = {pc::Press(Key::Enter), pc::Press(Key::Escape), pc::AltChar('x')};
  for (ListWindow window : {ListWindow::Browser, ListWindow::Dictionary}) {
    for (const KeyEvent& key : leaving) {
      SCOPED_TRACE(std::string(NameOf(window)) + ", key " + std::to_string(int(key.key)));
      ListWindowRun run;
      // A page step comes first, so the window has written over its area more than once before it
      // has to give the background back.
      run.host().Press(kPgDn).Press(key);
      run.Open(window);
      EXPECT_EQ(run.host().StepsLeft(), 0u);
      EXPECT_EQ(run.Screen(), run.Background());
      // The saved background itself must be unchanged, not just the screen, so that it still
      // serves whatever opens next.
      EXPECT_EQ(SavedScreenA, run.background());
      EXPECT_EQ(run.machine().MouseShowLevel(), 0);
    }
  }
}

// --- Mouse: the row of the release counts, in any column.

TEST(ListWindow, LeftReleaseRowDecidesAndTheCheckMarkShowsWhileHeld) {
  // The press row differs from the release row in most cases to show that it plays no part:
  // pressed on 17 and released on 16 steps up. The pairs 9/10 and 16/17 pin the borders between
  // leaving, stepping up and stepping down.
  struct ReleaseCase {
    int press_row, release_row, column;  // 1-based screen rows, 0-based column
    Outcome outcome;
    uint16_t top;  // from TopEntry 2
  };
  // clang-format off
  const ReleaseCase cases[] = {
    // press  release  column  outcome               top
    {17,      9,       0,      Outcome::Leaves,      2},
    {10,      9,       79,     Outcome::Leaves,      2},
    {1,       1,       40,     Outcome::Leaves,      2},
    {9,       10,      79,     Outcome::Redrawn,     1},
    {17,      16,      30,     Outcome::Redrawn,     1},
    {16,      17,      5,      Outcome::Redrawn,     3},
    {5,       18,      60,     Outcome::Redrawn,     3},
    {25,      25,      79,     Outcome::Redrawn,     3},
  };
  // clang-format on
  for (ListWindow window : {ListWindow::Browser, ListWindow::Dictionary}) {
    for (const ReleaseCase& c : cases) {
      SCOPED_TRACE(std::string(NameOf(window)) + ": pressed on row " + std::to_string(c.press_row) +
                   ", released on row " + std::to_string(c.release_row));
      ListWindowRun run;
      pc::HeadlessHost& host = run.host();
      // Starts from entry 2, where a step either way is possible and visible: up gives 1, down
      // gives 3.
      host.Press(kDown);
      // The host counts rows and columns from 0, so the table's screen row is lowered by one.
      host.Mouse(c.column, c.press_row - 1, pc::kLeftButton);
      host.Then([&](pc::Machine& m) {
        // A text pointer is drawn by ANDing the cell with the screen mask and XORing the result
        // with the pointer mask. 0xFF00 drops the character and keeps the attribute, and 0x77FB
        // puts in character 0xFB and flips the colours: a cell 0x1361 shows as 0x64FB.
        EXPECT_EQ(m.MouseScreenMask(), 0xFF00);
        EXPECT_EQ(m.MousePointerMask(), 0x77FB);
        // DisplayedCell takes the row first and the column second, the reverse of Mouse above; the
        // low byte is the character.
        EXPECT_EQ(m.DisplayedCell(c.press_row - 1, c.column) & 0xFF, 0xFB) << "the check mark under the pointer";
        EXPECT_EQ(TopEntry, 2) << "nothing happens before the release";
      });
      // A button state of 0 is the release, and the row given here is the one that decides.
      host.Mouse(c.column, c.release_row - 1, 0);
      uint16_t top_after = 0;
      host.Then([&](pc::Machine& m) {
        top_after = TopEntry;
        EXPECT_EQ(m.MousePointerMask(), 0x7700) << "the normal pointer again";
      });
      host.Press(Key::Escape);
      run.Open(window);
      if (c.outcome == Outcome::Leaves) {
        // The steps not reached are the check and the Esc, as the release has already closed the
        // window.
        EXPECT_EQ(host.StepsLeft(), 2u);
        EXPECT_EQ(run.Screen(), run.Background());
      } else {
        EXPECT_EQ(host.StepsLeft(), 0u);
        EXPECT_EQ(top_after, c.top);
      }
    }
  }
}

// --- Help.

// clang-format off
const char* const kHelpPicture[] = {
    // columns 18..63 of rows 8..15
    "                                              ",
    " Для управління використовуйте клавіші:       ",
    "                                              ",
    " PgUp, PgDown  - сторінка вверх/вниз          ",
    " стрілка вверх - крок до початку списка       ",
    " стрілка вниз  - крок до кінця списка         ",
    " Enter, Esc    - повернення в головне меню    ",
    " Home, End     - в початок/в кінець           ",
};
// clang-format on

TEST(ListWindow, HelpOpensOnReleaseAndClosesOnAKeyOrLeftClickThatDoesNothingElse) {
  // F1 and ';' are both tried because the character code of ';' equals the key code of F1, 0x3B,
  // and the list acts on that code.
  enum class Opener { F1, Semicolon, RightClick };
  enum class Closer { Key, LeftClick };
  struct HelpCase {
    const char* name;
    Opener opener;
    Closer closer;
  };
  const HelpCase cases[] = {
      {"right click, then Q", Opener::RightClick, Closer::Key},
      {"right click, then a left click on row 20", Opener::RightClick, Closer::LeftClick},
      {"F1, then Esc", Opener::F1, Closer::Key},
      {"; then a left click on row 20", Opener::Semicolon, Closer::LeftClick},
  };
  for (ListWindow window : {ListWindow::Browser, ListWindow::Dictionary}) {
    for (const HelpCase& c : cases) {
      SCOPED_TRACE(std::string(NameOf(window)) + ": " + c.name);
      ListWindowRun run;
      pc::HeadlessHost& host = run.host();
      std::vector<uint8_t> before;
      // With TopEntry at 2, a closing input that also reached the list would show: Q would page to
      // 9 and the left click on row 20 would step to 3.
      host.Press(kDown);
      host.Then([&](pc::Machine& m) {
        // The mark goes in before the snapshot and so is part of it. A page written again after
        // the help would blank the mark and no longer equal the snapshot.
        m.PokeText(CellOffset(kMarkColumn, kMarkRow), kMark);
        before = run.Screen();
      });
      switch (c.opener) {
        case Opener::F1: host.Press(Key::F1); break;
        case Opener::Semicolon: host.Press(pc::Typed(';')); break;
        case Opener::RightClick:
          host.Mouse(50, 3, pc::kRightButton);
          host.Then([&](pc::Machine& m) {
            EXPECT_EQ(m.MouseScreenMask(), 0xFF00);
            // The same drawing rule as for the check mark, with 0x3F, the code of '?', in the low
            // byte.
            EXPECT_EQ(m.MousePointerMask(), 0x773F);
            EXPECT_EQ(m.DisplayedCell(3, 50) & 0xFF, '?');
            EXPECT_EQ(run.Screen(), before) << "the help waits for the release";
          });
          host.Mouse(50, 3, 0);
          break;
      }
      host.Then([&](pc::Machine& m) {
        EXPECT_EQ(run.Cells(7, 36, 44), " Справка ");
        // Each row is compared over its full 46 cells, so the blanks beside the text count too.
        for (int row = 8; row <= 15; ++row) EXPECT_EQ(run.Cells(row, 18, 63), kHelpPicture[row - 8]) << row;
        EXPECT_EQ(pc::AttributeAt(m, 18, 9), 0x30) << "the text is black on cyan";
        EXPECT_EQ(pc::AttributeAt(m, 56, 9), 0x30);
        EXPECT_EQ(pc::AttributeAt(m, 57, 9), 0x3F) << "the rest of the window is white on cyan";
        EXPECT_EQ(pc::AttributeAt(m, 18, 8), 0x3F);
        EXPECT_EQ(m.MouseShowLevel(), 0) << "the pointer is shown while the help waits";
        // The help needs SavedScreenA for the page beneath it, so the background held there has to
        // be moved to SavedScreenB before the page is saved over it.
        EXPECT_EQ(SavedScreenB, run.background()) << "the list's background is parked";
        EXPECT_EQ(std::vector<uint8_t>(SavedScreenA.begin(), SavedScreenA.begin() + 4000), before);
      });
      if (c.closer == Closer::Key) {
        // Both closing keys mean something to the list itself, Esc leaving it and Q paging down,
        // so either one would give itself away if it were passed on.
        host.Press(c.opener == Opener::F1 ? pc::Press(Key::Escape) : pc::Typed('Q'));
      } else {
        host.Mouse(10, 19, pc::kLeftButton).Mouse(10, 19, 0);
      }
      host.Then([&](pc::Machine& m) {
        EXPECT_EQ(run.Screen(), before) << "the page as it was, not written again";
        EXPECT_EQ(TopEntry, 2);
        // The background must be back in SavedScreenA by now, or leaving the list would put up the
        // saved page in its place.
        EXPECT_EQ(SavedScreenA, run.background());
        EXPECT_EQ(m.MouseShowLevel(), 0);
        EXPECT_EQ(m.MousePointerMask(), 0x7700);
      });
      host.Press(Key::Escape);
      run.Open(window);
      // Had the closing Esc also closed the list, the check and this last Esc would still be in
      // the script.
      EXPECT_EQ(host.StepsLeft(), 0u) << "the window left only on the last Esc";
      EXPECT_EQ(run.Screen(), run.Background());
    }
  }
}

}  // namespace
