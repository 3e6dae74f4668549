#include "exam/picture_search.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace {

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
  static const std::string program_path = [] {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.string();
  }();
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
  namespace fs = std::filesystem;
  OrderedDirectories directories;

  fs::path program(inputs.program_path);
  if (program.is_absolute() && program.has_parent_path()) {
    fs::path own = program.parent_path();
    directories.Add(own.string());
    directories.Add((own.parent_path() / "share" / "tobix").string());
  }

  if (Set(inputs.xdg_data_home)) {
    if (inputs.xdg_data_home[0] == '/') directories.Add((fs::path(inputs.xdg_data_home) / "tobix").string());
  } else if (Set(inputs.home) && inputs.home[0] == '/') {
    directories.Add((fs::path(inputs.home) / ".local" / "share" / "tobix").string());
  }

  std::string_view dirs = Set(inputs.xdg_data_dirs) ? inputs.xdg_data_dirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view entry = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (!entry.empty() && entry[0] == '/') directories.Add((fs::path(entry) / "tobix").string());
  }

  if (!inputs.build_data_dir.empty()) directories.Add(inputs.build_data_dir);
  return directories.Take();
}
