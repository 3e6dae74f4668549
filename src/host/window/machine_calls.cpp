// The program's side of the machine calls (machine_calls.h).
#include "host/window/machine_calls.h"

#include "pc/machine.h"

namespace pc {

// The table is built on the first call and lasts until the program ends. Its entries are matched
// to the struct's fields by position, so both must keep the same order.
const TobixMachineCalls& ProgramMachineCalls() {
  static const TobixMachineCalls calls{
      sizeof(TobixMachineCalls),
      [](Machine& machine, const KeyEvent& event) { machine.PushKey(event); },
      [](Machine& machine, uint16_t x, uint16_t y, uint16_t buttons) { machine.SetMouse(x, y, buttons); },
      [](const Machine& machine) { return machine.CursorVisible(); },
      [](const Machine& machine, int row, int column) { return machine.DisplayedCell(row, column); },
  };
  return calls;
}

}  // namespace pc
