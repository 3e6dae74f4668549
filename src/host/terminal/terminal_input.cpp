#include "host/terminal/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>

namespace pc {
namespace {

// Longest parameter or intermediate part kept; longer sequences are junk and
// are dropped up to their final byte.
constexpr size_t kMaxSequenceBytes = 48;
constexpr int kMaxParameter = 99999;

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
Modifiers ModifiersOf(int value) {
  int bits = value > 1 ? value - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0 || (bits & 8) != 0};
}

KeyEvent With(KeyEvent key, const Modifiers& m) {
  key.shift = key.shift || m.shift;
  key.ctrl = key.ctrl || m.ctrl;
  key.alt = key.alt || m.alt;
  return key;
}

// A single byte outside any sequence.
std::optional<KeyEvent> KeyOfByte(uint8_t byte) {
  switch (byte) {
    case 0x00: return std::nullopt;  // NUL: no PC key gives it as a character
    case 0x08: return Press(Key::Backspace);
    case 0x09: return Press(Key::Tab);
    case 0x0D: return Press(Key::Enter);
    case 0x1B: return Press(Key::Escape);
    case 0x1C: return CtrlChar('\\');
    case 0x1D: return CtrlChar(']');
    case 0x1E: return CtrlChar('6');
    case 0x1F: return CtrlChar('-');
    case 0x7F: return Press(Key::Backspace);
    default: break;
  }
  // Ctrl with a letter; 0Ah, which terminals send for Ctrl+J (and some for
  // Ctrl+Enter), is Ctrl+J here and reads as character 0Ah.
  if (byte < 0x20) return CtrlChar(static_cast<uint8_t>('a' + byte - 1));
  if (byte < 0x80) return Typed(byte);
  return std::nullopt;
}

// The number before "~" (and before rxvt's "$", "^" and "@").
std::optional<KeyEvent> KeyOfTildeCode(int code) {
  switch (code) {
    case 1:
    case 7: return Press(Key::Home);
    case 2: return Press(Key::Insert);
    case 3: return Press(Key::Delete);
    case 4:
    case 8: return Press(Key::End);
    case 5: return Press(Key::PageUp);
    case 6: return Press(Key::PageDown);
    case 11: return Press(Key::F1);
    case 12: return Press(Key::F2);
    case 13: return Press(Key::F3);
    case 14: return Press(Key::F4);
    case 15: return Press(Key::F5);
    case 17: return Press(Key::F6);
    case 18: return Press(Key::F7);
    case 19: return Press(Key::F8);
    case 20: return Press(Key::F9);
    case 21: return Press(Key::F10);
    case 23: return Press(Key::F11);
    case 24: return Press(Key::F12);
    // F13 to F20, which rxvt and the Linux console send for Shift+F3 to
    // Shift+F10 (their Shift+F1 and Shift+F2 coincide with F11 and F12).
    case 25: return Press(Key::F3, true);
    case 26: return Press(Key::F4, true);
    case 28: return Press(Key::F5, true);
    case 29: return Press(Key::F6, true);
    case 31: return Press(Key::F7, true);
    case 32: return Press(Key::F8, true);
    case 33: return Press(Key::F9, true);
    case 34: return Press(Key::F10, true);
    default: return std::nullopt;
  }
}

// A key given by its character code, as xterm's modifyOtherKeys
// (CSI 27;m;code~) and the CSI code;m u form send it.
std::optional<KeyEvent> KeyOfCode(int code, const Modifiers& m) {
  KeyEvent key;
  switch (code) {
    case 8:
    case 127: key = Press(Key::Backspace); break;
    case 9: key = Press(Key::Tab); break;
    case 13: key = Press(Key::Enter); break;
    case 27: key = Press(Key::Escape); break;
    default:
      if (code >= 0x20 && code < 0x7F) {
        uint8_t c = static_cast<uint8_t>(code);
        if (m.shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
        key = Typed(c);
      } else if (code >= 0x80 && code <= 0x10FFFF) {
        std::optional<uint8_t> c = UnicodeToCp1125(static_cast<char32_t>(code));
        if (!c) return std::nullopt;
        key = Typed(*c);
      } else {
        return std::nullopt;
      }
      return With(key, Modifiers{false, m.ctrl, m.alt});
  }
  return With(key, m);
}

std::optional<KeyEvent> KeyOfCursorLetter(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return Press(Key::Up);
    case 'B': return Press(Key::Down);
    case 'C': return Press(Key::Right);
    case 'D': return Press(Key::Left);
    case 'H': return Press(Key::Home);
    case 'F': return Press(Key::End);
    case 'E':
    case 'G': return Press(Key::Center);
    case 'P': return Press(Key::F1);
    case 'Q': return Press(Key::F2);
    case 'R': return Press(Key::F3);
    case 'S': return Press(Key::F4);
    default: return std::nullopt;
  }
}

// Parameters split at ";"; sub-parameters after ":" are ignored; an empty
// one is -1. Nothing when a byte other than a digit, ";" or ":" appears.
std::optional<std::vector<int>> ParseParameters(const std::string& text) {
  std::vector<int> values;
  if (text.empty()) return values;
  int value = -1;
  bool sub = false;
  for (char ch : text) {
    if (ch == ';') {
      values.push_back(value);
      value = -1;
      sub = false;
    } else if (ch == ':') {
      sub = true;
    } else if (ch >= '0' && ch <= '9') {
      if (!sub) value = std::min((value < 0 ? 0 : value) * 10 + (ch - '0'), kMaxParameter);
    } else {
      return std::nullopt;
    }
  }
  values.push_back(value);
  return values;
}

int Parameter(const std::vector<int>& values, size_t index, int fallback) {
  return index < values.size() && values[index] >= 0 ? values[index] : fallback;
}

bool IsUtf8Name(const char* charset) {
  return !charset || !*charset || strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "utf8") == 0 ||
         // a plain ASCII locale: terminals send UTF-8 all the same
         std::strcmp(charset, "ANSI_X3.4-1968") == 0 || std::strcmp(charset, "ASCII") == 0;
}

}  // namespace

