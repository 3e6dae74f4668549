#include "screen/menu_selector.h"

#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/reading_position.h"

namespace {

// Key codes as ReadKeyChar gives them; the scan codes follow a 0.
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kExtendedKey = 0;

constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanCtrlF1 = 0x5E;
constexpr uint8_t kScanAltX = 0x2D;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageDown = 0x51;

// Results besides the item numbers.
constexpr uint8_t kHelpBase = 100;
constexpr uint8_t kCancelled = 255;

// The menu's geometry and its one piece of state, the row of the current item.
struct Menu {
  uint8_t bar_column;
  uint8_t first_row;
  uint8_t bar_width;
  uint8_t step;
  uint8_t last_row;
  uint16_t delta;
  uint8_t current_row;
  uint8_t item_count;

  // The number of the current item. A step of 0 puts every item on the
  // first row, so the current one is item 1.
  uint8_t Item() const {
    if (step == 0) return 1;
    return static_cast<uint8_t>(static_cast<uint8_t>(current_row - first_row) / step + 1);
  }
  // The reader rests on the bar, which also tells the item's place.
  void Highlight() const {
    ShiftAttributes(bar_column, current_row, bar_width, delta);
    SetReadingPosition(bar_column, current_row, bar_width, Item(), item_count);
  }
  void Unhighlight() const { ShiftAttributes(bar_column, current_row, bar_width, static_cast<uint16_t>(-delta)); }
  void MoveBarTo(uint8_t row) {
    Unhighlight();
    current_row = row;
    Highlight();
  }
  // The row of the item at or above a row inside the menu.
  uint8_t ItemRowAt(uint8_t row) const {
    if (step == 0) return first_row;
    return static_cast<uint8_t>(first_row + step * ((row - first_row) / step));
  }
};

}  // namespace

void ShiftAttributes(uint8_t column, uint8_t row, uint8_t count, uint16_t delta) {
  const uint8_t amount = static_cast<uint8_t>(delta);
  for (int i = 0; i < count; ++i) {
    const uint16_t attribute = static_cast<uint16_t>(CellOffset(static_cast<uint8_t>(column + i), row) + 1);
    TextFramePoke(attribute, static_cast<uint8_t>(TextFramePeek(attribute) + amount));
  }
}

namespace {

uint8_t ChooseFromMenu(uint8_t initial_item, uint8_t bar_column, uint8_t first_row, uint8_t bar_width,
                       uint8_t item_count, uint8_t step, uint16_t delta) {
  Menu menu{bar_column,
            first_row,
            bar_width,
            step,
            static_cast<uint8_t>(first_row + step * (item_count - 1)),
            delta,
            static_cast<uint8_t>(first_row + step * (initial_item - 1)),
            item_count};

  FlushKeyboard();
  HideMouse();
  menu.Highlight();
  ShowMouse();

  for (;;) {
    PollMouse();
    if (MouseRightDown != 0) {
      SetQuestionPointer();
      while (MouseRightDown != 0) PollMouse();
      HideMouse();
      menu.Unhighlight();
      ShowMouse();
      return static_cast<uint8_t>(kHelpBase + menu.Item());
    }
    if (MouseLeftDown != 0) {
      SetCheckPointer();
      while (MouseLeftDown != 0) PollMouse();
      SetNormalPointer();
      // Where the button came up decides, as 1-based screen positions.
      const int column = MouseColumn + 1;
      const uint8_t row = static_cast<uint8_t>(MouseRow + 1);
      const bool on_bar_columns = column >= bar_column && column <= bar_column + bar_width - 1;
      const bool on_item_rows = row >= first_row && row <= menu.last_row;
      if (on_bar_columns && on_item_rows) {
        HideMouse();
        if (row == menu.current_row) {
          menu.Unhighlight();
          ShowMouse();
          return menu.Item();
        }
        // A row between two items belongs to the item above it; a second
        // click on the same row chooses it.
        menu.MoveBarTo(menu.ItemRowAt(row));
        ShowMouse();
      }
    }
    if (!KeyWaiting()) continue;

    const uint8_t character = ReadKeyChar();
    if (character == kEnter) {
      HideMouse();
      menu.Unhighlight();
      ShowMouse();
      return menu.Item();
    }
    if (character == kEscape) {
      menu.Unhighlight();
      return kCancelled;
    }
    if (character != kExtendedKey) continue;

    const uint8_t scan = ReadKeyChar();
    HideMouse();
    switch (scan) {
      case kScanUp:
        if (menu.current_row > first_row) menu.MoveBarTo(static_cast<uint8_t>(menu.current_row - step));
        break;
      case kScanDown:
        if (menu.current_row < menu.last_row) menu.MoveBarTo(static_cast<uint8_t>(menu.current_row + step));
        break;
      case kScanLeft:
      case kScanPageUp:
      case kScanHome:
        if (menu.current_row > first_row) menu.MoveBarTo(first_row);
        break;
      case kScanRight:
      case kScanPageDown:
      case kScanEnd:
        if (menu.current_row < menu.last_row) menu.MoveBarTo(menu.last_row);
        break;
      case kScanF1:
        menu.Unhighlight();
        ShowMouse();
        return static_cast<uint8_t>(kHelpBase + menu.Item());
      case kScanCtrlF1:
        // Returns with the pointer hidden: one hide more than the other ways out.
        menu.Unhighlight();
        return static_cast<uint8_t>(kHelpBase + menu.Item());
      case kScanAltX:
        ShowMouse();
        menu.Unhighlight();
        return kCancelled;
      default: break;
    }
    ShowMouse();
  }
}

}  // namespace

uint8_t RunMenu(uint8_t initial_item, uint8_t bar_column, uint8_t first_row, uint8_t bar_width, uint8_t item_count,
                uint8_t step, uint16_t delta) {
  const uint8_t choice = ChooseFromMenu(initial_item, bar_column, first_row, bar_width, item_count, step, delta);
  ClearReadingPosition();  // the bar is gone
  return choice;
}
