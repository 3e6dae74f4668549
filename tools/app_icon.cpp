// Draws the program's icon with its screen font and writes it as
// DIRECTORY/SIZE/tobix.png for each size given, and as
// DIRECTORY/scalable/tobix.svg for the word "scalable".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/window/app_icon.h"
#include "pc/png_writer.h"
#include "screen/screen_font.h"

// Arguments are handled in order and the first failure ends the run, leaving files already written
// in place. The exit status is 2 for a bad argument and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY SIZE|scalable...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    std::error_code ec;
    // With an error code given, a failure does not throw; a missing directory shows up when the
    // file is written.
    std::filesystem::create_directories(directory / name, ec);
    if (name == "scalable") {
      const std::filesystem::path path = directory / name / "tobix.svg";
      std::ofstream out(path, std::ios::binary);
      out << pc::AppIconSvg(ScreenFont);
      out.close();
      // Tested after close, which flushes, so late write errors count too.
      if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
        return 1;
      }
      continue;
    }
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    // Trailing characters as in "48x" are refused, and an empty argument reads as 0, below the
    // minimum.
    if (!end || *end || size < 16 || size > 1024) {
      std::fprintf(stderr, "%s: size '%s' is not a number from 16 to 1024 nor 'scalable'\n", argv[0], argv[i]);
      return 2;
    }
    std::string error;
    if (!pc::WritePng((directory / name / "tobix.png").string(), pc::DrawAppIcon(ScreenFont, static_cast<int>(size)),
                      &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
  }
  return 0;
}
