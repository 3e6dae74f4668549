// PLACEHOLDER: to be replaced by the real implementation.
#include "practice/practice_mode.h"

#include <cstdio>
#include <cstdlib>

void ResetPracticeState() {}

namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void RunPractice() { NotBuiltYet("RunPractice"); }
