// The results window: counts, mark and recommendation, the notice while the
// test runs, and the screen and saved images given back as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "practice/results_window.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"

namespace {

// The window's text area: columns 13..58, rows 10..17.
constexpr int kTextLeft = 13, kTextWidth = 46, kTextTop = 10, kTextRows = 8;

std::string TextRow(const pc::Machine& m, int row) {
  std::string bytes;
  for (int c = kTextLeft; c < kTextLeft + kTextWidth; ++c) bytes.push_back(static_cast<char>(pc::CharAt(m, c, row)));
  return pc::Cp1125ToUtf8(bytes);
}

std::string Padded(const std::string& utf8) {
  size_t length = pc::Utf8ToCp1125(utf8).size();
  return utf8 + std::string(kTextWidth - length, ' ');
}

class ResultsWindow : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    // SavedScreenA holds the caller's background; the screen shows more on
    // top of it, as a practice screen does.
    FillBackground(2, 1);
    caller_image_ = SavedScreenA;
    for (int column = 5; column <= 70; ++column) TextFramePoke(CellOffset(column, 12) + 1, 0x1B);
    machine().CopyFromText(0, screen_before_.data(), screen_before_.size());
  }

  // Shows the window, reads its text area while it waits, closes it with a
  // key and checks that everything is as before.
  std::vector<std::string> Show(int32_t asked, int32_t wrong) {
    std::vector<std::string> rows;
    host().Then([&](pc::Machine& m) {
      for (int row = kTextTop; row < kTextTop + kTextRows; ++row) {
        rows.push_back(TextRow(m, row));
        // Written text is black on cyan; the rest keeps the window's white.
        int written = kTextWidth;
        while (written > 0 && pc::CharAt(m, kTextLeft + written - 1, row) == ' ') --written;
        for (int c = 0; c < kTextWidth; ++c)
          EXPECT_EQ(pc::AttributeAt(m, kTextLeft + c, row), c < written ? 0x30 : 0x3F) << row << " " << c;
      }
      EXPECT_NE(pc::RowText(m, 9).find(" Результати "), std::string::npos);
      EXPECT_EQ(pc::AttributeAt(m, 12, 9), 0x3F) << "frame white on cyan";
      EXPECT_TRUE(m.MouseShown());
    });
    host().Press(pc::Typed('q'));
    ShowResults(asked, wrong);
    ScreenImage screen_after{};
    machine().CopyFromText(0, screen_after.data(), screen_after.size());
    EXPECT_TRUE(screen_after == screen_before_) << "the screen is given back";
    EXPECT_TRUE(SavedScreenA == caller_image_) << "SavedScreenA is the caller's again";
    EXPECT_TRUE(SavedScreenB == screen_before_) << "SavedScreenB holds the screen the window opened on";
    EXPECT_EQ(host().StepsLeft(), 0u);
    EXPECT_EQ(machine().PendingKeys(), 0u) << "the key that closed the window is consumed";
    return rows;
  }

  ScreenImage caller_image_{};
  ScreenImage screen_before_{};
};

TEST_F(ResultsWindow, CountsMarkAndRecommendation) {
  struct Case {
    int32_t asked, wrong, hints;
    const char* mark;
    const char* recommendation;
  };
  const Case cases[] = {
      {0, 0, 0, "0.0", "сміліше пробуйте свої сили!"},
      {10, 3, 0, "3.5", "необхідно підучити слова!"},
      {3, 1, 0, "3.3", "сміліше пробуйте свої сили!"},
      {7, 0, 0, "5.0", "сміліше пробуйте свої сили!"},  // too few words for a verdict
      {9, 0, 0, "5.0", "сміліше пробуйте свої сили!"},
      {10, 0, 0, "5.0", "приступайте до контрольної!"},
      {12, 0, 1, "5.0", "необхідно підучити слова!"},
      {12, 0, 0, "5.0", "приступайте до контрольної!"},
      {337, 1, 0, "4.9", "необхідно підучити слова!"},  // 4.985 rounded down
      {12, 12, 0, "0.0", "необхідно підучити слова!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked << " asked, " << c.wrong << " wrong, " << c.hints << " hints");
    HintsTaken = c.hints;
    std::vector<std::string> rows = Show(c.asked, c.wrong);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], Padded(""));
    EXPECT_EQ(rows[1], Padded(" Запроваджено слів: " + std::to_string(c.asked)));
    EXPECT_EQ(rows[2], Padded(" Зроблено помилок : " + std::to_string(c.wrong)));
    EXPECT_EQ(rows[3], Padded(" Взято підказок   : " + std::to_string(c.hints)));
    EXPECT_EQ(rows[4], Padded(""));
    EXPECT_EQ(rows[5], Padded(std::string(" Ваша оцінка      : ") + c.mark));
    EXPECT_EQ(rows[6], Padded(""));
    EXPECT_EQ(rows[7], Padded(std::string(" Рекомендація : ") + c.recommendation));
    EXPECT_EQ(HintsTaken, c.hints) << "nothing shared is changed";
  }
}

TEST_F(ResultsWindow, DuringTheTestOnlyTheNotice) {
  TestRunning = true;
  HintsTaken = 0;
  std::vector<std::string> rows = Show(40, 3);
  const std::vector<std::string> expected = {
      Padded(""),
      Padded(""),
      Padded(""),
      Padded("   Результати стануть відомі тільки після"),
      Padded("        завершення контрольної роботи."),
      Padded(""),
      Padded(""),
      Padded(""),
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
