#include "shell/main_program.h"

#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/screen_setup.h"
#include "shell/command_line.h"

void ResetProgramState() {
  ResetConsoleState();
  ResetScreenSetupState();
  ResetMouseState();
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