uint64_t EscapeDelayFrom(const char* value) {
  if (!value || !*value) return kEscapeTimeoutMs;
  uint64_t ms = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9') return kEscapeTimeoutMs;
    ms = ms * 10 + static_cast<uint64_t>(*p - '0');
    if (ms > 10000) return kEscapeTimeoutMs;
  }
  return ms;
}

CharsetDecoder::~CharsetDecoder() {
  if (handle_) ::iconv_close(static_cast<iconv_t>(handle_));
}

void CharsetDecoder::Close() {
  if (handle_) ::iconv_close(static_cast<iconv_t>(handle_));
  handle_ = nullptr;
  length_ = 0;
}

bool CharsetDecoder::Open(const char* charset) {
  Close();
  iconv_t handle = ::iconv_open("UTF-32LE", charset);
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  handle_ = handle;
  return true;
}

std::optional<char32_t> CharsetDecoder::Feed(uint8_t byte) {
  if (!handle_) return std::nullopt;
  bytes_[length_++] = static_cast<char>(byte);
  iconv_t handle = static_cast<iconv_t>(handle_);
  ::iconv(handle, nullptr, nullptr, nullptr, nullptr);  // from the initial shift state
  char* in = bytes_;
  size_t in_left = length_;
  unsigned char out[8];
  char* out_next = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  size_t result = ::iconv(handle, &in, &in_left, &out_next, &out_left);
  if (result == static_cast<size_t>(-1) && errno == EINVAL && length_ < sizeof bytes_)
    return std::nullopt;  // incomplete
  length_ = 0;
  if (sizeof out - out_left < 4) return std::nullopt;  // not a character of the set
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

bool TerminalInput::SetCharset(const char* charset) {
  Reset();
  if (IsUtf8Name(charset)) {
    charset_.Close();
    return true;
  }
  return charset_.Open(charset);
}

void TerminalInput::Reset() {
  state_ = State::Ground;
  alt_ = false;
  marker_ = 0;
  parameters_.clear();
  intermediates_.clear();
  x10_count_ = 0;
  utf8_.Reset();
  charset_.Reset();
}

std::optional<uint64_t> TerminalInput::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return last_byte_ms_ + escape_delay_ms_;
}

