// Keys of the window host: SDL key and text events turned into the key
// events of the virtual PC. Pure: no window and no SDL state of its own.
//
// SDL reports a key press twice for a printable key: a key event (with the
// physical key, the layout's key code and the modifiers) and, when it makes
// text, a text input event. The split used here:
// - Special keys (Enter, Esc, Backspace, Tab, the cursor block, the function
//   keys, the keypad without NumLock) come from key events, modifiers and
//   all, so Ctrl+Enter, Shift+F3, Alt+F10 and Ctrl+PgDn keep their own codes.
// - Ctrl or Alt with a character key comes from the key event too, by the
//   key's place on the keyboard (its scan code), whatever the layout: Alt
//   with the Ukrainian ч is Alt+X, as on a PC. The text that SDL may also
//   report for such a press is then not typed (consumes_text).
// - Everything else is typed text: UTF-8 converted to code page 1125, so
//   the Ukrainian layout types Cyrillic; characters the code page lacks are
//   dropped.
// AltGr (SDL's MODE modifier) is not Alt: it is how some layouts type
// characters, which then arrive as text.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keys.h"

namespace pc {

// What the window itself does with a key rather than the program.
enum class WindowCommand : uint8_t {
  None,
  ToggleFullscreen,  // F11, Alt+Enter
  Screenshot,        // Print Screen (the PC's own does not reach the program either)
};

struct WindowKeyDown {
  std::optional<KeyEvent> key;  // for the machine
  WindowCommand command = WindowCommand::None;
  bool consumes_text = false;  // drop the text input this press also makes

  friend bool operator==(const WindowKeyDown&, const WindowKeyDown&) = default;
};

// A key press (or its repeat) as SDL reports it: the layout's key code, the
// physical key and the modifier state (SDL_Keymod bits).
WindowKeyDown MapKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

}  // namespace pc
