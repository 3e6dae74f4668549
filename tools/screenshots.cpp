// Writes PNG screenshots of the program's main screens, for the README:
//   tobix_screenshots DIRECTORY [PICTURE-FILE]
// Each screen comes from a scripted run of the whole program on the headless
// host, captured with the renderer when the program waits for the last
// scripted input; the picture file, when given and present, adds its first
// reward picture as the show draws it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/png_writer.h"
#include "pc/renderer.h"
#include "screen/screen_font.h"
#include "shell/main_program.h"
#include "shell/program_machine.h"

namespace {

// Ends a run once its screen is captured.
struct Captured {};

struct Shot {
  const char* name;
  int rows;
  std::function<void(pc::HeadlessHost&)> script;  // the keys that lead to the screen
};

// The screens, each reached from the start of the program.
const std::vector<Shot> kShots = {
    {"main-menu", 25, [](pc::HeadlessHost&) {}},
    {"word-list", 25, [](pc::HeadlessHost& h) { h.Press(pc::Key::Enter); }},
    {"practice", 25, [](pc::HeadlessHost& h) { h.Press(pc::Key::Down).Press(pc::Key::Enter).Type("wor"); }},
    {"test", 25, [](pc::HeadlessHost& h) { h.Press(pc::Key::Down).Press(pc::Key::Down).Press(pc::Key::Enter); }},
    {"about", 25, [](pc::HeadlessHost& h) { h.Press(pc::Key::F1); }},
    {"main-menu-50-rows", 50, [](pc::HeadlessHost&) {}},
};

bool Write(const std::filesystem::path& path, const pc::RgbImage& image) {
  std::string error;
  if (pc::WritePng(path.string(), image, &error)) {
    std::printf("%s\n", path.c_str());
    return true;
  }
  std::fprintf(stderr, "tobix_screenshots: %s\n", error.c_str());
  return false;
}

bool TakeShot(const Shot& shot, const std::filesystem::path& directory) {
  pc::HeadlessHost host(/*has_mouse=*/false);
  auto run = std::make_unique<ProgramMachine>(host, ProgramMachineConfig(shot.rows));
  std::string discarded;
  run->Capture(&discarded, &discarded);

  pc::RgbImage image;
  shot.script(host);
  // The cursor drawn in its visible phase: time 0.
  host.Then([&](pc::Machine& m) {
    image = pc::RenderScreen(m, 0);
    throw Captured{};
  });
  try {
    pc::RunUntilEnd([] { RunProgram(); });
  } catch (const Captured&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tobix_screenshots: %s: %s\n", shot.name, e.what());
  }
  run.reset();
  if (image.width == 0) {
    std::fprintf(stderr, "tobix_screenshots: %s: the program ended before the screen was reached\n", shot.name);
    return false;
  }
  return Write(directory / (std::string(shot.name) + ".png"), image);
}

// The first record of the picture file drawn in mode 13h, as the show puts it.
bool TakePictureShot(const std::filesystem::path& picture_file, const std::filesystem::path& directory) {
  std::ifstream in(picture_file, std::ios::binary);
  std::vector<char> record(768 + pc::kGraphicsBytes);
  if (!in.read(record.data(), static_cast<std::streamsize>(record.size()))) return true;  // no pictures: no shot
  pc::HeadlessHost host(false);
  pc::Machine machine(host);
  machine.SetVideoMode(pc::kGraphicsMode);
  machine.OutPort(0x3C8, 0);
  for (int i = 0; i < 768; ++i) machine.OutPort(0x3C9, static_cast<uint8_t>(record[static_cast<size_t>(i)]));
  std::copy(record.begin() + 768, record.end(), machine.GraphicsMemory());
  return Write(directory / "reward-picture.png", pc::RenderScreen(machine, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY [PICTURE-FILE]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  bool ok = true;
  for (const Shot& shot : kShots) ok = TakeShot(shot, directory) && ok;
  if (argc == 3) ok = TakePictureShot(argv[2], directory) && ok;
  return ok ? 0 : 1;
}
