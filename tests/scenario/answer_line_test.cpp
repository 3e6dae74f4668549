// The answer line: editing, the hint, the results so far, the nested list
// windows, Alt+F10 and the ways of giving up, on the 62-column field that
// practice and the test use (columns 9..70 of row 19, black on cyan).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "practice/answer_line.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"

namespace {

using pc::Key;
using pc::KeyEvent;

// Screen columns and rows count from 1 here, as SetTextWindow takes them; the host's mouse calls
// and the machine's CursorColumn count from 0.
constexpr int kFieldLeft = 9, kFieldRight = 70, kFieldRow = 19;
constexpr int kFieldWidth = kFieldRight - kFieldLeft + 1;

// In the code page a letter is one byte, so the length of the result is also the number of screen
// cells it takes.
CountedString Cp(std::string_view utf8) { return CountedString::FromBytes(pc::Utf8ToCp1125(utf8)); }

std::vector<KeyEvent> Chars(std::string_view utf8) {
  std::vector<KeyEvent> keys;
  // One key per code page byte, so a Cyrillic letter is one key and not two. The cast keeps codes
  // from 80h up from turning negative where char is signed.
  for (char c : pc::Utf8ToCp1125(utf8)) keys.push_back(pc::Typed(static_cast<uint8_t>(c)));
  return keys;
}

// Joins key lists in the order given, as for 61 letters followed by one too many.
std::vector<KeyEvent> Seq(std::initializer_list<std::vector<KeyEvent>> parts) {
  std::vector<KeyEvent> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// UTF-8 of count cells of a row from a column, as the screen shows them.
std::string Cells(const pc::Machine& m, int column, int row, int count) {
  // The cells are gathered as code page bytes and converted in one go; with Cyrillic in them the
  // returned string has more bytes than count.
  std::string bytes;
  for (int c = column; c < column + count; ++c) bytes.push_back(static_cast<char>(pc::CharAt(m, c, row)));
  return pc::Cp1125ToUtf8(bytes);
}

std::string Padded(std::string_view utf8, int width) {
  std::string s(utf8);
  // Blanks are counted by cells, not by UTF-8 bytes: "APPLE Яз " is 9 cells but 11 bytes, and gets
  // 62 - 9 = 53 blanks. The text must not be longer than width, or the difference goes negative
  // and the cast makes it huge.
  int length = Cp(utf8).length;
  return s + std::string(static_cast<size_t>(width - length), ' ');
}

// The tests queue their whole script of keys, mouse moves and Then steps on the host first, and
// ReadAnswer then uses it up while it waits for input. What the screen shows in the middle of
// editing can therefore only be seen from a Then step, which often stores it in a local for
// checking after ReadAnswer has returned.
class AnswerLine : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    // A screen with something on every cell, so that a window that is not
    // taken down cleanly shows.
    ResetFullWindow();
    // The clear paints the whole screen with this attribute and must come before the letters,
    // which it would wipe out.
    CurrentAttribute = 0x17;
    ClearWindow();
    // The letter moves on by 1 per column and by 3 per row, so a patch put back one cell off shows
    // too: row 1 starts with e (1 * 3 + 1 = 4), row 2 with h.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (row * 3 + column) % 26));
    // Saved before the field is opened, so SavedScreenA holds the letters without the field. The
    // copy lets a test prove that nested windows, which need the saved screen for themselves, have
    // put it back.
    SaveScreen();
    caller_screen_ = SavedScreenA;
    // The index into WordList from which the hint takes its answer; the cases that expect "apple"
    // depend on it.
    CurrentWord = 2;  // яблуко, apple
    OpenField();
  }

  // As both callers prepare it: cursor in the field's first column.
  void OpenField() {
    // Set before the clear, which paints the field with it. Tests that call ReadAnswer several
    // times open the field anew each time, so no text of the last case remains.
    CurrentAttribute = 0x30;
    SetTextWindow(kFieldLeft, kFieldRow, kFieldRight, kFieldRow);
    ClearWindow();
    NewLine();
  }

  // The pointer hidden once, as practice and the test leave it before
  // their first answer.
  void HidePointerOnce() {
    while (machine().MouseShowLevel() < -1) ShowMouse();
    // Level 0 is shown, and each hide takes 1 off. From -3 the loop above shows twice and stops at
    // -1, and nothing is left to do; from 0 the loop does not run and one hide gives -1. Without
    // this, cases that end with the pointer hidden would pile up hides.
    if (machine().MouseShowLevel() == 0) HideMouse();
  }

