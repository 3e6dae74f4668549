#include "words/dictionary_window.h"

#include <array>
#include <utility>

#include "screen/console.h"
#include "screen/counted_string.h"
#include "screen/input_helpers.h"
#include "words/word_browser.h"
#include "words/word_list.h"

namespace {

// WordList sorted by the Ukrainian words, entries 1..169 (0 unused). Built
// afresh at every opening; nothing in it outlives the window.
std::array<WordPair, WordCount + 1> SortedPairs{};

constexpr CountedString kSeparator = "  -  "_cp;

void CopyWordList() {
  for (uint16_t k = 1; k <= WordCount; ++k) SortedPairs[k] = WordList[k];
}

// An exchange sort by the plain byte order of code page 1125, so і and ї
// (F7h, F9h) come after я (EFh) and the apostrophe before every letter.
// The Ukrainian words are all different, so the order is fully determined.
void SortByUkrainian() {
  for (uint16_t i = 1; i <= WordCount - 1; ++i)
    for (uint16_t j = WordCount; j >= i + 1; --j)
      if (SortedPairs[i].Ukrainian > SortedPairs[j].Ukrainian) std::swap(SortedPairs[i], SortedPairs[j]);
}

void WriteDictionaryRow(uint16_t entry) {
  WriteText(SortedPairs[entry].Ukrainian, 15);  // right-aligned in columns 9..23
  WriteText(kSeparator);
  WriteText(SortedPairs[entry].English);
}

const CountedString& DictionaryEnglish(uint16_t entry) { return SortedPairs[entry].English; }

}  // namespace

void LookUpWords() {
  CopyWordList();
  OpenListWindow();
  ShowMouse();
  // The window is already up while the sort runs; the first page follows.
  SortByUkrainian();
  TopEntry = 1;
  DrawDictionaryPage();
  ListKeyLoop(DrawDictionaryPage, DictionaryEnglish);
  CloseListWindow();
}

void DrawDictionaryPage() { WriteListPage(WriteDictionaryRow); }
