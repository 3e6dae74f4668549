// A virtual PC on the headless host, attached as the current machine, with
// every subsystem's globals reset: the starting point of each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "screen/screen_font.h"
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
