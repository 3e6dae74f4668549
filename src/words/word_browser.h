// The word list browser, and the key and mouse loop and help window that the
// dictionary window shares with it.
#pragma once

#include <cstdint>

// The index of the entry on the first row of the page of the list window
// that is open (1..162); each opening starts it at 1.
extern uint16_t TopEntry;

void ResetWordBrowserState();

void BrowseWords();
void DrawBrowsePage();
// Runs until the user leaves; draw_page writes the page for TopEntry.
void ListKeyLoop(void (*draw_page)());
void ShowListHelp();
