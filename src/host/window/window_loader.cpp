#include "host/window/window_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/window/machine_calls.h"
#include "host/window/window_module.h"

namespace pc {
namespace {

// The program's directory, symbolic links resolved: a link to the program
// from elsewhere still finds the module beside the program itself.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  if (!::realpath("/proc/self/exe", path)) return {};
  std::string directory = path;
  const size_t slash = directory.rfind('/');
  return slash == std::string::npos ? std::string() : directory.substr(0, slash);
}

std::vector<std::string> Candidates() {
  std::vector<std::string> places;
  const std::string here = ProgramDirectory();
  if (!here.empty()) {
    places.push_back(here + "/" TOBIX_WINDOW_MODULE_FILE);
    places.push_back(here + "/" TOBIX_WINDOW_MODULE_RELATIVE_DIR "/" TOBIX_WINDOW_MODULE_FILE);
  }
  places.push_back(TOBIX_WINDOW_MODULE_DIR "/" TOBIX_WINDOW_MODULE_FILE);
  return places;
}

bool ReadAt(int fd, void* into, std::uint64_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::uint64_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Whether `count` entries of `size` bytes from `offset` lie within the file.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t file_size) {
  if (size != 0 && count > file_size / size) return false;
  return offset <= file_size && count * size <= file_size - offset;
}

// The running program's own ELF header: the machine the module must be for.
bool OwnHeader(ElfW(Ehdr) * header) {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = ReadAt(fd, header, sizeof *header, 0);
  ::close(fd);
  return read;
}

// Checks the open file before the dynamic loader maps it: a file cut
// short would be mapped beyond its end and kill the program with SIGBUS,
// and a module of another build would crash it later. On failure, *why
// says what is wrong with it.
bool CheckModuleFile(int fd, const std::string& path, std::string* why) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *why = path + " is not a regular file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ElfW(Ehdr) header{}, own{};
  if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    *why = path + " is not a shared object (no ELF header)";
    return false;
  }
  if (!OwnHeader(&own)) own = header;  // without /proc the checks below still hold the file together
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
      header.e_machine != own.e_machine || header.e_type != ET_DYN) {
    *why = path + " is not a shared object for this machine";
    return false;
  }
  const std::string damaged = path + " is damaged or cut short (" + std::to_string(size) + " bytes)";
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum || !Within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size) ||
      !Within(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)), size)) {
    *why = damaged;
    return false;
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff) ||
      !ReadAt(fd, sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff)) {
    *why = damaged;
    return false;
  }
  for (const ElfW(Phdr) & segment : segments)
    if (!Within(segment.p_offset, 1, segment.p_filesz, size)) {
      *why = damaged;
      return false;
    }
  for (const ElfW(Shdr) & section : sections)
    if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, 1, section.sh_size, size)) {
      *why = damaged;
      return false;
    }
  // The identity, by its section's name.
  const ElfW(Shdr)& names = sections[header.e_shstrndx];
  std::vector<char> name_table(names.sh_size + 1, '\0');
  if (!ReadAt(fd, name_table.data(), names.sh_size, names.sh_offset)) {
    *why = damaged;
    return false;
  }
  static constexpr WindowModuleIdentity kOwn = MakeWindowModuleIdentity();
  for (const ElfW(Shdr) & section : sections) {
    if (section.sh_name >= names.sh_size ||
        std::strcmp(name_table.data() + section.sh_name, TOBIX_WINDOW_IDENTITY_SECTION) != 0)
      continue;
    WindowModuleIdentity identity{};
    if (section.sh_size == sizeof identity && ReadAt(fd, &identity, sizeof identity, section.sh_offset) &&
        std::memcmp(&identity, &kOwn, sizeof identity) == 0)
      return true;
    break;
  }
  *why = path + " is from another build of the program; install the window module built with it";
  return false;
}

struct Loaded {
  std::optional<WindowModule> module;
  std::string failure;
};

Loaded Load() {
  Loaded loaded;
  std::string looked;
  for (const std::string& path : Candidates()) {
    if (::access(path.c_str(), F_OK) != 0) {
      looked += (looked.empty() ? "" : ", ") + path;
      continue;
    }
    // A module that is there but does not load says why (a library it
    // needs is missing, say) rather than trying the next place. Not
    // blocking on the open: a named pipe of that name is refused, not
    // waited on. What is loaded is the file checked, through its
    // descriptor, whatever happens to the name meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      loaded.failure = path + ": " + std::strerror(errno);
      return loaded;
    }
    if (!CheckModuleFile(fd, path, &loaded.failure)) {
      ::close(fd);
      return loaded;
    }
    void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!handle) {
      const char* error = ::dlerror();
      loaded.failure = error ? error : path + " does not load";
      return loaded;
    }
    const auto bind = reinterpret_cast<TobixWindowBindFn>(::dlsym(handle, TOBIX_WINDOW_BIND_ENTRY));
    if (!bind || !bind(&ProgramMachineCalls())) {
      loaded.failure = path + " is not the window module of this program";
      ::dlclose(handle);
      return loaded;
    }
    WindowModule module;
    module.available = reinterpret_cast<TobixWindowAvailableFn>(::dlsym(handle, TOBIX_WINDOW_AVAILABLE_ENTRY));
    module.make_host = reinterpret_cast<TobixWindowHostNewFn>(::dlsym(handle, TOBIX_WINDOW_HOST_ENTRY));
    if (!module.available || !module.make_host) {
      loaded.failure = path + " is not the window module";
      ::dlclose(handle);
      return loaded;
    }
    // Kept loaded for the life of the process: hosts it makes live on.
    loaded.module = module;
    return loaded;
  }
  loaded.failure = TOBIX_WINDOW_MODULE_FILE " is not installed (looked for " + looked + ")";
  return loaded;
}

}  // namespace

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = ::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool WindowModule::Available(std::string* reason) const {
  char why[512] = "";
  const bool yes = available(why, sizeof why);
  if (!yes && reason) *reason = why;
  return yes;
}

std::unique_ptr<Host> WindowModule::MakeHost() const { return std::unique_ptr<Host>(make_host()); }

std::optional<WindowModule> LoadWindowModule(std::string* reason) {
  static const Loaded loaded = Load();
  if (!loaded.module && reason) *reason = loaded.failure;
  return loaded.module;
}

}  // namespace pc
