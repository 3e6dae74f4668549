#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "host/terminal/terminal_host.h"
#include "pc/dos_output.h"
#include "screen/console.h"
#include "support/fixture.h"

namespace {

TEST_F(OnVirtualPc, PollingWithNothingPendingWaitsInTheHostInsteadOfSpinning) {
  host().After(5000).Press(pc::Typed('k'));
  int polls = 0;
  while (!KeyWaiting()) ++polls;
  EXPECT_EQ(host().now_ms(), 5000u);
  // A few polls in vain, then one wait without limit that the key ends.
  EXPECT_LT(polls, 30);
  ASSERT_EQ(host().waits().size(), 1u);
  EXPECT_EQ(host().waits()[0].reason, pc::WaitReason::Input);
  EXPECT_EQ(host().waits()[0].timeout_ms, -1);
  EXPECT_EQ(host().presents(), 1) << "the screen is shown once before waiting";
}

TEST_F(OnVirtualPc, PollsOutsideALoopNeitherWaitNorShowTheScreen) {
  // Emptying the keyboard between two windows, twice, and a look at the mouse.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(KeyWaiting());
  machine().MouseGetState();
  EXPECT_TRUE(host().waits().empty());
  EXPECT_EQ(host().presents(), 0);
  EXPECT_EQ(host().now_ms(), 0u);
}

TEST_F(OnVirtualPc, TheScreenIsShownAgainOnlyWhenSomethingOnItChanged) {
  using Change = void (*)(pc::Machine&);
  struct Case {
    const char* name;
    Change change;
    bool shown;
  };
  const Case cases[] = {
      {"nothing", [](pc::Machine&) {}, false},
      {"the same byte written again", [](pc::Machine& m) { m.PokeText(0, m.PeekText(0)); }, false},
      {"a character", [](pc::Machine& m) { m.PokeText(0, 'x'); }, true},
      {"an attribute", [](pc::Machine& m) { m.PokeText(161, 0x4E); }, true},
      {"the cursor moved", [](pc::Machine& m) { m.SetCursorPosition(3, 4); }, true},
      {"the cursor's shape", [](pc::Machine& m) { m.SetCursorShape(0x2000); }, true},
      {"the pointer hidden", [](pc::Machine& m) { m.MouseHide(); }, true},
      {"the pointer moved", [](pc::Machine& m) { m.SetMouseCell(5, 5, 0); }, true},
      {"a palette entry", [](pc::Machine& m) { m.OutPort(0x3C8, 1), m.OutPort(0x3C9, 9); }, true},
      {"the graphics frame", [](pc::Machine& m) { m.GraphicsMemory()[0] = 1; }, true},
      {"a mode set", [](pc::Machine& m) { m.SetVideoMode(0x03); }, true},
  };
  DelayMs(1);
  for (const Case& c : cases) {
    const int before = host().presents();
    c.change(machine());
    DelayMs(1);
    EXPECT_EQ(host().presents() - before, c.shown ? 1 : 0) << c.name;
  }
}

TEST_F(OnVirtualPc, DelaysShowTheScreenFirstAndTakeTheirTime) {
  DelayMs(0);
  EXPECT_EQ(host().presents(), 0);
  DelayMs(25);
  EXPECT_EQ(host().presents(), 1);
  EXPECT_EQ(host().now_ms(), 25u);
  // A key due during a delay is taken into the buffer, not lost.
  host().After(10).Press(pc::Typed('x'));
  DelayMs(400);
  EXPECT_EQ(host().now_ms(), 425u);
  EXPECT_EQ(machine().PendingKeys(), 1u);
}

TEST_F(OnVirtualPc, AScriptThatRunsOutEndsTheScenarioWithAFailure) {
  EXPECT_THROW(ReadKeyChar(), pc::ScriptExhausted);
  EXPECT_EQ(pc::RunUntilEnd([] { EndProgram(3); }), 3);
  EXPECT_EQ(pc::RunUntilEnd([] {}), std::nullopt);
}

TEST_F(OnVirtualPc, TheRunsFinishIsGivenHowTheProgramEnded) {
  struct Case {
    const char* name;
    std::function<void()> body;
    std::optional<int> status;
  };
  const Case cases[] = {
      {"EndProgram", [] { EndProgram(3); }, 3},
      {"EndProgram(0)", [] { EndProgram(0); }, 0},
      {"no screen", [] { pc::LeaveRun(1); }, 1},
      {"body returns", [] {}, std::nullopt},
  };
  for (const Case& c : cases) {
    int finishes = 0;
    std::optional<int> got = -1;
    pc::RunUntilEnd(c.body, [&](std::optional<int> ended) {
      ++finishes;
      got = ended;
    });
    EXPECT_EQ(finishes, 1) << c.name;
    EXPECT_EQ(got, c.status) << c.name;
  }
}

TEST_F(OnVirtualPc, WritesPastTheAdapterMemoryAreDropped) {
  machine().PokeText(pc::kTextMemoryBytes - 1, 0x11);
  machine().PokeText(pc::kTextMemoryBytes, 0x22);
  machine().PokeText(size_t{1} << 40, 0x33);
  EXPECT_EQ(machine().PeekText(pc::kTextMemoryBytes - 1), 0x11);
  EXPECT_EQ(machine().PeekText(pc::kTextMemoryBytes), 0);
  uint8_t block[4] = {1, 2, 3, 4};
  machine().CopyToText(pc::kTextMemoryBytes - 2, block, 4);
  EXPECT_EQ(machine().PeekText(pc::kTextMemoryBytes - 1), 2);
  // Rows below the visible screen exist.
  machine().PokeText(25 * 160, 'h');
  EXPECT_EQ(machine().PeekText(25 * 160), 'h');
}

// The text memory is blank (spaces in the start attribute, 07h after a mode
// set) wherever it was not written, however it is read: a byte at a time,
// a block across what was written and what was not, or whole.
TEST(TextMemory, UnwrittenBytesReadBlankInEveryWay) {
  pc::HeadlessHost host;
  pc::MachineConfig config;
  config.start_attribute = 0x1E;
  pc::Machine m(host, config);
  auto blank = [](size_t offset, uint8_t attribute) { return offset % 2 == 0 ? uint8_t{0x20} : attribute; };
  for (size_t offset : {size_t{0}, size_t{1}, size_t{3999}, size_t{8000}, pc::kTextMemoryBytes - 1})
    EXPECT_EQ(m.PeekText(offset), blank(offset, 0x1E)) << offset;
  // A write far out, then reads on both sides of it and a block across it.
  const size_t far = 20000;
  m.PokeText(far, 'x');
  EXPECT_EQ(m.PeekText(far), 'x');
  EXPECT_EQ(m.PeekText(far - 1), 0x1E);
  EXPECT_EQ(m.PeekText(far + 4096 + 2), 0x20);
  uint8_t block[8];
  m.CopyFromText(far - 2, block, sizeof block);
  const uint8_t expected[8] = {0x20, 0x1E, 'x', 0x1E, 0x20, 0x1E, 0x20, 0x1E};
  EXPECT_TRUE(std::equal(block, block + 8, expected));
  const uint8_t copied[4] = {'a', 1, 'b', 2};
  m.CopyToText(pc::kTextMemoryBytes - 6, copied, 4);
  const auto& whole = m.TextMemory();
  for (size_t i = 0; i < whole.size(); ++i) {
    uint8_t want = blank(i, 0x1E);
    if (i == far) want = 'x';
    if (i >= pc::kTextMemoryBytes - 6 && i < pc::kTextMemoryBytes - 2) want = copied[i - (pc::kTextMemoryBytes - 6)];
    ASSERT_EQ(whole[i], want) << i;
  }
  // A mode set blanks it all again, in light grey on black.
  m.SetVideoMode(pc::kTextMode);
  for (size_t offset : {size_t{1}, far, far + 1, pc::kTextMemoryBytes - 5})
    EXPECT_EQ(m.PeekText(offset), blank(offset, 0x07)) << offset;
  m.PokeText(far + 10, 'y');
  EXPECT_EQ(m.PeekText(far), 0x20) << "filling again does not bring back what was there";
  EXPECT_EQ(m.PeekText(far + 10), 'y');
}

// The graphics frame is made when first used: before that it reads as all
// zero, in text mode and in a machine that starts in mode 13h alike.
TEST(GraphicsFrame, ReadsAsZeroUntilWrittenAndAModeSetClearsIt) {
  auto all_zero = [](const pc::Machine& m) {
    return std::all_of(m.Graphics().begin(), m.Graphics().end(), [](uint8_t b) { return b == 0; });
  };
  pc::HeadlessHost host;
  pc::Machine text(host);
  EXPECT_TRUE(all_zero(text));
  text.GraphicsMemory()[pc::kGraphicsBytes - 1] = 0x5A;
  EXPECT_EQ(text.Graphics()[pc::kGraphicsBytes - 1], 0x5A);
  text.SetVideoMode(pc::kGraphicsMode);
  EXPECT_TRUE(all_zero(text)) << "mode 13h clears what was written before";
  text.GraphicsMemory()[7] = 3;
  text.SetVideoMode(pc::kTextMode);
  EXPECT_EQ(text.Graphics()[7], 3) << "a text mode leaves the frame as it was";

  pc::MachineConfig config;
  config.start_mode = pc::kGraphicsMode;
  pc::Machine graphics(host, config);
  ASSERT_TRUE(graphics.InGraphicsMode());
  EXPECT_TRUE(all_zero(graphics));
  // Two machines never share a frame, the unwritten stand-in included.
  graphics.GraphicsMemory()[0] = 9;
  pc::Machine other(host);
  EXPECT_EQ(other.Graphics()[0], 0);
}

TEST_F(OnVirtualPc, RandomNumbersAreUniformAndFollowTheSeed) {
  machine().SeedRandomWith(42);
  std::map<uint16_t, int> counts;
  const int draws = 169 * 400;
  for (int i = 0; i < draws; ++i) {
    uint16_t v = RandomBelow(169);
    ASSERT_LT(v, 169);
    ++counts[v];
  }
  EXPECT_EQ(counts.size(), 169u);
  for (auto [value, count] : counts) {
    EXPECT_GT(count, 300) << value;
    EXPECT_LT(count, 500) << value;
  }
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(1), 0);
  machine().SeedRandomWith(7);
  uint16_t a = RandomBelow(60000);
  machine().SeedRandomWith(7);
  EXPECT_EQ(RandomBelow(60000), a);
}

