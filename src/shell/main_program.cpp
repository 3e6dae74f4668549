#include "shell/main_program.h"

#include "practice/answer_line.h"
#include "practice/practice_mode.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/screen_setup.h"
#include "shell/command_line.h"
#include "test/test_mode.h"
#include "words/word_browser.h"

uint16_t MenuChoice = 1;
bool TestRunning = false;
bool ScreenNeedsRebuild = false;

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

  // Until the main menu stands here: a plain screen, one key, the way out.
  ResetFullWindow();
  HideCursor();
  CurrentAttribute = 0x87;
  ClearWindow();
  ReadKeyChar();
  RestoreDosScreen();
  EndProgram(0);
}
