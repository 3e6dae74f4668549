// PLACEHOLDER: to be replaced by the real implementation.
#include "words/dictionary_window.h"

#include <cstdio>
#include <cstdlib>


namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void LookUpWords() { NotBuiltYet("LookUpWords"); }
void DrawDictionaryPage() { NotBuiltYet("DrawDictionaryPage"); }
