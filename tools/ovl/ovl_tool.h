// The tobix-ovl command: pack PNG and JPEG images into a picture file, list
// a picture file's records, unpack them into PNG images.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ovl {

// Exit statuses of the command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written, or is not what it should be
inline constexpr int kExitUsage = 2;    // the command line is wrong

// Runs the command with `args` (the words after the program name); reports
// go to `out`, errors to `err`, one line each, starting "tobix-ovl: ". A
// picture file named "-" is standard input (read from descriptor 0) or,
// for pack, `out` itself.
int RunOvlTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ovl
