/*
 * Converts text between code page 1125 bytes and UTF-8 through the table in the header. Going out,
 * each byte becomes a character that AppendUtf8 encodes; coming in, Utf8Decoder gathers bytes
 * until a character is whole, and only then is it looked up. The decoder keeps its state between
 * calls, so input may be split anywhere.
 */
#include "pc/cp1125.h"

namespace pc {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+0410 gives 0xD0 0x90: the top five bits go here, the low six in the next byte.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Cp1125ToUtf8(std::string_view bytes) {
  std::string out;
  // Cyrillic letters take two bytes each; box-drawing characters take three, so the string may
  // still grow.
  out.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUtf8(out, Cp1125ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

std::optional<char32_t> Utf8Decoder::Feed(uint8_t byte) {
  if (remaining_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      value_ = (value_ << 6) | (byte & 0x3F);
      if (--remaining_ > 0) return std::nullopt;
      // min_ catches overlong forms: 0xC0 0x80 decodes to 0, below 0x80, and gives U+FFFD.
      bool bad = value_ < min_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF);
      return bad ? U'\uFFFD' : value_;
    }
    // The sequence broke off: report it once, then treat this byte afresh.
    remaining_ = 0;
    std::optional<char32_t> restarted = Feed(byte);
    if (restarted) {
      // Both cannot be returned; the broken sequence is dropped silently in
      // favour of the character that follows it.
      return restarted;
    }
    return std::nullopt;
  }
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    value_ = byte & 0x1F;
    remaining_ = 1;
    min_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    value_ = byte & 0x0F;
    remaining_ = 2;
    min_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    value_ = byte & 0x07;
    remaining_ = 3;
    min_ = 0x10000;
  } else {
    return U'\uFFFD';
  }
  return std::nullopt;
}

std::string Utf8ToCp1125(std::string_view utf8) {
  std::string out;
  Utf8Decoder decoder;
  for (char b : utf8) {
    if (auto c = decoder.Feed(static_cast<uint8_t>(b))) {
      // U+FFFD is not in the code page, so it is dropped here as well.
      if (auto code = UnicodeToCp1125(*c)) out.push_back(static_cast<char>(*code));
    }
  }
  return out;
}

}  // namespace pc
