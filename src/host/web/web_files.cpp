// Files the page fetches only when the program opens them: the picture file
// is needed only after a perfect test, so the page does not load it with
// the program. Every open(2) of the program goes through here (the link
// wraps it); one of a fetched-on-demand file that is not in the file system
// yet waits (asynchronously, as the host's waits do) for the page to fetch
// it and put it in place, then opens it as usual. A fetch that fails leaves
// the file missing, which the program reports as it does everywhere.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <string_view>

// clang-format off
EM_ASYNC_JS(void, tobix_page_fetch_file, (const char* path), {
  await Module.tobixPage.fetchFile(UTF8ToString(path));
});
// clang-format on

extern "C" int __real_open(const char* path, int flags, ...);

extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const std::string_view name = path ? path : "";
  struct stat info {};
  if ((name == "tobix.ovl" || name == "/tobix.ovl") && !(flags & O_CREAT) && ::stat(path, &info) != 0)
    tobix_page_fetch_file("/tobix.ovl");
  return __real_open(path, flags, mode);
}
