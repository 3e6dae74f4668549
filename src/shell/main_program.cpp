/*
 * Runs the main menu as a small state machine over a screen built in layers: caption background,
 * title window, menu window. RunProgram picks the stage to restart from according to how much of
 * the screen the last choice destroyed, and the stages after it follow by fallthrough. MenuChoice
 * carries the highlighted item from one round to the next. ScreenNeedsRebuild, read after the
 * test, asks for the background as well. The loop has no exit of its own; LeaveProgram ends the
 * run.
 */
#include "shell/main_program.h"

#include <array>

#include "practice/answer_line.h"
#include "practice/practice_mode.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/menu_selector.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/about_window.h"
#include "shell/command_line.h"
#include "exam/exam_mode.h"
#include "words/word_browser.h"

uint16_t MenuChoice = 1;
bool TestRunning = false;
bool ScreenNeedsRebuild = false;

namespace {

constexpr CountedString kBackgroundCaption = " - Vermalindoquastery"_cp;
constexpr int kCaptionRepeats = 214;  // 4494 characters: every visible cell and 14 in the hidden row

constexpr CountedString kTitleLine1 = "       Навчання англійському,"_cp;
constexpr CountedString kTitleLine2 = "  поповнення словникового запасу."_cp;

constexpr CountedString kMenuTitle = " Головне меню "_cp;
constexpr std::array<CountedString, 5> kMenuItems = {
    "                Знайомство зі словником, навчання."_cp,
    "        Практика, перевірка знань, клавіатурний тренінг."_cp,
    "      Контрольна робота з простановкою оцінок та сюрпризом."_cp,
    "            Інформація про програму та авторські права."_cp,
    "                        Вихід із програми."_cp,
};

constexpr uint8_t kBackgroundAttribute = 0x87;  // light grey on dark grey
constexpr uint8_t kTitleAttribute = 0x4E;       // yellow on red
constexpr uint8_t kMenuAttribute = 0x1F;        // white on blue
constexpr uint8_t kShadowAttribute = 0x08;

enum class Stage { BuildScreen, TitleWindow, MenuWindow, Choose };

void BuildScreen() {
  LoadScreenFont();
  ScreenNeedsRebuild = false;
  ResetFullWindow();
  HideCursor();
  CurrentAttribute = kBackgroundAttribute;
  ClearWindow();
  // One row more than the screen: the caption scrolls through every visible
  // row, and its last characters land in the hidden row.
  TextWindow.bottom = static_cast<uint8_t>(TextWindow.bottom + 1);
  // In 80 columns the 4494 characters fill 56 rows and put 14 characters on a 57th. With 25
  // visible rows the window has 26, so the first 31 rows scroll away and the 14 characters stay
  // out of sight.
  for (int i = 0; i < kCaptionRepeats; ++i) WriteText(kBackgroundCaption);
  // Saved before a window is opened, so that closing the menu or the title can bring the bare
  // caption back.
  SaveScreen();
  MenuChoice = 1;
  TestRunning = false;
}

void OpenTitleWindow() {
  // Reseeded whenever the title window is built: at the start and after practice or the test, but
  // not after the word list or the about window.
  SeedRandom();
  CurrentAttribute = kTitleAttribute;
  HideCursor();
  OpenFramedWindow(37, 2, 34, 2, kTitleAttribute, kShadowAttribute, {});
  WriteText(kTitleLine1);
  NewLine();
  WriteText(kTitleLine2);
}

void OpenMainMenuWindow() {
  ResetFullWindow();
  CurrentAttribute = kMenuAttribute;
  OpenFramedWindow(5, 10, 63, 10, kMenuAttribute, kShadowAttribute, kMenuTitle);
  NewLine();
  for (size_t i = 0; i < kMenuItems.size(); ++i) {
    WriteText(kMenuItems[i]);
    // The last item stands on the window's tenth and last row, so no line break may follow it.
    if (i + 1 < kMenuItems.size()) {
      NewLine();
      NewLine();
    }
  }
}

// Takes the layers off in the reverse order of their opening, menu before title, with pauses so
// that each step can be seen.
[[noreturn]] void LeaveProgram() {
  CloseFramedWindow(5, 10, 72, 12);
  RestoreLowerHalf();
  DelayMs(400);
  CloseFramedWindow(37, 2, 42, 4);
  RestoreScreen();
  DelayMs(500);
  RestoreDosScreen();
  EndProgram(0);
}

}  // namespace

// These globals outlive a run, so a new machine in the same process needs them reset. A subsystem
// that gains global state has to be added here.
void ResetProgramState() {
  ResetConsoleState();
  ResetScreenSetupState();
  ResetMouseState();
  ResetWordBrowserState();
  ResetScoreCounters();
  ResetAnswerLineState();
  ResetPracticeState();
  ResetTestState();
  MenuChoice = 1;
  TestRunning = false;
  ScreenNeedsRebuild = false;
}

void RunProgram() {
  StartConsole();
  InitScreen();
  if (ArgumentCount() > 0) ParseCommandLine();

  Stage stage = Stage::BuildScreen;
  for (;;) {
    switch (stage) {
      case Stage::BuildScreen: BuildScreen(); [[fallthrough]];
      case Stage::TitleWindow: OpenTitleWindow(); [[fallthrough]];
      case Stage::MenuWindow: OpenMainMenuWindow(); [[fallthrough]];
      case Stage::Choose: break;
    }

    ShowMouse();
    ResetFullWindow();
    // The 5 and the 2 repeat the number of items in kMenuItems and their spacing in rows; change
    // them together with OpenMainMenuWindow.
    MenuChoice = RunMenu(static_cast<uint8_t>(MenuChoice), 8, 13, 64, 5, 2, 0x1F);
    HideMouse();
    // Every help request and right click shows the about window.
    if (MenuChoice > 99 && MenuChoice < 255) MenuChoice = 4;

    // 255 was left out of the range above, so it reaches the default branch and leaves the
    // program, as item 5 does.
    switch (MenuChoice) {
      case 4:
        ShowAbout();
        stage = Stage::Choose;
        break;
      case 1:
        CloseFramedWindow(5, 10, 72, 12);
        RestoreLowerHalf();
        BrowseWords();
        stage = Stage::MenuWindow;
        break;
      case 2:
        RunPractice();
        stage = Stage::TitleWindow;
        break;
      case 3:
        TestRunning = true;
        RunTest();
        TestRunning = false;
        stage = ScreenNeedsRebuild ? Stage::BuildScreen : Stage::TitleWindow;
        break;
      default: LeaveProgram();
    }
  }
}
