#include "host/terminal/terminal_stderr.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "host/terminal/terminal_signals.h"

namespace pc {

int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

void StandardErrorCapture::Start(const char* tmpdir) {
  if (active_) return;
  std::fflush(stderr);
  if (!::isatty(2)) return;
  int capture = -1;
#ifdef MFD_CLOEXEC
  // A file in memory costs a tenth of making and unlinking one in a
  // directory (a disk's journal included); a kernel without it gets the file.
  capture = AboveStandardStreams(::memfd_create("tobix-stderr", MFD_CLOEXEC));
#endif
  if (capture < 0) {
    std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tobix-stderr-XXXXXX";
    capture = AboveStandardStreams(::mkstemp(path.data()));
    if (capture < 0) return;
    ::unlink(path.c_str());
    ::fcntl(capture, F_SETFD, FD_CLOEXEC);
  }
  int real = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  // What was captured is copied back through a description of its own,
  // non-blocking without changing the one the shell shares: opened as
  // /dev/tty when fd 2 is the controlling terminal (tcgetsid tells, where
  // ttyname's look into /proc would cost a start dearly), else by its name.
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  int out = -1;
  if (::tcgetsid(2) >= 0) out = AboveStandardStreams(::open("/dev/tty", flags));
  else if (const char* name = ::ttyname(2)) out = AboveStandardStreams(::open(name, flags));
  SignalsHeld block(HandledSignalSet());
  if (real >= 0 && ::dup2(capture, 2) >= 0) {
    ShareStandardError(real, out, capture);
    active_ = true;
    return;
  }
  if (real >= 0) ::close(real);
  if (out >= 0) ::close(out);
  ::close(capture);
}

void StandardErrorCapture::Release() {
  if (!active_) return;
  SignalsHeld block(HandledSignalSet());
  ReleaseStandardError();
  active_ = false;
}

}  // namespace pc
