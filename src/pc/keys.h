// The key set that hosts speak to the virtual PC.
//
// A host translates whatever its input system gives (terminal bytes, window
// events) into KeyEvents; the keyboard buffer alone turns them into the
// character and scan code pairs that a PC BIOS would store.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

enum class Key : uint8_t {
  Character,  // a code page 1125 character (or a control code) in `character`
  Enter,
  Escape,
  Backspace,
  Tab,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  Center,  // keypad 5 without NumLock
  // clang-format off
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Break,   // Ctrl+Break
  // clang-format on
};

struct KeyEvent {
  Key key = Key::Character;
  uint8_t character = 0;  // for Key::Character
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A BIOS keyboard buffer entry: the character code (0 for an extended key)
// and the scan code.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;

  friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

// The BIOS pair for an event, as the PC keyboard handler of an enhanced
// keyboard stores it, or nothing for combinations that give no code.
std::optional<BiosKey> BiosKeyFor(const KeyEvent& event);

// Convenience constructors.
constexpr KeyEvent Press(Key key, bool shift = false, bool ctrl = false, bool alt = false) {
  return KeyEvent{key, 0, shift, ctrl, alt};
}
constexpr KeyEvent Typed(uint8_t character) { return KeyEvent{Key::Character, character, false, false, false}; }
constexpr KeyEvent AltChar(uint8_t character) { return KeyEvent{Key::Character, character, false, false, true}; }
constexpr KeyEvent CtrlChar(uint8_t character) { return KeyEvent{Key::Character, character, false, true, false}; }

// Text that a host receives as text (a window's text input, a page's typing
// or paste): one typed key per character the code page has. Control
// characters, line ends included, are dropped, so pasted lines type their
// words and leave Enter to the user.
std::vector<KeyEvent> TypedText(std::string_view utf8);

}  // namespace pc
