// Input from the page, kept in the order it came until the machine takes it.
//
// The page hands over keys, text and pointer changes as they happen, while
// the program waits or runs; the web host feeds them to the machine at its
// next wait. Delivery stops after each change of the mouse buttons, so that a
// press and its release that came in one wait reach the program as two
// states it can each see. Pure: no page and no browser state.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "pc/keys.h"

namespace pc {

class Machine;

class WebInput {
 public:
  // A keydown; true when the program has the key (the page then prevents
  // the browser's own action).
  bool KeyDown(std::string_view key, std::string_view code, unsigned modifiers);
  // Typed, pasted or on-screen keyboard text (UTF-8).
  void Text(std::string_view utf8);
  // The pointer at a pixel of the frame (frame_width by frame_height, as
  // the renderer draws it) with the buttons held (bit 0 left, bit 1 right).
  void Pointer(int frame_x, int frame_y, int frame_width, int frame_height, unsigned buttons);

  bool Empty() const { return queue_.empty(); }
  // Feeds what is queued to the machine, up to and including the first
  // change of the mouse buttons.
  void DeliverTo(Machine& machine);

 private:
  struct Item {
    bool is_key = true;
    KeyEvent key{};
    uint16_t x = 0, y = 0, buttons = 0;  // driver units
  };
  std::deque<Item> queue_;
  // The pointer as last queued, to drop moves within one position.
  int last_x_ = -1, last_y_ = -1;
  uint16_t last_buttons_ = 0;
  uint16_t delivered_buttons_ = 0;
};

}  // namespace pc
