#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"
#include "words/word_list.h"

namespace {

using pc::Key;

const std::string kCaption = " - Vermalindoquastery";

// The 1-based menu item whose bar is highlighted (yellow on cyan), or 0.
int HighlightedItem(const pc::Machine& m) {
  int found = 0;
  for (int item = 1; item <= 5; ++item) {
    int row = 13 + 2 * (item - 1);
    bool lit = true;
    for (int column = 8; column <= 71; ++column) lit = lit && pc::AttributeAt(m, column, row) == 0x3E;
    if (lit) found = found ? -1 : item;
  }
  return found;
}

// Checks that every visible cell of the image carries the caption, each row
// going on where the row above stopped; gives the caption index of row 1.
int CheckBackground(const ScreenImage& image, int rows) {
  int start = -1;
  for (int k = 0; k < 21 && start < 0; ++k)
    if (image[0] == static_cast<uint8_t>(kCaption[k]) && image[2] == static_cast<uint8_t>(kCaption[(k + 1) % 21]) &&
        image[4] == static_cast<uint8_t>(kCaption[(k + 2) % 21]) &&
        image[6] == static_cast<uint8_t>(kCaption[(k + 3) % 21]))
      start = k;
  EXPECT_GE(start, 0) << "row 1 does not begin with the caption";
  for (int i = 0; i < rows * 80; ++i) {
    EXPECT_EQ(image[i * 2], static_cast<uint8_t>(kCaption[(start + i) % 21])) << "cell " << i;
    EXPECT_EQ(image[i * 2 + 1], 0x87) << "cell " << i;
    if (::testing::Test::HasFailure()) break;
  }
  return start;
}

struct ProgramRun {
  explicit ProgramRun(pc::MachineConfig config = {}) : pc(config) {}
  std::optional<int> Start() {
    return pc::RunUntilEnd([] { RunProgram(); });
  }
  VirtualPc pc;
  pc::HeadlessHost& host() { return pc.host; }
  pc::Machine& machine() { return *pc.machine; }
};

TEST(MainProgram, PaintsThePatternedBackgroundOnEveryVisibleCell) {
  struct Case {
    int rows;
    int first_row_start;  // caption index of row 1 (0-based)
  };
  for (Case c : {Case{25, 2}, Case{50, 18}}) {
    pc::MachineConfig config;
    config.start_rows = config.text_mode_rows = static_cast<uint8_t>(c.rows);
    ProgramRun run(config);
    bool checked = false;
    run.host().Then([&](pc::Machine& m) {
      EXPECT_EQ(CheckBackground(SavedScreenA, c.rows), c.first_row_start) << c.rows << " rows";
      if (c.rows == 25) {
        // The bottom visible row begins with the twelfth character.
        EXPECT_EQ(SavedScreenA[CellOffset(1, 25)], static_cast<uint8_t>(kCaption[11]));
      }
      // The last 14 characters went to the hidden row below the screen.
      EXPECT_EQ(m.PeekText(CellOffset(14, c.rows + 1)), static_cast<uint8_t>(kCaption[(4494 - 1) % 21]));
      EXPECT_EQ(m.Font(), ScreenFont);
      checked = true;
    });
    run.host().Press(Key::Escape);
    EXPECT_EQ(run.Start(), 0);
    EXPECT_TRUE(checked);
  }
}

TEST(MainProgram, ShowsTheTitleAndTheMainMenuWithItemOneHighlighted) {
  ProgramRun run;
  run.host().Then([](pc::Machine& m) {
    EXPECT_NE(pc::RowText(m, 4).find("       Навчання англійському,"), std::string::npos);
    EXPECT_NE(pc::RowText(m, 5).find("  поповнення словникового запасу."), std::string::npos);
    EXPECT_EQ(pc::AttributeAt(m, 40, 4), 0x4E);
    EXPECT_NE(pc::RowText(m, 11).find(" Головне меню "), std::string::npos);
    EXPECT_NE(pc::RowText(m, 13).find("Знайомство зі словником, навчання."), std::string::npos);
    EXPECT_NE(pc::RowText(m, 21).find("Вихід із програми."), std::string::npos);
    EXPECT_EQ(HighlightedItem(m), 1);
    EXPECT_EQ(m.MouseShowLevel(), 0) << "the pointer is shown while the menu waits";
    EXPECT_FALSE(m.CursorVisible());
  });
  run.host().Press(Key::Escape);
  EXPECT_EQ(run.Start(), 0);
}

TEST(MainProgram, LeavesThroughTheClosingAnimationsAndPauses) {
  struct Case {
    const char* name;
    std::vector<pc::KeyEvent> keys;
  };
  const Case cases[] = {
      {"Esc", {pc::Press(Key::Escape)}},
      {"Alt+X", {pc::AltChar('x')}},
      {"item 5", {pc::Press(Key::End), pc::Press(Key::Enter)}},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    for (const pc::KeyEvent& key : c.keys) run.host().Press(key);
    EXPECT_EQ(run.Start(), 0) << c.name;
    std::vector<int> delays;
    for (const auto& wait : run.host().waits())
      if (wait.reason == pc::WaitReason::Delay && (wait.timeout_ms == 400 || wait.timeout_ms == 500))
        delays.push_back(wait.timeout_ms);
    EXPECT_EQ(delays, (std::vector<int>{400, 500})) << c.name;
    // The DOS screen, its font and the bare start state are back.
    EXPECT_EQ(pc::CharAt(run.machine(), 1, 1), ' ') << c.name;
    EXPECT_EQ(pc::AttributeAt(run.machine(), 1, 1), 0x07) << c.name;
    EXPECT_EQ(run.machine().CursorPosition(), 0) << c.name;
  }
}

TEST(MainProgram, HelpAndRightClicksShowTheAboutWindowThenItemFour) {
  for (bool by_mouse : {false, true}) {
    ProgramRun run;
    if (by_mouse) run.host().Click(30, 16, pc::kRightButton);
    else run.host().Press(Key::F1);
    run.host().Then([](pc::Machine& m) {
      EXPECT_NE(pc::RowText(m, 9).find(" Tobix 1.09g          Freeware version      Словник: 169 слiв"),
                std::string::npos)
          << pc::RowText(m, 9);
    });
    run.host().Press(pc::Typed('q'));  // closes the window and goes no further
    run.host().Then([](pc::Machine& m) {
      EXPECT_EQ(HighlightedItem(m), 4);
      EXPECT_EQ(m.MouseShowLevel(), 0);
      EXPECT_EQ(pc::RowText(m, 9).find("Tobix"), std::string::npos) << "the about window is gone";
    });
    run.host().Press(Key::Escape);
    EXPECT_EQ(run.Start(), 0) << (by_mouse ? "right click" : "F1");
    EXPECT_EQ(run.host().StepsLeft(), 0u);
  }
}

// The code page 1125 characters of a row from a column up to (not
// including) the stop text; words may hold apostrophes, so the stop is the
// quote with what follows it.
std::string CellsUntil(const pc::Machine& m, int column, int row, const std::string& stop) {
  std::string s;
  for (int c = column; c <= 80; ++c) s.push_back(static_cast<char>(pc::CharAt(m, c, row)));
  return s.substr(0, s.find(stop));
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

bool RowHas(const pc::Machine& m, int row, int column, const CountedString& text) {
  for (size_t i = 0; i < text.length; ++i)
    if (pc::CharAt(m, column + static_cast<int>(i), row) != text.chars[i]) return false;
  return true;
}

uint16_t WordWhere(const std::string& text, bool english) {
  for (uint16_t i = 1; i <= WordCount; ++i)
    if ((english ? WordList[i].English : WordList[i].Ukrainian).Bytes() == text) return i;
  return 0;
}

// Each mode returns to the stage the main loop gives it: the browser to the
// menu window with item 1 lit and the title window untouched, practice and
// a test without the top mark to the title window with their item lit, and
// a test with the top mark to a screen built anew with item 1 lit.
TEST(MainProgram, EachModeReturnsToItsStage) {
  ProgramRun run;
  enum class Step { Browse, BackFromBrowser, BackFromPractice, BackFromTest, PerfectTest, Done };
  Step step = Step::Browse;
  std::array<uint8_t, 8000> first_screen{};
  int choices = 0;
  const CountedString typing_prompt = " Перекладіть на англійську мову слово '"_cp;
  const CountedString choice_prompt = " Слово '"_cp;
  auto screen = [](const pc::Machine& m) {
    std::array<uint8_t, 8000> s{};
    m.CopyFromText(0, s.data(), s.size());
    return s;
  };
  run.host().SetInputWaitObserver([&](pc::Machine& m) {
    if (m.PendingKeys() > 0) return;
    bool at_menu = RowHas(m, 11, 33, " Головне меню "_cp);
    auto press = [&](std::initializer_list<pc::KeyEvent> keys) {
      for (const pc::KeyEvent& k : keys) m.PushKey(k);
    };
    if (at_menu) {
      switch (step) {
        case Step::Browse:
          first_screen = screen(m);
          press({pc::Press(Key::Enter)});
          step = Step::BackFromBrowser;
          return;
        case Step::BackFromBrowser:
          EXPECT_EQ(HighlightedItem(m), 1);
          EXPECT_EQ(screen(m), first_screen) << "the title window stayed as it was";
          press({pc::Press(Key::Down), pc::Press(Key::Enter)});
          step = Step::BackFromPractice;
          return;
        case Step::BackFromPractice:
          EXPECT_EQ(HighlightedItem(m), 2);
          EXPECT_NE(pc::RowText(m, 4).find("Навчання англійському,"), std::string::npos) << "the title window again";
          press({pc::Press(Key::Down), pc::Press(Key::Enter)});
          step = Step::BackFromTest;
          return;
        case Step::BackFromTest:
          EXPECT_EQ(HighlightedItem(m), 3);
          EXPECT_NE(pc::RowText(m, 4).find("Навчання англійському,"), std::string::npos) << "the title window again";
          EXPECT_FALSE(ScreenNeedsRebuild);
          // Spoil the adapter's font: a rebuilt screen loads the program's again.
          {
            std::array<uint8_t, 4096> blank{};
            m.LoadUserFont(blank.data(), 0, 256, 16);
          }
          press({pc::Press(Key::Enter)});
          step = Step::PerfectTest;
          return;
        case Step::PerfectTest:
          EXPECT_EQ(HighlightedItem(m), 1) << "the screen was built anew";
          EXPECT_EQ(m.Font()[0x41 * 16 + 3], ScreenFont[0x41 * 16 + 3]);
          EXPECT_EQ(screen(m), first_screen);
          EXPECT_EQ(choices, 169);
          press({pc::Press(Key::Escape)});
          step = Step::Done;
          return;
        default: ADD_FAILURE() << "back at the main menu once too often"; return;
      }
    }
    auto anywhere = [&](const char* utf8) {
      for (int row = 1; row <= 25; ++row)
        if (pc::RowText(m, row).find(utf8) != std::string::npos) return true;
      return false;
    };
    if (pc::RowText(m, 11).find("Цi слова треба") != std::string::npos) {
      press({pc::Press(Key::Escape)});  // leave the word list
    } else if (RowHas(m, 17, 8, " Перекладiть на англійську мову слово '"_cp)) {
      press({pc::Press(Key::Escape)});  // end the practice at its first word
    } else if (pc::RowText(m, 9).find(" Результати ") != std::string::npos) {
      press({pc::Typed(' ')});  // the results of the practice, or the marking
    } else if (RowHas(m, 15, 8, typing_prompt)) {
      if (step == Step::BackFromTest) {
        press({pc::Press(Key::Escape)});  // give up at once: the banner, no mark
        return;
      }
      uint16_t word = WordWhere(CellsUntil(m, 8 + typing_prompt.length, 15, "'."), false);
      ASSERT_NE(word, 0) << pc::RowText(m, 15);
      for (size_t i = 0; i < WordList[word].English.length; ++i) m.PushKey(pc::Typed(WordList[word].English.chars[i]));
      press({pc::Press(Key::Enter)});
    } else if (RowHas(m, 10, 23, choice_prompt)) {
      uint16_t word = WordWhere(CellsUntil(m, 23 + choice_prompt.length, 10, "' "), true);
      ASSERT_NE(word, 0);
      int lit = 0, right = 0;
      for (int item = 1; item <= 11; ++item) {
        std::string offered;
        for (int c = 23; c <= 62; ++c) offered.push_back(static_cast<char>(pc::CharAt(m, c, 11 + item)));
        if (WordWhere(Trimmed(offered), false) == word) right = item;
        if (pc::AttributeAt(m, 23, 11 + item) != 0x70) lit = item;
      }
      ASSERT_NE(right, 0);
      ASSERT_NE(lit, 0);
      for (; lit < right; ++lit) m.PushKey(pc::Press(Key::Down));
      for (; lit > right; --lit) m.PushKey(pc::Press(Key::Up));
      press({pc::Press(Key::Enter)});
      ++choices;
    } else if (anywhere("ГГГГ") || anywhere(" сюрприз...")) {
      // The banner; or the congratulation, declined: the screen is rebuilt all the same.
      press({pc::Press(Key::Escape)});
    } else {
      ADD_FAILURE() << "nothing to answer:\n"
                    << [&] {
                         std::string all;
                         for (const std::string& row : pc::ScreenText(m)) all += row + "\n";
                         return all;
                       }();
      press({pc::Press(Key::Escape)});
    }
  });
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(step, Step::Done);
}

}  // namespace