void TerminalInput::Expire(uint64_t now_ms, std::vector<TerminalEvent>& out) {
  if (state_ == State::Ground || now_ms < last_byte_ms_ + escape_delay_ms_) return;
  bool bare = parameters_.empty() && intermediates_.empty() && marker_ == 0;
  switch (state_) {
    case State::Escape:
      // A lone Esc; after two, the first was not a prefix after all.
      if (alt_) out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
      out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
      break;
    case State::Csi:
    case State::Ss3:
      // Esc and "[" or "O" with nothing after them: Alt with that key.
      if (bare) {
        if (alt_) out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
        out.push_back(TerminalEvent::OfKey(AltChar(state_ == State::Csi ? '[' : 'O')));
      }
      break;
    case State::String:
      // Esc and "]" (or another introducer) alone: Alt with that key. A
      // string that stops without its end is dropped.
      if (string_bytes_ == 0 && !string_escape_) {
        if (alt_) out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
        out.push_back(TerminalEvent::OfKey(AltChar(static_cast<char>(string_introducer_))));
      }
      break;
    default: break;  // the rest of a sequence or a character never came: dropped
  }
  Reset();
}

void TerminalInput::Feed(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out) {
  // Bytes of the same instant belong together, whatever the delay.
  if (state_ != State::Ground && now_ms > last_byte_ms_ && now_ms >= last_byte_ms_ + escape_delay_ms_)
    Expire(now_ms, out);
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::Ground: Ground(byte, out); break;
    case State::Escape: Escape(byte, out); break;
    case State::Csi: Csi(byte, now_ms, out); break;
    case State::Ss3: Ss3(byte, now_ms, out); break;
    case State::LinuxKey:
      if (byte >= 'A' && byte <= 'E') {
        EmitKey(Press(static_cast<Key>(static_cast<int>(Key::F1) + (byte - 'A'))), out);
        Reset();
      } else if (byte >= 0x40 && byte <= 0x7E) {
        Reset();
      } else {
        Abandon(byte, now_ms, out);
      }
      break;
    case State::X10Mouse:
      x10_[x10_count_++] = byte;
      if (x10_count_ == 3) {
        FinishX10(out);
        Reset();
      }
      break;
    case State::Text: Text(byte, now_ms, out); break;
    case State::Discard:
      if (byte >= 0x40 && byte <= 0x7E) Reset();
      else if (byte < 0x20 || byte >= 0x80) Abandon(byte, now_ms, out);
      break;
    case State::String:
      if (string_escape_) {
        // ESC \ ends the string; an Esc before anything else starts afresh.
        if (byte == '\\') {
          Reset();
        } else {
          Reset();
          Feed(0x1B, now_ms, out);
          Feed(byte, now_ms, out);
        }
      } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
        Reset();  // BEL ends it, CAN and SUB cancel it
      } else if (byte == 0x1B) {
        string_escape_ = true;
      } else {
        ++string_bytes_;
      }
      break;
  }
}

void TerminalInput::Abandon(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out) {
  Reset();
  Feed(byte, now_ms, out);
}

void TerminalInput::EmitKey(KeyEvent key, std::vector<TerminalEvent>& out) {
  if (alt_) key.alt = true;
  out.push_back(TerminalEvent::OfKey(key));
}

