#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/headless_host.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"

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
    if (image[0] == static_cast<uint8_t>(kCaption[k]) &&
        image[2] == static_cast<uint8_t>(kCaption[(k + 1) % 21]) &&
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

}  // namespace
