// Runs the reward picture show on an arbitrary picture file: whatever the
// file holds, the show must end (no crash, no hang) and give the text mode
// back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/screen_font.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "shell/program_machine.h"
#include "exam/reward_show.h"

namespace {

std::string Directory() {
  static std::string dir = [] {
    char pattern[] = "/tmp/tobix-fuzz-XXXXXX";
    char* made = ::mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Directory() + "/tobix.ovl";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  pc::HeadlessHost host(false);
  ProgramMachine run(host);
  pc::Machine& machine = run.machine();
  std::string discard;
  run.Capture(&discard, &discard);
  PictureDirectories = {Directory() + "/"};
  // A key for the congratulation, then one per picture: every picture the
  // file can hold, and one to spare for the message box.
  for (size_t i = 0; i < size / 64768 + 3; ++i) host.Press(pc::Typed(' '));
  std::optional<int> ended = pc::RunUntilEnd([] {
    StartConsole();
    InitScreen();
    ResetFullWindow();
    SaveScreen();
    ShowReward();
  });
  if (ended || machine.InGraphicsMode()) std::abort();  // the show must come back to text mode
  return 0;
}
