// The word list browser, and the key and mouse loop and help window that the
// dictionary window shares with it.
#pragma once

#include <cstdint>

#include "screen/counted_string.h"

// The index of the entry on the first row of the page of the list window
// that is open (1..162); each opening starts it at 1.
extern uint16_t TopEntry;

void ResetWordBrowserState();

void BrowseWords();
void DrawBrowsePage();
// Runs until the user leaves; draw_page writes the page for TopEntry, and
// english_of gives the English word of an entry (for the page said aloud).
void ListKeyLoop(void (*draw_page)(), const CountedString& (*english_of)(uint16_t entry));
void ShowListHelp();

// --- The green list window that the browser and the dictionary share.
// Opens it over the screen that SavedScreenA holds; TextWindow becomes
// columns 9..42, rows 12..21.
void OpenListWindow();
// Takes it down again, repainting from SavedScreenA.
void CloseListWindow();
// Writes the 8 rows of the page for TopEntry on screen rows 13..20, each as
// write_row(entry) with the rest of the row blanked, with the pointer hidden.
void WriteListPage(void (*write_row)(uint16_t entry));
