// The program's entry on the virtual PC: start-up, the session and the way
// out. Ends through EndProgram.
#pragma once

[[noreturn]] void RunProgram();

// Puts every subsystem's globals back to their start values.
void ResetProgramState();
