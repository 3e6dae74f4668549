// The mark of a completed test with its verdict and the reward it may lead
// to, and the shame banner of a test given up.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"
#include "exam/reward_show.h"
#include "exam/exam_marking.h"

namespace {

using pc::Key;

std::string Cells(const pc::Machine& m, int row, int from, int to) {
  std::string bytes;
  for (int column = from; column <= to; ++column) bytes.push_back(static_cast<char>(pc::CharAt(m, column, row)));
  return pc::Cp1125ToUtf8(bytes);
}

ScreenImage ScreenNow() {
  ScreenImage screen{};
  TextFrameCopyOut(0, screen.data(), screen.size());
  return screen;
}

// The screen as a test leaves it (a heading box over the background), and
// SavedScreenA holding the bare background, as the test mode keeps them.
class Marking : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    FillBackground(3, 1);
    bare_background_ = SavedScreenA;
    for (int column = 7; column <= 52; ++column) TextFramePoke(CellOffset(column, 3) + 1, 0x2F);
    screen_before_ = ScreenNow();
    PictureDirectories = {};  // no picture file anywhere
  }

  // The window, the guard and the reward leave the screens as they found
  // them, SavedScreenB holding the screen from before the window.
  void ExpectScreensGivenBack() {
    EXPECT_EQ(ScreenNow(), screen_before_);
    EXPECT_EQ(SavedScreenA, bare_background_);
    EXPECT_EQ(SavedScreenB, screen_before_);
  }

  ScreenImage bare_background_{};
  ScreenImage screen_before_{};
};

const char kLowVerdict[] = " Не знаючи броду, не суйся у воду!";
const char kMiddleVerdict[] = " Необхідно прагнути до більшого!";
const char kTopVerdict[] = " Ви чесно заслужили нагороду...";

TEST_F(Marking, MarksAndVerdicts) {
  struct Case {
    int32_t asked, wrong;
    const char* wrong_shown;
    const char* mark;
    const char* verdict;
    bool reward;
    int32_t asked_after, wrong_after;
  };
  // clang-format off
  const Case cases[] = {
    // asked wrong  row 4  row 5  verdict         reward  counters after
    {  337,    0,   "0",   "5.0", kTopVerdict,    true,   337,   0 },
    {  337,    1,   "1",   "4.9", kMiddleVerdict, false,  337,   1 },
    {  337,    2,   "2",   "4.9", kMiddleVerdict, false,  337,   2 },
    {  337,   67,   "67",  "4.0", kMiddleVerdict, false,  337,  67 },
    {  337,   68,   "68",  "3.9", kMiddleVerdict, false,  337,  68 },
    {  337,  134,   "134", "3.0", kMiddleVerdict, false,  337, 134 },
    {  337,  135,   "135", "2.9", kLowVerdict,    false,  337, 135 },
    {  337,  337,   "337", "0.0", kLowVerdict,    false,  337, 337 },
    {    0,    0,   "0",   "0.0", kLowVerdict,    false,    1,   1 },
    {    7,    2,   "2",   "3.5", kMiddleVerdict, false,    7,   2 },
    {    3,    1,   "1",   "3.3", kMiddleVerdict, false,    3,   1 },
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked << " asked, " << c.wrong << " wrong");
    TextFrameCopyIn(0, screen_before_.data(), screen_before_.size());
    SavedScreenA = bare_background_;
    ScreenNeedsRebuild = false;
    WordsAsked = c.asked;
    WrongAnswers = c.wrong;
    if (machine().MouseShown()) HideMouse();  // hidden once, as the choice menu leaves it
    host().Then([&c](pc::Machine& m) {
      // The window at (14, 8, 46, 8): text area columns 17..62, rows 10..17.
      EXPECT_EQ(Cells(m, 10, 17, 62), std::string(46, ' '));
      EXPECT_EQ(Cells(m, 11, 17, 47), " Результати контрольної роботи:");
      EXPECT_EQ(
          Cells(m, 13, 17, 62),
          (" Зроблено помилок: " + std::string(c.wrong_shown)).append(27 - std::string(c.wrong_shown).size(), ' '));
      EXPECT_EQ(Cells(m, 14, 17, 62), " Ваша оцінка     : " + std::string(c.mark) + std::string(24, ' '));
      EXPECT_EQ(Cells(m, 16, 17, 16 + static_cast<int>(pc::Utf8ToCp1125(c.verdict).size())), c.verdict);
      EXPECT_EQ(pc::AttributeAt(m, 18, 11), 0x30) << "black on cyan";
      EXPECT_EQ(pc::AttributeAt(m, 16, 9), 0x3F) << "the frame white on cyan";
      EXPECT_TRUE(m.MouseShown());
    });
    // An extended key closes it: both of its codes must be used up, or the
    // scan code would answer the congratulation window.
    host().Press(Key::Right);
    if (c.reward) {
      host().Then([](pc::Machine& m) { EXPECT_EQ(Cells(m, 13, 24, 34), " сюрприз..."); }).Press(Key::Escape);
    }
    ShowTestResults();
    EXPECT_EQ(host().StepsLeft(), 0u);
    EXPECT_EQ(machine().PendingKeys(), 0u) << "the closing key is consumed";
    EXPECT_EQ(ScreenNeedsRebuild, c.reward) << "set before the show, even a declined one";
    EXPECT_EQ(WordsAsked, c.asked_after);
    EXPECT_EQ(WrongAnswers, c.wrong_after);
    if (c.reward) {
      EXPECT_EQ(ScreenNow(), bare_background_) << "the congratulation comes down to SavedScreenA";
    } else {
      ExpectScreensGivenBack();
      EXPECT_TRUE(machine().MouseShown());
    }
  }
}

