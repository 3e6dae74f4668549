/*
 * The three input methods append to one queue, so keys and mouse changes keep their relative
 * order, and DeliverTo drains it from the front. Button state is remembered twice: as last queued,
 * to drop repeats, and as last delivered, to decide where a delivery stops.
 */
#include "host/web/web_input.h"

#include "host/web/web_keys.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace pc {

bool WebInput::KeyDown(std::string_view key, std::string_view code, unsigned modifiers) {
  WebKeyDown press = MapWebKeyDown(key, code, modifiers);
  // A press can be taken yet carry no key, as plain F2 does: nothing is queued, but the page still
  // hears true.
  if (press.key) queue_.push_back({true, *press.key});
  return press.taken;
}

void WebInput::Text(std::string_view utf8) {
  for (const KeyEvent& key : TypedText(utf8)) queue_.push_back({true, key});
}

void WebInput::Pointer(int frame_x, int frame_y, int frame_width, int frame_height, unsigned buttons) {
  if (frame_width <= 0 || frame_height <= 0) return;
  const Placement whole{0, 0, frame_width, frame_height};
  const MouseUnits units = MouseUnitsAt(whole, frame_width, frame_height, frame_x, frame_y);
  const uint16_t held = static_cast<uint16_t>(buttons & 3);
  if (units.x == last_x_ && units.y == last_y_ && held == last_buttons_) return;
  last_x_ = units.x;
  last_y_ = units.y;
  last_buttons_ = held;
  Item item;
  item.is_key = false;
  item.x = static_cast<uint16_t>(units.x);
  item.y = static_cast<uint16_t>(units.y);
  item.buttons = held;
  queue_.push_back(item);
}

void WebInput::DeliverTo(Machine& machine) {
  while (!queue_.empty()) {
    const Item item = queue_.front();
    queue_.pop_front();
    if (item.is_key) {
      machine.PushKey(item.key);
      continue;
    }
    machine.SetMouse(item.x, item.y, item.buttons);
    // Buttons 1 then 0 queued together need two calls: the first returns after the 1 and leaves
    // the 0 at the front.
    if (item.buttons != delivered_buttons_) {
      delivered_buttons_ = item.buttons;
      return;
    }
  }
}

}  // namespace pc
