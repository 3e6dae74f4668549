#include "host/web/web_keys.h"

#include <array>
#include <cstdio>

#include "pc/cp1125.h"

namespace pc {
namespace {

// The ways a named key is used: alone or with Shift, with Ctrl, with Alt.
inline constexpr unsigned kAlone = 1, kWithCtrl = 2, kWithAlt = 4;

struct NamedKey {
  std::string_view name;
  Key key;
  unsigned uses;
};

// The keys the program acts on, each only in the ways it uses them; every
// other combination (Alt+arrows, Ctrl+PgUp, F6 ...) stays the browser's.
// clang-format off
constexpr std::array<NamedKey, 19> kNamedKeys = {{
  {"Enter", Key::Enter, kAlone | kWithCtrl},   {"Escape", Key::Escape, kAlone},   {"Esc", Key::Escape, kAlone},
  {"Backspace", Key::Backspace, kAlone},       {"Tab", Key::Tab, kAlone},         {"Insert", Key::Insert, kAlone},
  {"Delete", Key::Delete, kAlone},             {"Home", Key::Home, kAlone},       {"End", Key::End, kAlone},
  {"PageUp", Key::PageUp, kAlone},             {"PageDown", Key::PageDown, kAlone},
  {"ArrowUp", Key::Up, kAlone},                {"ArrowDown", Key::Down, kAlone},
  {"ArrowLeft", Key::Left, kAlone},            {"ArrowRight", Key::Right, kAlone},
  {"Clear", Key::Center, kAlone},
  {"F1", Key::F1, kAlone | kWithCtrl},         {"F3", Key::F3, kAlone | kWithCtrl | kWithAlt},
  {"F10", Key::F10, kWithAlt},
}};

// Ctrl and Alt with a character key: the combinations the program gives a
// meaning (Ctrl+H, I, J, M and [ as Backspace, Tab, Ctrl+Enter, Enter and
// Esc; Alt+X to leave), by the key's place on a US keyboard. Ctrl with Shift
// stays the browser's (Ctrl+Shift+I and J open its tools).
constexpr std::string_view kCtrlCharacters = "hijm[";
constexpr std::string_view kAltCharacters = "x";

// The character of a key's place on a US keyboard (KeyboardEvent.code).
constexpr std::array<std::pair<std::string_view, char>, 13> kPlaces = {{
  {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
  {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','}, {"Period", '.'},
  {"Slash", '/'}, {"Space", ' '}, {"IntlBackslash", '\\'},
}};
// clang-format on

std::optional<uint8_t> CharacterOfPlace(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<uint8_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return static_cast<uint8_t>(code[5]);
  for (const auto& [name, character] : kPlaces)
    if (name == code) return static_cast<uint8_t>(character);
  return std::nullopt;
}

// The one character `key` names, if it names one.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  Utf8Decoder decoder;
  std::optional<char32_t> result;
  for (char byte : key) {
    std::optional<char32_t> c = decoder.Feed(static_cast<uint8_t>(byte));
    if (!c) continue;
    if (result) return std::nullopt;
    result = c;
  }
  if (decoder.InSequence()) return std::nullopt;
  return result;
}

}  // namespace

WebKeyDown MapWebKeyDown(std::string_view key, std::string_view code, unsigned modifiers) {
  // AltGraph types characters; some systems report it as Ctrl and Alt too.
  const bool alt_graph = modifiers & kWebAltGraph;
  const bool shift = modifiers & kWebShift;
  const bool ctrl = (modifiers & kWebCtrl) && !alt_graph;
  const bool alt = (modifiers & kWebAlt) && !alt_graph;
  if (modifiers & kWebMeta) return {};
  // Fullscreen (as the window's F11), reload and the developer tools: keys
  // the program gives no meaning.
  if (key == "F11" || key == "F5" || key == "F12") return {};
  // The page's own keys, which the program never uses: F2 reads the screen
  // again, F4 moves to the page's controls.
  if ((key == "F2" || key == "F4") && !ctrl && !alt && !shift) return {std::nullopt, true};

  if ((key == "Pause" || key == "Cancel") && ctrl) return {Press(Key::Break), true};
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != key) continue;
    const unsigned use = ctrl && alt ? 0 : ctrl ? kWithCtrl : alt ? kWithAlt : kAlone;
    if (!(named.uses & use)) return {};
    return {Press(named.key, shift, ctrl, alt), true};
  }

  if (ctrl || alt) {
    std::optional<uint8_t> character = CharacterOfPlace(code);
    if (!character || (ctrl && alt)) return {};
    const bool used = ctrl ? !shift && kCtrlCharacters.find(static_cast<char>(*character)) != std::string_view::npos
                           : kAltCharacters.find(static_cast<char>(*character)) != std::string_view::npos;
    if (!used) return {};
    return {KeyEvent{Key::Character, *character, shift, ctrl, alt}, true};
  }

  // A key that types: its character, when the code page has it. One the
  // code page lacks is still taken, so that it types nothing anywhere.
  std::optional<char32_t> character = SingleCharacter(key);
  if (!character || *character < 0x20 || *character == 0x7F) return {};
  std::optional<uint8_t> byte = UnicodeToCp1125(*character);
  if (!byte) return {std::nullopt, true};
  return {Typed(*byte), true};
}

std::string WebKeyTableModule() {
  const auto mask = [](std::string_view key, std::string_view code) {
    uint32_t bits = 0;
    for (unsigned m = 0; m < kWebModifierCombinations; ++m)
      if (MapWebKeyDown(key, code, m).taken) bits |= uint32_t{1} << m;
    return bits;
  };
  const auto entry = [](std::string& out, std::string_view name, uint32_t bits) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(bits));
    out += "  '";
    out += name;
    out += "': ";
    out += hex;
    out += ",\n";
  };

  std::string out = "// Made from the program's key mapping when the site is built.\n";
  out += "export const NAMED = {\n";
  for (const NamedKey& named : kNamedKeys) entry(out, named.name, mask(named.name, named.name));
  for (std::string_view name : {"Pause", "Cancel", "F2", "F4", "F5", "F11", "F12"}) entry(out, name, mask(name, name));
  out += "};\nexport const PLACES = {\n";
  // A key that is neither named nor one character: only its place counts.
  constexpr std::string_view kNoCharacter = "Unidentified";
  std::string place;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    place = std::string("Key") + letter;
    entry(out, place, mask(kNoCharacter, place));
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    place = std::string("Digit") + digit;
    entry(out, place, mask(kNoCharacter, place));
  }
  for (const auto& [name, character] : kPlaces) entry(out, name, mask(kNoCharacter, name));
  out += "};\n";
  char typed[64];
  std::snprintf(typed, sizeof typed, "export const TYPED = 0x%08x;\n", static_cast<unsigned>(mask("a", "")));
  out += typed;
  return out;
}

}  // namespace pc
