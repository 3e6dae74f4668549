// Options of this platform, GNU style, taken out of the command line before
// the program's own options are examined.
#pragma once

#include <string>
#include <vector>

#include "pc/dos_output.h"

// Where the screen goes: the terminal, a desktop window, or (the default) the
// terminal when started from one and a window when there is none.
enum class DisplayChoice { Automatic, Terminal, Window };

struct PlatformOptions {
  bool help = false;
  bool version = false;
  pc::OutputEncoding encoding = pc::OutputEncoding::Locale;
  int rows = 25;
  DisplayChoice display = DisplayChoice::Automatic;
  bool speak = false;  // say English words aloud (a speech engine found at run time)
  std::vector<std::string> program_arguments;  // as given, in the locale's encoding
  std::string error;                           // set when the command line is unusable
};

PlatformOptions ParsePlatformOptions(const std::vector<std::string>& arguments);

// The help for the options above, after the program's own usage text.
extern const char kPlatformOptionsHelp[];

// The words of the DOS command tail made from the arguments: joined with
// blanks, then split at every character up to 20h.
std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments);
