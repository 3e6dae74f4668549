#include "host/window/window_keys.h"

#include <array>

#include "pc/cp1125.h"

namespace pc {
namespace {

struct SpecialKey {
  SDL_Keycode sdl;
  Key key;
};

// clang-format off
constexpr std::array<SpecialKey, 27> kSpecialKeys = {{
  {SDLK_RETURN, Key::Enter},     {SDLK_KP_ENTER, Key::Enter},   {SDLK_ESCAPE, Key::Escape},
  {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab},       {SDLK_INSERT, Key::Insert},
  {SDLK_DELETE, Key::Delete},    {SDLK_HOME, Key::Home},        {SDLK_END, Key::End},
  {SDLK_PAGEUP, Key::PageUp},    {SDLK_PAGEDOWN, Key::PageDown},
  {SDLK_UP, Key::Up},            {SDLK_DOWN, Key::Down},        {SDLK_LEFT, Key::Left},
  {SDLK_RIGHT, Key::Right},
  {SDLK_F1, Key::F1},   {SDLK_F2, Key::F2},   {SDLK_F3, Key::F3},   {SDLK_F4, Key::F4},
  {SDLK_F5, Key::F5},   {SDLK_F6, Key::F6},   {SDLK_F7, Key::F7},   {SDLK_F8, Key::F8},
  {SDLK_F9, Key::F9},   {SDLK_F10, Key::F10}, {SDLK_F11, Key::F11}, {SDLK_F12, Key::F12},
}};

// The keypad's second meanings, taken when NumLock is off.
constexpr std::array<SpecialKey, 11> kKeypadKeys = {{
  {SDLK_KP_7, Key::Home}, {SDLK_KP_8, Key::Up},     {SDLK_KP_9, Key::PageUp},
  {SDLK_KP_4, Key::Left}, {SDLK_KP_5, Key::Center}, {SDLK_KP_6, Key::Right},
  {SDLK_KP_1, Key::End},  {SDLK_KP_2, Key::Down},   {SDLK_KP_3, Key::PageDown},
  {SDLK_KP_0, Key::Insert}, {SDLK_KP_PERIOD, Key::Delete},
}};
// clang-format on

// The character a key types on a US keyboard, by its place: what Ctrl and
// Alt combinations are named by on a PC.
std::optional<uint8_t> CharacterOfPlace(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<uint8_t>('a' + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_0: return uint8_t{'0'};
    case SDL_SCANCODE_MINUS: return uint8_t{'-'};
    case SDL_SCANCODE_EQUALS: return uint8_t{'='};
    case SDL_SCANCODE_LEFTBRACKET: return uint8_t{'['};
    case SDL_SCANCODE_RIGHTBRACKET: return uint8_t{']'};
    case SDL_SCANCODE_BACKSLASH: return uint8_t{'\\'};
    case SDL_SCANCODE_SEMICOLON: return uint8_t{';'};
    case SDL_SCANCODE_APOSTROPHE: return uint8_t{'\''};
    case SDL_SCANCODE_GRAVE: return uint8_t{'`'};
    case SDL_SCANCODE_COMMA: return uint8_t{','};
    case SDL_SCANCODE_PERIOD: return uint8_t{'.'};
    case SDL_SCANCODE_SLASH: return uint8_t{'/'};
    case SDL_SCANCODE_SPACE: return uint8_t{' '};
    default: return std::nullopt;
  }
}

std::optional<Key> Lookup(const auto& table, SDL_Keycode sdl) {
  for (const SpecialKey& k : table)
    if (k.sdl == sdl) return k.key;
  return std::nullopt;
}

bool IsKeypadCharacter(SDL_Keycode key) { return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD; }

}  // namespace

WindowKeyDown MapKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
  const bool shift = modifiers & KMOD_SHIFT;
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool mode = modifiers & KMOD_MODE;  // AltGr
  const bool any_alt = (modifiers & KMOD_ALT) && !mode;
  // With a character key only the left Alt counts: the right one is AltGr
  // on the layouts that type characters with it.
  const bool left_alt = (modifiers & KMOD_LALT) && !mode;

  if (key == SDLK_PRINTSCREEN) return {std::nullopt, WindowCommand::Screenshot, true};
  if (key == SDLK_F11 && !shift && !ctrl && !any_alt) return {std::nullopt, WindowCommand::ToggleFullscreen, true};
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && any_alt && !ctrl)
    return {std::nullopt, WindowCommand::ToggleFullscreen, true};
  if (key == SDLK_PAUSE && ctrl) return {Press(Key::Break), WindowCommand::None, true};

  if (std::optional<Key> special = Lookup(kSpecialKeys, key))
    return {Press(*special, shift, ctrl, any_alt), WindowCommand::None, true};

  if (IsKeypadCharacter(key)) {
    if (!(modifiers & KMOD_NUM)) {
      std::optional<Key> second = Lookup(kKeypadKeys, key);
      return {Press(*second, shift, ctrl, any_alt), WindowCommand::None, true};
    }
    // NumLock on: the digit arrives as text, unless Ctrl or Alt is held,
    // which give no code with keypad digits.
    return {std::nullopt, WindowCommand::None, ctrl || left_alt};
  }

  if (ctrl || left_alt) {
    std::optional<uint8_t> character = CharacterOfPlace(scancode);
    if (!character) return {};
    return {KeyEvent{Key::Character, *character, shift, ctrl, left_alt}, WindowCommand::None, true};
  }
  return {};
}

}  // namespace pc
