#include "practice/practice_mode.h"

#include <algorithm>

#include "practice/answer_line.h"
#include "practice/results_window.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/reading_position.h"
#include "screen/screen_setup.h"

namespace {

// The statistics rows that tell a listener how the answer went: the label
// of its bar, the hint bar's when a hint was taken, and the correction
// after a wrong answer.
constexpr uint8_t kRightRow = 5, kWrongRow = 6, kHintRow = 7, kCorrectionRow = 9;
void NoteOutcome(bool right, bool hinted) {
  if (right && hinted) MarkRowsForReading({kRightRow, kHintRow});
  else if (right) MarkRowsForReading({kRightRow});
  else if (hinted) MarkRowsForReading({kWrongRow, kHintRow, kCorrectionRow});
  else MarkRowsForReading({kWrongRow, kCorrectionRow});
}

constexpr uint8_t kStartWeight = 100;
constexpr int kLightestWeight = 0;
constexpr int kHeaviestWeight = 255;
// Weight changes for one answer: a hint, then the answer itself.
constexpr int kHintChange = -3;
constexpr int kRightChange = +1;
constexpr int kWrongChange = -1;

constexpr uint8_t kShadowAttribute = 0x08;
constexpr uint8_t kStatisticsAttribute = 0x1B;  // light cyan on blue
constexpr uint8_t kQuestionAttribute = 0x70;    // black on light grey
constexpr uint8_t kFieldAttribute = 0x30;       // black on cyan
constexpr uint8_t kEmptyBarAttribute = 0x0E;    // yellow on black
constexpr uint8_t kRightBarAttribute = 0x2F;    // white on green
constexpr uint8_t kWrongBarAttribute = 0x4E;    // yellow on red
constexpr uint8_t kHintBarAttribute = 0x3F;     // white on cyan
constexpr uint8_t kBarShade = 0xB0;             // light shade
constexpr int kBarCells = 51;                   // screen columns 20..70
constexpr uint8_t kBarColumn = 20;
constexpr uint8_t kRightBarRow = 5;
constexpr uint8_t kWrongBarRow = 6;
constexpr uint8_t kHintBarRow = 7;
constexpr uint8_t kLastWrongColumn = 31;
constexpr uint8_t kLastWrongRow = 9;
constexpr uint8_t kLastWrongWindowRight = 71;   // the frame of the window stays
constexpr uint8_t kLastWrongCut = 38;           // before the closing "')"
constexpr uint8_t kAnswerCapacity = 80;
constexpr uint8_t kLastWrongAnswerCapacity = 20;
// The Ukrainian word in one of the light colours 9..14.
constexpr uint16_t kWordColours = 6;
constexpr uint8_t kFirstWordColour = 9;

// The first and the last word are never drawn as candidates themselves.
constexpr uint16_t kFirstCandidate = 2;
constexpr uint16_t kCandidates = WordCount - 2;  // 2..168

// The bar's filled part for count answers out of asked, rounded down.
uint8_t FilledCells(int32_t count) {
  int64_t cells = int64_t{count} * kBarCells / WordsAsked;
  return static_cast<uint8_t>(std::clamp<int64_t>(cells, 0, kBarCells));
}

void DrawBar(uint8_t row, uint8_t filled_attribute, int32_t count) {
  MoveCursor(kBarColumn, row);
  CurrentAttribute = filled_attribute;
  uint8_t filled = FilledCells(count);
  WriteSpaces(filled);
  CurrentAttribute = kEmptyBarAttribute;
  WriteRepeated(kBarShade, static_cast<uint8_t>(kBarCells - filled));
}

void DrawLastWrongAnswer() {
  MoveCursor(kLastWrongColumn, kLastWrongRow);
  CurrentAttribute = kStatisticsAttribute;
  TextWindow.right = kLastWrongWindowRight;
  const WordPair& word = WordList[LastWrongWord <= WordCount ? LastWrongWord : 0];
  CountedString text = word.Ukrainian + " ("_cp + word.English + ", а не '"_cp + LastWrongAnswer;
  WriteText(CutTo(text, kLastWrongCut) + "')"_cp);
  ClearToLineEnd();
}

void OpenStatisticsWindow() {
  CurrentAttribute = kStatisticsAttribute;
  OpenFramedWindow(4, 2, 68, 7, kStatisticsAttribute, kShadowAttribute, " Статистика "_cp);
  NewLine();
  for (const CountedString& label : {" Правильно: "_cp, " Помилково: "_cp, " Пiдказок:  "_cp}) {
    WriteText(label);
    DrawEmptyBar();
  }
  NewLine();
  WriteText(" Була помилка в слові:"_cp);
  NewLine();
}

// A question window opened anew, with its animation, for every word.
void AskCurrentWord() {
  CurrentAttribute = kQuestionAttribute;
  ResetFullWindow();
  OpenFramedWindow(4, 14, 68, 7, kQuestionAttribute, kShadowAttribute, " Практика "_cp);
  NewLine();
  WriteText(" Перекладiть на англійську мову слово '"_cp);
  SetForeground(static_cast<uint8_t>(RandomBelow(kWordColours) + kFirstWordColour));
  WriteText(WordList[CurrentWord].Ukrainian);
  SetForeground(0);
  WriteText("'."_cp);
  NewLine();
  MoveCursor(2, 6);
  WriteText("Ctrl+F1 - пiдказка    F3 - словник   Esc - завершення практики"_cp);
}

// The 62-column answer field on row 19, with the cursor in its first column.
void PrepareAnswerField() {
  CurrentAttribute = kFieldAttribute;
  SetTextWindow(9, 19, 70, 19);
  ClearWindow();
  NewLine();
}

std::array<uint8_t, WordCount + 1> StartWeights() {
  std::array<uint8_t, WordCount + 1> weights;
  weights.fill(kStartWeight);
  return weights;
}

}  // namespace

