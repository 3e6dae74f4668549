// Where the picture file is looked for: the current directory, beside the
// program and in the share/tobix of its tree (so an installed tree works
// wherever it is moved), the XDG data directories, and last the data
// directory the program was built for.
#pragma once

#include <string>
#include <vector>

// What the search depends on, taken from the process by default.
struct PictureSearchInputs {
  std::string program_path;    // the running program's real path ("" if unknown)
  const char* home = nullptr;  // the environment's values, nullptr when unset
  const char* xdg_data_home = nullptr;
  const char* xdg_data_dirs = nullptr;
  std::string build_data_dir;  // "" for none
};

// This process's: /proc/self/exe (read on the first call), HOME,
// XDG_DATA_HOME, XDG_DATA_DIRS and the build's data directory.
PictureSearchInputs ProcessPictureSearchInputs();

// The directories in the order they are tried, each once ("" is the current
// directory): the current directory; the program's own directory; its
// ../share/tobix; $XDG_DATA_HOME/tobix (~/.local/share/tobix when unset or
// empty); each $XDG_DATA_DIRS entry's tobix (/usr/local/share and /usr/share
// when unset or empty); the build's data directory. Relative XDG entries are
// ignored, as the XDG base directory rules say.
std::vector<std::string> PictureSearchPath(const PictureSearchInputs& inputs);
