// PLACEHOLDER: to be replaced by the real implementation.
#include "screen/menu_selector.h"

#include <cstdio>
#include <cstdlib>


namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void ShiftAttributes(uint8_t, uint8_t, uint8_t, uint16_t) { NotBuiltYet("ShiftAttributes"); }
uint8_t RunMenu(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint16_t) { NotBuiltYet("RunMenu"); }
