// The terminal host's signal handlers: armed over what the process had, an
// ignored signal left ignored (nohup's hang-up), and everything put back.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/terminal/terminal_signals.h"

namespace {

using Handler = void (*)(int);

Handler HandlerOf(int signal_number) {
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  return now.sa_handler;
}

void SetHandler(int signal_number, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

TEST(SignalHandlers, IgnoredSignalsStayIgnoredAndAllIsPutBack) {
  struct Case {
    int signal_number;
    Handler before;
    bool handled;  // armed: our handler in place
  };
  const Case cases[] = {
      {SIGHUP, SIG_IGN, false},   // started under nohup
      {SIGUSR1, SIG_IGN, false},  // any other ending signal ignored
      {SIGUSR2, SIG_DFL, true},  {SIGTERM, SIG_DFL, true},
      {SIGTSTP, SIG_DFL, true},  {SIGWINCH, SIG_IGN, true},  // only wakes: handled whatever it was
      {SIGCONT, SIG_IGN, true},
  };
  struct sigaction saved[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    sigaction(cases[i].signal_number, nullptr, &saved[i]);
    SetHandler(cases[i].signal_number, cases[i].before);
  }
  {
    pc::SignalHandlers handlers;
    handlers.Arm();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.signal_number);
      const Handler armed = HandlerOf(c.signal_number);
      if (c.handled) {
        EXPECT_NE(armed, SIG_DFL);
        EXPECT_NE(armed, SIG_IGN);
      } else {
        EXPECT_EQ(armed, c.before);
      }
    }
    handlers.Disarm();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.signal_number);
      EXPECT_EQ(HandlerOf(c.signal_number), c.before);
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) sigaction(cases[i].signal_number, &saved[i], nullptr);
}

// The pipe that signal handlers wake the host through: both ends above the
// standard streams, neither blocking (a handler must never wait on a full
// pipe, nor the host on an empty one), neither handed to a child.
TEST(SignalHandlers, TheWakePipeNeitherBlocksNorOutlivesAnExec) {
  const int read_end = pc::WakeDescriptor();
  ASSERT_GT(read_end, 2);
  struct stat pipe_info {};
  ASSERT_EQ(fstat(read_end, &pipe_info), 0);
  int write_end = -1;  // the other descriptor of the same pipe
  for (int fd = 3; fd < 1024 && write_end < 0; ++fd) {
    struct stat info {};
    if (fd != read_end && fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_ino == pipe_info.st_ino)
      write_end = fd;
  }
  ASSERT_GT(write_end, 2);
  for (int fd : {read_end, write_end}) {
    SCOPED_TRACE(fd == read_end ? "read end" : "write end");
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // else the read below would wait
  }
  pc::DrainWake();
  char byte;
  EXPECT_EQ(read(read_end, &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