// The big letters as a picture: G Г (83h), A А (80h), N Н (8Dh), b Ь (9Ch),
// B Б (81h).
// clang-format off
const char* const kBannerPicture[] = {
  "    GGGG   AAA  N   N b    BBBBB   AAA  !!",
  "    G     A  A  N   N b    B      A  A  !!",
  "    G    A   A  N   N b    B     A   A  !!",
  "    G    A   A  NNNNN bbb  BBBB  A   A  !!",
  "    G    AAAAA  N   N b  b B   B AAAAA  !!",
  "    G    A   A  N   N b  b B   B A   A",
  "    G    A   A  N   N bbb  BBBB  A   A  !!",
};
// clang-format on

uint8_t BannerByte(char picture) {
  switch (picture) {
    case 'G': return 0x83;
    case 'A': return 0x80;
    case 'N': return 0x8D;
    case 'b': return 0x9C;
    case 'B': return 0x81;
    default: return static_cast<uint8_t>(picture);
  }
}

TEST_F(Marking, ShameBannerClosedByAKeyOrALeftClick) {
  struct Case {
    const char* name;
    bool click;
  };
  for (const Case& c : {Case{"an extended key", false}, Case{"a left click", true}}) {
    SCOPED_TRACE(c.name);
    TextFrameCopyIn(0, screen_before_.data(), screen_before_.size());
    SavedScreenA = bare_background_;
    host().Then([](pc::Machine& m) {
      // The window at (15, 6, 45, 8): text area columns 18..63, rows 8..15.
      EXPECT_EQ(Cells(m, 8, 18, 63), std::string(46, ' '));
      for (int line = 0; line < 7; ++line) {
        std::string picture = kBannerPicture[line];
        int row = 9 + line;
        for (size_t i = 0; i < picture.size(); ++i) {
          int column = 18 + static_cast<int>(i);
          EXPECT_EQ(pc::CharAt(m, column, row), BannerByte(picture[i])) << "row " << row << ", column " << column;
          EXPECT_EQ(pc::AttributeAt(m, column, row), 0x34) << "row " << row << ", column " << column;
        }
        EXPECT_EQ(pc::CharAt(m, 18 + static_cast<int>(picture.size()), row), ' ');
      }
      EXPECT_EQ(pc::AttributeAt(m, 17, 8), 0x3F);
      EXPECT_TRUE(m.MouseShown());
    });
    if (c.click) host().Click(40, 11);
    else host().Press(Key::Down);
    if (machine().MouseShown()) HideMouse();  // hidden once, as the answer line leaves it
    ShowShameBanner();
    EXPECT_EQ(host().StepsLeft(), 0u);
    EXPECT_EQ(machine().PendingKeys(), 0u) << "the closing key is consumed";
    ExpectScreensGivenBack();
    EXPECT_TRUE(machine().MouseShown());
    EXPECT_EQ(WordsAsked, 0);
    EXPECT_FALSE(ScreenNeedsRebuild);
  }
}

}  // namespace
