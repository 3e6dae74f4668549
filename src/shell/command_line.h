// The program's own options (/cga, /i16, /dic, /?, -?), the word list
// listing and the usage text.
#pragma once

#include "screen/counted_string.h"

// The characters of the text, then CR LF, to standard output one character
// at a time.
void ConsoleWriteLine(const CountedString& text);

// Acts on program arguments 1 and 2; returns only when neither the listing
// nor the usage text was asked for.
void ParseCommandLine();

[[noreturn]] void ListDictionary();

// The eight lines of the usage text.
void WriteUsageText();
