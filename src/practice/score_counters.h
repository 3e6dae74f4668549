// The counters that carry a practice or a test between the parts that ask,
// read and mark answers.
#pragma once

#include <cstdint>

#include "screen/counted_string.h"

extern int32_t WordsAsked;
extern int32_t WrongAnswers;
extern int32_t HintsTaken;
extern uint16_t CurrentWord;
extern uint16_t LastWrongWord;         // 0: none yet
extern CountedString LastWrongAnswer;  // capacity 20

// All counters back to 0 and LastWrongAnswer empty, as at program start.
void ResetScoreCounters();

// The mark on a five-point scale with one decimal, both parts rounded down,
// as the results window and the test's marking show it.
struct Mark {
  int32_t whole;  // 0..5 while 0 <= wrong <= asked
  int32_t tenth;  // 0..9
};

// asked must not be 0.
Mark MarkFor(int32_t asked, int32_t wrong);
