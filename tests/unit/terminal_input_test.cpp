#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"
#include "host/terminal/terminal_input.h"

namespace {

using pc::BiosKey;
using pc::TerminalEvent;
using pc::TerminalInput;
using pc::TerminalMouse;

// Feeds all bytes at one instant and lets any pending Esc time out.
std::vector<TerminalEvent> DecodeAll(const std::string& bytes) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed(bytes, 1000, events);
  input.Expire(1000 + pc::kEscapeTimeoutMs, events);
  return events;
}

// The BIOS codes the keys among the events give; a key without a code shows
// as FFFFh so that it is not lost from sight.
std::vector<BiosKey> BiosCodes(const std::vector<TerminalEvent>& events) {
  std::vector<BiosKey> codes;
  for (const TerminalEvent& e : events) {
    if (e.kind != TerminalEvent::Kind::Key) continue;
    codes.push_back(pc::BiosKeyFor(e.key).value_or(BiosKey{0xFF, 0xFF}));
  }
  return codes;
}

std::vector<TerminalMouse> MouseReports(const std::vector<TerminalEvent>& events) {
  std::vector<TerminalMouse> reports;
  for (const TerminalEvent& e : events)
    if (e.kind == TerminalEvent::Kind::Mouse) reports.push_back(e.mouse);
  return reports;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == 0x1B) out += "ESC";
    else if (b < 0x20 || b >= 0x7F) out.append("<").append(std::to_string(b)).append(">");
    else out += static_cast<char>(b);
  }
  return out;
}

struct KeyCase {
  const char* terminal;
  std::string bytes;
  BiosKey code;
};

