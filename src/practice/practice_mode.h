// Practice: Ukrainian words drawn by weight, English answers typed.
#pragma once

#include <array>
#include <cstdint>

#include "words/word_list.h"

// The weight of each word in the practice under way, by word index 1..169
// (entry 0 unused): a lighter word is asked sooner. Every practice starts
// them all at 100; they stay within 0..255, a change beyond either end
// stopping there.
extern std::array<uint8_t, WordCount + 1> WordWeights;

void ResetPracticeState();

void RunPractice();

// The three bars and the last wrong answer, from ScoreCounters; nothing
// while no word has been asked. Leaves TextWindow and CurrentAttribute
// changed.
void DrawPracticeStatistics();
// 51 light-shade cells in yellow on black at the cursor, then a new line;
// CurrentAttribute is kept.
void DrawEmptyBar();

// The weighted draw: a candidate 2..168 at random, or its left or else its
// right neighbour when that one is lighter. Words 1 and 169 are asked only
// through their neighbours.
uint16_t ChooseWeightedWord();
// Adds change to the weight of the word, stopping at 0 and at 255.
void ChangeWordWeight(uint16_t word, int change);
