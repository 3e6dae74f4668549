// The counters that carry a practice or a test between the parts that ask,
// read and mark answers.
#pragma once

#include <cstdint>

#include "screen/counted_string.h"

extern int32_t WordsAsked;
extern int32_t WrongAnswers;
extern int32_t HintsTaken;
extern uint16_t CurrentWord;
extern uint16_t LastWrongWord;          // 0: none yet
extern CountedString LastWrongAnswer;   // capacity 20

// All counters back to 0 and LastWrongAnswer empty, as at program start.
void ResetScoreCounters();
