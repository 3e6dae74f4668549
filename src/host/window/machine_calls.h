// What the window module asks of the program's virtual PC, as a table of
// calls the program hands the module when it loads it (tobix_window_bind).
// The module links no machine of its own: the machine it shows and feeds is
// the program's, and the program exports no symbols for it. A call the
// module's code makes that is not in this table does not link (the module
// is linked with every symbol defined).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {
class Machine;
struct KeyEvent;
}  // namespace pc

extern "C" {

struct TobixMachineCalls {
  // sizeof(TobixMachineCalls) as the program was built: a module built
  // with another table is refused.
  std::size_t size;
  void (*push_key)(pc::Machine& machine, const pc::KeyEvent& event);
  void (*set_mouse)(pc::Machine& machine, uint16_t x, uint16_t y, uint16_t buttons);
  bool (*cursor_visible)(const pc::Machine& machine);
  uint16_t (*displayed_cell)(const pc::Machine& machine, int row, int column);
};

}  // extern "C"

namespace pc {

// The program's table (window_loader's side).
const TobixMachineCalls& ProgramMachineCalls();

}  // namespace pc