// clang-format off
const KeyCase kKeyCases[] = {
  // Single bytes.
  {"any",     "\r",              {0x0D, 0x1C}},  // Enter
  {"any",     "\n",              {0x0A, 0x24}},  // Ctrl+J: character 0Ah, as Ctrl+Enter reads
  {"any",     "\x7f",            {0x08, 0x0E}},  // Backspace
  {"any",     "\x08",            {0x08, 0x0E}},  // Backspace as Ctrl+H
  {"any",     "\t",              {0x09, 0x0F}},  // Tab
  {"any",     "\x03",            {0x03, 0x2E}},  // Ctrl+C
  {"any",     "\x1b",            {0x1B, 0x01}},  // Esc, alone
  {"any",     "a",               {0x61, 0x1E}},
  {"any",     "\x1bx",           {0x00, 0x2D}},  // Alt+X
  {"any",     "\x1bX",           {0x00, 0x2D}},  // Alt+Shift+X
  {"any",     "\x1b\xd1\x87",    {0x00, 0x2D}},  // Alt+ч, the Ukrainian layout's X key
  {"any",     "\x1b\x1b",        {0x1B, 0x01}},  // (two Esc, see below)
  // xterm, tmux and screen.
  {"xterm",   "\x1b[A",          {0x00, 0x48}},
  {"xterm",   "\x1bOA",          {0x00, 0x48}},  // application cursor keys
  {"xterm",   "\x1b[B",          {0x00, 0x50}},
  {"xterm",   "\x1b[C",          {0x00, 0x4D}},
  {"xterm",   "\x1b[D",          {0x00, 0x4B}},
  {"xterm",   "\x1b[1;5A",       {0x00, 0x8D}},  // Ctrl+Up
  {"xterm",   "\x1b[H",          {0x00, 0x47}},
  {"xterm",   "\x1bOH",          {0x00, 0x47}},
  {"xterm",   "\x1b[F",          {0x00, 0x4F}},
  {"xterm",   "\x1bOF",          {0x00, 0x4F}},
  {"xterm",   "\x1b[E",          {0x00, 0x4C}},  // keypad 5
  {"xterm",   "\x1b[2~",         {0x00, 0x52}},
  {"xterm",   "\x1b[3~",         {0x00, 0x53}},
  {"xterm",   "\x1b[5~",         {0x00, 0x49}},
  {"xterm",   "\x1b[6~",         {0x00, 0x51}},
  {"xterm",   "\x1b[5;5~",       {0x00, 0x84}},  // Ctrl+PgUp
  {"xterm",   "\x1b[6;5~",       {0x00, 0x76}},  // Ctrl+PgDn
  {"xterm",   "\x1b[Z",          {0x00, 0x0F}},  // Shift+Tab
  {"xterm",   "\x1bOP",          {0x00, 0x3B}},  // F1
  {"xterm",   "\x1b[1;5P",       {0x00, 0x5E}},  // Ctrl+F1
  {"xterm",   "\x1bO5P",         {0x00, 0x5E}},  // Ctrl+F1, older form
  {"xterm",   "\x1bOR",          {0x00, 0x3D}},  // F3
  {"xterm",   "\x1b[1;2R",       {0x00, 0x56}},  // Shift+F3
  {"xterm",   "\x1b[1;5R",       {0x00, 0x60}},  // Ctrl+F3
  {"xterm",   "\x1b[1;3R",       {0x00, 0x6A}},  // Alt+F3
  {"xterm",   "\x1b[15~",        {0x00, 0x3F}},  // F5
  {"xterm",   "\x1b[21~",        {0x00, 0x44}},  // F10
  {"xterm",   "\x1b[21;3~",      {0x00, 0x71}},  // Alt+F10
  {"xterm",   "\x1b[23~",        {0x00, 0x85}},  // F11
  {"xterm",   "\x1b[24~",        {0x00, 0x86}},  // F12
  {"xterm",   "\x1b[27;5;13~",   {0x0A, 0x1C}},  // Ctrl+Enter (modifyOtherKeys)
  {"xterm",   "\x1b[13;5u",      {0x0A, 0x1C}},  // Ctrl+Enter (CSI u)
  {"screen",  "\x1b[1~",         {0x00, 0x47}},  // Home
  {"screen",  "\x1b[4~",         {0x00, 0x4F}},  // End
  // rxvt.
  {"rxvt",    "\x1b[7~",         {0x00, 0x47}},
  {"rxvt",    "\x1b[8~",         {0x00, 0x4F}},
  {"rxvt",    "\x1b[11~",        {0x00, 0x3B}},  // F1
  {"rxvt",    "\x1b[11^",        {0x00, 0x5E}},  // Ctrl+F1
  {"rxvt",    "\x1b[13~",        {0x00, 0x3D}},  // F3
  {"rxvt",    "\x1b[25~",        {0x00, 0x56}},  // Shift+F3
  {"rxvt",    "\x1b[13^",        {0x00, 0x60}},  // Ctrl+F3
  {"rxvt",    "\x1b\x1b[13~",    {0x00, 0x6A}},  // Alt+F3
  {"rxvt",    "\x1b\x1b[21~",    {0x00, 0x71}},  // Alt+F10
  {"rxvt",    "\x1b[5^",         {0x00, 0x84}},  // Ctrl+PgUp
  {"rxvt",    "\x1b[6^",         {0x00, 0x76}},  // Ctrl+PgDn
  {"rxvt",    "\x1b[2$",         {0x00, 0x52}},  // Shift+Insert
  {"rxvt",    "\x1bOa",          {0x00, 0x8D}},  // Ctrl+Up
  {"rxvt",    "\x1b[b",          {0x00, 0x50}},  // Shift+Down
  // The Linux console.
  {"linux",   "\x1b[[A",         {0x00, 0x3B}},  // F1
  {"linux",   "\x1b[[C",         {0x00, 0x3D}},  // F3
  {"linux",   "\x1b[[E",         {0x00, 0x3F}},  // F5
  {"linux",   "\x1b[G",          {0x00, 0x4C}},  // keypad 5
};
// clang-format on

TEST(TerminalInput, SequencesOfEveryTerminalGiveTheirBiosCodes) {
  for (const KeyCase& c : kKeyCases) {
    std::vector<BiosKey> codes = BiosCodes(DecodeAll(c.bytes));
    ASSERT_FALSE(codes.empty()) << c.terminal << " " << Printable(c.bytes);
    EXPECT_EQ(codes.front(), c.code) << c.terminal << " " << Printable(c.bytes);
    EXPECT_EQ(codes.size(), c.bytes == "\x1b\x1b" ? 2u : 1u) << c.terminal << " " << Printable(c.bytes);
  }
}

