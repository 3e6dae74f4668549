#include "host/window/window_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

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
    // needs is missing, say) rather than trying the next place.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