// On a host whose local time takes a time zone to learn, the seed is still
// the time of day at the moment of SeedRandom, learnt only at the first
// draw: the numbers are those of that moment however late they are drawn.
TEST(RandomSeed, IsTheTimeOfDayWhenSeededThoughLearntAtTheFirstDraw) {
  struct ZonedHost : pc::HeadlessHost {
    uint64_t wall = 0;
    std::vector<uint64_t> converted;
    uint64_t WallClockMs() override { return wall; }
    uint32_t TimeOfDayMsAt(uint64_t wall_ms) override {
      converted.push_back(wall_ms);
      return static_cast<uint32_t>((wall_ms + 3 * 3'600'000) % 86'400'000);  // three hours east
    }
  };
  ZonedHost host;
  pc::Machine machine(host);
  pc::Machine reference(host);
  auto draws = [](pc::Machine& m) {
    std::vector<uint32_t> values;
    for (int i = 0; i < 8; ++i) values.push_back(m.RandomBelow(60000));
    return values;
  };
  constexpr uint64_t kSeeded = 1'700'000'123'456;  // 22:15:23.456 UTC
  host.wall = kSeeded;
  machine.SeedRandom();
  EXPECT_TRUE(host.converted.empty()) << "nothing learnt of the time zone to seed";
  host.wall += 95'000;  // the first question comes later
  const std::vector<uint32_t> drawn = draws(machine);
  EXPECT_EQ(host.converted, std::vector<uint64_t>{kSeeded});
  reference.SeedRandomWith((22 * 3600 + 15 * 60 + 23) * 1000 + 456 + 3 * 3'600'000 - 86'400'000);
  EXPECT_EQ(drawn, draws(reference));
  // Seeding again takes the moment of then; a seed given outright wins.
  machine.SeedRandom();
  reference.SeedRandomWith((host.wall + 3 * 3'600'000) % 86'400'000);
  host.wall += 1;
  EXPECT_EQ(draws(machine), draws(reference));
  machine.SeedRandom();
  machine.SeedRandomWith(7);
  reference.SeedRandomWith(7);
  EXPECT_EQ(draws(machine), draws(reference));
}

