// The built-in vocabulary: 169 English words and short phrases with one
// Ukrainian translation each, addressed by index 1..169. Constant data.
#pragma once

#include <array>
#include <cstdint>

#include "screen/counted_string.h"

inline constexpr uint16_t WordCount = 169;

struct WordPair {
  CountedString English;    // capacity 11: a..z, blank, hyphen
  CountedString Ukrainian;  // capacity 13, code page 1125
};

// Entry i for 1 <= i <= WordCount; entry 0 is empty and unused.
extern const std::array<WordPair, WordCount + 1> WordList;

extern const CountedString ProgramVersion;  // "1.09g"
