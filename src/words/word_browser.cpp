// PLACEHOLDER: to be replaced by the real implementation.
#include "words/word_browser.h"

#include <cstdio>
#include <cstdlib>

uint16_t TopEntry = 1;
void ResetWordBrowserState() { TopEntry = 1; }

namespace {
[[noreturn]] void NotBuiltYet(const char* name) {
  std::fprintf(stderr, "tobix: %s is not built yet\n", name);
  std::abort();
}
}  // namespace

void BrowseWords() { NotBuiltYet("BrowseWords"); }
void DrawBrowsePage() { NotBuiltYet("DrawBrowsePage"); }
void ListKeyLoop(void (*)()) { NotBuiltYet("ListKeyLoop"); }
void ShowListHelp() { NotBuiltYet("ShowListHelp"); }
