#include "exam/exam_marking.h"

#include <array>

#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/reading_position.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "exam/reward_show.h"

namespace {

// GAN'BA!! in big letters made of the capitals Г, А, Н, Ь and Б. The sixth
// row is the gap between the strokes and the dots of the two "!".
// clang-format off
const std::array<CountedString, 7> kShameBannerLines = {
  "    ГГГГ   ААА  Н   Н Ь    БББББ   ААА  !!"_cp,  // 1
  "    Г     А  А  Н   Н Ь    Б      А  А  !!"_cp,  // 2
  "    Г    А   А  Н   Н Ь    Б     А   А  !!"_cp,  // 3
  "    Г    А   А  ННННН ЬЬЬ  ББББ  А   А  !!"_cp,  // 4
  "    Г    ААААА  Н   Н Ь  Ь Б   Б ААААА  !!"_cp,  // 5
  "    Г    А   А  Н   Н Ь  Ь Б   Б А   А"_cp,      // 6
  "    Г    А   А  Н   Н ЬЬЬ  ББББ  А   А  !!"_cp,  // 7
};
// clang-format on

CountedString VerdictFor(uint8_t mark) {
  if (mark < 3) return " Не знаючи броду, не суйся у воду!"_cp;
  if (mark < 5) return " Необхідно прагнути до більшого!"_cp;
  return " Ви чесно заслужили нагороду..."_cp;
}

}  // namespace

void ShowTestResults() {
  uint8_t r = static_cast<uint8_t>(ScreenRows / 2 - 4);
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = 0x3F;
  OpenFramedWindow(14, r, 46, 8, 0x3F, 0x08, " Результати "_cp);
  SetForeground(0);
  NewLine();
  WriteText(" Результати контрольної роботи:"_cp);
  NewLine();
  NewLine();
  WriteText(" Зроблено помилок: "_cp);
  WriteNumber(WrongAnswers);
  NewLine();
  // No word asked (a caller that marks an empty test): 1 of 1 wrong, so that
  // the mark is defined and comes out as 0.0. The count above stays as it was.
  if (WordsAsked == 0) {
    WordsAsked = 1;
    WrongAnswers = 1;
  }
  Mark mark = MarkFor(WordsAsked, WrongAnswers);
  uint8_t whole = static_cast<uint8_t>(mark.whole);  // the mark is kept as a byte
  WriteText(" Ваша оцінка     : "_cp);
  WriteNumber(whole);
  WriteChar('.');
  WriteNumber(mark.tenth);
  NewLine();
  NewLine();
  WriteText(VerdictFor(whole));
  NewLine();
  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();
  FlushKeyboard();
  HideMouse();
  CloseFramedWindow(14, r, 54, 10);
  RestoreScreen();
  SwapSavedScreens();
  ShowMouse();
  if (whole == 5) {
    // Set whatever the show then does: even a declined show means the test
    // must give the main loop a screen to rebuild.
    ScreenNeedsRebuild = true;
    ShowReward();
  }
}

void ShowShameBanner() {
  HideMouse();
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = 0x3F;
  OpenFramedWindow(15, 6, 45, 8, 0x3F, 0x08, CountedString{});
  SetForeground(4);  // red on cyan
  NewLine();
  for (size_t i = 0; i < kShameBannerLines.size(); ++i) {
    WriteText(kShameBannerLines[i]);
    if (i + 1 < kShameBannerLines.size()) NewLine();
  }
  // Its big letters spell one word; a listener hears the word.
  static constexpr CountedString kShameWord = "ГАНЬБА!!"_cp;
  SetReadingText(kShameWord.Bytes());
  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();
  SetReadingText({});
  HideMouse();
  CloseFramedWindow(15, 6, 54, 10);
  RestoreScreen();
  SwapSavedScreens();
  ShowMouse();
}
