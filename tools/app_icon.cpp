// Draws the program's icon with its screen font and writes it as
// DIRECTORY/SIZE/tobix.png for each size given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/window/app_icon.h"
#include "pc/png_writer.h"
#include "screen/screen_font.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (!end || *end || size < 16 || size > 1024) {
      std::fprintf(stderr, "%s: size '%s' is not a number from 16 to 1024\n", argv[0], argv[i]);
      return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(directory / argv[i], ec);
    std::string error;
    if (!pc::WritePng((directory / argv[i] / "tobix.png").string(), pc::DrawAppIcon(ScreenFont, static_cast<int>(size)),
                      &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
  }
  return 0;
}
