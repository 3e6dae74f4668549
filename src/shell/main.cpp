// The process entry: the command line, the run of the program on the host
// chosen for it (host_choice.h), and the exit status.
#include <csignal>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/command_line.h"
#include "shell/host_choice.h"
#include "shell/main_program.h"
#include "shell/platform_options.h"
#include "shell/program_machine.h"
#include "shell/speech_choice.h"
#include "words/word_list.h"

namespace {

constexpr int kUsageError = 2;

void WritePlain(const char* text) {
  for (const char* p = text; *p; ++p) DosWriteChar(static_cast<uint8_t>(*p));
}

// What the platform's own options ask for, before the program proper.
void RunWithOptions(const PlatformOptions& options) {
  if (options.help) {
    WriteUsageText();
    WritePlain(kPlatformOptionsHelp);
    EndProgram(0);
  }
  if (options.version) {
    WritePlain("tobix ");
    for (size_t i = 0; i < ProgramVersion.length; ++i) DosWriteChar(ProgramVersion.chars[i]);
    WritePlain("\n");
    EndProgram(0);
  }
  RunProgram();
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write

  std::vector<std::string> arguments(argv + 1, argv + argc);
  PlatformOptions options = ParsePlatformOptions(arguments);
  if (!options.error.empty()) {
    std::fprintf(stderr, "tobix: %s\nTry 'tobix --help' for more information.\n", options.error.c_str());
    return kUsageError;
  }
  HostChoice choice = ChooseHost(options.display);
  if (!choice.host) {
    std::fprintf(stderr, "tobix: %s\n", choice.error.c_str());
    return kUsageError;
  }
  HostOnDemand& host = *choice.host;

  pc::MachineConfig config = ProgramMachineConfig(options.rows);
  config.encoding = options.encoding;
  // The adapter always has its text mode; only showing it needs a terminal
  // or a window, and the host ends the program when it has neither.
  config.display_available = true;

  std::unique_ptr<pc::Speech> speech = ChooseSpeech(options.speak);

  int status = 0;
  ProgramMachine run(host, config);
  pc::Machine& machine = run.machine();
  machine.SetSpeech(speech.get());
  std::vector<std::string> words;
  for (const std::string& word : SplitCommandTail(options.program_arguments)) words.push_back(pc::Utf8ToCp1125(word));
  machine.SetArguments(words);

  // Without exceptions (the browser's build) this is called where the
  // program ends, and the host's Ended does not come back.
  pc::RunUntilEnd([&] { RunWithOptions(options); },
                  [&](std::optional<int> ended) {
                    status = ended.value_or(0);
                    // The program needed a screen and there was none: the
                    // start-up message, then what is missing.
                    const std::string missing = host.Release();
                    if (!missing.empty()) {
                      ReportUnsupportedMode();
                      status = 1;
                    }
                    machine.StandardOutput().Flush();
                    machine.StandardError().Flush();
                    if (!missing.empty())
                      std::fprintf(stderr, "tobix: cannot show the screen: %s%s\n", missing.c_str(),
                                   host.Remedy().c_str());
                    if (options.speak && !speech)
                      std::fprintf(stderr, "tobix: --speak: no speech engine found (spd-say or espeak-ng on PATH)\n");
                    if (status == 0 && machine.StandardOutput().Failed()) status = 1;
                    host.Ended(status);
                  });
  return status;
}
