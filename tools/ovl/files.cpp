#include "ovl/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "ovl/picture_file.h"

namespace ovl {

ReplacingFile::ReplacingFile(const std::filesystem::path& target) : target_(target) {
  struct stat status;
  if (::lstat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
    throw Error("cannot write " + Quoted(target) + ": not a regular file");
  // A hidden name in the target's directory, so that the rename stays
  // within one file system.
  std::filesystem::path directory = target.parent_path();
  std::string name = target.filename().string();
  temporary_ = (directory.empty() ? std::string() : directory.string() + "/") + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd < 0) throw Error("cannot write " + Quoted(target) + ": " + std::strerror(errno));
  // mkstemp makes the file for its owner alone; a picture file is made as
  // any new file is, as the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw Error("cannot write " + Quoted(target) + ": " + std::strerror(saved));
  }
}

ReplacingFile::~ReplacingFile() {
  if (!file_) return;
  std::fclose(file_);
  ::unlink(temporary_.c_str());
}

void ReplacingFile::Fail(const std::string& why) {
  ::unlink(temporary_.c_str());
  throw Error("cannot write " + Quoted(target_) + ": " + why);
}

void ReplacingFile::Commit() {
  std::FILE* file = file_;
  file_ = nullptr;
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  const int saved = errno;
  if (std::fclose(file) != 0 || !written) Fail(std::strerror(written ? errno : saved));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno));
}

}  // namespace ovl
