// Centred text and the program's one error dialog.
#pragma once

#include "screen/counted_string.h"

// Writes the text centred on the cursor's row of TextWindow.
void WriteCentered(const CountedString& text);

// A red framed window with the message and an " Ok " button, dismissed by
// any key or a left click. Fills SavedScreenA itself and repaints from it.
void ShowMessageBox(CountedString message);
