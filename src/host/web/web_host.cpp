#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "host/web/web_keys.h"
#include "pc/machine.h"

// The page's side (page/run.js puts Module.tobixPage in place before the
// program starts).
// clang-format off
EM_JS(void, tobix_page_show, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module.tobixPage.show(HEAPU8, rgba, width, height, x, y, w, h);
});
EM_JS(void, tobix_page_cursor, (int visible, int x, int y, int height, int rgb), {
  Module.tobixPage.cursor(HEAPU8, visible, x, y, height, rgb);
});
EM_ASYNC_JS(void, tobix_page_wait, (int timeout_ms), {
  await Module.tobixPage.wait(timeout_ms);
});
EM_JS(double, tobix_page_now, (), { return Module.tobixPage.now(); });
EM_JS(double, tobix_page_time_of_day, (), { return Module.tobixPage.timeOfDay(); });
EM_JS(void, tobix_page_bell, (), { Module.tobixPage.bell(); });
EM_JS(void, tobix_page_ended, (int status), { Module.tobixPage.ended(status); });
// A wait that never ends: the run's stack is put aside for good, and the
// page starts a new run in a module instance of its own.
EM_ASYNC_JS(void, tobix_page_hold, (), { await new Promise(() => {}); });
EM_JS(void, tobix_page_reading, (const char* rows, const char* said), {
  Module.tobixPage.reading(rows ? UTF8ToString(rows) : null, UTF8ToString(said));
});
EM_JS(void, tobix_page_field, (int shown, const char* text, int caret), {
  Module.tobixPage.field(shown ? UTF8ToString(text) : null, caret);
});
// clang-format on

