// Feeds arbitrary bytes, with arbitrary gaps in time and in one of several
// character sets, to the terminal input
// decoder: it must never crash, hang or hand out a key the virtual PC cannot
// store, and a pending sequence must always end by its deadline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/keys.h"
#include "host/terminal/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::TerminalInput input;
  // The first byte picks the character set typed text comes in.
  static const char* const kCharsets[] = {"UTF-8", "KOI8-U", "GB18030", "CP1251"};
  if (size > 0) input.SetCharset(kCharsets[data[0] & 3]);
  std::vector<pc::TerminalEvent> events;
  uint64_t now = 0;
  for (size_t i = 1; i < size; ++i) {
    // FFh (never part of UTF-8 or of a sequence) and the byte after it are a
    // pause of that many milliseconds, so that inputs speak of time too.
    if (i + 1 < size && data[i] == 0xFF) {
      now += data[++i];
      input.Expire(now, events);
      continue;
    }
    input.Feed(data[i], now, events);
  }
  if (auto deadline = input.Deadline()) {
    if (*deadline < now) std::abort();
    input.Expire(*deadline, events);
    if (input.Deadline() && *input.Deadline() <= *deadline) std::abort();  // it must move on
  }
  for (const pc::TerminalEvent& e : events) {
    if (e.kind == pc::TerminalEvent::Kind::Mouse) {
      if (e.mouse.buttons > 3 || e.mouse.column < 0 || e.mouse.row < 0) std::abort();
    } else {
      (void)pc::BiosKeyFor(e.key);
    }
  }
  return 0;
}
