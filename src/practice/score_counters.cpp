#include "practice/score_counters.h"

// Zero at program start; practice and the test reset them when they begin,
// and their values stay readable until then.
int32_t WordsAsked = 0;
int32_t WrongAnswers = 0;
int32_t HintsTaken = 0;
uint16_t CurrentWord = 0;
uint16_t LastWrongWord = 0;
CountedString LastWrongAnswer{};

void ResetScoreCounters() {
  WordsAsked = 0;
  WrongAnswers = 0;
  HintsTaken = 0;
  CurrentWord = 0;
  LastWrongWord = 0;
  LastWrongAnswer = {};
}

Mark MarkFor(int32_t asked, int32_t wrong) {
  // In 64 bits, so that no count can overflow the product.
  int64_t points = (int64_t{asked} - wrong) * 5;
  return {static_cast<int32_t>(points / asked), static_cast<int32_t>(points % asked * 10 / asked)};
}
