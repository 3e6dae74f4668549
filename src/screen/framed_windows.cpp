// PLACEHOLDER: to be replaced by the real implementation.
#include "screen/framed_windows.h"

#include <cstdio>
#include <cstdlib>


namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void OpenFramedWindow(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, CountedString) { NotBuiltYet("OpenFramedWindow"); }
void CloseFramedWindow(uint8_t, uint8_t, uint8_t, uint8_t) { NotBuiltYet("CloseFramedWindow"); }
void DrawDoubleFrame(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) { NotBuiltYet("DrawDoubleFrame"); }
void DrawSingleFrame(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) { NotBuiltYet("DrawSingleFrame"); }
