// Random keys and clicks through every mode: the program must neither crash
// nor hang, and each time it is back at the main menu the mouse pointer's
// show/hide count must be balanced and the screen must be the main screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "screen/counted_string.h"
#include "screen/pc_services.h"
#include "shell/main_program.h"
#include "support/fixture.h"

namespace {

using pc::Key;

constexpr int kMenuFirstRow = 13;
const std::string kMenuTitle{(" Головне меню "_cp).Bytes()};

// Texts that show which mode the program waits in.
const std::vector<std::pair<std::string, std::string>> kModeMarkers = {
    {"word list", std::string((" Цi слова треба"_cp).Bytes())},
    {"about", std::string((" Iнформацiя "_cp).Bytes())},
    {"practice", std::string((" Статистика "_cp).Bytes())},
    {"results", std::string((" Результати "_cp).Bytes())},
    {"dictionary", std::string(("автобус  -  bus"_cp).Bytes())},
    {"test", std::string((" Контрольна робота по англійській мові."_cp).Bytes())},
    {"choice", std::string(("' перекладається як:"_cp).Bytes())},
    {"banner", std::string(("ГГГГ"_cp).Bytes())},
};

std::string Cells(const pc::Machine& m, int column, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(pc::CharAt(m, column + i, row)));
  return s;
}

std::array<uint8_t, 8000> Screen(const pc::Machine& m) {
  std::array<uint8_t, 8000> s{};
  m.CopyFromText(0, s.data(), s.size());
  return s;
}

// The main screen with the bar on another item: the bar is the attributes
// of 64 cells from column 8, raised by 1Fh.
std::array<uint8_t, 8000> WithBarOn(std::array<uint8_t, 8000> screen, int from_item, int to_item) {
  for (int c = 8; c < 8 + 64; ++c) {
    screen[CellOffset(c, kMenuFirstRow + 2 * (from_item - 1)) + 1] -= 0x1F;
    screen[CellOffset(c, kMenuFirstRow + 2 * (to_item - 1)) + 1] += 0x1F;
  }
  return screen;
}

int LitItem(const pc::Machine& m) {
  for (int item = 1; item <= 5; ++item)
    if (pc::AttributeAt(m, 8, kMenuFirstRow + 2 * (item - 1)) == 0x3E) return item;
  return 0;
}

std::vector<pc::KeyEvent> SoakKeys() {
  // clang-format off
  std::vector<pc::KeyEvent> keys = {
      pc::Press(Key::Enter), pc::Press(Key::Enter), pc::Press(Key::Enter), pc::Press(Key::Escape),
      pc::Press(Key::Tab), pc::Press(Key::Backspace), pc::Press(Key::Delete), pc::Press(Key::Insert),
      pc::Press(Key::Home), pc::Press(Key::End), pc::Press(Key::PageUp), pc::Press(Key::PageDown),
      pc::Press(Key::Up), pc::Press(Key::Down), pc::Press(Key::Down), pc::Press(Key::Left), pc::Press(Key::Right),
      pc::Press(Key::F1), pc::Press(Key::F1, false, true), pc::Press(Key::F2), pc::Press(Key::F3),
      pc::Press(Key::F3, true), pc::Press(Key::F3, false, true), pc::Press(Key::F3, false, false, true),
      pc::Press(Key::F10, false, false, true), pc::Press(Key::PageUp, false, true),
      pc::Press(Key::PageDown, false, true), pc::AltChar('x'), pc::CtrlChar('j'), pc::Press(Key::Enter, false, true),
      pc::Typed(' '), pc::Typed('-'), pc::Typed('\''), pc::Typed(0x07), pc::Typed(0x00),
  };
  // clang-format on
  for (uint8_t c = 'a'; c <= 'z'; ++c) keys.push_back(pc::Typed(c));
  for (uint8_t c : {'H', 'P', 'Q', 'A', 'Z'}) keys.push_back(pc::Typed(c));
  for (uint8_t c = 0xA0; c <= 0xAF; ++c) keys.push_back(pc::Typed(c));
  for (uint8_t c : {0x84, 0xF7, 0xF9, 0xE0, 0xEF}) keys.push_back(pc::Typed(c));
  return keys;
}

TEST(Soak, RandomKeysAndClicksThroughEveryMode) {
  int events = 100000;
  if (const char* n = std::getenv("TOBIX_SOAK_EVENTS")) events = std::atoi(n);
  VirtualPc pc;
  std::mt19937 random(20261222);
  const std::vector<pc::KeyEvent> keys = SoakKeys();
  for (int i = 0; i < events; ++i) {
    int kind = static_cast<int>(random() % 10);
    if (kind < 7) {
      pc.host.Press(keys[random() % keys.size()]);
    } else {
      int column = static_cast<int>(random() % 80), row = static_cast<int>(random() % 25);
      uint16_t button = kind == 9 ? pc::kRightButton : pc::kLeftButton;
      pc.host.Mouse(column, row, button);
      if (random() % 4 != 0) pc.host.Mouse(static_cast<int>(random() % 80), static_cast<int>(random() % 25), button);
      pc.host.Mouse(column, row, 0);
    }
  }

  std::optional<std::array<uint8_t, 8000>> main_screen;  // bar on item 1
  std::map<std::string, int> seen;
  int menu_checks = 0;
  int waits = 0;
  pc.host.SetInputWaitObserver([&](pc::Machine& m) {
    if (Cells(m, 33, 11, 14) == kMenuTitle) {
      // The main menu window's title row is up: only the main screen may show.
      int lit = LitItem(m);
      if (!main_screen && lit == 1) main_screen = Screen(m);
      if (main_screen && lit >= 1) {
        std::array<uint8_t, 8000> expected = WithBarOn(*main_screen, 1, lit);
        std::array<uint8_t, 8000> now = Screen(m);
        ASSERT_EQ(now, expected) << "not the main screen at event ~" << events - pc.host.StepsLeft();
        ASSERT_EQ(m.MouseShowLevel(), 0) << "show/hide unbalanced at the main menu";
        ++menu_checks;
      }
    }
    if (++waits % 8 != 0) return;  // a sample of the waits is enough to see the modes
    for (int row = 1; row <= 25; ++row) {
      std::string r = Cells(m, 1, row, 80);
      for (const auto& [mode, marker] : kModeMarkers)
        if (r.find(marker) != std::string::npos) ++seen[mode];
    }
  });

  int runs = 0;
  try {
    for (;;) {
      ++runs;
      ResetProgramState();
      std::optional<int> status = pc::RunUntilEnd([] { RunProgram(); });
      ASSERT_EQ(status, 0);
    }
  } catch (const pc::ScriptExhausted&) {
    // The script ran out: the soak is over.
  }
  EXPECT_EQ(pc.host.StepsLeft(), 0u);
  EXPECT_GT(menu_checks, 0);
  EXPECT_GT(runs, 1);
  if (events >= 10000) {
    EXPECT_GT(seen["word list"], 0);
    EXPECT_GT(seen["about"], 0);
    EXPECT_GT(seen["test"], 0);
    EXPECT_GT(seen["practice"], 0);
  }
  std::string summary;
  for (auto& [mode, count] : seen) summary += mode + " " + std::to_string(count) + ", ";
  std::printf("soak: %d events, %d runs, %d main menu checks, waits seen in: %s\n", events, runs, menu_checks,
              summary.c_str());
}

}  // namespace
