// PLACEHOLDER: to be replaced by the real implementation.
#include "test/reward_show.h"

#include <cstdio>
#include <cstdlib>


namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void ShowReward() { NotBuiltYet("ShowReward"); }
void SetPaletteEntry(uint8_t, uint8_t, uint8_t, uint8_t) { NotBuiltYet("SetPaletteEntry"); }
