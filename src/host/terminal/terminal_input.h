// Decoding of terminal input: the bytes a terminal sends for keys and mouse
// reports, turned into the key events and pointer states of the virtual PC.
//
// Pure: no terminal and no clock of its own. The caller passes each byte
// with the time it arrived and calls Expire when Deadline comes, so that a
// lone Esc is told from the start of a sequence or from Alt with a key.
//
// Understood, whatever TERM says: the xterm forms (CSI and SS3, modifiers as
// in CSI 1;5A and CSI 5;5~, modifyOtherKeys and CSI u), rxvt's (CSI 2$,
// CSI 11^, ESC O a), the Linux console's (ESC [[A .. ESC [[E, Shift+F3 as
// CSI 25~), tmux and screen (which speak the same forms); Alt as an Esc
// prefix; text in UTF-8 or in the character set of the locale (SetCharset),
// converted to code page 1125; SGR (1006), urxvt (1015)
// and X10 mouse reports. Sequences it does not know are dropped whole, and
// so are control strings (OSC, DCS, APC, PM, SOS) up to their BEL or ST.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"

namespace pc {

// A lone Esc waits this long for what may follow it, unless ESCDELAY says
// otherwise.
inline constexpr uint64_t kEscapeTimeoutMs = 50;

// The wait for a lone Esc that ESCDELAY (milliseconds, as ncurses takes it;
// may be null) asks for: a whole number from 0 to 10000, else the default.
uint64_t EscapeDelayFrom(const char* value);

// Decodes the characters of a character set other than UTF-8, through
// iconv, one byte at a time.
class CharsetDecoder {
 public:
  CharsetDecoder() = default;
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  // False when iconv does not know the character set; the decoder is then
  // closed.
  bool Open(const char* charset);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // A completed character; nothing while one is open or for bytes that
  // make none (they are dropped).
  std::optional<char32_t> Feed(uint8_t byte);
  bool InSequence() const { return length_ > 0; }
  void Reset() { length_ = 0; }

 private:
  void* handle_ = nullptr;  // iconv_t
  char bytes_[8] = {};
  size_t length_ = 0;
};

// The pointer as a report gives it: terminal cell (0-based, relative to the
// terminal's top-left corner) and the buttons held, bit 0 left, bit 1 right.
struct TerminalMouse {
  int column = 0;
  int row = 0;
  uint16_t buttons = 0;

  friend bool operator==(const TerminalMouse&, const TerminalMouse&) = default;
};

struct TerminalEvent {
  enum class Kind : uint8_t { Key, Mouse };
  Kind kind = Kind::Key;
  KeyEvent key{};
  TerminalMouse mouse{};

  static TerminalEvent OfKey(const KeyEvent& key) { return {Kind::Key, key, {}}; }
  static TerminalEvent OfMouse(const TerminalMouse& mouse) { return {Kind::Mouse, {}, mouse}; }
  friend bool operator==(const TerminalEvent&, const TerminalEvent&) = default;
};

class TerminalInput {
 public:
  // The character set typed text comes in (nl_langinfo(CODESET)); UTF-8
  // by default. False, and UTF-8 kept, for one that iconv does not know.
  bool SetCharset(const char* charset);
  void SetEscapeDelay(uint64_t ms) { escape_delay_ms_ = ms; }

  // Decodes one byte that arrived at now_ms; complete events go to out.
  void Feed(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out);
  void Feed(std::string_view bytes, uint64_t now_ms, std::vector<TerminalEvent>& out) {
    for (char b : bytes) Feed(static_cast<uint8_t>(b), now_ms, out);
  }

  // Ends a pending Esc or sequence whose time is up at now_ms.
  void Expire(uint64_t now_ms, std::vector<TerminalEvent>& out);

  // When Expire has work to do, if anything is pending.
  std::optional<uint64_t> Deadline() const;

  // The buttons held according to the reports so far.
  uint16_t buttons() const { return buttons_; }

 private:
  enum class State : uint8_t {
    Ground,
    Escape,    // after ESC
    Csi,       // after ESC [
    Ss3,       // after ESC O
    LinuxKey,  // after ESC [ [
    X10Mouse,  // after ESC [ M: three raw bytes follow
    Text,      // inside a multi-byte character
    Discard,   // an over-long control sequence, dropped up to its end
    String,    // a control string (OSC, DCS, APC, PM, SOS), dropped up to BEL or ST
  };

  void Ground(uint8_t byte, std::vector<TerminalEvent>& out);
  void Escape(uint8_t byte, std::vector<TerminalEvent>& out);
  void Csi(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out);
  void Ss3(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out);
  void FinishCsi(uint8_t final_byte, std::vector<TerminalEvent>& out);
  void FinishSs3(uint8_t final_byte, std::vector<TerminalEvent>& out);
  void FinishX10(std::vector<TerminalEvent>& out);
  void Mouse(int code, int column1, int row1, bool release, std::vector<TerminalEvent>& out);
  void EmitKey(KeyEvent key, std::vector<TerminalEvent>& out);
  void Reset();
  // Drops the sequence open now and reads byte afresh.
  void Abandon(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out);
  // A byte of text from 80h up, at the start of a character or inside one.
  void Text(uint8_t byte, uint64_t now_ms, std::vector<TerminalEvent>& out);

  State state_ = State::Ground;
  bool alt_ = false;           // the sequence or key open now had an Esc before it
  uint8_t marker_ = 0;         // CSI private marker (< = > ?)
  std::string parameters_;     // CSI or SS3 parameter bytes
  std::string intermediates_;  // CSI intermediate bytes
  uint8_t x10_[3] = {};
  int x10_count_ = 0;
  Utf8Decoder utf8_;
  CharsetDecoder charset_;  // open for a character set other than UTF-8
  uint64_t escape_delay_ms_ = kEscapeTimeoutMs;
  uint8_t string_introducer_ = 0;
  size_t string_bytes_ = 0;
  bool string_escape_ = false;  // an Esc inside the string: ST if a backslash follows
  uint64_t last_byte_ms_ = 0;
  uint16_t buttons_ = 0;
};

}  // namespace pc
