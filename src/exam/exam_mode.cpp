#include "exam/exam_mode.h"

#include <algorithm>
#include <array>

#include "practice/answer_line.h"
#include "practice/results_window.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/menu_selector.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "shell/message_box.h"
#include "exam/reward_show.h"
#include "exam/exam_marking.h"
#include "words/word_list.h"

namespace {

constexpr int32_t kTypingAnswers = 168;  // all words but one, typed
constexpr int32_t kTestAnswers = 337;    // the typed ones, then all 169 chosen
constexpr uint8_t kChoicesOffered = 11;
constexpr uint8_t kGaugeCells = 42;
constexpr uint8_t kGaugeEmptyCell = 0xB0;  // light shade

// A wrong typed answer as the errors window lists it.
struct WrongTypedAnswer {
  uint16_t word = 0;
  CountedString answer;  // lower-cased, capacity 10
};

// --- The data of one test.
// How often each word has been drawn in the current stage (0 or 1).
std::array<uint8_t, WordCount + 1> UsedWords{};
// False from a return to the previous word until the first try of the next
// draw: that try then leaves CanReturnLastWord cleared.
bool FreshWord = true;
// The word answered last in the typing stage, and its answer as typed.
uint16_t PreviousWord = 0;
CountedString PreviousAnswer;  // capacity 80
// Entry k belongs to the k-th wrong typed answer; a wrong answer taken back
// by a return is overwritten by the next one.
std::array<WrongTypedAnswer, WordCount + 1> WrongAnswerList{};
// The entries from here on are as at start: a reset clears only those
// before, so that a start touches none of the list.
size_t WrongAnswerListEnd = 0;
uint16_t TypingMistakes = 0;
// The translations offered are those of the first 11 entries.
std::array<uint16_t, WordCount + 1> ChoiceOrder{};
uint8_t ChoiceItem = 1;  // highlighted when the choice menu opens

uint8_t MiddleRow() { return static_cast<uint8_t>(ScreenRows / 2 - 4); }

// The opening: the main screen's windows come down, the notice, the heading
// box; keys pressed meanwhile are dropped.
void OpenTest() {
  CloseFramedWindow(5, 10, 72, 12);  // the main menu window
  RestoreLowerHalf();
  DelayMs(100);
  CloseFramedWindow(37, 2, 42, 4);  // the title window
  RestoreScreen();
  WordsAsked = 0;
  WrongAnswers = 0;

  uint8_t r = MiddleRow();
  CurrentAttribute = 0x4F;
  OpenFramedWindow(21, r, 34, 6, 0x4F, 0x08, CountedString{});
  HintsTaken = 0;
  NewLine();
  NewLine();
  WriteText("   Тихше, почалась контрольна!"_cp);
  NewLine();
  SeedRandom();  // once per test, from the time of day
  WriteText("   ==========================="_cp);
  NewLine();
  ShowMouse();
  DelayMs(2000);
  HideMouse();
  CloseFramedWindow(21, r, 42, 8);
  RestoreScreen();

  ShowMouse();
  DelayMs(1100);
  HideMouse();
  DrawSingleFrame(7, 2, 46, 3, 0x2F, 0x08);
  CurrentAttribute = 0x2F;
  WriteText(" Контрольна робота по англійській мові."_cp);
  ShowMouse();
  DelayMs(3400);
  FlushKeyboard();

  UsedWords.fill(0);
  WordsAsked = 0;
  WrongAnswers = 0;
  HideMouse();
  FreshWord = true;
}

// A word not yet drawn in the typing stage. Every try that finds FreshWord
// allows the return again; only the first try after a return does not.
uint16_t DrawTypingWord() {
  uint16_t word;
  do {
    if (FreshWord) CanReturnLastWord = 1;
    FreshWord = true;
    word = static_cast<uint16_t>(RandomBelow(WordCount) + 1);
  } while (UsedWords[word] != 0);
  UsedWords[word] += 1;
  return word;
}

// Puts the Ukrainian word in the typing window and takes the answer; the
// field holds the previous answer when the word is asked again.
CountedString AskTypingWord(uint16_t word) {
  CurrentAttribute = 0x70;
  ResetFullWindow();
  OpenFramedWindow(4, 12, 68, 7, 0x70, 0x08, " Контрольна робота "_cp);
  NewLine();
  WriteText(" Перекладіть на англійську мову слово '"_cp);
  SetForeground(static_cast<uint8_t>(RandomBelow(6) + 9));  // a light colour
  WriteText(WordList[word].Ukrainian);
  SetForeground(0);
  WriteText("'."_cp);
  NewLine();
  MoveCursor(2, 6);
  WriteText("Alt+F10 - повернути останнє слово        Esc - ганебне тікання"_cp);
  DrawTestGauge();
  CurrentAttribute = 0x30;
  SetTextWindow(9, 17, 70, 17);
  ClearWindow();
  NewLine();
  return ReadAnswer(FreshWord ? CountedString{} : PreviousAnswer);
}

// 168 typed words; true when all were answered.
bool RunTypingStage() {
  uint16_t word = DrawTypingWord();
  for (;;) {
    CountedString answer = AskTypingWord(word);
    if (answer == ReturnMarker) {
      // Back to the previous word: the one on the screen goes back into the
      // draw, and the previous answer is taken out of the counters.
      UsedWords[word] -= 1;
      HideCursor();
      CanReturnLastWord = 0;
      FreshWord = false;
      CloseFramedWindow(5, 12, 72, 8);
      RestoreLowerHalf();
      DelayMs(90);
      word = PreviousWord;
      WordsAsked -= 1;
      if (LowerCase(PreviousAnswer) != WordList[word].English) WrongAnswers -= 1;
      continue;
    }
    HideCursor();
    PreviousAnswer = CutTo(answer, 80);
    PreviousWord = word;
    answer = LowerCase(PreviousAnswer);
    WordsAsked += 1;
    if (answer != WordList[word].English) {
      WrongAnswers += 1;
      if (WrongAnswers >= 1 && WrongAnswers <= WordCount) {
        WrongAnswerList[static_cast<size_t>(WrongAnswers)] = WrongTypedAnswer{word, CutTo(answer, 10)};
        WrongAnswerListEnd = std::max(WrongAnswerListEnd, static_cast<size_t>(WrongAnswers) + 1);
      }
    }
    // An empty answer gives up, except as the last one, where it is only wrong.
    if (answer.Empty() || WordsAsked >= kTypingAnswers) break;
    word = DrawTypingWord();
  }
  return WordsAsked >= kTypingAnswers;
}

// Mixes the offered translations and makes sure the word's own is among
// the first 11.
void PrepareChoices(uint16_t word) {
  for (int i = 0; i < 200; ++i) {
    uint16_t a = static_cast<uint16_t>(RandomBelow(WordCount) + 1);
    uint16_t b = static_cast<uint16_t>(RandomBelow(WordCount) + 1);
    std::swap(ChoiceOrder[a], ChoiceOrder[b]);
  }
  for (uint16_t i = 1; i <= WordCount; ++i) {
    if (ChoiceOrder[i] == word && i > kChoicesOffered) {
      uint16_t k = static_cast<uint16_t>(RandomBelow(kChoicesOffered) + 1);
      std::swap(ChoiceOrder[k], ChoiceOrder[i]);
    }
  }
}

// All 169 words, each chosen among 11 translations; true when all were
// answered.
bool RunChoiceStage() {
  while (WordsAsked < kTestAnswers) {
    uint16_t word;
    do {
      word = static_cast<uint16_t>(RandomBelow(WordCount) + 1);
    } while (UsedWords[word] != 0);
    UsedWords[word] += 1;
    PrepareChoices(word);

    ResetFullWindow();
    CurrentAttribute = 0x70;
    OpenFramedWindow(20, 7, 40, 15, 0x70, 0x08, " Контрольна робота "_cp);
    NewLine();
    WriteText(" Слово '"_cp);
    SetForeground(static_cast<uint8_t>(RandomBelow(6) + 9));
    WriteText(WordList[word].English);
    SetForeground(0);
    WriteText("' перекладається як:"_cp);
    NewLine();
    for (uint8_t i = 1; i <= kChoicesOffered; ++i) {
      NewLine();
      WriteCentered(WordList[ChoiceOrder[i]].Ukrainian);
    }
    DrawTestGauge();

    for (;;) {
      ShowMouse();
      ChoiceItem = RunMenu(ChoiceItem, 23, 12, 40, kChoicesOffered, 1, 0x2E);
      HideMouse();
      if (ChoiceItem > 100 + kChoicesOffered) {  // Esc or Alt+X
        ShowShameBanner();
        CloseFramedWindow(20, 7, 48, 16);
        RestoreScreen();
        return false;
      }
      if (ChoiceItem <= 100) break;
      // Help: during the test only the notice that results come afterwards.
      ShowResults(0, 0);
      ChoiceItem = static_cast<uint8_t>(ChoiceItem - 100);
    }
    WordsAsked += 1;
    if (ChoiceOrder[ChoiceItem] != word) WrongAnswers += 1;
  }
  return true;
}

// The wrong typed answers with their corrections, as many as the screen
// holds.
void ShowTypingMistakes() {
  HideMouse();
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = 0x3F;
  OpenFramedWindow(12, 7, 52, static_cast<uint8_t>(ScreenRows - 11), 0x3F, 0x08, " Помилки "_cp);
  SetForeground(0);
  // No scrolling: what does not fit is left out. The longest line fills the
  // 52 columns exactly, so the console's wrap moves the next one down a row.
  uint16_t lines = std::min<uint16_t>(TypingMistakes, static_cast<uint16_t>(ScreenRows - 13));
  for (uint16_t k = 1; k <= lines; ++k) {
    const WrongTypedAnswer& entry = WrongAnswerList[k];
    NewLine();
    WriteChar(' ');
    WriteText(WordList[entry.word].Ukrainian);
    WriteText(" - "_cp);
    WriteText(entry.answer);
    WriteText(" (правильно: "_cp);
    WriteText(WordList[entry.word].English);
    WriteChar(')');
  }
  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();
  FlushKeyboard();
  HideMouse();
  CloseFramedWindow(12, 7, 60, static_cast<uint8_t>(ScreenRows - 9));
  RestoreScreen();
  SwapSavedScreens();
}

}  // namespace

