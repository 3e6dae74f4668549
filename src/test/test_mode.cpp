// PLACEHOLDER: to be replaced by the real implementation.
#include "test/test_mode.h"

#include <cstdio>
#include <cstdlib>

void ResetTestState() {}

namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void RunTest() { NotBuiltYet("RunTest"); }
void DrawTestGauge() { NotBuiltYet("DrawTestGauge"); }
