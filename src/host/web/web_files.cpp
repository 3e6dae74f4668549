// The program's files in the browser: the store of web_file_store.h behind
// the C library's file calls, which the link wraps (-Wl,--wrap=open and
// the rest), in place of emscripten's JavaScript file system, which costs
// the page's start more than the program needs of it.
//
// The picture file is fetched only when the program opens it: it is needed
// only after a perfect test, so the page does not load it with the program.
// An open of it while it is not in the store waits (asynchronously, as the
// host's waits do) for the page to fetch it and put it in place, then opens
// it as usual. A fetch that fails leaves the file missing, which the
// program reports as it does everywhere.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "host/web/web_file_store.h"

// clang-format off
EM_ASYNC_JS(void, tobix_page_fetch_file, (const char* path), {
  await Module.tobixPage.fetchFile(UTF8ToString(path));
});
// clang-format on

namespace {

// The runtime never exits: a destructor would be code never run.
[[clang::no_destroy]] pc::FileStore Store;

constexpr char kFetchedOnOpen[] = "/tobix.ovl";

// A store's answer as the C library gives it: -1 with errno set.
template <typename Result>
Result Answer(Result result) {
  if (result >= 0) return result;
  errno = static_cast<int>(-result);
  return -1;
}

int Described(int error, const pc::StoredFileInfo& file, struct stat* info) {
  if (error != 0) return Answer(error);
  *info = {};
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_ino = static_cast<ino_t>(file.serial);
  info->st_size = static_cast<off_t>(file.size);
  info->st_blksize = 4096;
  info->st_blocks = static_cast<blkcnt_t>((file.size + 511) / 512);
  return 0;
}

}  // namespace

extern "C" {

// O_CREAT's mode is not read: nothing is created here.
int __wrap_open(const char* path, int flags, ...) {
  if (!path) return Answer(-EFAULT);
  pc::StoredFileInfo info;
  if (!(flags & O_CREAT) && pc::FileStore::Normalise(path) == kFetchedOnOpen && Store.Stat(path, info) != 0)
    tobix_page_fetch_file(kFetchedOnOpen);
  return Answer(Store.Open(path, flags));
}

int __wrap_close(int fd) { return Answer(Store.Close(fd)); }

ssize_t __wrap_read(int fd, void* destination, size_t count) {
  return Answer(static_cast<ssize_t>(Store.Read(fd, destination, count)));
}

off_t __wrap_lseek(int fd, off_t offset, int whence) {
  return Answer(static_cast<off_t>(Store.Seek(fd, offset, whence)));
}

int __wrap_fcntl(int fd, int command, ...) {
  int argument = 0;
  if (command == F_SETFD || command == F_SETFL) {
    va_list arguments;
    va_start(arguments, command);
    argument = va_arg(arguments, int);
    va_end(arguments);
  }
  return Answer(Store.Control(fd, command, argument));
}

int __wrap_fstat(int fd, struct stat* info) {
  pc::StoredFileInfo file;
  return Described(Store.StatOpen(fd, file), file, info);
}

int __wrap_stat(const char* path, struct stat* info) {
  if (!path) return Answer(-EFAULT);
  pc::StoredFileInfo file;
  return Described(Store.Stat(path, file), file, info);
}

// No file here is a link.
int __wrap_lstat(const char* path, struct stat* info) { return __wrap_stat(path, info); }

ssize_t __wrap_readlink(const char* path, char*, size_t) {
  if (!path) return Answer<ssize_t>(-EFAULT);
  pc::StoredFileInfo file;
  const int error = Store.Stat(path, file);
  return Answer<ssize_t>(error != 0 ? error : -EINVAL);
}

// stdio's own close and seek (those of stdout and stderr, through their
// FILE) call WASI rather than close(2) and lseek(2); emscripten's stand-ins
// without a file system would answer with nothing. Only the store's
// descriptors are closed or sought; the standard streams are not its.
__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  return static_cast<__wasi_errno_t>(-Store.Close(static_cast<int>(fd)));
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
  const int64_t result = Store.Seek(static_cast<int>(fd), offset, whence);
  if (result < 0) return static_cast<__wasi_errno_t>(-result);
  *position = static_cast<__wasi_filesize_t>(result);
  return 0;
}

// The page's side (module_glue.js): a file written in pieces, straight
// into the store's memory, then put in place at once or abandoned.
EMSCRIPTEN_KEEPALIVE int tobix_file_begin(const char* path, double expected) {
  const size_t room =
      expected > 0 && expected <= static_cast<double>(pc::FileStore::kMaxExpected) ? static_cast<size_t>(expected) : 0;
  return Store.BeginWrite(path ? path : "", room);
}

EMSCRIPTEN_KEEPALIVE uint8_t* tobix_file_extend(int writer, int count) {
  return count > 0 ? Store.Extend(writer, static_cast<size_t>(count)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int tobix_file_put_in_place(int writer) { return Store.PutInPlace(writer); }

EMSCRIPTEN_KEEPALIVE int tobix_file_abandon(int writer) { return Store.Abandon(writer); }

}  // extern "C"