TEST(TerminalInput, LoneEscapeIsToldFromAltWithinFiftyMilliseconds) {
  struct Timing {
    uint64_t gap_ms;
    std::vector<BiosKey> codes;
  };
  const Timing timings[] = {
      {0, {{0x00, 0x2D}}},
      {49, {{0x00, 0x2D}}},                // Alt+X
      {50, {{0x1B, 0x01}, {0x78, 0x2D}}},  // Esc, then x
      {400, {{0x1B, 0x01}, {0x78, 0x2D}}},
  };
  for (const Timing& t : timings) {
    TerminalInput input;
    std::vector<TerminalEvent> events;
    input.Feed(0x1B, 5000, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(input.Deadline(), std::optional<uint64_t>(5000 + pc::kEscapeTimeoutMs));
    input.Feed('x', 5000 + t.gap_ms, events);
    EXPECT_EQ(BiosCodes(events), t.codes) << "gap " << t.gap_ms;
    EXPECT_EQ(input.Deadline(), std::nullopt);
  }

  // Without a following byte the Esc comes out when its time is up, not before.
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed(0x1B, 100, events);
  input.Expire(149, events);
  EXPECT_TRUE(events.empty());
  input.Expire(150, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x1B, 0x01}}));

  // A sequence split across reads, as over a slow line, is still one key.
  events.clear();
  input.Feed("\x1b[", 1000, events);
  input.Feed("1;5", 1030, events);
  input.Feed("P", 1060, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x00, 0x5E}}));

  // Esc and "[" with nothing after them were Alt+[.
  events.clear();
  input.Feed("\x1b[", 2000, events);
  input.Expire(2050, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x00, 0x1A}}));
}

TEST(TerminalInput, Utf8TextBecomesCodePage1125AndWhatItLacksIsDropped) {
  // "Привіт, ґанок!" with a euro sign, an emoji, é and two broken sequences.
  std::string typed = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd1\x96\xd1\x82, \xd2\x91\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xba!"
                      "\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xa9\xd0\xff\x80Ї";
  std::string bytes;
  for (const BiosKey& code : BiosCodes(DecodeAll(typed))) bytes.push_back(static_cast<char>(code.character));
  EXPECT_EQ(bytes, "\x8F\xE0\xA8\xA2\xF7\xE2, \xF3\xA0\xAD\xAE\xAA!\xF8");

  // A character split between two reads.
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\xd1", 0, events);
  input.Feed("\x96", 1, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0xF7, 0x1F}}));  // і on the S key
}

TEST(TerminalInput, UnknownSequencesAreDroppedWhole) {
  const std::string unknown[] = {
      "\x1b[99~",                // no such key
      "\x1b[?1;2c",              // a device attributes answer
      "\x1b[1 q",                // an intermediate byte
      "\x1b[200~",               // bracketed paste markers
      "\x1b[201~",
      "\x1bOz",                  // no such SS3 key
      "\x1b[24;80R",             // a cursor position report, not Shift+F3
      "\x1b[" + std::string(200, '1') + "~",  // far too long
      "\x1b[1;5\x01",            // broken off by a control byte (which is then Ctrl+A)
      "\x1b]0;a title\x07",      // control strings: OSC ended by BEL
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC ended by ST
      "\x1bP1$r0m\x1b\\",         // DCS
      "\x1b_app\x1b\\",           // APC
      "\x1b^private\x1b\\",       // PM
      "\x1bXstart\x1b\\",         // SOS
      "\x1b]52;c;cut\x18",       // cancelled by CAN
  };
  for (const std::string& sequence : unknown) {
    std::vector<BiosKey> codes = BiosCodes(DecodeAll(sequence + "z"));
    std::vector<BiosKey> expected;
    if (sequence.back() == '\x01') expected.push_back({0x01, 0x1E});
    expected.push_back({0x7A, 0x2C});
    EXPECT_EQ(codes, expected) << Printable(sequence);
  }
  // A paste arrives as the keys typed.
  EXPECT_EQ(BiosCodes(DecodeAll("\x1b[200~ab\r\x1b[201~")),
            (std::vector<BiosKey>{{0x61, 0x1E}, {0x62, 0x30}, {0x0D, 0x1C}}));
  // NUL bytes give nothing.
  EXPECT_TRUE(DecodeAll(std::string(3, '\0')).empty());
  // A string broken off by another sequence gives way to it.
  EXPECT_EQ(BiosCodes(DecodeAll("\x1b]0;tit\x1bx")), (std::vector<BiosKey>{{0x00, 0x2D}}));
  // Esc and "]" with nothing after them in time were Alt+]; a string
  // without its end is dropped when the time is up.
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\x1b]", 100, events);
  input.Expire(150, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x00, 0x1B}}));
  events.clear();
  input.Feed("\x1b]0;never ended", 200, events);
  input.Expire(250, events);
  input.Feed("z", 260, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x7A, 0x2C}}));
}

