/*
 * Plays scripted keys and mouse clicks into a menu on a simulated PC and checks the bar, the
 * returned code, the mouse pointer and the screen left behind. A script has to be queued before
 * RunMenu is called, because that call returns only once an input ends the menu; checks of the
 * state in between therefore run as callbacks inside the script. PaintMenu draws a known screen,
 * Screen takes a snapshot of it, and BarOnRow and Unchanged compare later screens with that
 * snapshot. Screen helpers count columns and rows from 1, the scripted mouse from 0, and Feed
 * converts between them. The last test calls ShiftAttributes directly, without a menu.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/menu_selector.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"

namespace {

using pc::Key;

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint8_t kItemAttribute = 0x1F;

// Columns and rows are 1-based, and step is the distance in rows between two items. Item n lies on
// first_row + step * (n - 1), so item 3 of kMainMenu is on row 13 + 2 * 2 = 17. The fields stand
// in the order in which RunMenu takes them after the initial item.
struct MenuGeometry {
  uint8_t bar_column, first_row, bar_width, item_count, step;
  uint16_t delta;
  int LastRow() const { return first_row + step * (item_count - 1); }
};
// The bar covers columns 8 to 71 (8 + 64 - 1) and the items lie on rows 13, 15, 17, 19 and 21,
// with a free row between neighbours.
constexpr MenuGeometry kMainMenu = {8, 13, 64, 5, 2, 0x1F};
// Step 1 leaves no free rows: eleven items on rows 12 to 22, with the bar on columns 23 to 62.
constexpr MenuGeometry kTestChoices = {23, 12, 40, 11, 1, 0x2E};

// One input of a script. Clicks name 1-based screen cells: where the button
// goes down and where it comes up.
struct Input {
  enum class Kind { Key, Left, Right } kind;
  // Read by Feed only for Kind::Key; the four coordinates below count only for the two mouse
  // kinds.
  pc::KeyEvent key{};
  int down_column = 0, down_row = 0, up_column = 0, up_row = 0;
};
Input Hit(Key key, bool ctrl = false) { return {Input::Kind::Key, pc::Press(key, false, ctrl), 0, 0, 0, 0}; }
Input Plain(uint8_t character) { return {Input::Kind::Key, pc::Typed(character), 0, 0, 0, 0}; }
Input AltX() { return {Input::Kind::Key, pc::AltChar('x'), 0, 0, 0, 0}; }
Input LeftClick(int column, int row) { return {Input::Kind::Left, {}, column, row, column, row}; }
// Press in one cell and release in another, to show which of the two the menu goes by.
Input LeftDrag(int from_column, int from_row, int to_column, int to_row) {
  return {Input::Kind::Left, {}, from_column, from_row, to_column, to_row};
}
Input RightClick(int column, int row) { return {Input::Kind::Right, {}, column, row, column, row}; }

// Turns one input into steps of the host's script. A key is one step, a click in place two, and a
// drag three: LeftDrag(40, 13, 40, 17) becomes button down at 39,12, still down at 39,16, then up
// at 39,16. Nothing reaches the menu yet; the steps are played while RunMenu waits for input.
void Feed(pc::HeadlessHost& host, const Input& input) {
  if (input.kind == Input::Kind::Key) {
    host.Press(input.key);
    return;
  }
  const uint16_t button = input.kind == Input::Kind::Left ? pc::kLeftButton : pc::kRightButton;
  // The script's mouse cells are 0-based.
  host.Mouse(input.down_column - 1, input.down_row - 1, button);
  // The pointer first arrives with the button still held, so the final step changes nothing but
  // the button.
  if (input.up_column != input.down_column || input.up_row != input.down_row)
    host.Mouse(input.up_column - 1, input.up_row - 1, button);
  host.Mouse(input.up_column - 1, input.up_row - 1, 0);
}

// A background in grey and the items written in white on blue across the
// bar and a little beyond it, one cell of each item row in another colour.
void PaintMenu(const MenuGeometry& m) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      // The character depends on column plus row, so cells next to each other differ and text
      // moved by one cell shows up in a comparison.
      TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('0' + (column + row) % 10));
      TextFramePoke(CellOffset(column, row) + 1, 0x87);
    }
  for (int item = 1; item <= m.item_count; ++item) {
    const int row = m.first_row + m.step * (item - 1);
    // The item's text reaches two cells past the bar on both sides, columns 6 to 73 for the main
    // menu. A bar that is too wide thus falls on cells that look just like its own.
    for (int column = m.bar_column - 2; column <= m.bar_column + m.bar_width + 1; ++column) {
      TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('A' + item));
      TextFramePoke(CellOffset(column, row) + 1, kItemAttribute);
    }
    // One cell per item row with another attribute proves that the bar adds to what is there and
    // does not store a fixed colour: with delta 1Fh this cell must become 3Dh while its neighbours
    // become 3Eh.
    TextFramePoke(CellOffset(m.bar_column + 5, row) + 1, 0x1E);
  }
}

// Characters and attributes alternate in the copy as they do in text memory, so a comparison of
// two images covers both.
ScreenImage Screen() {
  ScreenImage image;
  TextFrameCopyOut(0, image.data(), image.size());
  return image;
}

// The screen `before` with the bar on `row`: every attribute of the bar's
// cells shifted by delta, nothing else changed.
::testing::AssertionResult BarOnRow(const ScreenImage& before, const MenuGeometry& m, int row) {
  // The expected screen is built from the snapshot, so `before` must have been taken while no bar
  // was on the screen. A bar left behind on a second row fails as well, since the whole screen is
  // compared and not just the wanted row.
  ScreenImage expected = before;
  // The sum is cut to a byte, as an attribute is one byte of text memory: 1Fh + 1Fh gives 3Eh on
  // the main menu, 1Fh + 2Eh gives 4Dh on the test choices.
  for (int column = m.bar_column; column < m.bar_column + m.bar_width; ++column)
    expected[CellOffset(column, row) + 1] = static_cast<uint8_t>(expected[CellOffset(column, row) + 1] + m.delta);
  const ScreenImage actual = Screen();
  // The byte index is turned back into a 1-based cell for the message. Byte 1935 is in cell 967,
  // which is column 967 % 80 + 1 = 8 and row 967 / 80 + 1 = 13, and being odd it is the attribute.
  // Only the first difference is reported.
  for (size_t i = 0; i < size_t{kColumns * kRows * 2}; ++i) {
    if (actual[i] == expected[i]) continue;
    char text[100];
    std::snprintf(text, sizeof text, "bar expected on row %d; column %zu, row %zu %s %02X, expected %02X", row,
                  i / 2 % kColumns + 1, i / 2 / kColumns + 1, i % 2 ? "attribute" : "character", actual[i],
                  expected[i]);
    return ::testing::AssertionFailure() << text;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Unchanged(const ScreenImage& before) {
  if (Screen() == before) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from the one before the menu";
}

// How the menu leaves the mouse pointer.
enum class Exit {
  Shown,      // ShowMouse last: normal pointer, show level as before the call
  Hidden,     // HideMouse last: one level lower
  Untouched,  // no mouse call after the last input
};

// A pointer shape that no mouse helper sets: it survives only where the
// menu makes no ShowMouse or shape call after the last input.
constexpr uint16_t kMarkScreenMask = 0x1234, kMarkPointerMask = 0x5678;

// One run of RunMenu. The ending is kept apart from the moves because a check of the bar is put
// into the script between the two.
struct MenuCase {
  const char* name;
  const MenuGeometry* menu;
  uint8_t initial_item;
  // Inputs that must leave the menu running; one that ended it early would leave script steps
  // unplayed.
  std::vector<Input> moves;
  Input ending;
  int bar_row;  // where the bar is before the ending
  // The item's number when it is chosen, 100 plus the item when help is asked for, and 255 for Esc
  // and Alt+X. F1 on item 2 gives 102.
  uint8_t result;
  Exit exit;
};

// The table fixes the edges of the bar and of the list. Column 71 is the bar's last column and 72
// is already outside; rows 12 and 22 lie just above and below the main menu's items. Row 18 is the
// free row under item 3, and a click there must select item 3. A click on another item only moves
// the bar, while a click on the item that has the bar chooses it. For a right click the position
// does not matter: the help is for the item under the bar.
TEST(MenuSelector, KeysAndClicksMoveTheBarAndChoose) {
  const MenuGeometry* M = &kMainMenu;
  const MenuGeometry* T = &kTestChoices;
  const Exit kShown = Exit::Shown, kHidden = Exit::Hidden, kNoCall = Exit::Untouched;
  const Input Up = Hit(Key::Up), Down = Hit(Key::Down), Left = Hit(Key::Left), Right = Hit(Key::Right);
  const Input Home = Hit(Key::Home), End = Hit(Key::End), PgUp = Hit(Key::PageUp), PgDn = Hit(Key::PageDown);
  // CtrlF1 is the same key as F1 with Ctrl held. Both return 100 plus the item, and the table
  // tells them apart by the state of the pointer.
  const Input Enter = Hit(Key::Enter), Esc = Hit(Key::Escape), F1 = Hit(Key::F1), CtrlF1 = Hit(Key::F1, true);
  // clang-format off
  const MenuCase cases[] = {
      // name                                        menu start  moves                   ending   bar  result  exit
      {"Down Down Enter",                               M, 1, {Down, Down},                  Enter,   17,   3, kShown},
      {"Up",                                            M, 3, {Up},                          Enter,   15,   2, kShown},
      {"Down F1",                                       M, 1, {Down},                        F1,      15, 102, kShown},
      {"Down Ctrl+F1 leaves the pointer hidden",        M, 1, {Down},                        CtrlF1,  15, 102, kHidden},
      {"Esc makes no mouse call",                       M, 2, {},                            Esc,     15, 255, kNoCall},
      {"Alt+X",                                         M, 2, {},                            AltX(),  15, 255, kShown},
      {"no wrapping above the first item",              M, 1, {Up, Left, Home, PgUp},        Enter,   13,   1, kShown},
      {"no wrapping below the last item",               M, 5, {Down, Right, End, PgDn},      Enter,   21,   5, kShown},
      {"Left goes to the first item",                   M, 3, {Left},                        Enter,   13,   1, kShown},
      {"Home goes to the first item",                   M, 3, {Home},                        Enter,   13,   1, kShown},
      {"PgUp goes to the first item",                   M, 3, {PgUp},                        Enter,   13,   1, kShown},
      {"Right goes to the last item",                   M, 3, {Right},                       Enter,   21,   5, kShown},
      {"End goes to the last item",                     M, 3, {End},                         Enter,   21,   5, kShown},
      {"PgDn goes to the last item",                    M, 3, {PgDn},                        Enter,   21,   5, kShown},
      // Plain characters with the codes of the scan codes of Up, Down, F1
      // and Alt+X, and extended keys the menu does not know.
      {"plain keys, F2 and Insert are ignored",         M, 3, {Plain('a'), Plain('H'), Plain('P'), Plain(';'),
                                                               Plain('-'), Hit(Key::F2), Hit(Key::Insert)},
                                                                                             Enter,   17,   3, kShown},
      {"click on column 71 moves, a second one chooses", M, 1, {LeftClick(71, 17)},          LeftClick(40, 17),
                                                                                                      17,   3, kShown},
      {"clicks beside, above and below the bar: none",  M, 1, {LeftClick(72, 17), LeftClick(7, 17),
                                                               LeftClick(40, 12), LeftClick(40, 22)},
                                                                                             Enter,   13,   1, kShown},
      {"click between items selects the item above",    M, 1, {LeftClick(40, 18)},           Enter,   17,   3, kShown},
      {"click on the bar chooses at once",              M, 4, {},                            LeftClick(8, 19),
                                                                                                      19,   4, kShown},
      {"release counts: down elsewhere, up on the bar", M, 1, {},                            LeftDrag(40, 17, 40, 13),
                                                                                                      13,   1, kShown},
      {"release counts: down on the bar, up elsewhere", M, 1, {LeftDrag(40, 13, 40, 17)},    Enter,   17,   3, kShown},
      {"right click anywhere: help on the current item", M, 4, {},                           RightClick(1, 1),
                                                                                                      19, 104, kShown},
      {"right click on another item: still the current", M, 1, {Down},                       RightClick(40, 21),
                                                                                                      15, 102, kShown},
      {"test choices: End",                             T, 1, {End},                         Enter,   22,  11, kShown},
      {"test choices: click row 16, then again",        T, 1, {LeftClick(23, 16)},           LeftClick(62, 16),
                                                                                                      16,   5, kShown},
      {"test choices: click right of the bar: none",    T, 1, {LeftClick(63, 16)},           Enter,   12,   1, kShown},
      {"test choices: F1 on item 2",                    T, 2, {},                            F1,      13, 102, kShown},
  };
  // clang-format on
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so that no keys, pointer shape or show level carry over from
    // the case before.
    VirtualPc pc;
    StartConsole();
    InitScreen();
    PaintMenu(*c.menu);
    // Taken after painting and before RunMenu draws its bar; the bar check and the final
    // comparison both rest on it.
    const ScreenImage before = Screen();
    const MenuGeometry& m = *c.menu;

    for (const Input& input : c.moves) Feed(pc.host, input);
    // Played between the last move and the ending, while RunMenu is still running. The lambda
    // holds references to `before`, `m` and `c`, which stay alive until the end of this loop pass
    // and so outlast the call.
    pc.host.Then([&](pc::Machine& machine) {
      EXPECT_TRUE(BarOnRow(before, m, c.bar_row));
      // Set after the moves, so whatever shapes those brought about are overwritten and only the
      // ending can replace the mark.
      machine.MouseSetTextPointer(kMarkScreenMask, kMarkPointerMask);
    });
    Feed(pc.host, c.ending);

    // As the main menu calls it: shown before, hidden again after.
    ShowMouse();
    // Read after ShowMouse and just before the menu, so the levels compared below differ only by
    // what RunMenu itself did.
    const int level_before = pc.machine->MouseShowLevel();
    const uint8_t result =
        RunMenu(c.initial_item, m.bar_column, m.first_row, m.bar_width, m.item_count, m.step, m.delta);
    EXPECT_EQ(result, c.result);
    // The menu must have needed the whole script. If the first of two clicks already chose an
    // item, the result could still be right, but steps would be left over.
    EXPECT_EQ(pc.host.StepsLeft(), 0u);
    // Whatever ends the menu, the bar must be taken off again and the attributes under it must be
    // back, including the odd cell in each item row.
    EXPECT_TRUE(Unchanged(before));
    // Both masks still hold the mark, so no shape has been set since the callback ran.
    const bool marked =
        pc.machine->MouseScreenMask() == kMarkScreenMask && pc.machine->MousePointerMask() == kMarkPointerMask;
    switch (c.exit) {
      case Exit::Shown:
        // An equal level alone would not tell this exit from Untouched; the normal masks in place
        // of the mark show that the pointer was shown again after the last input.
        EXPECT_EQ(pc.machine->MouseShowLevel(), level_before);
        EXPECT_EQ(pc.machine->MouseScreenMask(), 0xFFFF);
        EXPECT_EQ(pc.machine->MousePointerMask(), 0x7700);
        break;
      case Exit::Hidden:
        // Exactly one lower: the pointer was hidden once and not shown again, and its shape was
        // left alone.
        EXPECT_EQ(pc.machine->MouseShowLevel(), level_before - 1);
        EXPECT_TRUE(marked) << "a shape was set after the key";
        break;
      case Exit::Untouched:
        EXPECT_EQ(pc.machine->MouseShowLevel(), level_before);
        EXPECT_TRUE(marked) << "a shape was set after the key";
        break;
    }
    HideMouse();
  }
}

// The main menu painted on the fixture's machine, for tests that write their own script. They
// queue it through host() first and then call RunMainMenu.
class MenuOnScreen : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    PaintMenu(kMainMenu);
    // Must follow PaintMenu, since BarOnRow and Unchanged measure against this image.
    before_ = Screen();
  }
  uint8_t RunMainMenu(uint8_t initial_item) {
    return RunMenu(initial_item, kMainMenu.bar_column, kMainMenu.first_row, kMainMenu.bar_width, kMainMenu.item_count,
                   kMainMenu.step, kMainMenu.delta);
  }
  ScreenImage before_;
};

// A held left button shows a check mark and a held right one a question mark. Screen mask FF00h
// keeps the cell's attribute and drops its character, and the low byte of the pointer mask, FBh or
// 3Fh, supplies the new one. The script's left click at 75,16 is column 76 and row 17, right of
// the bar's last column 71, so the bar must still be on row 13 afterwards.
TEST_F(MenuOnScreen, HeldButtonsShowTheCheckAndQuestionPointers) {
  auto expect_pointer = [](uint16_t screen_mask, uint16_t pointer_mask, const char* what) {
    // Captured by value because the check runs later, inside RunMenu, when the arguments of
    // expect_pointer are gone.
    return [=](pc::Machine& m) {
      EXPECT_EQ(m.MouseScreenMask(), screen_mask) << what;
      EXPECT_EQ(m.MousePointerMask(), pointer_mask) << what;
      EXPECT_EQ(m.MouseShowLevel(), 0) << what;
    };
  };
  // The left click falls beside the bar, so nothing but the release puts
  // the normal pointer back.
  host()
      .Mouse(75, 16, pc::kLeftButton)
      .Then(expect_pointer(0xFF00, 0x77FB, "left held: check mark"))
      .Mouse(75, 16, 0)
      .Then(expect_pointer(0xFFFF, 0x7700, "left released: normal"))
      .Then([&](pc::Machine&) { EXPECT_TRUE(BarOnRow(before_, kMainMenu, 13)); })
      .Mouse(0, 0, pc::kRightButton)
      .Then(expect_pointer(0xFF00, 0x773F, "right held: question mark"))
      .Mouse(0, 0, 0);
  // Needed before the menu starts: the callbacks expect show level 0, the level at which the
  // pointer is visible.
  ShowMouse();
  // 100 plus item 1. The right click is in the screen's top left corner, far from the bar, and
  // still asks for help on the current item.
  EXPECT_EQ(RunMainMenu(1), 101);
  EXPECT_EQ(machine().MousePointerMask(), 0x7700);
  EXPECT_TRUE(Unchanged(before_));
}

TEST_F(MenuOnScreen, KeysTypedBeforeTheMenuAreDiscarded) {
  // Goes straight into the machine's keyboard buffer, so it is waiting there before the menu
  // starts, whereas the host's keys arrive only while the menu runs. If this Enter were kept, the
  // menu would return 1 at once and not 2.
  machine().PushKey(pc::Press(Key::Enter));
  host().Press(Key::Down).Press(Key::Enter);
  EXPECT_EQ(RunMainMenu(1), 2);
}

TEST(MenuSelector, WithoutAMouseDriverOnlyTheKeyboardCounts) {
  VirtualPc pc({}, false);
  StartConsole();
  InitScreen();
  PaintMenu(kMainMenu);
  const ScreenImage before = Screen();
  // Cell 39,16 is column 40 and row 17, on item 3. With a mouse driver the first click would move
  // the bar there and the right click would return 103; here just Down and Enter may count, which
  // gives 2.
  pc.host.Mouse(39, 16, pc::kLeftButton).Mouse(39, 16, 0).Mouse(5, 5, pc::kRightButton).Mouse(5, 5, 0);
  pc.host.Press(Key::Down).Press(Key::Enter);
  EXPECT_EQ(RunMenu(1, 8, 13, 64, 5, 2, 0x1F), 2);
  EXPECT_TRUE(Unchanged(before));
}

// Writes a short row of cells, shifts the middle three and checks them and one neighbour on either
// side. A wrong start column or count changes one of the neighbours.
TEST_F(MenuOnScreen, ShiftAttributesAddsTheLowByteToAttributesOnly) {
  struct Case {
    uint8_t attribute;
    uint16_t delta;
    uint8_t shifted;
  };
  // Worked out in bytes: F0h + 1Fh = 10Fh keeps 0Fh, and 1Fh + 11Fh = 13Eh keeps 3Eh. FFE1h adds
  // E1h, so 3Eh becomes 11Fh and thus 1Fh again. Adding the complement of the delta is therefore
  // the exact reverse of adding the delta, even where the sum wrapped.
  const Case cases[] = {
      // attribute  delta   shifted
      {0x1F, 0x001F, 0x3E},  // the main menu's bar
      {0xF0, 0x001F, 0x0F},  // modulo 256
      {0x1F, 0x011F, 0x3E},  // only the low byte counts
      {0x3E, 0xFFE1, 0x1F},  // 65536 - 1Fh takes the bar away
  };
  for (const Case& c : cases) {
    for (int column = 8; column <= 12; ++column) {
      // Both bytes are written again for each case, as the case before left shifted attributes
      // here.
      TextFramePoke(CellOffset(column, 5), 'x');
      TextFramePoke(CellOffset(column, 5) + 1, c.attribute);
    }
    ShiftAttributes(9, 5, 3, c.delta);
    for (int column = 8; column <= 12; ++column) {
      const bool in_run = column >= 9 && column <= 11;
      EXPECT_EQ(pc::AttributeAt(machine(), column, 5), in_run ? c.shifted : c.attribute)
          << "attribute " << int(c.attribute) << ", delta " << c.delta << ", column " << column;
      EXPECT_EQ(pc::CharAt(machine(), column, 5), 'x');
    }
  }
  // A new snapshot, because the cases above wrote over row 5 and before_ no longer matches.
  const ScreenImage screen = Screen();
  ShiftAttributes(9, 5, 0, 0x1F);
  EXPECT_TRUE(Unchanged(screen)) << "a count of 0";
}

}  // namespace