  void PressAll(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& key : keys) host().Press(key);
  }

  bool ScreenIs(const std::vector<uint8_t>& image) {
    // Compares characters and attributes alike. An empty image matches any screen, so the step
    // that fills it must be queued ahead of the one that compares.
    for (size_t i = 0; i < image.size(); ++i)
      if (machine().PeekText(i) != image[i]) return false;
    return true;
  }
  std::vector<uint8_t> Screen() {
    // 80 x 25 cells of two bytes, character and attribute.
    std::vector<uint8_t> image(4000);
    machine().CopyFromText(0, image.data(), image.size());
    return image;
  }

  // SavedScreenA as it was before the field was opened.
  ScreenImage caller_screen_{};
};

// Each case starts from a given text with the cursor at its end, plays its keys, looks at the
// field just before Enter and then checks the returned answer.
TEST_F(AnswerLine, EditingKeys) {
  struct Case {
    const char* name;
    CountedString initial;
    std::vector<KeyEvent> keys;
    CountedString result;
    // Column 9 plus the number of characters before the cursor: "aple" with Home, Right and a
    // typed p leaves two before it, so 11.
    int cursor_column;  // screen column before Enter
    int hints;          // HintsTaken afterwards
  };
  // One character fewer than the field has columns: after 61 the cursor stands in column 9 + 61 =
  // 70, the last one, and there is no room for a 62nd.
  const std::string full(61, 'a');
  // clang-format off
  const Case cases[] = {
      {"typing inserts at the cursor", "aple"_cp, {pc::Press(Key::Home), pc::Press(Key::Right), pc::Typed('p')},
       "apple"_cp, 11, 0},
      {"Backspace at the start does nothing", "ab"_cp, {pc::Press(Key::Home), pc::Press(Key::Backspace)}, "ab"_cp, 9, 0},
      {"Backspace at the end", "ab"_cp, {pc::Press(Key::Backspace)}, "a"_cp, 10, 0},
      {"Backspace in the middle", "abc"_cp, {pc::Press(Key::Left), pc::Press(Key::Backspace)}, "ac"_cp, 10, 0},
      {"Delete at the end does nothing", "ab"_cp, {pc::Press(Key::Delete)}, "ab"_cp, 11, 0},
      {"Home then Delete removes the first", "ab"_cp, {pc::Press(Key::Home), pc::Press(Key::Delete)}, "b"_cp, 9, 0},
      {"Left and Right stop at the ends", "abc"_cp,
       {pc::Press(Key::Home), pc::Press(Key::Left), pc::Press(Key::Right), pc::Press(Key::End), pc::Press(Key::Right)},
       "abc"_cp, 12, 0},
      {"Tab is a space", ""_cp, Chars("a\tb"), "a b"_cp, 12, 0},
      {"capitals, spaces and Cyrillic as typed", ""_cp, Chars("APPLE Яз "), "APPLE Яз "_cp, 18, 0},
      {"control codes and other keys do nothing", "ab"_cp,
       {pc::CtrlChar('b'), pc::CtrlChar('g'), pc::CtrlChar('a'), pc::Press(Key::Insert), pc::Press(Key::Up),
        pc::Press(Key::PageDown), pc::Press(Key::F2), pc::Press(Key::F5, false, true)},
       "ab"_cp, 11, 0},
      {"the 61st character fits", ""_cp, Chars(full), CountedString::FromBytes(full), 70, 0},
      {"the 62nd character is dropped", ""_cp, Seq({Chars(full), Chars("b")}), CountedString::FromBytes(full), 70, 0},
      {"Ctrl+J is the hint", "xyz"_cp, {pc::CtrlChar('j')}, "apple"_cp, 14, 1},
      {"Ctrl+Enter is the hint", ""_cp, {pc::Press(Key::Enter, false, true)}, "apple"_cp, 14, 1},
      {"Ctrl+F1 twice counts twice", "ap"_cp, {pc::Press(Key::F1, false, true), pc::Press(Key::F1, false, true)},
       "apple"_cp, 14, 2},
      {"Enter on an empty field", ""_cp, {}, ""_cp, 9, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenField();
    // The counter is global and goes on from case to case unless it is cleared.
    HintsTaken = 0;
    PressAll(c.keys);
    int cursor = 0;
    std::string shown;
    uint8_t attribute = 0;
    // Queued after the case's keys and before Enter, so it sees the finished line while the field
    // is still being edited. The locals it writes to live until ReadAnswer returns.
    host().Then([&](pc::Machine& m) {
      cursor = m.CursorColumn() + 1;
      shown = Cells(m, kFieldLeft, kFieldRow, kFieldWidth);
      // The last column shows that the field keeps its colour right to its end, beyond the typed
      // text.
      attribute = pc::AttributeAt(m, kFieldRight, kFieldRow);
    });
    host().Press(Key::Enter);
    CountedString answer = ReadAnswer(c.initial);
    EXPECT_EQ(answer, c.result) << answer.Utf8();
    EXPECT_EQ(cursor, c.cursor_column);
    EXPECT_EQ(shown, Padded(c.result.Utf8(), kFieldWidth));
    EXPECT_EQ(attribute, 0x30);
    EXPECT_EQ(HintsTaken, c.hints);
    // A step left over would mean that ReadAnswer returned too early, and would run into the next
    // case.
    EXPECT_EQ(host().StepsLeft(), 0u);
  }
}

TEST_F(AnswerLine, HintsDictionaryAndBrowserAreRefusedDuringTheTest) {
  TestRunning = true;
  HintsTaken = 0;
  std::vector<uint8_t> before;
  // Taken once ReadAnswer has drawn "ab", so the comparison below covers the field and its text as
  // well.
  host().Then([&](pc::Machine&) { before = Screen(); });
  // Three ways to ask for the hint, then four to open a list. Had one of the lists opened, it
  // would swallow the keys that follow.
  PressAll({pc::Press(Key::F1, false, true), pc::CtrlChar('j'), pc::Press(Key::Enter, false, true), pc::Press(Key::F3),
            pc::Press(Key::F3, true), pc::Press(Key::F3, false, true), pc::Press(Key::F3, false, false, true)});
  bool unchanged = false;
  host().Then([&](pc::Machine&) { unchanged = ScreenIs(before); }).Press(Key::Enter);
  EXPECT_EQ(ReadAnswer("ab"_cp), "ab"_cp);
  EXPECT_TRUE(unchanged) << "no window opened and the text stayed";
  EXPECT_EQ(HintsTaken, 0);
}

// Giving up returns an empty answer although "ab" was typed, and leaves the pointer hidden; Enter
// returns the text and shows the pointer. Clicks tell the two apart by the row of the release: up
// to row 6 gives up, from row 7 on nothing happens.
TEST_F(AnswerLine, WaysOfReturningLeaveTheCursorShownAndThePointerAsSaid) {
  auto type_ab = [](pc::HeadlessHost& h) { h.Type("ab"); };
  struct Case {
    const char* name;
    std::function<void(pc::HeadlessHost&)> script;
    CountedString result;
    bool pointer_shown;
  };
  // clang-format off
  const Case cases[] = {
      {"Enter", [&](pc::HeadlessHost& h) { type_ab(h); h.Press(Key::Enter); }, "ab"_cp, true},
      {"Esc", [&](pc::HeadlessHost& h) { type_ab(h); h.Press(Key::Escape); }, ""_cp, false},
      {"Ctrl+[ as Esc", [&](pc::HeadlessHost& h) { type_ab(h); h.Press(pc::CtrlChar('[')); }, ""_cp, false},
      {"Alt+X", [&](pc::HeadlessHost& h) { type_ab(h); h.Press(pc::AltChar('x')); }, ""_cp, false},
      {"left click released on row 6",
       [&](pc::HeadlessHost& h) {
         type_ab(h);
         // Mouse rows count from 0, so 5 is screen row 6. The check runs between press and
         // release, while ReadAnswer waits for the button to go up.
         h.Mouse(30, 5, pc::kLeftButton).Then([](pc::Machine& m) {
           EXPECT_EQ(m.MousePointerMask(), 0x77FB) << "the check mark while the button is held";
         });
         h.Mouse(30, 5, 0);
       },
       ""_cp, false},
      {"pressed on row 10, released on row 1",
       [&](pc::HeadlessHost& h) {
         type_ab(h);
         // The press is on a row that would do nothing; only the release on row 1 makes it give
         // up.
         h.Mouse(30, 9, pc::kLeftButton).Mouse(30, 0, 0);
       },
       ""_cp, false},
      {"left click released on row 7 does nothing",
       [&](pc::HeadlessHost& h) {
         type_ab(h);
         // The field stays open after this click, so the script needs Enter to end ReadAnswer.
         h.Click(30, 6).Press(Key::Enter);
       },
       "ab"_cp, true},
      {"pressed on row 3, released on row 7",
       [&](pc::HeadlessHost& h) {
         type_ab(h);
         // The reverse of the case above: a press on a row that gives up is undone by moving to
         // row 7 before the release.
         h.Mouse(30, 2, pc::kLeftButton).Mouse(30, 6, 0).Press(Key::Enter);
       },
       "ab"_cp, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenField();
    // Hidden exactly once, so that a single show inside ReadAnswer is enough to make the pointer
    // visible.
    HidePointerOnce();
    c.script(host());
    CountedString answer = ReadAnswer({});
    EXPECT_EQ(answer, c.result) << answer.Utf8();
    EXPECT_TRUE(machine().CursorVisible());
    EXPECT_EQ(machine().MouseShown(), c.pointer_shown);
    EXPECT_EQ(machine().MousePointerMask(), 0x7700) << "the normal pointer again";
    EXPECT_EQ(host().StepsLeft(), 0u);
  }
}

TEST_F(AnswerLine, AltF10ReturnsOnlyWhenTheTestAllowsIt) {
  struct Case {
    bool test_running;
    int32_t words_asked;
    uint8_t can_return;
    bool accepted;
  };
  // The first case meets all three conditions; each of the others breaks just one, so each
  // condition is shown to matter by itself.
  const Case cases[] = {
      {true, 1, 1, true},
      {false, 1, 1, false},  // practice
      {true, 0, 1, false},   // the first word of the test
      {true, 1, 0, false},   // just after a return
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.test_running << " " << c.words_asked << " " << int(c.can_return));
    OpenField();
    HidePointerOnce();
    TestRunning = c.test_running;
    WordsAsked = c.words_asked;
    CanReturnLastWord = c.can_return;
    // The host counts bells over the whole test, so the case is judged by the difference.
    int bells = host().bells();
    host().Type("ab").Press(Key::F10, false, false, true);
    // A refused Alt+F10 leaves the line open and Enter has to close it. After an accepted one,
    // Enter would stay in the queue and fail the StepsLeft check.
    if (!c.accepted) host().Press(Key::Enter);
    CountedString answer = ReadAnswer({});
    // On acceptance the marker replaces the typed "ab", and the pointer stays hidden as when
    // giving up.
    EXPECT_EQ(answer, c.accepted ? ReturnMarker : "ab"_cp);
    EXPECT_EQ(host().bells() - bells, c.accepted ? 1 : 0);
    EXPECT_EQ(machine().MouseShown(), !c.accepted);
    EXPECT_TRUE(machine().CursorVisible());
    EXPECT_EQ(host().StepsLeft(), 0u);
  }
}

// The results window's text area is columns 13..58, rows 10..17.
TEST_F(AnswerLine, F1InPracticeShowsTheCountsSoFarAndGivesTheFieldBack) {
  // Three different numbers, so that a count shown on the wrong row is noticed.
  WordsAsked = 5;
  WrongAnswers = 2;
  HintsTaken = 1;
  std::vector<uint8_t> before;
  // Left puts the cursor before the l, in column 11, so a cursor that came back at the end of the
  // text would be noticed.
  host().Type("apl").Press(Key::Left);
  host().Then([&](pc::Machine&) { before = Screen(); }).Press(Key::F1);
  host().Then([&](pc::Machine& m) {
    EXPECT_EQ(Cells(m, 13, 11, 21), " Запроваджено слів: 5");
    EXPECT_EQ(Cells(m, 13, 12, 21), " Зроблено помилок : 2");
    EXPECT_EQ(Cells(m, 13, 13, 21), " Взято підказок   : 1");
    EXPECT_FALSE(m.CursorVisible());
  });
  host().Press(pc::Typed(' '));  // closes the window and is not typed
  bool restored = false;
  int cursor = 0;
  // Runs after the window has closed and before the next key, so the comparison sees the field
  // just as it was given back.
  host().Then([&](pc::Machine& m) {
    restored = ScreenIs(before);
    cursor = m.CursorColumn() + 1;
    EXPECT_TRUE(m.CursorVisible());
    EXPECT_TRUE(m.MouseShown());
  });
  host().Type("p").Press(Key::Enter);
  EXPECT_EQ(ReadAnswer({}), "appl"_cp) << "the cursor was still before the l";
  EXPECT_TRUE(restored);
  EXPECT_EQ(cursor, 11);
  // The results window needs its own text window, colour and saved screen; all of these globals
  // must be the field's and the caller's again afterwards.
  EXPECT_EQ(TextWindow.left, kFieldLeft);
  EXPECT_EQ(TextWindow.right, kFieldRight);
  EXPECT_EQ(TextWindow.top, kFieldRow);
  EXPECT_EQ(TextWindow.bottom, kFieldRow);
  EXPECT_EQ(CurrentAttribute, 0x30);
  EXPECT_TRUE(SavedScreenA == caller_screen_);
}

// The counts are set to values other than zero, so the blank rows 11 and 12 prove that they are
// held back and not just empty.
TEST_F(AnswerLine, DuringTheTestF1AndARightClickShowOnlyTheNotice) {
  TestRunning = true;
  WordsAsked = 7;
  WrongAnswers = 3;
  auto expect_notice = [](pc::Machine& m) {
    EXPECT_EQ(Cells(m, 13, 11, 46), std::string(46, ' '));
    EXPECT_EQ(Cells(m, 13, 12, 46), std::string(46, ' '));
    EXPECT_EQ(Cells(m, 13, 13, 41), "   Результати стануть відомі тільки після");
    EXPECT_EQ(Cells(m, 13, 14, 38), "        завершення контрольної роботи.");
  };
  std::vector<uint8_t> before;
  host().Type("ab").Then([&](pc::Machine&) { before = Screen(); });
  // Escape must close only the notice. If it reached the field, the answer would come back empty
  // instead of "ab".
  host().Press(Key::F1).Then(expect_notice).Press(Key::Escape);
  host().Mouse(40, 22, pc::kRightButton).Then([](pc::Machine& m) {
    EXPECT_EQ(m.MousePointerMask(), 0x773F) << "the question mark while the button is held";
  });
  // The notice opens at the release, not at the press. The left click that closes it is likewise
  // not passed on to the field.
  host().Mouse(40, 22, 0).Then(expect_notice).Click(40, 22);  // a left click closes it
  bool restored = false;
  host().Then([&](pc::Machine&) { restored = ScreenIs(before); }).Press(Key::Enter);
  EXPECT_EQ(ReadAnswer({}), "ab"_cp);
  EXPECT_TRUE(restored);
  EXPECT_EQ(host().StepsLeft(), 0u);
}

// The dictionary and the browser are taken down from a SavedScreenA that
// holds the question and the field; the caller's own SavedScreenA is back
// afterwards.
TEST_F(AnswerLine, DictionaryAndBrowserOpenOverTheFieldAndLeaveItAsItWas) {
  // The four F3 combinations that open a list; the refusal test above presses the same ones.
  const KeyEvent openers[] = {pc::Press(Key::F3), pc::Press(Key::F3, true), pc::Press(Key::F3, false, true),
                              pc::Press(Key::F3, false, false, true)};
  std::vector<uint8_t> before;
  host().Type("ab").Then([&](pc::Machine&) { before = Screen(); });
  int opened = 0, restored = 0;
  for (const KeyEvent& open : openers) {
    host().Press(open).Then([&](pc::Machine& m) {
      // The list's text area starts at column 9, row 12, so its frame has the corner one cell up
      // and to the left; C9h is the double-line corner ╔.
      if (pc::CharAt(m, 8, 11) == 0xC9) ++opened;  // the green window's corner
    });
    // This Escape ends the list's own key loop, and the field goes on. The check covers the whole
    // screen, the cursor and the pointer after each of the four.
    host().Press(Key::Escape).Then([&](pc::Machine& m) {
      if (ScreenIs(before) && m.CursorVisible() && m.MouseShown()) ++restored;
    });
  }
  // The c lands behind "ab" only if both the text and the cursor position came through all four
  // openings.
  host().Type("c").Press(Key::Enter);
  EXPECT_EQ(ReadAnswer({}), "abc"_cp);
  EXPECT_EQ(opened, 4);
  EXPECT_EQ(restored, 4);
  EXPECT_TRUE(SavedScreenA == caller_screen_);
  EXPECT_EQ(CurrentAttribute, 0x30);
  EXPECT_EQ(TextWindow.left, kFieldLeft);
}

}  // namespace
