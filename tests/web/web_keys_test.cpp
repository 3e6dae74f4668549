// The web host's key mapping and input queue, natively: they are pure, and
// the browser build compiles the same sources.
#include <gtest/gtest.h>

#include <optional>

#include "host/headless/headless_host.h"
#include "host/web/web_input.h"
#include "host/web/web_keys.h"
#include "pc/machine.h"

namespace {

using pc::BiosKey;
using pc::Key;
using pc::KeyEvent;

// These are bit flags, joined with | when several modifiers are held, as in kAltGraph | kCtrl |
// kAlt.
constexpr unsigned kShift = pc::kWebShift, kCtrl = pc::kWebCtrl, kAlt = pc::kWebAlt, kMeta = pc::kWebMeta,
                   kAltGraph = pc::kWebAltGraph;

// Each row hands MapWebKeyDown one browser key press and compares the event it gives and whether
// the key was taken. Rows that share a code show which input decides: Numpad1 gives Key::End when
// the key is "End" but types '1' when the key is "1", while KeyX with Alt gives AltChar('x') even
// when the layout produces a Cyrillic letter.
TEST(WebKeys, KeyDownsGiveTheirKeysAndBiosCodes) {
  // The first three fields are the input, the last three the expected result.
  struct Case {
    // What the press produces under the current layout: a name such as "Enter", or the character
    // itself in UTF-8.
    const char* key;
    // The key's physical place, which stays the same across layouts. Ctrl+J is recognised from
    // KeyJ though the key field holds a Cyrillic letter.
    const char* code;
    // Zero when no modifier is held.
    unsigned modifiers;
    // Empty when the program is to receive nothing, which does not settle whether the browser gets
    // the key.
    std::optional<KeyEvent> event;
    // Compared only when present. An empty value beside an event, as in the Cyrillic rows, leaves
    // the BIOS code unchecked; it does not say that there is none.
    std::optional<BiosKey> bios;
    // True when the page keeps the key from the browser. It is independent of the event: plain F2
    // is taken without an event, while Alt+F4 gives no event and is left alone.
    bool taken;
  };
  // One constant serves both optional columns, since nullopt converts to either type.
  const auto none = std::nullopt;
  // clang-format off
  const Case cases[] = {
    {"Enter",      "Enter",       0,              pc::Press(Key::Enter),                    BiosKey{0x0D, 0x1C}, true},
    {"Enter",      "NumpadEnter", kCtrl,          pc::Press(Key::Enter, false, true),       BiosKey{0x0A, 0x1C}, true},
    {"Escape",     "Escape",      0,              pc::Press(Key::Escape),                   BiosKey{0x1B, 0x01}, true},
    {"Tab",        "Tab",         0,              pc::Press(Key::Tab),                      BiosKey{0x09, 0x0F}, true},
    {"Backspace",  "Backspace",   0,              pc::Press(Key::Backspace),                BiosKey{0x08, 0x0E}, true},
    {"F1",         "F1",          0,              pc::Press(Key::F1),                       BiosKey{0x00, 0x3B}, true},
    {"F1",         "F1",          kCtrl,          pc::Press(Key::F1, false, true),          BiosKey{0x00, 0x5E}, true},
    {"F3",         "F3",          kShift,         pc::Press(Key::F3, true),                 BiosKey{0x00, 0x56}, true},
    {"F10",        "F10",         kAlt,           pc::Press(Key::F10, false, false, true),  BiosKey{0x00, 0x71}, true},
    {"ArrowUp",    "ArrowUp",     0,              pc::Press(Key::Up),                       BiosKey{0x00, 0x48}, true},
    {"ArrowDown",  "ArrowDown",   0,              pc::Press(Key::Down),                     BiosKey{0x00, 0x50}, true},
    {"Home",       "Home",        0,              pc::Press(Key::Home),                     BiosKey{0x00, 0x47}, true},
    {"End",        "Numpad1",     0,              pc::Press(Key::End),                      BiosKey{0x00, 0x4F}, true},
    {"PageDown",   "PageDown",    0,              pc::Press(Key::PageDown),                 BiosKey{0x00, 0x51}, true},
    {"Tab",        "Tab",         kShift,         pc::Press(Key::Tab, true),                BiosKey{0x00, 0x0F}, true},
    {"Clear",      "Numpad5",     0,              pc::Press(Key::Center),                   BiosKey{0x00, 0x4C}, true},
    {"1",          "Numpad1",     0,              pc::Typed('1'),                           BiosKey{'1', 0x02}, true},
    // Ctrl and Alt by the key's place, whatever the layout.
    {"x",          "KeyX",        kAlt,           pc::AltChar('x'),                         BiosKey{0x00, 0x2D}, true},
    {"ч",          "KeyX",        kAlt,           pc::AltChar('x'),                         BiosKey{0x00, 0x2D}, true},
    {"о",          "KeyJ",        kCtrl,          pc::CtrlChar('j'),                        BiosKey{0x0A, 0x24}, true},
    {"Pause",      "Pause",       kCtrl,          pc::Press(Key::Break),                    BiosKey{0x03, 0x2E}, true},
    {"h",          "KeyH",        kCtrl,          pc::CtrlChar('h'),                        BiosKey{0x08, 0x23}, true},
    {"[",          "BracketLeft", kCtrl,          pc::CtrlChar('['),                        BiosKey{0x1B, 0x1A}, true},
    {"F3",         "F3",          kAlt,           pc::Press(Key::F3, false, false, true),   BiosKey{0x00, 0x6A}, true},
    // Typed text, Cyrillic in code page 1125.
    {"a",          "KeyA",        0,              pc::Typed('a'),                           BiosKey{'a', 0x1E}, true},
    {"A",          "KeyA",        kShift,         pc::Typed('A'),                           BiosKey{'A', 0x1E}, true},
    {" ",          "Space",       0,              pc::Typed(' '),                           BiosKey{' ', 0x39}, true},
    {"я",          "KeyZ",        0,              pc::Typed(0xEF),                          none,                true},
    {"ї",          "BracketRight", 0,             pc::Typed(0xF9),                          none,                true},
    {"ґ",          "Backquote",   kAltGraph | kCtrl | kAlt, pc::Typed(0xF3),                none,                true},
    // The page's own keys: taken from the browser, nothing for the program.
    {"F2",         "F2",          0,              none,                                     none,                true},
    {"F4",         "F4",          0,              none,                                     none,                true},
    {"F4",         "F4",          kAlt,           none,                                     none,                false},
    // Not in the code page: taken, so that it types nothing anywhere.
    {"€",          "KeyE",        kAltGraph,      none,                                     none,                true},
    // Left to the browser.
    {"v",          "KeyV",        kCtrl,          none,                                     none,                false},
    {"c",          "KeyC",        kCtrl,          none,                                     none,                false},
    {"r",          "KeyR",        kCtrl,          none,                                     none,                false},
    {"F11",        "F11",         0,              none,                                     none,                false},
    {"F5",         "F5",          kCtrl,          none,                                     none,                false},
    {"F12",        "F12",         0,              none,                                     none,                false},
    // Keys and combinations the program gives no meaning: zoom, the address
    // bar, history, find, print, save, the tabs, focus and the tools.
    {"F2",         "F2",          kShift,         none,                                     none,                false},
    {"F6",         "F6",          0,              none,                                     none,                false},
    {"=",          "Equal",       kCtrl,          none,                                     none,                false},
    {"+",          "Equal",       kCtrl | kShift, none,                                     none,                false},
    {"-",          "Minus",       kCtrl,          none,                                     none,                false},
    {"0",          "Digit0",      kCtrl,          none,                                     none,                false},
    {"l",          "KeyL",        kCtrl,          none,                                     none,                false},
    {"д",          "KeyL",        kCtrl,          none,                                     none,                false},
    {"f",          "KeyF",        kCtrl,          none,                                     none,                false},
    {"p",          "KeyP",        kCtrl,          none,                                     none,                false},
    {"s",          "KeyS",        kCtrl,          none,                                     none,                false},
    {"I",          "KeyI",        kCtrl | kShift, none,                                     none,                false},
    {"J",          "KeyJ",        kCtrl | kShift, none,                                     none,                false},
    {"d",          "KeyD",        kAlt,           none,                                     none,                false},
    {"x",          "KeyX",        kCtrl | kAlt,   none,                                     none,                false},
    {"ArrowLeft",  "ArrowLeft",   kAlt,           none,                                     none,                false},
    {"ArrowRight", "ArrowRight",  kAlt,           none,                                     none,                false},
    {"PageUp",     "PageUp",      kCtrl,          none,                                     none,                false},
    {"PageDown",   "PageDown",    kCtrl,          none,                                     none,                false},
    {"F10",        "F10",         0,              none,                                     none,                false},
    {"x",          "KeyX",        kMeta,          none,                                     none,                false},
    {"Shift",      "ShiftLeft",   kShift,         none,                                     none,                false},
    {"Dead",       "Quote",       0,              none,                                     none,                false},
    {"Unidentified", "",          0,              none,                                     none,                false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Names the row in a failure message, as the whole table runs inside one test. The modifiers
    // print as the combined number, so Ctrl+Shift shows as the two flags or-ed together.
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " " + std::to_string(c.modifiers));
    pc::WebKeyDown got = pc::MapWebKeyDown(c.key, c.code, c.modifiers);
    // Both sides are optionals, so an event where none is expected fails just as a wrong or
    // missing one does.
    EXPECT_EQ(got.key, c.event);
    EXPECT_EQ(got.taken, c.taken);
    if (c.bios) {
      // A missing event becomes an empty result instead of being dereferenced, so the row fails
      // with a message. Ctrl+Enter on the keypad goes through both steps: first Press(Key::Enter,
      // false, true), then the code 0x0A with scan code 0x1C.
      EXPECT_EQ(got.key ? pc::BiosKeyFor(*got.key) : std::nullopt, c.bios);
    }
  }
}

// Text that arrives as a string follows the same code page as single keys, but what cannot be
// typed is left out without stopping the rest.
TEST(WebKeys, TextIsTypedInTheCodePageWithoutControlCharacters) {
  // Seven characters go in and four events come out: the newline and the tab are control
  // characters, and the euro sign has no place in the code page.
  std::vector<KeyEvent> got = pc::TypedText("aї\n€\tб ");
  // The survivors keep their order, and the trailing space counts as text. The Cyrillic letters
  // become one byte each, 0xF9 and 0xA1, though each takes two bytes in UTF-8.
  std::vector<KeyEvent> want = {pc::Typed('a'), pc::Typed(0xF9), pc::Typed(0xA1), pc::Typed(' ')};
  EXPECT_EQ(got, want);
}

// Each test gets a new host, machine and queue. Input is put into the queue by Pointer, KeyDown or
// Text, and reaches the machine only when DeliverTo is called, so a test can look at the machine
// between two deliveries.
class WebInputTest : public ::testing::Test {
 protected:
  // Must stay ahead of machine_, which is constructed from it: members are built in the order of
  // declaration and destroyed in reverse.
  pc::HeadlessHost host_;
  pc::Machine machine_{host_};
  // Knows no machine of its own; DeliverTo is told which one to feed.
  pc::WebInput input_;
  // Runs before each test body, so the mouse has been reset before the first delivery.
  void SetUp() override { machine_.MouseReset(); }
};

// A press and its release that came before one wait each reach the program.
TEST_F(WebInputTest, EveryButtonChangeIsDeliveredInOrder) {
  // The arguments are the position in the frame, the frame's width and height, and the buttons
  // held. This first call changes no button, so it gets no delivery of its own: the five calls
  // make four deliveries.
  input_.Pointer(100, 60, 640, 400, 0);
  input_.Pointer(100, 60, 640, 400, 1);
  input_.Pointer(100, 60, 640, 400, 0);
  // The position and the buttons change in one call, so the third delivery has to show x = 300
  // together with button value 2.
  input_.Pointer(300, 60, 640, 400, 2);
  input_.Pointer(300, 60, 640, 400, 0);
  std::vector<pc::Machine::MouseState> seen;
  // The state is read after each single delivery because it holds only the current buttons.
  // Emptying the queue first and reading once would show just the final 0, and both clicks would
  // be lost from view.
  while (!input_.Empty()) {
    input_.DeliverTo(machine_);
    seen.push_back(machine_.MouseGetState());
  }
  // An ASSERT, since the lines below index four elements and a shorter vector would be read past
  // its end.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].buttons, 1);
  // The frame is 640 pixels wide and x comes through unchanged, while y is halved from 60 to 30 in
  // a frame 400 pixels high.
  EXPECT_EQ(seen[0].x, 100);
  EXPECT_EQ(seen[0].y, 30);  // 8 units a 16-pixel cell
  EXPECT_EQ(seen[1].buttons, 0);
  EXPECT_EQ(seen[2].buttons, 2);
  EXPECT_EQ(seen[2].x, 300);
  EXPECT_EQ(seen[3].buttons, 0);
}

// A delivery stops at a button change: what was queued before the press comes with it, and what
// was queued after it waits for the next delivery.
TEST_F(WebInputTest, KeysBeforeAClickArriveWithItAndMovesWithinACellPositionAreDropped) {
  // 32 / 2 = 16, so this sets the driver position to (16, 16).
  input_.Pointer(16, 32, 640, 400, 0);
  input_.Pointer(16, 33, 640, 400, 0);  // the same driver position: 33 / 2 = 16
  // The result is true because plain F1 is a key the page takes, as in the mapping table.
  EXPECT_TRUE(input_.KeyDown("F1", "F1", 0));
  // The position is the same as before, so the button is the only change in this call.
  input_.Pointer(16, 33, 640, 400, 1);
  // Queued behind the press, so the first delivery must leave it in place.
  input_.Text("b");
  input_.DeliverTo(machine_);
  // The first delivery brings the press and the F1 before it, which is the one pending key.
  EXPECT_EQ(machine_.MouseGetState().buttons, 1);
  EXPECT_EQ(machine_.PendingKeys(), 1u);
  EXPECT_FALSE(input_.Empty());
  input_.DeliverTo(machine_);
  // Nothing has read F1 from the machine, so the typed letter adds to it and the count is two.
  EXPECT_EQ(machine_.PendingKeys(), 2u);
  EXPECT_TRUE(input_.Empty());
}

TEST_F(WebInputTest, PointerOutsideTheFrameIsClamped) {
  // Both coordinates lie outside the 640 by 400 frame, one below its range and one above.
  input_.Pointer(-5, 900, 640, 400, 0);
  input_.DeliverTo(machine_);
  pc::Machine::MouseState state = machine_.MouseGetState();
  EXPECT_EQ(state.x, 0);
  // Halving 900 would give 450, but the last of the 200 vertical positions is 199.
  EXPECT_EQ(state.y, 199);
}

}  // namespace
