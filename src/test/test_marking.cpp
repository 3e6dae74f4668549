// PLACEHOLDER: to be replaced by the real implementation.
#include "test/test_marking.h"

#include <cstdio>
#include <cstdlib>


namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void ShowTestResults() { NotBuiltYet("ShowTestResults"); }
void ShowShameBanner() { NotBuiltYet("ShowShameBanner"); }
