// The virtual PC set up for a run of the program, on any host: the program's
// screen font as the adapter's ROM font, the text mode's rows, attached as
// the current machine, with every subsystem's globals reset. Leaving it
// flushes the standard streams and detaches the machine.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"
#include "pc/machine.h"

class ProgramMachine {
 public:
  explicit ProgramMachine(pc::Host& host, pc::MachineConfig config = {});
  ~ProgramMachine();
  ProgramMachine(const ProgramMachine&) = delete;
  ProgramMachine& operator=(const ProgramMachine&) = delete;

  // What the program writes to standard output and error goes into these
  // (either may be null: left to the process's streams).
  void Capture(std::string* output, std::string* error);

  pc::Machine& machine() { return *machine_; }
  pc::Machine* operator->() { return machine_.get(); }

 private:
  std::unique_ptr<pc::Machine> machine_;
};

// A machine's settings for a start in 80x25 or 80x50.
pc::MachineConfig ProgramMachineConfig(int rows);