TEST(TerminalInput, MouseReportsGivePositionAndButtons) {
  std::string x10_press = std::string("\x1b[M") + char(32 + 0) + char(32 + 3) + char(32 + 4);
  std::string x10_release = std::string("\x1b[M") + char(32 + 3) + char(32 + 3) + char(32 + 4);
  std::vector<TerminalEvent> events = DecodeAll(
      "\x1b[<35;5;7M"    // motion, no button
      "\x1b[<0;11;6M"    // left press
      "\x1b[<32;12;6M"   // motion with left held
      "\x1b[<2;12;6M"    // right press too
      "\x1b[<0;12;6m"    // left release
      "\x1b[<64;13;6M"   // wheel: position only
      "\x1b[<2;13;6m"    // right release
      "q" +              // a key between reports keeps its place
      x10_press + x10_release +
      "\x1b[32;80;25M"); // urxvt form: left press at the corner
  std::vector<TerminalMouse> expected = {
      {4, 6, 0}, {10, 5, 1}, {11, 5, 1}, {11, 5, 3}, {11, 5, 2}, {12, 5, 2}, {12, 5, 0},
      {2, 3, 1}, {2, 3, 0}, {79, 24, 1},
  };
  EXPECT_EQ(MouseReports(events), expected);
  ASSERT_EQ(events.size(), expected.size() + 1);
  EXPECT_EQ(events[7].kind, TerminalEvent::Kind::Key);
  EXPECT_EQ(events[7].key, pc::Typed('q'));
}

}  // namespace

namespace {

// The cp1125 characters the keys among the events type.
std::string TypedText(const std::vector<TerminalEvent>& events) {
  std::string text;
  for (const BiosKey& code : BiosCodes(events)) text.push_back(static_cast<char>(code.character));
  return text;
}

TEST(TerminalInput, TextInTheLocalesCharacterSetBecomesCodePage1125) {
  // "Привіт, ґанок!Ї" in each set, with the Up key's sequence after "Привіт".
  struct Case {
    const char* charset;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd1\x96\xd1\x82\x1b[A, \xd2\x91\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xba!\xd0\x87"},
      {"KOI8-U", "\xf0\xd2\xc9\xd7\xa6\xd4\x1b[A, \xad\xc1\xce\xcf\xcb!\xb7"},
      {"CP1251", "\xcf\xf0\xe8\xe2\xb3\xf2\x1b[A, \xb4\xe0\xed\xee\xea!\xaf"},
      // Two and four bytes a letter, the later ones partly digits.
      {"GB18030", "\xa7\xb1\xa7\xe2\xa7\xda\xa7\xd3\x81" "0\xd3" "4\xa7\xe4\x1b[A, \x81" "0\xd9" "3\xa7\xd1\xa7\xdf\xa7\xe0\xa7\xdc!\x81" "0\xd2" "0"},
  };
  const std::string expected = "\x8F\xE0\xA8\xA2\xF7\xE2\xFF, \xF3\xA0\xAD\xAE\xAA!\xF8";  // FFh: Up has no character
  for (const Case& c : cases) {
    TerminalInput input;
    ASSERT_TRUE(input.SetCharset(c.charset)) << c.charset;
    std::vector<TerminalEvent> events;
    input.Feed(c.bytes, 1000, events);
    input.Expire(1000 + pc::kEscapeTimeoutMs, events);
    std::string text = TypedText(events);
    // The Up key gives character 0: shown here as FFh.
    std::replace(text.begin(), text.end(), '\0', '\xFF');
    EXPECT_EQ(text, expected) << c.charset;

    // One letter byte by byte, a read each, as typed.
    events.clear();
    std::string letter = c.bytes.substr(0, std::string_view(c.charset) == "UTF-8" || std::string_view(c.charset) == "GB18030" ? 2 : 1);
    for (size_t i = 0; i < letter.size(); ++i) input.Feed(static_cast<uint8_t>(letter[i]), 2000 + i, events);
    EXPECT_EQ(TypedText(events), "\x8F") << c.charset;
  }

  // Bytes that are no character of the set are dropped, and what follows is read.
  TerminalInput input;
  ASSERT_TRUE(input.SetCharset("GB18030"));
  std::vector<TerminalEvent> events;
  input.Feed("\xff" "a\x81\x1b[B", 1000, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{'a', 0x1E}, {0x00, 0x50}}));

