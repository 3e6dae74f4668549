#include "exam/picture_search.h"

#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <unistd.h>

// Plain string work rather than std::filesystem: its first use at start
// cost more than the rest of the program's reset (the library's code paged
// in and bound). The two helpers give what std::filesystem::path does for
// the absolute paths met here.
namespace {

// path.parent_path() of an absolute path: the last component and the
// separators before it gone; the root alone stays as it is.
std::string ParentPath(const std::string& path) {
  const size_t first = path.find_first_not_of('/');
  if (first == std::string::npos) return path;
  size_t end = path.back() == '/' ? path.size() : path.find_last_of('/') + 1;
  while (end > first && path[end - 1] == '/') --end;
  return end <= first ? std::string("/") : path.substr(0, end);
}

// path / name, for a relative name.
std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// What the link names, or "" when it cannot be read.
std::string ReadLink(const char* link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link, target.data(), target.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The directories in order, each once; a long XDG_DATA_DIRS costs time in
// proportion to its length.
class OrderedDirectories {
 public:
  OrderedDirectories() { Add(""); }
  void Add(const std::string& directory) {
    if (seen_.insert(directory).second) order_.push_back(directory);
  }
  std::vector<std::string> Take() { return std::move(order_); }

 private:
  std::vector<std::string> order_;
  std::unordered_set<std::string> seen_;
};

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

PictureSearchInputs ProcessPictureSearchInputs() {
  PictureSearchInputs inputs;
  // The kernel's link names the program's file with every symlink resolved,
  // so a program started through a symlink in another bin/ still finds its
  // own tree. The file does not change while the process runs: read once.
  static const std::string program_path = ReadLink("/proc/self/exe");
  inputs.program_path = program_path;
  inputs.home = std::getenv("HOME");
  inputs.xdg_data_home = std::getenv("XDG_DATA_HOME");
  inputs.xdg_data_dirs = std::getenv("XDG_DATA_DIRS");
#ifdef TOBIX_DATA_DIR
  inputs.build_data_dir = TOBIX_DATA_DIR;
#endif
  return inputs;
}

std::vector<std::string> PictureSearchPath(const PictureSearchInputs& inputs) {
  OrderedDirectories directories;

  if (!inputs.program_path.empty() && inputs.program_path[0] == '/') {
    const std::string own = ParentPath(inputs.program_path);
    directories.Add(own);
    directories.Add(Join(Join(ParentPath(own), "share"), "tobix"));
  }

  if (Set(inputs.xdg_data_home)) {
    if (inputs.xdg_data_home[0] == '/') directories.Add(Join(inputs.xdg_data_home, "tobix"));
  } else if (Set(inputs.home) && inputs.home[0] == '/') {
    directories.Add(Join(Join(Join(inputs.home, ".local"), "share"), "tobix"));
  }

  std::string_view dirs = Set(inputs.xdg_data_dirs) ? inputs.xdg_data_dirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view entry = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (!entry.empty() && entry[0] == '/') directories.Add(Join(std::string(entry), "tobix"));
  }

  if (!inputs.build_data_dir.empty()) directories.Add(inputs.build_data_dir);
  return directories.Take();
}
