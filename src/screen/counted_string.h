// CountedString: a length byte and up to 255 characters of code page 1125,
// compared byte by byte as unsigned codes (a prefix sorts first).
//
// Texts are written in the source as UTF-8 literals with the _cp suffix and
// turned into code page 1125 bytes when the program is compiled; a character
// the code page lacks is a compile error.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/cp1125.h"

struct CountedString {
  uint8_t length = 0;
  std::array<uint8_t, 255> chars{};

  constexpr CountedString() = default;

  // From code page 1125 bytes; cut at 255.
  static constexpr CountedString FromBytes(std::string_view bytes) {
    CountedString s;
    s.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255));
    for (size_t i = 0; i < s.length; ++i) s.chars[i] = static_cast<uint8_t>(bytes[i]);
    return s;
  }

  constexpr bool Empty() const { return length == 0; }
  // 0-based access; positions at or past the length read as 0.
  constexpr uint8_t operator[](size_t i) const { return i < length ? chars[i] : 0; }
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(chars.data()), length}; }
  std::string Utf8() const { return pc::Cp1125ToUtf8(Bytes()); }

  friend constexpr bool operator==(const CountedString& a, const CountedString& b) {
    if (a.length != b.length) return false;
    for (size_t i = 0; i < a.length; ++i)
      if (a.chars[i] != b.chars[i]) return false;
    return true;
  }
  friend constexpr std::strong_ordering operator<=>(const CountedString& a, const CountedString& b) {
    size_t common = std::min(a.length, b.length);
    for (size_t i = 0; i < common; ++i)
      if (a.chars[i] != b.chars[i]) return a.chars[i] <=> b.chars[i];
    return a.length <=> b.length;
  }
};

// A copy kept to a smaller capacity: the text is cut at the capacity.
constexpr CountedString CutTo(const CountedString& s, uint8_t capacity) {
  CountedString r = s;
  if (r.length > capacity) r.length = capacity;
  for (size_t i = r.length; i < r.chars.size(); ++i) r.chars[i] = 0;
  return r;
}

// a followed by b, kept to 255 characters.
constexpr CountedString Joined(const CountedString& a, const CountedString& b) {
  CountedString r = a;
  for (size_t i = 0; i < b.length && r.length < 255; ++i) r.chars[r.length++] = b.chars[i];
  return r;
}

constexpr CountedString operator+(const CountedString& a, const CountedString& b) { return Joined(a, b); }

namespace counted_string_detail {

consteval char32_t DecodeUtf8(const char* s, size_t n, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    i += 1;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0 && i + 1 < n) {
    char32_t c = static_cast<char32_t>((b0 & 0x1F) << 6 | (byte(i + 1) & 0x3F));
    i += 2;
    return c;
  }
  if ((b0 & 0xF0) == 0xE0 && i + 2 < n) {
    char32_t c = static_cast<char32_t>((b0 & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F));
    i += 3;
    return c;
  }
  throw "text literal: invalid or unsupported UTF-8";
}

}  // namespace counted_string_detail

// " Головне меню "_cp: the literal's characters as code page 1125 bytes.
consteval CountedString operator""_cp(const char* s, size_t n) {
  CountedString r;
  size_t i = 0;
  while (i < n) {
    char32_t c = counted_string_detail::DecodeUtf8(s, n, i);
    auto code = pc::UnicodeToCp1125(c);
    if (!code) throw "text literal: character not in code page 1125";
    if (r.length == 255) throw "text literal: longer than 255 characters";
    r.chars[r.length++] = *code;
  }
  return r;
}

// A..Z to a..z; every other byte, Cyrillic letters included, unchanged.
inline CountedString LowerCase(const CountedString& text) {
  CountedString lower = text;
  for (size_t i = 0; i < lower.length; ++i)
    if (lower.chars[i] >= 'A' && lower.chars[i] <= 'Z') lower.chars[i] = static_cast<uint8_t>(lower.chars[i] + 0x20);
  return lower;
}
