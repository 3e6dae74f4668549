// The window host's key mapping; built with the window host only.
#if TOBIX_HAVE_WINDOW

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc/keys.h"
#include "host/window/window_keys.h"

namespace {

using pc::BiosKey;
using pc::Key;
using pc::KeyEvent;
using pc::WindowCommand;

// No modifier bits at all, NumLock's included, so keypad 1 pressed with this gives End instead of
// a digit.
constexpr uint16_t kNone = KMOD_NONE;

// Puts one press at a time through MapKeyDown and compares the whole answer. A press ends one of
// three ways in the table: a key for the machine, a command for the window, or neither, in which
// case any character is left to text input. Rows with a key or a command also consume the text.
TEST(WindowKeys, KeyPressesGiveTheirKeysAndBiosCodes) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    // The key's place on the keyboard, whatever the layout. It lets Alt and Ctrl combinations work
    // in a Ukrainian layout: sym 0x0447 with SDL_SCANCODE_X and Alt still gives Alt+X, though the
    // sym is no Latin letter.
    SDL_Scancode scancode;
    // SDL's modifier bits, with left and right keys apart. Right Alt counts as Alt with F10 but
    // not with a letter, where the press may be AltGr and its character has to come as text.
    uint16_t modifiers;
    std::optional<KeyEvent> key;  // for the machine
    // The character byte, then the scan code, as BIOS keyboard calls return them. Keys without a
    // character have 0x00 first, and modifiers can change either byte: Ctrl+Enter is 0x0A, 0x1C
    // where Enter is 0x0D, 0x1C, and Ctrl+F1 is 0x00, 0x5E. Ctrl+1 has a key but no value here,
    // since it puts nothing in the buffer.
    std::optional<BiosKey> bios;  // what the keyboard buffer then holds
    // Modifiers decide whether the window or the machine gets the press: F11 alone toggles
    // fullscreen while Shift+F11 goes to the machine, and Alt+Enter toggles while Ctrl+Enter is a
    // key.
    WindowCommand command;
    // True when text belonging to the same press must not be typed as well. SDL reports key
    // presses and text input as separate events, so Alt+X could otherwise add a plain x. Ctrl+1
    // sets it too, though it gives no BIOS code.
    bool consumes_text;
  };
  // Fits both the key and the bios column, as nullopt converts to either optional.
  const auto none = std::nullopt;
  const auto cmd = WindowCommand::None;
  constexpr uint16_t kKeypadNum = KMOD_NUM;
  // clang-format off
  const Case cases[] = {
    // name              sym              scancode                 modifiers     key                                 bios          command                          consumes
    {"Enter",            SDLK_RETURN,     SDL_SCANCODE_RETURN,     kNone,        pc::Press(Key::Enter),              BiosKey{0x0D, 0x1C}, cmd,                     true},
    {"Ctrl+Enter",       SDLK_RETURN,     SDL_SCANCODE_RETURN,     KMOD_LCTRL,   pc::Press(Key::Enter, false, true), BiosKey{0x0A, 0x1C}, cmd,                     true},
    {"Ctrl+keypad Enter",SDLK_KP_ENTER,   SDL_SCANCODE_KP_ENTER,   KMOD_RCTRL,   pc::Press(Key::Enter, false, true), BiosKey{0x0A, 0x1C}, cmd,                     true},
    {"Alt+F10",          SDLK_F10,        SDL_SCANCODE_F10,        KMOD_LALT,    pc::Press(Key::F10, false, false, true), BiosKey{0x00, 0x71}, cmd,              true},
    {"right Alt+F10",    SDLK_F10,        SDL_SCANCODE_F10,        KMOD_RALT,    pc::Press(Key::F10, false, false, true), BiosKey{0x00, 0x71}, cmd,              true},
    {"Shift+F3",         SDLK_F3,         SDL_SCANCODE_F3,         KMOD_LSHIFT,  pc::Press(Key::F3, true),           BiosKey{0x00, 0x56}, cmd,                     true},
    {"Ctrl+F1",          SDLK_F1,         SDL_SCANCODE_F1,         KMOD_LCTRL,   pc::Press(Key::F1, false, true),    BiosKey{0x00, 0x5E}, cmd,                     true},
    {"Ctrl+PgDn",        SDLK_PAGEDOWN,   SDL_SCANCODE_PAGEDOWN,   KMOD_RCTRL,   pc::Press(Key::PageDown, false, true), BiosKey{0x00, 0x76}, cmd,                  true},
    {"Shift+Tab",        SDLK_TAB,        SDL_SCANCODE_TAB,        KMOD_RSHIFT,  pc::Press(Key::Tab, true),          BiosKey{0x00, 0x0F}, cmd,                     true},
    {"Esc",              SDLK_ESCAPE,     SDL_SCANCODE_ESCAPE,     kNone,        pc::Press(Key::Escape),             BiosKey{0x1B, 0x01}, cmd,                     true},
    {"Backspace",        SDLK_BACKSPACE,  SDL_SCANCODE_BACKSPACE,  kNone,        pc::Press(Key::Backspace),          BiosKey{0x08, 0x0E}, cmd,                     true},
    {"Up",               SDLK_UP,         SDL_SCANCODE_UP,         kNone,        pc::Press(Key::Up),                 BiosKey{0x00, 0x48}, cmd,                     true},
    {"keypad 1, no NumLock", SDLK_KP_1,   SDL_SCANCODE_KP_1,       kNone,        pc::Press(Key::End),                BiosKey{0x00, 0x4F}, cmd,                     true},
    {"keypad 5, no NumLock", SDLK_KP_5,   SDL_SCANCODE_KP_5,       kNone,        pc::Press(Key::Center),             BiosKey{0x00, 0x4C}, cmd,                     true},
    {"keypad 1 with NumLock: text", SDLK_KP_1, SDL_SCANCODE_KP_1,  kKeypadNum,   none,                               none,         cmd,                             false},
    {"Alt+X",            SDLK_x,          SDL_SCANCODE_X,          KMOD_LALT,    pc::AltChar('x'),                   BiosKey{0x00, 0x2D}, cmd,                     true},
    {"Alt+ч (Ukrainian layout): Alt+X", 0x0447, SDL_SCANCODE_X,    KMOD_LALT,    pc::AltChar('x'),                   BiosKey{0x00, 0x2D}, cmd,                     true},
    {"Alt+Shift+x",      SDLK_x,          SDL_SCANCODE_X,          KMOD_LALT | KMOD_LSHIFT, KeyEvent{Key::Character, 'x', true, false, true}, BiosKey{0x00, 0x2D}, cmd, true},
    {"Ctrl+J",           SDLK_j,          SDL_SCANCODE_J,          KMOD_LCTRL,   pc::CtrlChar('j'),                  BiosKey{0x0A, 0x24}, cmd,                     true},
    {"Ctrl+о (Ukrainian layout): Ctrl+J", 0x043E, SDL_SCANCODE_J,  KMOD_RCTRL,   pc::CtrlChar('j'),                  BiosKey{0x0A, 0x24}, cmd,                     true},
    {"Ctrl+1: no code, no text", SDLK_1,  SDL_SCANCODE_1,          KMOD_LCTRL,   pc::CtrlChar('1'),                  none,         cmd,                             true},
    {"Ctrl+Break",       SDLK_PAUSE,      SDL_SCANCODE_PAUSE,      KMOD_LCTRL,   pc::Press(Key::Break),              BiosKey{0x03, 0x2E}, cmd,                     true},
    {"plain letter: text", SDLK_a,        SDL_SCANCODE_A,          kNone,        none,                               none,         cmd,                             false},
    {"Shift+letter: text", SDLK_a,        SDL_SCANCODE_A,          KMOD_LSHIFT,  none,                               none,         cmd,                             false},
    {"AltGr+letter: text", SDLK_q,        SDL_SCANCODE_Q,          KMOD_RALT | KMOD_MODE, none,                      none,         cmd,                             false},
    {"right Alt+letter: text", SDLK_q,    SDL_SCANCODE_Q,          KMOD_RALT,    none,                               none,         cmd,                             false},
    {"Shift alone",      SDLK_LSHIFT,     SDL_SCANCODE_LSHIFT,     KMOD_LSHIFT,  none,                               none,         cmd,                             false},
    {"F11: fullscreen",  SDLK_F11,        SDL_SCANCODE_F11,        kNone,        none,                               none,         WindowCommand::ToggleFullscreen, true},
    {"Alt+Enter: fullscreen", SDLK_RETURN, SDL_SCANCODE_RETURN,    KMOD_LALT,    none,                               none,         WindowCommand::ToggleFullscreen, true},
    {"Shift+F11",        SDLK_F11,        SDL_SCANCODE_F11,        KMOD_LSHIFT,  pc::Press(Key::F11, true),          BiosKey{0x00, 0x87}, cmd,                     true},
    {"Print Screen",     SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kNone,      none,                               none,         WindowCommand::Screenshot,       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::WindowKeyDown got = pc::MapKeyDown(c.sym, c.scancode, c.modifiers);
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(got.command, c.command);
    EXPECT_EQ(got.consumes_text, c.consumes_text);
    // A press without a key has no BIOS code to ask for, and an empty optional must not be
    // dereferenced.
    EXPECT_EQ(got.key ? pc::BiosKeyFor(*got.key) : std::nullopt, c.bios);
  }
}

// Covers the characters that MapKeyDown leaves to text input. TypedText decodes UTF-8 and gives
// one event per character it can code: the 12 bytes of the second case become six events, starting
// with 0x8F.
TEST(WindowKeys, TextInputIsTypedInCodePage1125) {
  struct Case {
    const char* utf8;
    std::vector<uint8_t> codes;
  };
  // clang-format off
  const Case cases[] = {
    {"a",      {'a'}},
    {"Привіт", {0x8F, 0xE0, 0xA8, 0xA2, 0xF7, 0xE2}},
    {"ЄЇҐїґ'", {0xF4, 0xF8, 0xF2, 0xF9, 0xF3, '\''}},
    {"a€b",    {'a', 'b'}},  // the euro sign is not in the code page
    {"\t",     {}},          // control characters come as keys, not text
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::vector<KeyEvent> expected;
    for (uint8_t code : c.codes) expected.push_back(pc::Typed(code));
    // Comparing whole lists checks order and count too, so the euro sign must vanish without a
    // placeholder and without stopping the b after it.
    EXPECT_EQ(pc::TypedText(c.utf8), expected);
  }
}

}  // namespace

#endif  // TOBIX_HAVE_WINDOW
