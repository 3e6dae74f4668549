// Small helpers of the picture tools' file handling.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace ovl {

// A path as the messages name it, in single quotes. Appended piece by piece:
// GCC 12 takes "'" + std::string&& for an overlapping copy at -O2
// (-Wrestrict, a false positive).
inline std::string Quoted(const std::filesystem::path& path) {
  return std::string("'").append(path.string()).append("'");
}

// A C stream that is closed when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace ovl