std::array<uint8_t, WordCount + 1> WordWeights = StartWeights();

void ResetPracticeState() { WordWeights.fill(kStartWeight); }

uint16_t ChooseWeightedWord() {
  uint16_t candidate = static_cast<uint16_t>(RandomBelow(kCandidates) + kFirstCandidate);
  if (WordWeights[candidate - 1] < WordWeights[candidate]) return static_cast<uint16_t>(candidate - 1);
  if (WordWeights[candidate + 1] < WordWeights[candidate]) return static_cast<uint16_t>(candidate + 1);
  return candidate;
}

void ChangeWordWeight(uint16_t word, int change) {
  if (word == 0 || word > WordCount) return;
  // Saturating: a word past either end must not come round to the other,
  // where a well-known word would be asked most and a poorly known never.
  WordWeights[word] = static_cast<uint8_t>(std::clamp(WordWeights[word] + change, kLightestWeight, kHeaviestWeight));
}

void DrawEmptyBar() {
  uint8_t attribute = CurrentAttribute;
  CurrentAttribute = kEmptyBarAttribute;
  WriteRepeated(kBarShade, kBarCells);
  NewLine();
  CurrentAttribute = attribute;
}

void DrawPracticeStatistics() {
  if (WordsAsked == 0) return;
  // Hints never outnumber the right answers.
  if (WordsAsked - WrongAnswers < HintsTaken) HintsTaken = WordsAsked - WrongAnswers;
  ResetFullWindow();
  DrawBar(kRightBarRow, kRightBarAttribute, WordsAsked - WrongAnswers - HintsTaken);
  DrawBar(kWrongBarRow, kWrongBarAttribute, WrongAnswers);
  DrawBar(kHintBarRow, kHintBarAttribute, HintsTaken);
  if (LastWrongWord != 0) DrawLastWrongAnswer();
}

void RunPractice() {
  LastWrongWord = 0;
  CloseFramedWindow(5, 10, 72, 12);  // the main menu window
  RestoreScreen();                   // and with it the title window
  WordsAsked = 0;
  WrongAnswers = 0;
  HintsTaken = 0;
  OpenStatisticsWindow();
  WordWeights.fill(kStartWeight);

  for (;;) {
    CurrentWord = ChooseWeightedWord();
    AskCurrentWord();
    DrawPracticeStatistics();
    PrepareAnswerField();

    int32_t hints_before = HintsTaken;
    CountedString answer = ReadAnswer({});
    HideCursor();
    answer = CutTo(LowerCase(answer), kAnswerCapacity);

    // The changes of one answer are summed before the weight is touched, so
    // that the limits apply to the answer as a whole.
    int weight_change = HintsTaken != hints_before ? kHintChange : 0;
    ++WordsAsked;
    if (!(answer == WordList[CurrentWord].English)) {
      LastWrongAnswer = CutTo(answer, kLastWrongAnswerCapacity);
      LastWrongWord = CurrentWord;
      ++WrongAnswers;
      weight_change += kWrongChange;
    } else {
      weight_change += kRightChange;
    }
    ChangeWordWeight(CurrentWord, weight_change);
    // An empty answer ends the practice; it counted as asked and wrong.
    if (answer.Empty()) break;
    NoteOutcome(answer == WordList[CurrentWord].English, HintsTaken != hints_before);
    // The right word, heard just after it was typed or its correction seen.
    SayEnglish(WordList[CurrentWord].English.Bytes());
  }
  --WordsAsked;
  --WrongAnswers;

  CloseFramedWindow(5, 14, 72, 8);
  RestoreScreen();
  ShowResults(WordsAsked, WrongAnswers);
}
