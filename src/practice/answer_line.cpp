// PLACEHOLDER: to be replaced by the real implementation.
#include "practice/answer_line.h"

#include <cstdio>
#include <cstdlib>

uint8_t CanReturnLastWord = 0;
const CountedString ReturnMarker = CountedString::FromBytes("\x07");
void ResetAnswerLineState() { CanReturnLastWord = 0; }

namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

CountedString ReadAnswer(const CountedString&) { NotBuiltYet("ReadAnswer"); }
void RedrawAnswerField() { NotBuiltYet("RedrawAnswerField"); }
