/*
 * Ties a machine's lifetime to that of the program's globals: the constructor makes the machine
 * current and then resets them, ready for RunProgram.
 */
#include "shell/program_machine.h"

#include "screen/screen_font.h"
#include "shell/main_program.h"

ProgramMachine::ProgramMachine(pc::Host& host, pc::MachineConfig config) {
  if (!config.rom_font) config.rom_font = &ScreenFont;
  machine_ = std::make_unique<pc::Machine>(host, config);
  pc::SetCurrent(machine_.get());
  ResetProgramState();
}

// The machine is still alive in this body, so the output is flushed and the current pointer
// cleared before the member is destroyed.
ProgramMachine::~ProgramMachine() {
  machine_->StandardOutput().Flush();
  machine_->StandardError().Flush();
  pc::SetCurrent(nullptr);
}

void ProgramMachine::Capture(std::string* output, std::string* error) {
  if (output) machine_->StandardOutput().CaptureInto(output);
  if (error) machine_->StandardError().CaptureInto(error);
}

pc::MachineConfig ProgramMachineConfig(int rows) {
  pc::MachineConfig config;
  config.start_rows = static_cast<uint8_t>(rows);
  config.text_mode_rows = static_cast<uint8_t>(rows);
  config.rom_font = &ScreenFont;
  return config;
}
