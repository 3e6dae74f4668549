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

// A file that replaces `target` once it is complete. It is written under a
// fresh name beside the target, created exclusively (so never through a
// link someone planted, nor over a file of the user's), then renamed over
// the target; until Commit, or on any failure, the target stays as it was
// and the fresh file is removed. A target that is a symbolic link is
// replaced by the file, not written through.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::filesystem::path& target);  // throws Error
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::FILE* get() const { return file_; }
  // Closes the file and puts it in the target's place; throws Error.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& why);
  std::filesystem::path target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

}  // namespace ovl
