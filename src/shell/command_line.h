// The program's own options (/cga, /i16, /dic, /?, -?), the word list
// listing, the usage text and LowerCase.
#pragma once

#include "screen/counted_string.h"

// A..Z to a..z; every other byte, Cyrillic letters included, unchanged.
CountedString LowerCase(const CountedString& text);

// The characters of the text, then CR LF, to standard output one character
// at a time.
void ConsoleWriteLine(const CountedString& text);

// Acts on program arguments 1 and 2; returns only when neither the listing
// nor the usage text was asked for.
void ParseCommandLine();

[[noreturn]] void ListDictionary();

// The eight lines of the usage text.
void WriteUsageText();
