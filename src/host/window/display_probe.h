// A bounded look at the X server before SDL connects to it: SDL (through
// Xlib) waits without limit for a server that accepts the connection and
// never answers, and the program would hang with it.
#pragma once

#include <string>

namespace pc {

class DisplayProbe {
 public:
  // Connects to the X server that `display` (DISPLAY's value) names, as
  // Xlib does (the abstract Unix socket, then the file, or TCP for a host),
  // sends the connection set-up and waits at most timeout_ms for the first
  // byte of its answer. A display it cannot read, or a server that refuses
  // the connection, is left for SDL to report.
  DisplayProbe(const char* display, int timeout_ms);
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  // False when the server took the connection and did not answer in time;
  // why() then says so. The connection is kept until the probe goes, so
  // that the server does not reset between it and SDL's own connection.
  bool answered() const { return answered_; }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  bool answered_ = true;
  std::string why_;
};

}  // namespace pc
