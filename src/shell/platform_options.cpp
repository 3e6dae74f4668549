/*
 * Separates the platform's "--" options from the arguments meant for the program itself.
 * ParsePlatformOptions makes one pass, filling a PlatformOptions and keeping the other arguments
 * in their order. It reports a bad option through the error field, which the caller must check
 * before using the rest. SplitCommandTail then turns the kept arguments into the separate words
 * that the program sees.
 */
#include "shell/platform_options.h"

#include <string_view>
#include <utility>

// One literal joined from adjacent pieces, so TOBIX_DATA_DIR must itself be a string literal. The
// text is written out byte by byte as character codes, with no conversion from UTF-8, so keep it
// to ASCII.
const char kPlatformOptionsHelp[] =
    "Options of this version:\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "  --encoding=ENC      text written to standard output: utf-8 (converted to\n"
    "                      the locale's character set, the default) or cp1125\n"
    "                      (the bytes of code page 1125 with CR LF line ends)\n"
    "  --display=D         where the screen goes: terminal, or window (a desktop\n"
    "                      window of its own); by default the terminal when\n"
    "                      started from one, else a window\n"
    "  --rows=N            start in an 80x25 (N=25, the default) or 80x50 (N=50)\n"
    "                      text mode\n"
    "  --speak             say the English words aloud (spd-say or espeak-ng,\n"
    "                      looked for on PATH): in practice after each answer\n"
    "                      and hint; Space in the word list and the dictionary\n"
    "                      says the page's words; never in the test\n"
    "  --                  take every argument after it as the program's own\n"
    "\n"
    "Keys: arrows, Home, End, PgUp, PgDn and Enter in menus and lists; Esc or\n"
    "Alt+X goes back (from the main menu: leaves); F1 or the right button helps.\n"
    "Answer line: Ctrl+F1 or Ctrl+J a hint, F1 the results so far, F3 the\n"
    "dictionary, Shift+F3 the word list; in the test Alt+F10 goes back a word.\n"
    "\n"
    "The reward pictures, tobix.ovl, are looked for in the current directory,\n"
    "beside the program, in ../share/tobix from it, in $XDG_DATA_HOME/tobix\n"
    "(~/.local/share/tobix), in each of $XDG_DATA_DIRS/tobix (/usr/local/share/tobix\n"
    "and /usr/share/tobix), then in "
#ifdef TOBIX_DATA_DIR
    TOBIX_DATA_DIR
#else
    "the build's data directory"
#endif
    ".\n"
    "\n"
    "Exit status: 0 when all went well; 1 when there is no screen to show the\n"
    "program on (no terminal or window), or standard output could not be\n"
    "written; 2 for a command line it cannot use. A signal that ends it ends\n"
    "it as that signal (a shell shows 128 + its number).\n";

PlatformOptions ParsePlatformOptions(const std::vector<std::string>& arguments) {
  PlatformOptions options;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    std::string_view a = argument;
    // Arguments such as "/cga" and "-?" pass through here untouched. After a bare "--" everything
    // does, including a second "--".
    if (options_ended || !a.starts_with("--")) {
      options.program_arguments.push_back(argument);
      continue;
    }
    if (a == "--") {
      options_ended = true;
    } else if (a == "--help") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a.starts_with("--encoding=")) {
      // The 11 is the length of "--encoding="; the offsets 10 and 7 below likewise skip their own
      // prefixes. An empty value matches no choice and becomes an error. When an option is
      // repeated, the last value counts.
      std::string_view value = a.substr(11);
      if (value == "utf-8" || value == "utf8" || value == "UTF-8") options.encoding = pc::OutputEncoding::Locale;
      else if (value == "cp1125" || value == "CP1125") options.encoding = pc::OutputEncoding::Cp1125;
      else options.error = "unknown encoding '" + std::string(value) + "' (use utf-8 or cp1125)";
    } else if (a.starts_with("--display=")) {
      std::string_view value = a.substr(10);
      if (value == "terminal") options.display = DisplayChoice::Terminal;
      else if (value == "window") options.display = DisplayChoice::Window;
      else options.error = "unknown display '" + std::string(value) + "' (use terminal or window)";
    } else if (a == "--speak") {
      options.speak = true;
    } else if (a.starts_with("--rows=")) {
      std::string_view value = a.substr(7);
      if (value == "25") options.rows = 25;
      else if (value == "50") options.rows = 50;
      else options.error = "unsupported number of rows '" + std::string(value) + "' (use 25 or 50)";
    } else {
      options.error = "unknown option '" + argument + "'";
    }
    // Stops at the first error, so the message names the earliest bad argument and later ones are
    // not examined.
    if (!options.error.empty()) break;
  }
  return options;
}

std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  std::string word;
  // Stores the word collected so far and empties it for the next. Empty words are dropped, so runs
  // of blanks and empty arguments leave nothing behind.
  auto finish = [&] {
    if (!word.empty()) words.push_back(std::exchange(word, {}));
  };
  for (const std::string& argument : arguments) {
    for (char c : argument) {
      // Without the cast, a byte such as 0xD0 would be negative where char is signed, and Cyrillic
      // letters in UTF-8 would split words.
      if (static_cast<uint8_t>(c) <= 0x20) finish();
      else word.push_back(c);
    }
    // The end of an argument acts as a blank: "/cga /i10" followed by "/dic" gives three words.
    finish();
  }
  return words;
}
