// Keys of the web host: the browser's keydown events turned into the key
// events of the virtual PC (the text of input and paste events goes through
// pc::TypedText). Pure: no page and no browser state.
//
// A keydown names the key twice: `key`, what the layout makes of it (a key
// name such as "ArrowUp" or "F3", or the character typed), and `code`, the
// physical key ("KeyX", "Digit1"). The split follows the window host's:
// - Special keys (Enter, Esc, Backspace, Tab, the cursor block, keypad 5
//   without NumLock, F1, F3, F10) come from `key`, modifiers and all.
// - Ctrl or Alt with a character key comes from `code`, the key's place on
//   a US keyboard, whatever the layout: Alt with the Ukrainian ч is Alt+X.
// - Everything else that names one character is typed text, converted to
//   code page 1125; characters the code page lacks are dropped.
// Only the keys the program acts on are taken from the browser, and only in
// the combinations it uses (Ctrl+F1, Alt+F10, Ctrl+J, Alt+X ...): zoom,
// the address bar, history (Alt+arrows), find, print, save, the tabs
// (Ctrl+PgUp/PgDn), F5, F6, F11, F12 and the developer tools stay the
// browser's. AltGraph is neither Alt nor Ctrl (some systems report it as
// both), nothing with Meta (the Command key) is taken, and a paste arrives
// as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keys.h"

namespace pc {

// Modifier bits as the page passes them.
inline constexpr unsigned kWebShift = 1;
inline constexpr unsigned kWebCtrl = 2;
inline constexpr unsigned kWebAlt = 4;
inline constexpr unsigned kWebMeta = 8;
inline constexpr unsigned kWebAltGraph = 16;

struct WebKeyDown {
  std::optional<KeyEvent> key;  // for the machine
  bool taken = false;           // the program has the key: the browser's default action is prevented

  friend bool operator==(const WebKeyDown&, const WebKeyDown&) = default;
};

WebKeyDown MapWebKeyDown(std::string_view key, std::string_view code, unsigned modifiers);

// Modifier bits run from 0 to kWebModifierCombinations - 1.
inline constexpr unsigned kWebModifierCombinations = 32;

// The page's copy of which keys are taken, for keys that come before the
// program runs: a JavaScript module exporting NAMED (by `key`), PLACES (by
// `code`, for keys with Ctrl or Alt) and TYPED (any other key naming one
// character), each a mask whose bit m says whether the key is taken with
// the modifiers m. Made from MapWebKeyDown itself, so the two cannot differ.
std::string WebKeyTableModule();

}  // namespace pc
