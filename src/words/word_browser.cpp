#include "words/word_browser.h"

#include <string>

#include "screen/console.h"
#include "screen/counted_string.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/reading_position.h"
#include "screen/screen_setup.h"
#include "words/word_list.h"

uint16_t TopEntry = 1;
void ResetWordBrowserState() { TopEntry = 1; }

namespace {

// The list window: bright white on green, its page on rows 13..20 of the
// TextWindow columns 9..42, rows 12..21 that OpenFramedWindow leaves.
constexpr uint8_t kListAttribute = 0x2F;
constexpr uint8_t kShadowAttribute = 0x08;
constexpr TextWindowRect kListInside{9, 12, 42, 21};
// The letter after "Ц" is the Latin i (69h), not the Cyrillic і.
constexpr CountedString kListTitle = " Цi слова треба запам'ятати: "_cp;

constexpr uint16_t kPageRows = 8;
// One page step keeps the last row of a page as the first row of the next.
constexpr uint16_t kPageStep = kPageRows - 1;
constexpr uint16_t kLastTopEntry = WordCount - kPageStep;
static_assert(kLastTopEntry == 162, "the last page shows entries 162..169");

// The codes the loop acts on. They are compared as they come, so the plain
// character with the same code acts alike (shown on the right).
constexpr uint8_t kCodeLineUp = 0x48;        // Up arrow          "H"
constexpr uint8_t kCodeLineDown = 0x50;      // Down arrow        "P"
constexpr uint8_t kCodeHome = 0x47;          // Home              "G"
constexpr uint8_t kCodeCtrlPageUp = 0x84;    // Ctrl+PgUp         "Д"
constexpr uint8_t kCodeEnd = 0x4F;           // End               "O"
constexpr uint8_t kCodeCtrlPageDown = 0x76;  // Ctrl+PgDn         "v"
constexpr uint8_t kCodePageUp = 0x49;        // PgUp              "I"
constexpr uint8_t kCodePageDown = 0x51;      // PgDn              "Q"
constexpr uint8_t kCodeHelp = 0x3B;          // F1, right button  ";"
constexpr uint8_t kCodeEscape = 0x1B;        // Esc
constexpr uint8_t kCodeAltX = 0x2D;          // Alt+X             "-"
constexpr uint8_t kCodeEnter = 0x0D;         // Enter
// Not a key of the list's own: it says the page's English words where the
// platform has a voice (and does nothing where it has none).
constexpr uint8_t kCodeSay = 0x20;           // Space             Alt+D

// A left click acts by the 0-based row where the button is released:
// screen rows 1..9 leave, rows 10..16 step up, rows 17 and below step down.
constexpr uint8_t kLastLeaveMouseRow = 8;
constexpr uint8_t kLastLineUpMouseRow = 15;

uint8_t CodeForLeftRelease(uint8_t mouse_row) {
  uint8_t code = kCodeEscape;
  if (mouse_row > kLastLeaveMouseRow) code = kCodeLineUp;
  if (mouse_row > kLastLineUpMouseRow) code = kCodeLineDown;
  return code;
}

// The help window over the list: cyan, black text.
constexpr uint8_t kHelpAttribute = 0x3F;
constexpr uint8_t kHelpTextColor = 0;  // black on cyan
constexpr CountedString kHelpTitle = " Справка "_cp;
// Rows 1..8 of the help's TextWindow; an empty row is left blank.
constexpr CountedString kHelpRows[] = {
    ""_cp,
    " Для управління використовуйте клавіші:"_cp,
    ""_cp,
    " PgUp, PgDown  - сторінка вверх/вниз"_cp,
    " стрілка вверх - крок до початку списка"_cp,
    " стрілка вниз  - крок до кінця списка"_cp,
    " Enter, Esc    - повернення в головне меню"_cp,
    " Home, End     - в початок/в кінець"_cp,
};

constexpr CountedString kSeparator = "  -  "_cp;

const CountedString& BrowseEnglish(uint16_t entry) { return WordList[entry].English; }

// The page's English words, top to bottom, in one breath with pauses.
void SayPage(const CountedString& (*english_of)(uint16_t entry)) {
  std::string text;
  for (uint16_t row = 0; row < kPageRows; ++row) {
    if (row > 0) text += ", ";
    text += english_of(static_cast<uint16_t>(TopEntry + row)).Bytes();
  }
  SayEnglish(text);
}

void WriteBrowseRow(uint16_t entry) {
  WriteText(WordList[entry].English, 14);  // right-aligned in columns 9..22
  WriteText(kSeparator);
  WriteText(WordList[entry].Ukrainian);
}

}  // namespace

void OpenListWindow() {
  ResetFullWindow();
  CurrentAttribute = kListAttribute;
  OpenFramedWindow(5, 10, 36, 10, kListAttribute, kShadowAttribute, kListTitle);
}

