// The module's side of the machine calls (machine_calls.h): the members of
// pc::Machine that the window host uses, each passed on to the program's
// own through the table the program binds. Only the module is built with
// this file; the tests' static window host links the machine itself.
#include "host/window/machine_calls.h"
#include "host/window/window_module.h"
#include "pc/machine.h"

namespace {
TobixMachineCalls calls{};
}

extern "C" bool tobix_window_bind(const TobixMachineCalls* program) {
  if (!program || program->size != sizeof(TobixMachineCalls)) return false;
  calls = *program;
  return true;
}

namespace pc {

void Machine::PushKey(const KeyEvent& event) { calls.push_key(*this, event); }

void Machine::SetMouse(uint16_t x, uint16_t y, uint16_t buttons) { calls.set_mouse(*this, x, y, buttons); }

bool Machine::CursorVisible() const { return calls.cursor_visible(*this); }

uint16_t Machine::DisplayedCell(int row, int column) const { return calls.displayed_cell(*this, row, column); }

}  // namespace pc
