// The process entry: platform options, the host, the virtual PC, then the
// program itself.
#include <csignal>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"
#include "shell/command_line.h"
#include "shell/main_program.h"
#include "shell/platform_options.h"
#include "words/word_list.h"

#if TOBIX_HAVE_TERMINAL
#include "host/terminal/terminal_host.h"
#endif
#if TOBIX_HAVE_WINDOW
#include "host/window/window_host.h"
#endif
#if TOBIX_HAVE_WEB
#include "host/web/web_host.h"
#endif

namespace {

constexpr int kUsageError = 2;

void WritePlain(const char* text) {
  for (const char* p = text; *p; ++p) DosWriteChar(static_cast<uint8_t>(*p));
}

#if !TOBIX_HAVE_TERMINAL
// A host for a process that has no screen at all: the adapter reports no
// usable mode, so start-up reports that and ends.
class NoScreenHost : public pc::Host {
 public:
  void Present(const pc::Machine&) override {}
  void Wait(pc::Machine&, pc::WaitReason, int) override { throw pc::ProgramEnd{1}; }
  uint64_t MonotonicMs() override { return 0; }
  uint32_t TimeOfDayMs() override { return 0; }
  void Bell() override {}
  bool HasMouse() const override { return false; }
};
#endif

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

  pc::MachineConfig config;
  config.encoding = options.encoding;
  config.start_rows = static_cast<uint8_t>(options.rows);
  config.text_mode_rows = static_cast<uint8_t>(options.rows);
  config.rom_font = &ScreenFont;

#if !TOBIX_HAVE_WINDOW
  if (options.display == DisplayChoice::Window) {
    std::fprintf(stderr, "tobix: this build has no window host (it was built without SDL2); use --display=terminal\n");
    return kUsageError;
  }
#endif

  std::unique_ptr<pc::Host> host;
#if TOBIX_HAVE_WEB
  host = std::make_unique<pc::WebHost>();  // a browser's page: the one display there is
#endif
#if TOBIX_HAVE_TERMINAL
  pc::TerminalHost* terminal = nullptr;
#endif
#if TOBIX_HAVE_WINDOW
  // A desktop launcher starts the program with no controlling terminal.
  bool use_window = options.display == DisplayChoice::Window;
#if TOBIX_HAVE_TERMINAL
  if (options.display == DisplayChoice::Automatic) use_window = !pc::TerminalAvailable() && pc::WindowAvailable();
#else
  if (options.display == DisplayChoice::Automatic) use_window = true;
#endif
  if (use_window) {
    std::string why;
    config.display_available = pc::WindowAvailable(&why);
    if (!config.display_available) std::fprintf(stderr, "tobix: no window can be opened: %s\n", why.c_str());
    host = std::make_unique<pc::WindowHost>();
  }
#endif
  if (!host) {
#if TOBIX_HAVE_TERMINAL
    config.display_available = pc::TerminalAvailable();
    auto terminal_host = std::make_unique<pc::TerminalHost>();
    terminal = terminal_host.get();
    host = std::move(terminal_host);
#else
    config.display_available = false;
    host = std::make_unique<NoScreenHost>();
#endif
  }

  int status = 0;
  {
    pc::Machine machine(*host, config);
    pc::SetCurrent(&machine);
    std::vector<std::string> words;
    for (const std::string& word : SplitCommandTail(options.program_arguments))
      words.push_back(pc::Utf8ToCp1125(word));
    machine.SetArguments(words);

    std::optional<int> ended = pc::RunUntilEnd([&] {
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
    });
    status = ended.value_or(0);
#if TOBIX_HAVE_TERMINAL
    if (terminal) terminal->Restore();
#endif
    machine.StandardOutput().Flush();
    machine.StandardError().Flush();
    if (status == 0 && machine.StandardOutput().Failed()) status = 1;
    pc::SetCurrent(nullptr);
  }
#if TOBIX_HAVE_WEB
  pc::WebProgramEnded(status);
#endif
  return status;
}
