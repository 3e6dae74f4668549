/*
 * Checks how terminal control strings are judged, chosen and filled in, from spotting string
 * parameters in a capability to expanding numbers into one. The table-driven tests feed literal
 * strings straight to the function under test. The CraftedEntries fixture instead has tic compile
 * real terminfo entries into a temporary directory and points TERMINFO there, so that
 * ChooseTerminal finds them by name. Make relies on the directory SetUp creates, and TearDown
 * restores the environment, which later tests in the process share.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "host/terminal/terminal_frame.h"

namespace {

// Both %s, with its flags, width and precision, and %l count as taking a string: %l takes a string
// and leaves its length, so "%p1%l%d" prints a number and still counts. An escaped per cent sign
// has to be stepped over as a pair, since "100%%s" has no parameter while "%%%p1%s" has a real one
// after the escape.
TEST(TerminalControls, StringParametersAreFoundInTheirEveryForm) {
  const std::pair<const char*, bool> cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", false},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", false},
      {"\x1b[%p1%02dC", false},
      {"%p1%s", true},
      {"\x1b[3%p1%sm", true},
      {"%p1%l%d", true},
      {"%p1%:-10s", true},
      {"%p1%-5.2s", true},
      {"%p1%10s", true},
      {"100%%s", false},  // a percent sign and an s
      {"%%%p1%s", true},
      {"%p1%c", false},
      {"", false},
      {"%", false},
  };
  for (auto [capability, strings] : cases) EXPECT_EQ(pc::TakesStringParameter(capability), strings) << capability;
}

TEST(TerminalControls, AbsurdlyLongNamesAreCutInMessages) {
  EXPECT_EQ(pc::ShownName("xterm-256color"), "xterm-256color");
  const std::string long_name(10000, 'x');
  std::string shown = pc::ShownName(long_name);
  EXPECT_LT(shown.size(), 100u);
  EXPECT_NE(shown.find("(10000 bytes)"), std::string::npos);
  pc::TerminalChoice choice = pc::ChooseTerminal(long_name.c_str(), -1);
  EXPECT_FALSE(choice.controls.usable);
  EXPECT_LT(choice.problem.size(), 300u) << choice.problem.size();
  EXPECT_NE(choice.problem.find("does not know"), std::string::npos);
  // Not inside a UTF-8 character.
  std::string cyrillic;
  // Each of these letters takes two bytes, so after the one-byte x they start at odd offsets, and
  // a cut at an even length, say 64, would split the 32nd. The prefix checked below is x and 31
  // whole letters, 63 bytes.
  for (int i = 0; i < 100; ++i) cyrillic += "ж";
  shown = pc::ShownName("x" + cyrillic);
  EXPECT_EQ(shown.rfind("x" + cyrillic.substr(0, 62), 0), 0u) << shown;
}

// Entries made with tic in a directory of their own, found through TERMINFO.
class CraftedEntries : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs and tests going on at the same time out of one
    // another's directory.
    directory_ =
        std::filesystem::temp_directory_path() / ("tobix-terminfo-" + std::to_string(::getpid()) + "-" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
    const char* previous = std::getenv("TERMINFO");
    // The value is copied because the setenv below may invalidate the pointer getenv returned, and
    // the flag tells an unset variable from an empty one.
    if (previous) previous_ = previous;
    had_previous_ = previous != nullptr;
    ::setenv("TERMINFO", directory_.c_str(), 1);
  }
  void TearDown() override {
    if (had_previous_) ::setenv("TERMINFO", previous_.c_str(), 1);
    else ::unsetenv("TERMINFO");
    std::filesystem::remove_all(directory_);
  }

  // Compiles an entry of a usable terminal named name with the given
  // capabilities in place of its own; false when tic is missing or fails.
  bool Make(const std::string& name, const std::string& capabilities) {
    std::filesystem::path source = directory_ / (name + ".src");
    // The stream is a temporary, destroyed at the end of this statement, so the source is flushed
    // and closed before tic reads it.
    std::ofstream(source) << name << "|entry made for a test,\n\tam, xenl, colors#256, cols#80, lines#24, "
                          << capabilities << ",\n";
    std::string command = "tic -o '" + directory_.string() + "' '" + source.string() + "' 2>/dev/null";
    int status = std::system(command.c_str());
    // A shell that cannot find tic exits with 127, so a missing tool gives false here just as a
    // rejected entry does.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::filesystem::path directory_;
  std::string previous_;
  bool had_previous_ = false;
};

TEST_F(CraftedEntries, EntriesWhoseCapabilitiesTakeStringsAreRefusedByName) {
  const std::string normal[] = {"cup=\\E[%i%p1%d;%p2%dH", "cuf=\\E[%p1%dC", "setaf=\\E[38;5;%p1%dm",
                                "setab=\\E[48;5;%p1%dm", "ech=\\E[%p1%dX"};
  const std::string names[] = {"cup", "cuf", "setaf", "setab", "ech"};
  // The control: the same entry with numbers only is taken.
  std::string all;
  for (const std::string& n : normal) all += n + ", ";
  all += "sgr0=\\E[m, clear=\\E[H\\E[2J";
  // This first entry also shows whether tic works, so a failure here skips the test, while a
  // failure in the loop below is an error.
  if (!Make("tobixtest-numbers", all)) GTEST_SKIP() << "tic is not installed";
  pc::TerminalChoice control = pc::ChooseTerminal("tobixtest-numbers", -1);
  ASSERT_TRUE(control.controls.usable) << control.problem;
  EXPECT_EQ(control.controls.setaf, "\x1b[38;5;%p1%dm");

  struct Case {
    size_t capability;
    std::string value;
  };
  // clang-format off
  const Case cases[] = {
      {0, "cup=\\E[%i%p1%s;%p2%dH"}, {0, "cup=\\E[%i%p1%d;%p2%l%dH"}, {1, "cuf=\\E[%p1%sC"},
      {2, "setaf=\\E[3%p1%sm"},     {2, "setaf=\\E[3%p1%:-3sm"},     {3, "setab=\\E[4%p1%sm"},
      {3, "setab=\\E[4%p1%l%dm"},   {4, "ech=\\E[%p1%sX"},
  };
  // clang-format on
  int index = 0;
  for (const Case& c : cases) {
    std::string capabilities;
    // Rebuilds the whole entry with one capability swapped: for the setaf cases cup, cuf, setab
    // and ech stay normal, so the refusal can come from setaf alone.
    for (size_t i = 0; i < std::size(normal); ++i) capabilities += (i == c.capability ? c.value : normal[i]) + ", ";
    capabilities += "sgr0=\\E[m, clear=\\E[H\\E[2J";
    const std::string name = "tobixtest-strings-" + std::to_string(index++);
    ASSERT_TRUE(Make(name, capabilities)) << c.value;
    pc::TerminalChoice choice = pc::ChooseTerminal(name.c_str(), -1);
    EXPECT_FALSE(choice.controls.usable) << c.value;
    EXPECT_FALSE(choice.built_in) << c.value;
    EXPECT_EQ(choice.controls.refused, names[c.capability]) << c.value;
    EXPECT_NE(choice.problem.find("TERM=" + name + ": its terminfo entry's " + names[c.capability] +
                                  " takes a string parameter"),
              std::string::npos)
        << choice.problem;
  }
}

}  // namespace

namespace {

// A known name may carry a suffix after a dash, as "foot-extra" does, but "xtermish" is not taken
// for xterm. The kitty and ghostty names have to win over the general xterm rule, and the tmux and
// screen names get a sequence only when inside_tmux is true. A null name gives empty strings even
// then.
TEST(TerminalControls, ModifiedKeysAreAskedForWhereTheTerminalCanTellThem) {
  // The kitty pair pushes a keyboard mode and pops it again; the xterm pair sets modifyOtherKeys
  // to 1 and puts it back to its initial value.
  const std::string kitty_on = "\x1b[>1u", kitty_off = "\x1b[<u";
  const std::string xterm_on = "\x1b[>4;1m", xterm_off = "\x1b[>4m";
  struct Case {
    const char* term;
    bool inside_tmux;
    std::string on, off;
  };
  const Case cases[] = {
      {"xterm", false, xterm_on, xterm_off},
      {"xterm-256color", false, xterm_on, xterm_off},
      {"xterm-direct", false, xterm_on, xterm_off},
      {"xterm-kitty", false, kitty_on, kitty_off},
      {"kitty", false, kitty_on, kitty_off},
      {"foot", false, kitty_on, kitty_off},
      {"foot-extra", false, kitty_on, kitty_off},
      {"alacritty", false, kitty_on, kitty_off},
      {"wezterm", false, kitty_on, kitty_off},
      {"xterm-ghostty", false, kitty_on, kitty_off},
      {"tmux-256color", true, xterm_on, xterm_off},
      {"screen-256color", true, xterm_on, xterm_off},
      {"screen-256color", false, "", ""},  // GNU screen
      {"tmux-256color", false, "", ""},    // not inside tmux: not known to pass it on
      {"rxvt-unicode-256color", false, "", ""},
      {"linux", false, "", ""},
      {"vt100", false, "", ""},
      {"xtermish", false, "", ""},
      {"", false, "", ""},
      {nullptr, true, "", ""},
  };
  for (const Case& c : cases) {
    pc::KeyReporting keys = pc::KeyReportingFor(c.term, c.inside_tmux);
    EXPECT_EQ(keys.on, c.on) << (c.term ? c.term : "(null)") << " " << c.inside_tmux;
    EXPECT_EQ(keys.off, c.off) << (c.term ? c.term : "(null)") << " " << c.inside_tmux;
  }
}

// A capability with numbers filled in by the writer itself gives exactly
// what tiparm gives, whatever its form: read off the string where it is
// plain text around the numbers, found by expansion otherwise.
TEST(ParameterString, GivesWhatTiparmGivesForEveryForm) {
  struct Case {
    const char* capability;
    int parameters;
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 2},          // xterm's cup
      {"\x1b[%p1%d;%p2%dH", 2},            // without %i
      {"\x1b[%i%p2%d;%p1%dH", 2},          // the parameters the other way round
      {"\x1b[%p1%dC", 1},                  // cuf
      {"\x1b[%p1%dX$<5>", 1},              // with padding
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", 2},  // VT52: characters, not numbers
      {"\x1b[%p1%{1}%+%dd", 1},            // arithmetic
      {"100%%\x1b[%p1%dG", 1},             // a literal per cent sign
      {"\x1b[%p1%d;%p1%dr", 1},            // the first parameter twice
  };
  // The values cross changes in digit count: {9, 10} through the first capability becomes
  // ESC[10;11H, eight bytes, because %i adds one to both before printing.
  const std::pair<int, int> values[] = {{0, 0}, {1, 2}, {9, 10}, {79, 24}, {123, 4567}, {65534, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    pc::ParameterString filled(c.capability, c.parameters);
    for (auto [p1, p2] : values) {
      std::string mine;
      filled.Append(p1, p2, mine);
      EXPECT_EQ(mine, pc::Expand(c.capability, p1, p2)) << p1 << "," << p2;
      EXPECT_EQ(filled.Length(p1, p2), mine.size());
    }
  }
}

}  // namespace