// The native hosts' time of day: local time, to the millisecond, of a
// moment of the wall clock.
TEST(RandomSeed, TheTimeOfDayIsLocalToTheMillisecond) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  struct Case {
    const char* tz;
    uint32_t expected;
  };
  // 1'700'000'123'456 ms is 22:15:23.456 UTC.
  for (const Case& k : {Case{"UTC0", 80'123'456}, Case{"UTC-3", 4'523'456}, Case{"UTC+5", 62'123'456}}) {
    ::setenv("TZ", k.tz, 1);
    ::tzset();
    EXPECT_EQ(pc::LocalTimeOfDayMs(1'700'000'123'456), k.expected) << k.tz;
  }
  if (saved) ::setenv("TZ", before.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
  const uint64_t now = pc::WallClockNowMs();
  EXPECT_LT(pc::LocalTimeOfDayMs(now), 86'400'000u);
}

class BlockFiles : public OnVirtualPc {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tobix-blocks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Make(const std::string& name, size_t size) {
    std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(BlockFiles, ReadsWholeBlocksAndCallsAShortOneAnError) {
  std::string path = Make("ten", 10);
  BlockFile f;
  OpenForReading(f, path);
  ASSERT_EQ(LastIOError(), 0);
  uint8_t buffer[8] = {};
  ReadBlock(f, buffer, 6);
  EXPECT_EQ(LastIOError(), 0);
  EXPECT_EQ(LastIOError(), 0) << "cleared once read";
  EXPECT_FALSE(AtEndOfFile(f));
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  ReadBlock(f, buffer, 8);
  EXPECT_EQ(LastIOError(), 100);
  EXPECT_EQ(buffer[3], 9) << "the bytes that were read stay";
  EXPECT_EQ(buffer[4], 0xEE);
  EXPECT_TRUE(AtEndOfFile(f));
  CloseFile(f);
  ReadBlock(f, buffer, 1);
  EXPECT_EQ(LastIOError(), 103);
}

TEST_F(BlockFiles, OpensOnlyExistingRegularFiles) {
  std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string locked = Make("locked", 4);
  ::chmod(locked.c_str(), 0);
  struct Case {
    std::string path;
    int error;
  };
  std::vector<Case> cases = {
      {(dir_ / "missing").string(), 2},
      {(dir_ / "missing" / "x").string(), 2},
      {Make("plain", 1) + "/x", 3},
      {dir_.string(), 5},
      {fifo, 5},  // refused at once, without waiting for a writer
  };
  if (::geteuid() != 0) cases.push_back({locked, 5});
  for (const Case& c : cases) {
    BlockFile f;
    OpenForReading(f, c.path);
    EXPECT_EQ(LastIOError(), c.error) << c.path;
    EXPECT_EQ(f.fd, -1) << c.path;
  }
  BlockFile empty;
  OpenForReading(empty, Make("empty", 0));
  EXPECT_EQ(LastIOError(), 0);
  EXPECT_TRUE(AtEndOfFile(empty));
  CloseFile(empty);
}

TEST(DosOutput, ConvertsCodePage1125AndLineEnds) {
  struct Case {
    pc::OutputEncoding encoding;
    std::string in, out;
  };
  const Case cases[] = {
      {pc::OutputEncoding::Utf8, "\xAD\xA0\xA4\r\n", "над\n"},
      {pc::OutputEncoding::Utf8, "\r x\r", "\r x\r"},  // a lone CR stays a CR
      {pc::OutputEncoding::Utf8, "a\r\r\nb", "a\r\nb"},
      {pc::OutputEncoding::Utf8, "\xC4\xF7\xF9\xFB", "─ії√"},
      {pc::OutputEncoding::Cp1125, "\xAD\xA0\xA4\r\n", "\xAD\xA0\xA4\r\n"},
  };
  for (const Case& c : cases) {
    std::string captured;
    {
      pc::DosOutput out(1, c.encoding);
      out.CaptureInto(&captured);
      for (char b : c.in) out.Write(static_cast<uint8_t>(b));
    }
    EXPECT_EQ(captured, c.out);
  }
}

TEST(DosOutput, AFailedWriteIsRemembered) {
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  pc::DosOutput out(fd, pc::OutputEncoding::Cp1125);
  out.Write('x');
  out.Flush();
  EXPECT_TRUE(out.Failed());
  ::close(fd);
}

}  // namespace
