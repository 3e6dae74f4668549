/*
 * Runs the program's command line on a fresh virtual PC and checks what comes of it: the word
 * list, the usage text, or a normal start with the video flags set. Parse does this for the tests
 * that need a machine, returning an exit status only when the program ended, along with the output
 * and the flags. The remaining tests call the lower-casing, platform option and tail splitting
 * functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "shell/command_line.h"
#include "shell/platform_options.h"
#include "support/fixture.h"

namespace {

struct Outcome {
  std::optional<int> status;  // set when the program ended
  std::string output;
  bool snow_check;
  bool direct_writes;
};

Outcome Parse(const std::vector<std::string>& words, pc::OutputEncoding encoding = pc::OutputEncoding::Cp1125) {
  pc::MachineConfig config;
  config.encoding = encoding;
  VirtualPc pc(config);
  pc.machine->SetArguments(words);
  Outcome outcome;
  outcome.status = pc::RunUntilEnd([] {
    StartConsole();
    // Cleared after StartConsole and before parsing, so that a true value in the outcome can only
    // come from the options.
    SnowCheck = false;
    if (ArgumentCount() > 0) ParseCommandLine();
  });
  // Flushed before pc.standard_output is copied, or text still buffered could be missing from the
  // outcome.
  pc.machine->StandardOutput().Flush();
  outcome.output = pc.standard_output;
  outcome.snow_check = SnowCheck;
  outcome.direct_writes = DirectVideoWrites;
  return outcome;
}

TEST(Listing, IsTheWholeWordListInCodePage1125) {
  Outcome o = Parse({"/dic"});
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.output.size(), 2277u);
  EXPECT_EQ(o.output.substr(0, 11), std::string("above\xC4\xAD\xA0\xA4\r\n", 11));
  size_t lines = 0, longest = 0, start = 0;
  for (size_t i = 0; i < o.output.size(); ++i)
    if (o.output[i] == '\n') {
      ++lines;
      // The length takes in the line's CR and LF, so a longest line of 27 bytes holds 25 of text.
      longest = std::max(longest, i + 1 - start);
      start = i + 1;
    }
  EXPECT_EQ(lines, 169u);
  EXPECT_EQ(longest, 27u);
  EXPECT_TRUE(o.output.ends_with(std::string("zoo\xC4\xA7\xAE\xAE\xAF\xA0\xE0\xAA\r\n")));
}

TEST(Listing, IsUtf8WithLineFeedsByDefault) {
  Outcome o = Parse({"/DIC"}, pc::OutputEncoding::Utf8);
  ASSERT_EQ(o.status, 0);
  EXPECT_TRUE(o.output.starts_with("above─над\napple─яблуко\n")) << o.output.substr(0, 40);
  EXPECT_EQ(o.output.find('\r'), std::string::npos);
}

TEST(UsageText, HasItsEightLines) {
  Outcome o = Parse({"/?"});
  ASSERT_EQ(o.status, 0);
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text ended by CR LF counts as a line, so the empty eighth one means that a blank line
  // follows the /dic line.
  for (size_t end; (end = o.output.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(o.output.substr(start, end - start));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(lines[0].starts_with("Tobix v1.09g"));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Command-line: Tobix [/cga] [/i10] [/dic]");
  EXPECT_EQ(lines[3], "");
  // The word begins with the single byte A5, the Cyrillic е of code page 1125, so a Latin e here
  // would not match.
  EXPECT_EQ(lines[4], std::string(" /cga - \xA5nable \"snow-checking\""));
  EXPECT_EQ(lines[4].size(), 30u);
  EXPECT_EQ(lines[5], " /i10 - screen output via BIOS");
  EXPECT_EQ(lines[6], " /dic - show dictionary only");
  EXPECT_EQ(lines[7], "");
}

TEST(CommandLine, OptionsActAsTheirOrderSays) {
  enum Result { Starts, Lists, Usage };
  struct Case {
    std::vector<std::string> words;
    Result result;
    bool snow_check = false;
    bool direct_writes = true;
  };
  // /dic wins over /? in either order, yet as a third word it has no effect. -? gives the usage
  // text as the first word but not as the second, while /? does so in second place too. /dic2 and
  // "/ ?" match no option, so the program starts.
  const Case cases[] = {
      {{}, Starts},
      {{"/DIC"}, Lists},
      {{"/Dic"}, Lists},
      {{"/CGA"}, Starts, true, true},
      {{"/I16"}, Starts, false, false},
      {{"/i10"}, Starts, false, false},
      {{"/?", "/dic"}, Lists},
      {{"/dic", "/?"}, Lists},
      {{"-?"}, Usage},
      {{"x", "-?"}, Starts},
      {{"x", "/?"}, Usage},
      {{"/cga", "/i16"}, Starts, true, false},
      {{"/i16", "/cga"}, Starts, true, false},
      {{"a", "b", "/dic"}, Starts},
      {{"/dic2"}, Starts},
      {{"/ ?"}, Starts},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& w : c.words) name += w + " ";
    Outcome o = Parse(c.words);
    // An ended program is told apart by its output: the list begins with its first word, above,
    // and anything else counts as usage.
    Result result = !o.status ? Starts : o.output.starts_with("above") ? Lists : Usage;
    EXPECT_EQ(result, c.result) << name;
    if (!o.status) {
      EXPECT_EQ(o.snow_check, c.snow_check) << name;
      EXPECT_EQ(o.direct_writes, c.direct_writes) << name;
      EXPECT_EQ(o.output, "") << name;
    } else {
      EXPECT_EQ(o.status, 0) << name;
    }
  }
}

TEST(CommandLine, LowerCaseChangesOnlyLatinCapitals) {
  // @ and [ are the codes just before A and just after Z, so a range one too wide would change
  // them.
  EXPECT_EQ(LowerCase("APPLE Є ЯБЛУКО Zz-@[ "_cp), "apple Є ЯБЛУКО zz-@[ "_cp);
  EXPECT_EQ(LowerCase({}), CountedString{});
}

TEST(PlatformOptions, AreTakenOutBeforeTheProgramsOwn) {
  PlatformOptions o = ParsePlatformOptions({"--rows=50", "/dic", "--encoding=cp1125", "x"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.rows, 50);
  EXPECT_EQ(o.encoding, pc::OutputEncoding::Cp1125);
  EXPECT_EQ(o.program_arguments, (std::vector<std::string>{"/dic", "x"}));

  // After a bare -- even --help belongs to the program.
  o = ParsePlatformOptions({"--", "--help", "/?"});
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.program_arguments, (std::vector<std::string>{"--help", "/?"}));

  for (const char* bad : {"--colour", "--rows=30", "--encoding=koi8", "--rows"}) {
    o = ParsePlatformOptions({bad});
    EXPECT_NE(o.error, "") << bad;
  }
  EXPECT_TRUE(ParsePlatformOptions({"--help"}).help);
  EXPECT_TRUE(ParsePlatformOptions({"--version"}).version);
  EXPECT_FALSE(ParsePlatformOptions({"/dic"}).speak);
  EXPECT_TRUE(ParsePlatformOptions({"--speak", "/dic"}).speak);
  EXPECT_NE(ParsePlatformOptions({"--speak=yes"}).error, "");
}

TEST(PlatformOptions, TheCommandTailSplitsAtBlanksAndControlCharacters) {
  EXPECT_EQ(SplitCommandTail({"/cga /dic", "x\ty", "", "z"}),
            (std::vector<std::string>{"/cga", "/dic", "x", "y", "z"}));
}

}  // namespace