void CloseListWindow() {
  ClearReadingPosition();
  CloseFramedWindow(5, 10, 43, 12);
  // The closing animation leaves its last small frame on rows 16..18.
  RestoreLowerHalf();
}

void WriteListPage(void (*write_row)(uint16_t entry)) {
  // Set anew at every page: the help window changes both in between.
  TextWindow = kListInside;
  CurrentAttribute = kListAttribute;
  HideMouse();
  MoveCursor(1, 2);
  for (uint16_t row = 0; row < kPageRows; ++row) {
    write_row(static_cast<uint16_t>(TopEntry + row));
    ClearToLineEnd();
    NewLine();  // the last one lands on row 21, so nothing scrolls
  }
  // A listener's place: the page's first row, and which page of the list.
  constexpr int kPages = (kLastTopEntry - 1) / kPageStep + 1;
  SetReadingPage(9, 13, 34, (TopEntry - 1) / kPageStep + 1, kPages);
  ShowMouse();
}

void BrowseWords() {
  OpenListWindow();
  TopEntry = 1;
  ShowMouse();
  DrawBrowsePage();
  ListKeyLoop(DrawBrowsePage, BrowseEnglish);
  CloseListWindow();
}

void DrawBrowsePage() { WriteListPage(WriteBrowseRow); }

void ListKeyLoop(void (*draw_page)(), const CountedString& (*english_of)(uint16_t entry)) {
  for (;;) {
    // The mouse is polled only in passes without a key; the button tests
    // below then see the state of the latest poll.
    uint8_t code = 0;
    if (KeyWaiting()) {
      code = ReadKeyChar();
    } else {
      PollMouse();
    }
    if (MouseLeftDown != 0) {
      SetCheckPointer();
      while (MouseLeftDown != 0) PollMouse();
      SetNormalPointer();
      code = CodeForLeftRelease(MouseRow);
    }
    if (MouseRightDown != 0) {
      SetQuestionPointer();
      while (MouseRightDown != 0) PollMouse();
      SetNormalPointer();
      code = kCodeHelp;
    }

    switch (code) {
      case kCodeLineUp:
        if (TopEntry > 1) {
          --TopEntry;
          draw_page();
        }
        break;
      case kCodeLineDown:
        if (TopEntry + kPageStep < WordCount) {
          ++TopEntry;
          draw_page();
        }
        break;
      // The jumps and page steps redraw even when TopEntry stays.
      case kCodeHome:
      case kCodeCtrlPageUp:
        TopEntry = 1;
        draw_page();
        break;
      case kCodeEnd:
      case kCodeCtrlPageDown:
        TopEntry = kLastTopEntry;
        draw_page();
        break;
      case kCodePageUp:
        TopEntry = TopEntry <= kPageStep ? 1 : static_cast<uint16_t>(TopEntry - kPageStep);
        draw_page();
        break;
      case kCodePageDown:
        TopEntry = TopEntry >= kLastTopEntry - kPageStep ? kLastTopEntry : static_cast<uint16_t>(TopEntry + kPageStep);
        draw_page();
        break;
      case kCodeHelp:
        ShowListHelp();  // it puts the page back as it was; no redraw
        break;
      case kCodeSay:
        SayPage(english_of);
        break;
      case kCodeEscape:
      case kCodeAltX:
      case kCodeEnter:
        return;
      default:  // the 0 before an extended key's scan code, and the rest
        break;
    }
  }
}

void ShowListHelp() {
  // Nested over the list: the list's own SavedScreenA is parked in
  // SavedScreenB while the help's background (the list page) takes its place.
  HideMouse();
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = kHelpAttribute;
  OpenFramedWindow(15, 6, 45, 8, kHelpAttribute, kShadowAttribute, kHelpTitle);  // inside: columns 18..63, rows 8..15
  SetForeground(kHelpTextColor);
  constexpr size_t kRowCount = sizeof kHelpRows / sizeof kHelpRows[0];
  for (size_t row = 0; row < kRowCount; ++row) {
    WriteText(kHelpRows[row]);
    if (row + 1 < kRowCount) NewLine();
  }
  // The reader leaves the list's page for the help, and comes back to it.
  const pc::ReadingPosition list_place = pc::Current().Reading();
  ClearReadingPosition();
  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();  // the key or click that closes the help does nothing else
  HideMouse();
  CloseFramedWindow(15, 6, 54, 10);
  RestoreScreen();
  SwapSavedScreens();
  SetReadingPage(static_cast<uint8_t>(list_place.column + 1), static_cast<uint8_t>(list_place.row + 1),
                 static_cast<uint8_t>(list_place.width), list_place.item, list_place.items);
  ShowMouse();
}