  // A set that iconv does not know leaves UTF-8.
  EXPECT_FALSE(input.SetCharset("NO-SUCH-CHARSET"));
  events.clear();
  input.Feed("\xd1\x96", 1000, events);
  EXPECT_EQ(TypedText(events), "\xF7");
}

TEST(TerminalInput, EscDelaySetsTheWaitForALoneEscape) {
  const std::pair<const char*, uint64_t> settings[] = {
      {nullptr, 50}, {"", 50},      {"0", 0},      {"25", 25},   {"1000", 1000},
      {"10000", 10000}, {"10001", 50}, {"-5", 50}, {"abc", 50}, {"12ms", 50},
  };
  for (auto [value, ms] : settings) EXPECT_EQ(pc::EscapeDelayFrom(value), ms) << (value ? value : "(unset)");

  // 200 ms: an x 150 ms after Esc is still Alt+X, and a lone Esc waits for it all.
  TerminalInput slow;
  slow.SetEscapeDelay(200);
  std::vector<TerminalEvent> events;
  slow.Feed(0x1B, 100, events);
  slow.Feed('x', 250, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x00, 0x2D}}));
  events.clear();
  slow.Feed(0x1B, 1000, events);
  EXPECT_EQ(slow.Deadline(), std::optional<uint64_t>(1200));
  slow.Expire(1199, events);
  EXPECT_TRUE(events.empty());
  slow.Expire(1200, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x1B, 0x01}}));

  // 0: a lone Esc at once, but a sequence that arrives whole is still one key.
  TerminalInput quick;
  quick.SetEscapeDelay(0);
  events.clear();
  quick.Feed("\x1b[A", 100, events);
  quick.Feed(0x1B, 100, events);
  quick.Expire(100, events);
  EXPECT_EQ(BiosCodes(events), (std::vector<BiosKey>{{0x00, 0x48}, {0x1B, 0x01}}));
}

}  // namespace

namespace {

// Under the modes that tell Ctrl+Enter from Enter (xterm's modifyOtherKeys,
// the kitty keyboard protocol, tmux's extended keys), the keys that those
// modes send in other forms decode to exactly what their plain forms give.
TEST(TerminalInput, KeyReportingModesDecodeAsThePlainForms) {
  struct Case {
    const char* what;
    std::string plain;
    std::vector<std::string> reported;  // as the terminals send it under the modes
  };
  const Case cases[] = {
      {"Esc", "\x1b", {"\x1b[27u", "\x1b[27;1u"}},
      {"Enter", "\r", {"\x1b[13u"}},
      {"Tab", "\t", {"\x1b[9u"}},
      {"Shift+Tab", "\x1b[Z", {"\x1b[9;2u", "\x1b[27;2;9~"}},
      {"Backspace", "\x7f", {"\x1b[127u"}},
      {"Ctrl+A", "\x01", {"\x1b[97;5u", "\x1b[27;5;97~"}},
      {"Ctrl+J", "\n", {"\x1b[106;5u", "\x1b[27;5;106~"}},
      {"Alt+a", "\x1b" "a", {"\x1b[97;3u", "\x1b[27;3;97~"}},
      {"Alt+Shift+A", "\x1b" "A", {"\x1b[97;4u", "\x1b[27;4;97~"}},
      {"Cyrillic zhe", "\xd0\xb6", {"\x1b[1078u"}},
      {"Alt with Cyrillic zhe", "\x1b\xd0\xb6", {"\x1b[1078;3u", "\x1b[27;3;1078~"}},
  };
  for (const Case& c : cases) {
    std::vector<TerminalEvent> plain = DecodeAll(c.plain);
    ASSERT_EQ(plain.size(), 1u) << c.what;
    for (const std::string& form : c.reported) EXPECT_EQ(DecodeAll(form), plain) << c.what << ": " << form.substr(1);
  }
  // Ctrl+Enter, in each form: the character 0Ah with Enter's scan code, which Enter's own 0Dh is not.
  for (const char* form : {"\x1b[13;5u", "\x1b[27;5;13~"}) {
    EXPECT_EQ(BiosCodes(DecodeAll(form)), (std::vector<BiosKey>{{0x0A, 0x1C}})) << form + 1;
  }
  EXPECT_EQ(BiosCodes(DecodeAll("\r")), (std::vector<BiosKey>{{0x0D, 0x1C}}));
  // The kitty protocol's answer to the question of its flags is no key.
  EXPECT_EQ(DecodeAll("\x1b[?1u"), std::vector<TerminalEvent>{});
}

}  // namespace