void TerminalInput::Ground(uint8_t byte, std::vector<TerminalEvent>& out) {
  if (byte == 0x1B) {
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  if (byte >= 0x80) {
    Text(byte, 0, out);
    return;
  }
  if (std::optional<KeyEvent> key = KeyOfByte(byte)) EmitKey(*key, out);
}

void TerminalInput::Text(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out) {
  const bool inside = state_ == State::Text;
  std::optional<char32_t> c;
  if (charset_.IsOpen()) {
    // The later bytes of a character may lie below 80h in some sets, but
    // never among the controls.
    if (inside && byte < 0x20) return Abandon(byte, now_ms, out);
    if (!inside) charset_.Reset();
    c = charset_.Feed(byte);
    if (!c && charset_.InSequence()) {
      state_ = State::Text;
      return;
    }
  } else {
    if (inside && byte < 0x80) return Abandon(byte, now_ms, out);  // the character broke off
    if (!inside) {
      utf8_.Reset();
      if (utf8_.Feed(byte)) return Reset();  // not a lead byte: dropped
      state_ = State::Text;
      return;
    }
    c = utf8_.Feed(byte);
    if (!c && utf8_.InSequence()) return;
  }
  if (c) {
    std::optional<uint8_t> code = UnicodeToCp1125(*c);
    if (code && *code >= 0x80) EmitKey(Typed(*code), out);
  }
  Reset();
}

void TerminalInput::Escape(uint8_t byte, std::vector<TerminalEvent>& out) {
  switch (byte) {
    case '[': state_ = State::Csi; return;
    case 'O': state_ = State::Ss3; return;
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      // A control string (a terminal's answer to a query, say): dropped up
      // to its end, BEL or ST.
      state_ = State::String;
      string_introducer_ = byte;
      string_bytes_ = 0;
      string_escape_ = false;
      return;
    case 0x1B:
      // Esc Esc: the second may start a sequence that the first makes an
      // Alt one (rxvt and xterm send Alt+F3 so). A third makes the first a
      // plain Esc.
      if (alt_) out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
      alt_ = true;
      return;
    default: break;
  }
  if (alt_) out.push_back(TerminalEvent::OfKey(Press(Key::Escape)));
  alt_ = true;
  if (byte >= 0x80) {
    Text(byte, 0, out);
    return;
  }
  if (std::optional<KeyEvent> key = KeyOfByte(byte)) EmitKey(*key, out);
  Reset();
}

void TerminalInput::Csi(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out) {
  bool bare = parameters_.empty() && intermediates_.empty() && marker_ == 0;
  if (byte >= 0x30 && byte <= 0x3F) {
    if (byte >= 0x3C && bare) {
      marker_ = byte;
    } else if (!intermediates_.empty()) {
      state_ = State::Discard;  // parameters after intermediates: malformed
    } else {
      parameters_.push_back(static_cast<char>(byte));
      if (parameters_.size() > kMaxSequenceBytes) state_ = State::Discard;
    }
    return;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    // rxvt ends Shift+key with "$" (CSI 2$ is Shift+Insert).
    if (byte == '$' && marker_ == 0 && intermediates_.empty()) {
      FinishCsi(byte, out);
      return;
    }
    intermediates_.push_back(static_cast<char>(byte));
    if (intermediates_.size() > kMaxSequenceBytes) state_ = State::Discard;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    if (bare && byte == '[') {
      state_ = State::LinuxKey;
      return;
    }
    if (bare && byte == 'M') {
      state_ = State::X10Mouse;
      x10_count_ = 0;
      return;
    }
    FinishCsi(byte, out);
    return;
  }
  Abandon(byte, now_ms, out);
}

void TerminalInput::Ss3(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out) {
  if (byte >= 0x30 && byte <= 0x3F) {
    parameters_.push_back(static_cast<char>(byte));
    if (parameters_.size() > kMaxSequenceBytes) state_ = State::Discard;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    FinishSs3(byte, out);
    return;
  }
  Abandon(byte, now_ms, out);
}

void TerminalInput::FinishCsi(uint8_t final_byte, std::vector<TerminalEvent>& out) {
  std::optional<std::vector<int>> parsed = ParseParameters(parameters_);
  uint8_t marker = marker_;
  bool plain = parsed && marker == 0 && intermediates_.empty();
  std::vector<int> p = parsed.value_or(std::vector<int>{});
  std::optional<KeyEvent> key;
  if (parsed && marker == '<' && (final_byte == 'M' || final_byte == 'm') && p.size() == 3) {
    Mouse(Parameter(p, 0, 0), Parameter(p, 1, 1), Parameter(p, 2, 1), final_byte == 'm', out);
  } else if (plain) {
    switch (final_byte) {
      case '~':
        if (Parameter(p, 0, 0) == 27 && p.size() == 3) {
          key = KeyOfCode(Parameter(p, 2, 0), ModifiersOf(Parameter(p, 1, 1)));
        } else if (p.size() <= 2) {
          key = KeyOfTildeCode(Parameter(p, 0, 0));
          if (key) key = With(*key, ModifiersOf(Parameter(p, 1, 1)));
        }
        break;
      case '$':
      case '^':
      case '@':
        if (p.size() == 1) {
          key = KeyOfTildeCode(Parameter(p, 0, 0));
          if (key) key = With(*key, Modifiers{final_byte != '^', final_byte != '$', false});
        }
        break;
      case 'u':
        if (p.size() <= 2) key = KeyOfCode(Parameter(p, 0, 0), ModifiersOf(Parameter(p, 1, 1)));
        break;
      case 'Z':
        if (p.size() <= 2 && Parameter(p, 0, 1) == 1)
          key = With(Press(Key::Tab, true), ModifiersOf(Parameter(p, 1, 1)));
        break;
      case 'a':
      case 'b':
      case 'c':
      case 'd':  // rxvt: Shift with an arrow
        if (p.empty())
          key = With(*KeyOfCursorLetter(static_cast<uint8_t>(final_byte - 0x20)), Modifiers{true, false, false});
        break;
      case 'M':  // urxvt's decimal mouse report (1015)
        if (p.size() == 3) Mouse(Parameter(p, 0, 0) - 32, Parameter(p, 1, 1), Parameter(p, 2, 1), false, out);
        break;
      default:
        // Cursor keys and F1 to F4: CSI A, or CSI 1;m A with a modifier.
        if (p.size() <= 2 && Parameter(p, 0, 1) == 1) {
          key = KeyOfCursorLetter(final_byte);
          if (key) key = With(*key, ModifiersOf(Parameter(p, 1, 1)));
        }
        break;
    }
  }
  if (key) EmitKey(*key, out);
  Reset();
}

void TerminalInput::FinishSs3(uint8_t final_byte, std::vector<TerminalEvent>& out) {
  std::optional<std::vector<int>> parsed = ParseParameters(parameters_);
  std::optional<KeyEvent> key;
  if (parsed && parsed->size() <= 2) {
    // The modifier is the last parameter: ESC O 5 P and ESC O 1;5 P alike.
    Modifiers m = ModifiersOf(parsed->empty() ? 1 : Parameter(*parsed, parsed->size() - 1, 1));
    if (final_byte >= 'a' && final_byte <= 'd') {
      key = With(*KeyOfCursorLetter(static_cast<uint8_t>(final_byte - 0x20)),
                 Modifiers{false, true, false});  // rxvt: Ctrl
    } else if (final_byte == 'M') {
      key = Press(Key::Enter);  // keypad Enter
    } else if (final_byte == 'X') {
      key = Typed('=');
    } else if (final_byte >= 'j' && final_byte <= 'y') {
      static constexpr char kKeypad[] = "*+,-./0123456789";
      key = Typed(static_cast<uint8_t>(kKeypad[final_byte - 'j']));
    } else {
      key = KeyOfCursorLetter(final_byte);
    }
    if (key) key = With(*key, m);
  }
  if (key) EmitKey(*key, out);
  Reset();
}

void TerminalInput::FinishX10(std::vector<TerminalEvent>& out) {
  Mouse(x10_[0] - 32, x10_[1] - 32, x10_[2] - 32, false, out);
}

void TerminalInput::Mouse(int code, int column1, int row1, bool release, std::vector<TerminalEvent>& out) {
  if (code < 0) return;
  int button = code & 3;
  bool motion = (code & 32) != 0;
  bool wheel = (code & (64 | 128)) != 0;
  uint16_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;  // the middle button counts for nothing
  if (wheel) {
    // wheel turns and extra buttons move the pointer only
  } else if (motion) {
    if (button == 3) buttons_ = 0;
    else buttons_ = static_cast<uint16_t>(buttons_ | bit);
  } else if (release) {
    buttons_ = static_cast<uint16_t>(buttons_ & ~bit);
  } else if (button == 3) {
    buttons_ = 0;  // the X10 form's release does not say which button
  } else {
    buttons_ = static_cast<uint16_t>(buttons_ | bit);
  }
  out.push_back(TerminalEvent::OfMouse({std::max(column1 - 1, 0), std::max(row1 - 1, 0), buttons_}));
}

}  // namespace pc
