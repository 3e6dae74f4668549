#include "practice/results_window.h"

#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"

namespace {

constexpr uint8_t kWindowAttribute = 0x3F;  // frame and title white on cyan
constexpr uint8_t kTextForeground = 0;      // text black on cyan
constexpr uint8_t kShadowAttribute = 0x08;

// Fewer words than this are too few to recommend anything but practice.
constexpr int32_t kWordsForAVerdict = 10;

const CountedString& RecommendationFor(int32_t asked, const Mark& mark) {
  static const CountedString kTryHarder = "сміліше пробуйте свої сили!"_cp;
  static const CountedString kLearnMore = "необхідно підучити слова!"_cp;
  static const CountedString kTakeTheTest = "приступайте до контрольної!"_cp;
  if (asked < kWordsForAVerdict) return kTryHarder;
  if (mark.whole < 5 || HintsTaken > 0) return kLearnMore;
  return kTakeTheTest;
}

void WriteTestNotice() {
  NewLine();
  NewLine();
  WriteText("   Результати стануть відомі тільки після"_cp);
  NewLine();
  WriteText("        завершення контрольної роботи."_cp);
  NewLine();
}

void WriteResults(int32_t asked, int32_t wrong) {
  WriteText(" Запроваджено слів: "_cp);
  WriteNumber(asked);
  NewLine();
  WriteText(" Зроблено помилок : "_cp);
  WriteNumber(wrong);
  NewLine();
  // With no word asked the mark is defined as 0.0.
  if (asked == 0) {
    asked = 1;
    wrong = 1;
  }
  WriteText(" Взято підказок   : "_cp);
  WriteNumber(HintsTaken);
  NewLine();
  NewLine();
  Mark mark = MarkFor(asked, wrong);
  WriteText(" Ваша оцінка      : "_cp);
  WriteNumber(mark.whole);
  WriteChar('.');
  WriteNumber(mark.tenth);
  NewLine();
  NewLine();
  WriteText(" Рекомендація : "_cp);
  WriteText(RecommendationFor(asked, mark));
}

}  // namespace

void ShowResults(int32_t asked, int32_t wrong) {
  // The caller's SavedScreenA waits in SavedScreenB; SavedScreenA holds the
  // screen under this window until it has closed.
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = kWindowAttribute;
  OpenFramedWindow(10, 8, 45, 8, kWindowAttribute, kShadowAttribute, " Результати "_cp);
  SetForeground(kTextForeground);
  NewLine();
  if (TestRunning) WriteTestNotice();
  else WriteResults(asked, wrong);

  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();
  HideMouse();

  CurrentAttribute = kWindowAttribute;
  ClearWindow();  // the text goes before the window shrinks
  CloseFramedWindow(10, 8, 54, 10);
  RestoreScreen();
  SwapSavedScreens();
  ShowMouse();
}
