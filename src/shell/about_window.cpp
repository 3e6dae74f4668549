/*
 * Saves the screen, paints a framed window over it, waits for a key or a click and puts the screen
 * back. Each group of text gets its own random foreground, so two neighbouring groups can come out
 * alike. ShowAbout expects the caller to have hidden the pointer once already, and returns with it
 * shown.
 */
#include "shell/about_window.h"

#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/screen_setup.h"
#include "words/word_list.h"

namespace {

// The title's I and i are Latin letters.
constexpr CountedString kTitle = " Iнформацiя "_cp;
constexpr CountedString kTermsOfUse1 = " Програму можна вільно використовувати й копіювати,"_cp;
constexpr CountedString kTermsOfUse2 = " без плати й без обмежень, для себе та для інших."_cp;
constexpr CountedString kDescription1 = " Програма визначена для всіх вивчающих англійську мову,"_cp;
constexpr CountedString kDescription2 = " бажаючих хутко поповнити свій словниковий запас."_cp;
constexpr CountedString kCredit = " Розробники: команда Tobix"_cp;
constexpr uint8_t kCreditWidth = 55;
constexpr CountedString kYearMark = "(c)2026"_cp;
static_assert(kYearMark.length == 7);

constexpr uint8_t kWindowAttribute = 0x3F;  // white on cyan

// One of the bright colours 8..14 (never white) on the window's cyan.
void PickGroupColour() { SetForeground(static_cast<uint8_t>(8 + RandomBelow(7))); }

}  // namespace

void ShowAbout() {
  HideMouse();
  // The image the main menu restores from is swapped out before SaveScreen stores another; the
  // second swap, at the end, brings it back.
  SwapSavedScreens();
  SaveScreen();
  ResetFullWindow();
  CurrentAttribute = kWindowAttribute;
  OpenFramedWindow(5, 6, 68, 10, kWindowAttribute, 0x08, kTitle);

  PickGroupColour();
  NewLine();
  WriteText(" "_cp);
  WriteText("Tobix"_cp);
  WriteText(" "_cp);
  WriteText(ProgramVersion);
  WriteText("          "_cp);
  WriteText("Freeware version"_cp);
  WriteText("      "_cp);
  WriteText("Словник:"_cp);
  WriteText(" "_cp);
  WriteNumber(WordCount);
  WriteText(" "_cp);
  WriteText("слiв"_cp);  // a Latin i
  NewLine();

  PickGroupColour();
  WriteText(kTermsOfUse1);
  NewLine();
  WriteText(kTermsOfUse2);
  NewLine();
  NewLine();

  PickGroupColour();
  WriteText(kDescription1);
  NewLine();
  WriteText(kDescription2);
  NewLine();
  NewLine();
  NewLine();

  PickGroupColour();
  WriteText(kCredit);
  // The 26 characters of the credit get 29 blanks, so the year starts after column 55. The credit
  // must not grow past 55, because the difference is cast to an unsigned byte.
  WriteSpaces(static_cast<uint8_t>(kCreditWidth - kCredit.length));
  PickGroupColour();
  WriteText(kYearMark);

  // The pointer was hidden twice on the way in: by the menu and above.
  ShowMouse();
  ShowMouse();
  WaitKeyOrClick();
  HideMouse();
  CloseFramedWindow(6, 6, 72, 12);
  RestoreScreen();
  SwapSavedScreens();
  ShowMouse();
}
