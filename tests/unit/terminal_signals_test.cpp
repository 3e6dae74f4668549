// The terminal host's signal handlers: armed over what the process had, an
// ignored signal left ignored (nohup's hang-up), and everything put back.
#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
