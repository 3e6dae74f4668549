// The one-line editor on which the user types an answer, and from which the
// results so far, the hint, the dictionary and the word list are reached.
#pragma once

#include <cstdint>

#include "screen/counted_string.h"

extern uint8_t CanReturnLastWord;         // Alt+F10 allowed while the test runs
extern const CountedString ReturnMarker;  // the one character 07h

void ResetAnswerLineState();

// The text as typed for Enter, empty for every way of giving up,
// ReturnMarker for an accepted Alt+F10.
CountedString ReadAnswer(const CountedString& initial_text);
void RedrawAnswerField();
