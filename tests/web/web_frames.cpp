// The frames the browser tests hold the canvas against, drawn by the native
// renderer from a scripted run of the whole program on the headless host:
//
//   tobix_web_frames OUT.ppm [--rows=50] [--time-of-day=MS] STEP...
//       the screen when the program waits for input after the last step;
//       a step is a key (Down, Enter, Escape, F1, S-F3, C-F1, A-F10, A-x...),
//       text:UTF-8, mouse:COLUMN,ROW, click:COLUMN,ROW or rclick:COLUMN,ROW
//       (0-based cells; a press and a release of the left or right button);
//   tobix_web_frames --font OUT.bin
//       the font the program has loaded (256 glyphs of 16 rows), then the
//       256 characters of code page 1125 in UTF-8: what the tests read the
//       canvas's text with;
//   tobix_web_frames --picture OUT.ppm PICTURE-FILE
//       the first picture of the file as the show draws it.
//
// Frames are binary PPM (P6), drawn with the text cursor off: the page draws
// the cursor itself, and the tests leave its cell out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/cp1125.h"
#include "pc/machine.h"
#include "pc/renderer.h"
#include "screen/screen_font.h"
#include "shell/main_program.h"
#include "shell/program_machine.h"

namespace {

struct Captured {};

// The headless host with a fixed time of day, which seeds the random
// numbers as the page's clock does.
class FixedDayHost : public pc::HeadlessHost {
 public:
  explicit FixedDayHost(uint32_t time_of_day) : time_of_day_(time_of_day) {}
  uint32_t TimeOfDayMs() override { return time_of_day_; }

 private:
  uint32_t time_of_day_;
};

bool WritePpm(const std::string& path, const pc::RgbImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(out);
}

std::optional<pc::KeyEvent> KeyNamed(std::string name) {
  bool shift = false, ctrl = false, alt = false;
  while (name.size() > 2 && name[1] == '-') {
    if (name[0] == 'S') shift = true;
    else if (name[0] == 'C') ctrl = true;
    else if (name[0] == 'A') alt = true;
    else return std::nullopt;
    name = name.substr(2);
  }
  struct Named {
    const char* name;
    pc::Key key;
  };
  // clang-format off
  static const Named kKeys[] = {
      {"Enter", pc::Key::Enter},   {"Escape", pc::Key::Escape}, {"Backspace", pc::Key::Backspace},
      {"Tab", pc::Key::Tab},       {"Home", pc::Key::Home},     {"End", pc::Key::End},
      {"PageUp", pc::Key::PageUp}, {"PageDown", pc::Key::PageDown}, {"Up", pc::Key::Up},
      {"Down", pc::Key::Down},     {"Left", pc::Key::Left},     {"Right", pc::Key::Right},
      {"F1", pc::Key::F1},         {"F2", pc::Key::F2},         {"F3", pc::Key::F3},
      {"F10", pc::Key::F10},
  };
  // clang-format on
  for (const Named& k : kKeys)
    if (name == k.name) return pc::Press(k.key, shift, ctrl, alt);
  if (name.size() == 1) return pc::KeyEvent{pc::Key::Character, static_cast<uint8_t>(name[0]), shift, ctrl, alt};
  return std::nullopt;
}

bool Cell(const std::string& text, int& column, int& row) {
  return std::sscanf(text.c_str(), "%d,%d", &column, &row) == 2;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tobix_web_frames OUT.ppm [--rows=50] [--time-of-day=MS] STEP...\n"
               "       tobix_web_frames --font OUT.bin\n"
               "       tobix_web_frames --picture OUT.ppm PICTURE-FILE\n");
  return 2;
}

int Picture(const std::string& out, const std::string& picture_file) {
  std::ifstream in(picture_file, std::ios::binary);
  std::vector<char> record(768 + pc::kGraphicsBytes);
  if (!in.read(record.data(), static_cast<std::streamsize>(record.size()))) {
    std::fprintf(stderr, "tobix_web_frames: %s holds no whole picture\n", picture_file.c_str());
    return 1;
  }
  pc::HeadlessHost host(false);
  pc::Machine machine(host);
  machine.SetVideoMode(pc::kGraphicsMode);
  machine.OutPort(0x3C8, 0);
  for (int i = 0; i < 768; ++i) machine.OutPort(0x3C9, static_cast<uint8_t>(record[static_cast<size_t>(i)]));
  std::copy(record.begin() + 768, record.end(), machine.GraphicsMemory());
  return WritePpm(out, pc::RenderScreen(machine, 0)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args[0] == "--picture") return args.size() == 3 ? Picture(args[1], args[2]) : Usage();
  const bool font = args[0] == "--font";
  if (font && args.size() != 2) return Usage();
  const std::string out = font ? args[1] : args[0];

  int rows = 25;
  uint32_t time_of_day = 0;
  std::vector<std::string> steps;
  for (size_t i = font ? 2 : 1; i < args.size(); ++i) {
    if (args[i] == "--rows=50") rows = 50;
    else if (args[i].starts_with("--time-of-day="))
      time_of_day = static_cast<uint32_t>(std::atol(args[i].c_str() + 14));
    else steps.push_back(args[i]);
  }
  FixedDayHost host(time_of_day);
  for (const std::string& step : steps) {
    int column = 0, row = 0;
    if (step.starts_with("text:")) {
      host.Type(step.substr(5));
    } else if (step.starts_with("mouse:") && Cell(step.substr(6), column, row)) {
      host.Mouse(column, row);
    } else if (step.starts_with("click:") && Cell(step.substr(6), column, row)) {
      host.Click(column, row);
    } else if (step.starts_with("rclick:") && Cell(step.substr(7), column, row)) {
      host.Click(column, row, pc::kRightButton);
    } else if (std::optional<pc::KeyEvent> key = KeyNamed(step)) {
      host.Press(*key);
    } else {
      std::fprintf(stderr, "tobix_web_frames: unknown step '%s'\n", step.c_str());
      return 2;
    }
  }

  auto run = std::make_unique<ProgramMachine>(host, ProgramMachineConfig(rows));
  std::string discarded;
  run->Capture(&discarded, &discarded);

  bool written = false;
  host.Then([&](pc::Machine& m) {
    if (font) {
      std::ofstream file(out, std::ios::binary);
      file.write(reinterpret_cast<const char*>(m.Font().data()), static_cast<std::streamsize>(m.Font().size()));
      std::string characters;
      for (char32_t c : pc::kCp1125Glyphs) pc::AppendUtf8(characters, c);
      file << characters;
      written = static_cast<bool>(file);
    } else {
      // A moment with the cursor in its dark phase and blinking text in its lit one.
      written = WritePpm(out, pc::RenderScreen(m, pc::kCursorBlinkHalfPeriodMs));
    }
    throw Captured{};
  });
  try {
    pc::RunUntilEnd([] { RunProgram(); });
  } catch (const Captured&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tobix_web_frames: %s\n", e.what());
  }
  run.reset();
  if (!written) {
    std::fprintf(stderr, "tobix_web_frames: the screen was not reached\n");
    return 1;
  }
  return 0;
}
