// The program's entry on the virtual PC: start-up, the main menu loop and the
// way out. Ends through EndProgram.
#pragma once

#include <cstdint>

extern uint16_t MenuChoice;      // the item the main menu highlights / returned
extern bool TestRunning;         // set only while the test runs
extern bool ScreenNeedsRebuild;  // set when the picture show has lost the screen

[[noreturn]] void RunProgram();

// Puts every subsystem's globals back to their start values.
void ResetProgramState();
