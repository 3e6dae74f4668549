// Code page 1125 (Ukrainian DOS) and its mapping to Unicode.
//
// The program keeps every text as code page 1125 bytes, as the adapter shows
// them. This table is the one place that says which Unicode character each
// byte stands for; the screen font draws the same repertoire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What each byte looks like on the screen: 00h and FFh are blank, the
// control range shows the PC graphic symbols.
// clang-format off
inline constexpr std::array<char32_t, 256> kCp1125Glyphs = {
  //  x0      x1      x2      x3      x4      x5      x6      x7      x8      x9      xA      xB      xC      xD      xE      xF
  U' ',    U'☺',   U'☻',   U'♥',   U'♦',   U'♣',   U'♠',   U'•',   U'◘',   U'○',   U'◙',   U'♂',   U'♀',   U'♪',   U'♫',   U'☼',   // 0x
  U'►',    U'◄',   U'↕',   U'‼',   U'¶',   U'§',   U'▬',   U'↨',   U'↑',   U'↓',   U'→',   U'←',   U'∟',   U'↔',   U'▲',   U'▼',   // 1x
  U' ',    U'!',   U'"',   U'#',   U'$',   U'%',   U'&',   U'\'',  U'(',   U')',   U'*',   U'+',   U',',   U'-',   U'.',   U'/',   // 2x
  U'0',    U'1',   U'2',   U'3',   U'4',   U'5',   U'6',   U'7',   U'8',   U'9',   U':',   U';',   U'<',   U'=',   U'>',   U'?',   // 3x
  U'@',    U'A',   U'B',   U'C',   U'D',   U'E',   U'F',   U'G',   U'H',   U'I',   U'J',   U'K',   U'L',   U'M',   U'N',   U'O',   // 4x
  U'P',    U'Q',   U'R',   U'S',   U'T',   U'U',   U'V',   U'W',   U'X',   U'Y',   U'Z',   U'[',   U'\\',  U']',   U'^',   U'_',   // 5x
  U'`',    U'a',   U'b',   U'c',   U'd',   U'e',   U'f',   U'g',   U'h',   U'i',   U'j',   U'k',   U'l',   U'm',   U'n',   U'o',   // 6x
  U'p',    U'q',   U'r',   U's',   U't',   U'u',   U'v',   U'w',   U'x',   U'y',   U'z',   U'{',   U'|',   U'}',   U'~',   U'⌂',   // 7x
  U'А',    U'Б',   U'В',   U'Г',   U'Д',   U'Е',   U'Ж',   U'З',   U'И',   U'Й',   U'К',   U'Л',   U'М',   U'Н',   U'О',   U'П',   // 8x
  U'Р',    U'С',   U'Т',   U'У',   U'Ф',   U'Х',   U'Ц',   U'Ч',   U'Ш',   U'Щ',   U'Ъ',   U'Ы',   U'Ь',   U'Э',   U'Ю',   U'Я',   // 9x
  U'а',    U'б',   U'в',   U'г',   U'д',   U'е',   U'ж',   U'з',   U'и',   U'й',   U'к',   U'л',   U'м',   U'н',   U'о',   U'п',   // Ax
  U'░',    U'▒',   U'▓',   U'│',   U'┤',   U'╡',   U'╢',   U'╖',   U'╕',   U'╣',   U'║',   U'╗',   U'╝',   U'╜',   U'╛',   U'┐',   // Bx
  U'└',    U'┴',   U'┬',   U'├',   U'─',   U'┼',   U'╞',   U'╟',   U'╚',   U'╔',   U'╩',   U'╦',   U'╠',   U'═',   U'╬',   U'╧',   // Cx
  U'╨',    U'╤',   U'╥',   U'╙',   U'╘',   U'╒',   U'╓',   U'╫',   U'╪',   U'┘',   U'┌',   U'█',   U'▄',   U'▌',   U'▐',   U'▀',   // Dx
  U'р',    U'с',   U'т',   U'у',   U'ф',   U'х',   U'ц',   U'ч',   U'ш',   U'щ',   U'ъ',   U'ы',   U'ь',   U'э',   U'ю',   U'я',   // Ex
  U'Ё',    U'ё',   U'Ґ',   U'ґ',   U'Є',   U'є',   U'І',   U'і',   U'Ї',   U'ї',   U'·',   U'√',   U'ⁿ',   U'²',   U'■',   U' ',   // Fx
};
// clang-format on
static_assert(kCp1125Glyphs.size() == 256);

// Unicode for a byte of text written to a stream (standard output, files):
// the control range stays control characters, FFh is a no-break space.
constexpr char32_t Cp1125ToUnicode(uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte == 0xFF) return U'\u00A0';
  return kCp1125Glyphs[byte];
}

// The byte for a typed or written Unicode character, if the code page has one.
// Control characters map to themselves; the symbols of the control range are
// not taken back (they cannot be typed as text).
constexpr std::optional<uint8_t> UnicodeToCp1125(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  if (c == U'\u00A0') return uint8_t{0xFF};
  for (int b = 0x80; b < 0xFF; ++b)
    if (kCp1125Glyphs[b] == c) return static_cast<uint8_t>(b);
  return std::nullopt;
}

// Appends the UTF-8 form of c to out.
void AppendUtf8(std::string& out, char32_t c);

// Converts code page 1125 bytes to UTF-8 (control bytes kept as they are).
std::string Cp1125ToUtf8(std::string_view bytes);

// Incremental UTF-8 decoder: feed bytes one at a time; yields a character
// when one is complete. Invalid sequences yield U+FFFD once and resync.
class Utf8Decoder {
 public:
  // Returns a completed character, or nothing while a sequence is open.
  std::optional<char32_t> Feed(uint8_t byte);
  bool InSequence() const { return remaining_ > 0; }
  void Reset() { remaining_ = 0; }

 private:
  char32_t value_ = 0;
  char32_t min_ = 0;
  int remaining_ = 0;
};

// Converts UTF-8 text to code page 1125; characters the code page lacks are
// dropped.
std::string Utf8ToCp1125(std::string_view utf8);

}  // namespace pc
