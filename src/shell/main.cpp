// The process entry: platform options, the host, the virtual PC, then the
// program itself.
#include <csignal>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "pc/cp1125.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/command_line.h"
#include "shell/main_program.h"
#include "shell/platform_options.h"
#include "words/word_list.h"

#if TOBIX_HAVE_TERMINAL
#include "host/terminal/terminal_host.h"
#endif
#if TOBIX_HAVE_WINDOW
#include "host/window/window_loader.h"
#endif
#if TOBIX_HAVE_WEB
#include "host/web/web_host.h"
#include "host/web/web_speech.h"
#endif
#if TOBIX_HAVE_CHILD_SPEECH
#include "host/speech/child_speech.h"
#endif

namespace {

constexpr int kUsageError = 2;

void WritePlain(const char* text) {
  for (const char* p = text; *p; ++p) DosWriteChar(static_cast<uint8_t>(*p));
}

// A host for a process with nothing to show the screen on (no terminal host
// in the build, or a window asked for that cannot be opened): what needs no
// screen (the listing, the usage text) runs; showing or waiting ends the
// program, and why is kept for the message.
class NoScreenHost : public pc::Host {
 public:
  explicit NoScreenHost(std::string why) : why_(std::move(why)) {}
  void Present(const pc::Machine&) override { Fail(); }
  void Wait(pc::Machine&, pc::WaitReason, int) override { Fail(); }
  uint64_t MonotonicMs() override { return 0; }
  uint32_t TimeOfDayMs() override { return 0; }
  void Bell() override {}
  bool HasMouse() const override { return false; }
  std::string failure() const { return failed_ ? why_ : std::string(); }

 private:
  [[noreturn]] void Fail() {
    failed_ = true;
    throw pc::ProgramEnd{1};
  }
  std::string why_;
  bool failed_ = false;
};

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
  NoScreenHost* no_screen = nullptr;
#if TOBIX_HAVE_WINDOW
  // The window host is a module, loaded only when a window is wanted. A
  // desktop launcher starts the program with no controlling terminal.
  std::optional<pc::WindowModule> window;
  bool use_window = false;
  if (options.display == DisplayChoice::Window) {
    std::string why;
    window = pc::LoadWindowModule(&why);
    if (!window) {
      std::fprintf(stderr, "tobix: the window host cannot be loaded: %s; use --display=terminal\n", why.c_str());
      return kUsageError;
    }
    use_window = true;
  }
#if TOBIX_HAVE_TERMINAL
  if (options.display == DisplayChoice::Automatic && !pc::TerminalAvailable() && pc::DisplayNamed()) {
    window = pc::LoadWindowModule();
    use_window = window && window->Available();
  }
#else
  if (options.display == DisplayChoice::Automatic) {
    window = pc::LoadWindowModule();
    use_window = window.has_value();
  }
#endif
  if (use_window) {
    std::string why;
    if (window->Available(&why)) {
      host = window->MakeHost();
      if (!host) {
        std::fprintf(stderr, "tobix: the window host could not be made\n");
        return 1;
      }
    } else {
      auto no_screen_host = std::make_unique<NoScreenHost>("no window can be opened: " + why);
      no_screen = no_screen_host.get();
      host = std::move(no_screen_host);
    }
  }
#endif
  // The adapter always has its text mode; only showing it needs a terminal
  // or a window, and the host ends the program when it has neither.
  config.display_available = true;
  if (!host) {
#if TOBIX_HAVE_TERMINAL
    auto terminal_host = std::make_unique<pc::TerminalHost>();
    terminal = terminal_host.get();
    host = std::move(terminal_host);
#else
    auto no_screen_host = std::make_unique<NoScreenHost>("this build has no terminal host");
    no_screen = no_screen_host.get();
    host = std::move(no_screen_host);
#endif
  }

#if TOBIX_HAVE_CHILD_SPEECH
  std::unique_ptr<pc::ChildSpeech> speech;
  if (options.speak) speech = pc::MakeChildSpeech();
#endif
#if TOBIX_HAVE_WEB
  auto speech = std::make_unique<pc::WebSpeech>();  // the page's switch decides
#endif

  int status = 0;
  {
    pc::Machine machine(*host, config);
#if TOBIX_HAVE_CHILD_SPEECH || TOBIX_HAVE_WEB
    machine.SetSpeech(speech.get());
#endif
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
    // The program needed a screen and there was none: the start-up message,
    // then what is missing.
    std::string missing;
#if TOBIX_HAVE_TERMINAL
    if (terminal) terminal->Restore();
    if (terminal && !terminal->failure().empty()) missing = terminal->failure();
#endif
    if (no_screen) missing = no_screen->failure();
    if (!missing.empty()) {
      ReportUnsupportedMode();
      status = 1;
    }
    machine.StandardOutput().Flush();
    machine.StandardError().Flush();
    if (!missing.empty()) {
#if TOBIX_HAVE_WINDOW
      const char* window = ", or from a desktop with --display=window";
#else
      const char* window = "";
#endif
      // A window that was asked for and cannot be opened: the hint is the
      // terminal, which needs nothing else.
      if (options.display == DisplayChoice::Window) window = "";
      bool no_terminal = !isatty(0) && !isatty(1);
      std::fprintf(stderr, "tobix: cannot show the screen: %s%s\n", missing.c_str(),
                   no_terminal ? (std::string("; start it in a terminal") + window).c_str() : "");
    }
#if TOBIX_HAVE_CHILD_SPEECH
    if (options.speak && !speech) std::fprintf(stderr, "tobix: --speak: no speech engine found (spd-say or espeak-ng on PATH)\n");
#endif
    if (status == 0 && machine.StandardOutput().Failed()) status = 1;
    pc::SetCurrent(nullptr);
  }
#if TOBIX_HAVE_WEB
  pc::WebProgramEnded(status);
#endif
  return status;
}