void ResetTestState() {
  UsedWords.fill(0);
  FreshWord = true;
  PreviousWord = 0;
  PreviousAnswer = CountedString{};
  std::fill_n(WrongAnswerList.begin(), WrongAnswerListEnd, WrongTypedAnswer{});
  WrongAnswerListEnd = 0;
  TypingMistakes = 0;
  ChoiceOrder.fill(0);
  ChoiceItem = 1;
  ResetRewardState();
}

void RunTest() {
  OpenTest();

  if (!RunTypingStage()) {
    // Given up: the banner instead of a mark, the counters as they stand.
    ShowShameBanner();
    CloseFramedWindow(5, 12, 72, 8);
    RestoreScreen();
    return;
  }
  HideMouse();
  CloseFramedWindow(5, 12, 72, 8);
  RestoreLowerHalf();
  ShowMouse();
  TypingMistakes = static_cast<uint16_t>(WrongAnswers);
  UsedWords.fill(0);
  for (uint16_t i = 1; i <= WordCount; ++i) ChoiceOrder[i] = i;
  ChoiceItem = 1;
  DelayMs(3300);
  FlushKeyboard();
  HideMouse();

  if (!RunChoiceStage()) return;

  ShowTestResults();
  DelayMs(1700);
  // After the picture show there is no screen left to put the list on.
  if (TypingMistakes > 0 && !ScreenNeedsRebuild) ShowTypingMistakes();
  DelayMs(1700);
  CloseFramedWindow(7, 2, 48, 3);  // the heading box
  RestoreScreen();
}

void DrawTestGauge() {
  ResetFullWindow();
  MoveCursor(9, 4);
  uint8_t saved_attribute = CurrentAttribute;
  CurrentAttribute = 0x00;
  // The filled part's background counts the wrong answers round the eight
  // colours (SetBackground keeps three bits); beyond 250 it stays red.
  if (WrongAnswers > 250) SetBackground(12);
  else if (WrongAnswers > 0) SetBackground(static_cast<uint8_t>(WrongAnswers));
  // One cell for every eight answers.
  int64_t filled = std::clamp<int64_t>(int64_t{WordsAsked} * kGaugeCells / 336, 0, kGaugeCells);
  WriteSpaces(static_cast<uint8_t>(filled));
  CurrentAttribute = 0x2F;
  WriteRepeated(kGaugeEmptyCell, static_cast<uint8_t>(kGaugeCells - filled));
  CurrentAttribute = saved_attribute;
}