namespace pc {
namespace {

WebHost* ActiveHost = nullptr;

// Whether characters with attribute bit 7 blink on this screen.
bool TextBlinks(const Machine& machine) {
  if (machine.InGraphicsMode() || !machine.Blinking()) return false;
  for (int row = 0; row < machine.TextRows(); ++row)
    for (int column = 0; column < kTextColumns; ++column)
      if (machine.DisplayedCell(row, column) & 0x8000) return true;
  return false;
}

}  // namespace

WebHost::WebHost() { ActiveHost = this; }

WebHost::~WebHost() {
  if (ActiveHost == this) ActiveHost = nullptr;
}

uint64_t WebHost::MonotonicMs() { return static_cast<uint64_t>(tobix_page_now()); }

uint32_t WebHost::TimeOfDayMs() { return static_cast<uint32_t>(tobix_page_time_of_day()); }

void WebHost::Bell() { tobix_page_bell(); }

void WebHost::Present(const Machine& machine) {
  // Drawn at a moment of the same text blink phase with the cursor off: the
  // page draws the cursor itself.
  const uint64_t now = MonotonicMs();
  const uint64_t cursor_off = (now / kCursorBlinkHalfPeriodMs | 1) * kCursorBlinkHalfPeriodMs;
  const std::vector<FrameRect>& rows = frame_.Update(machine, cursor_off);
  const RgbImage& frame = frame_.Frame();
  const size_t rgba_bytes = static_cast<size_t>(frame.width) * frame.height * 4;
  if (rgba_.size() != rgba_bytes) rgba_.assign(rgba_bytes, 255);
  // Only the changed cells' pixels are copied; the page is sent the one
  // rectangle around them, of which the rest is as it was.
  for (const FrameRect& rect : rows) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const uint8_t* from = frame.pixels.data() + (static_cast<size_t>(y) * frame.width + rect.x) * 3;
      uint8_t* to = rgba_.data() + (static_cast<size_t>(y) * frame.width + rect.x) * 4;
      for (int x = 0; x < rect.width; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
  }
  const FrameRect changed = BoundingRect(rows);
  if (!changed.Empty())
    tobix_page_show(rgba_.data(), frame.width, frame.height, changed.x, changed.y, changed.width, changed.height);

  Cursor cursor;
  const int row = machine.CursorRow(), column = machine.CursorColumn();
  if (machine.CursorVisible() && row < machine.TextRows() && column < kTextColumns) {
    const int first = machine.CursorShape() >> 8 & 0x1F;
    const int last = std::min(machine.CursorShape() & 0x1F, kCellHeight - 1);
    if (first <= last) {
      cursor.visible = true;
      cursor.x = column * kCellWidth;
      cursor.y = row * kCellHeight + first;
      cursor.height = last - first + 1;
      cursor.colour = DacColour(machine, static_cast<uint8_t>(machine.DisplayedCell(row, column) >> 8 & 0x0F));
    }
  }
  // New pixels over the cursor took its scan lines away: draw them again.
  if (cursor != cursor_ || (cursor.visible && Overlap(changed, {cursor.x, cursor.y, kCellWidth, cursor.height}))) {
    cursor_ = cursor;
    tobix_page_cursor(cursor.visible, cursor.x, cursor.y, cursor.height,
                      cursor.colour.red << 16 | cursor.colour.green << 8 | cursor.colour.blue);
  }
}

void WebHost::TellReading(const Machine& machine, bool speak, bool whole) {
  const std::string said = whole ? narrator_.ReadAll(machine) : narrator_.Follow(machine, speak);
  EditedField field = ReadEditedField(machine);
  if (field != field_) {
    field_ = std::move(field);
    tobix_page_field(field_.shown, field_.text.c_str(), field_.caret);
  }
  if (!speak && !whole) return;
  std::vector<std::string> rows = ReadableRows(machine);
  const bool rows_changed = rows != read_rows_;
  if (!rows_changed && said.empty()) return;
  std::string joined;
  for (const std::string& row : rows) (joined += row) += '\n';
  read_rows_ = std::move(rows);
  tobix_page_reading(rows_changed ? joined.c_str() : nullptr, said.c_str());
}

void WebHost::Wait(Machine& machine, WaitReason reason, int timeout_ms) {
  // The first wait, a step of the opening, reads nothing unless it is worth
  // speaking: the page puts the first frame on the screen before it shows
  // any text, and the next wait takes the screen's first look. So the first
  // frame does not wait for the reading.
  const bool speak = ScreenNarrator::WorthSpeaking(reason, timeout_ms);
  if (waited_ || speak) TellReading(machine, speak);
  waited_ = true;
  const uint64_t before = machine.InputEvents();
  const bool forever = timeout_ms < 0;
  const uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(std::max(timeout_ms, 0));
  for (;;) {
    input_.DeliverTo(machine);
    if (machine.InputEvents() != before) return;
    const uint64_t now = MonotonicMs();
    if (!forever && now >= deadline) return;
    int wait = forever ? -1 : static_cast<int>(deadline - now);
    const bool blinks = TextBlinks(machine);
    const uint64_t blink_due = blinks ? NextBlinkChange(machine, now) : 0;
    if (blinks) {
      const int until = static_cast<int>(blink_due - now);
      wait = wait < 0 ? until : std::min(wait, until);
    }
    tobix_page_wait(wait);
    if (blinks && MonotonicMs() >= blink_due) Present(machine);
  }
}

void WebProgramEnded(int status) {
  tobix_page_ended(status);
  tobix_page_hold();
  std::abort();  // the hold does not end
}

}  // namespace pc

// The page's input, called from its event handlers.
extern "C" {

EMSCRIPTEN_KEEPALIVE int tobix_key_down(const char* key, const char* code, unsigned modifiers) {
  if (!pc::ActiveHost) return 0;
  return pc::ActiveHost->input().KeyDown(key, code, modifiers) ? 1 : 0;
}

// The page's key for hearing the whole screen again.
EMSCRIPTEN_KEEPALIVE void tobix_read_screen() {
  if (pc::ActiveHost && pc::HasCurrent()) pc::ActiveHost->TellReading(pc::Current(), true, true);
}

// Whether the program would take the key from the browser; gives it no key.
EMSCRIPTEN_KEEPALIVE int tobix_key_taken(const char* key, const char* code, unsigned modifiers) {
  return pc::MapWebKeyDown(key, code, modifiers).taken ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tobix_text(const char* utf8) {
  if (pc::ActiveHost) pc::ActiveHost->input().Text(utf8);
}

// x and y in pixels of the frame the page shows.
EMSCRIPTEN_KEEPALIVE void tobix_pointer(int x, int y, unsigned buttons) {
  if (!pc::ActiveHost) return;
  pc::ActiveHost->input().Pointer(x, y, pc::ActiveHost->frame_width(), pc::ActiveHost->frame_height(), buttons);
}

}  // extern "C"
