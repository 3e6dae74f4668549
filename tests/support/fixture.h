// A virtual PC on the headless host, attached as the current machine, with
// every subsystem's globals reset: the starting point of each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "shell/program_machine.h"

struct VirtualPc {
  explicit VirtualPc(pc::MachineConfig config = {}, bool has_mouse = true)
      : host(has_mouse), run(std::make_unique<ProgramMachine>(host, config)), machine(&run->machine()) {
    run->Capture(&standard_output, &standard_error);
  }

  pc::HeadlessHost host;
  std::string standard_output;
  std::string standard_error;
  std::unique_ptr<ProgramMachine> run;
  pc::Machine* machine;
};

// A test whose body runs on a fresh virtual PC.
class OnVirtualPc : public ::testing::Test {
 protected:
  VirtualPc pc_;
  pc::HeadlessHost& host() { return pc_.host; }
  pc::Machine& machine() { return *pc_.machine; }
};

// Fills every cell of the 80x25 text screen with a letter in `attribute` and
// saves the screen in SavedScreenA: the caller's background, on which a
// window that is not taken down cleanly shows. Each (column_step, row_step)
// gives another pattern of letters.
inline void FillBackground(int column_step, int row_step, uint8_t attribute = 0x87) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (column * column_step + row * row_step) % 26));
      TextFramePoke(CellOffset(column, row) + 1, attribute);
    }
  SaveScreen();
}
