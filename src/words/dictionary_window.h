// The dictionary window: the word list sorted by its Ukrainian words.
#pragma once

void LookUpWords();
void DrawDictionaryPage();
