/*
 * Connects to the server a display string names, sends it a minimal X set-up request and polls for
 * a reply, with one deadline fixed before the first connect shared by the polls. Parsing picks a
 * Unix socket or TCP, and both routes go through ConnectBy, which returns a non-blocking socket or
 * -1. The result starts as answered and turns false only when the reply loop ends without one, so
 * an early return leaves the display to SDL. The destructor closes the socket, not the end of the
 * probing.
 */
#include "host/window/display_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 because poll takes a negative timeout as no limit. Part of a millisecond is dropped.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connect finished within the deadline: the socket, or -1.
int ConnectBy(int domain, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, address, length) == 0) return fd;
  // The connect goes on in the background. The socket turns writable when it ends, well or badly,
  // so SO_ERROR has to tell which.
  if (errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::poll(&wait, 1, MsLeft(deadline)) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
        error == 0)
      return fd;
  }
  ::close(fd);
  return -1;
}

int ConnectUnix(const std::string& path, bool abstract, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
  // Leaves room for one NUL, before an abstract name or after a file's path.
  if (path.size() + offset >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // Each byte the length covers is part of an abstract name, so no terminator is counted there.
  // For "/tmp/.X11-unix/X0", 17 characters, both forms add 18 to the offset of sun_path.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return ConnectBy(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

int ConnectTcp(const std::string& host, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // The addresses share the deadline: one that is slow to fail leaves less time for the next.
  for (addrinfo* a = found; a && fd < 0 && MsLeft(deadline) > 0; a = a->ai_next)
    fd = ConnectBy(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

DisplayProbe::DisplayProbe(const char* display, int timeout_ms) {
  if (!display || !*display) return;
  // [host]:number[.screen]; "unix" or no host is this machine's socket.
  const std::string_view name = display;
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos || (colon > 0 && name[colon - 1] == ':')) return;
  const std::string host(name.substr(0, colon));
  int number = 0;
  std::size_t at = colon + 1;
  if (at >= name.size() || name[at] < '0' || name[at] > '9') return;
  // The bound ends the loop before number can overflow an int. ":10.0" gives 10, and the screen
  // after the dot is not read.
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && number < 100000; ++at)
    number = number * 10 + (name[at] - '0');
  if (!host.empty() && host[0] == '/') return;  // a socket's path (launchd): left to SDL

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    fd_ = ConnectUnix(path, /*abstract=*/true, deadline);
    if (fd_ < 0) fd_ = ConnectUnix(path, /*abstract=*/false, deadline);
  } else {
    fd_ = ConnectTcp(host, 6000 + number, deadline);
  }
  if (fd_ < 0) return;  // nothing listens: SDL says so at once

  // The connection set-up, little-endian, protocol 11.0, no authorisation:
  // any server answers it at once, if only to refuse it.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::size_t sent = 0;
  while (sent < sizeof setup) {
    pollfd wait{fd_, POLLOUT, 0};
    if (::poll(&wait, 1, MsLeft(deadline)) != 1) break;
    // A non-blocking send may take only part of the request, so it resumes at sent. MSG_NOSIGNAL
    // turns a closed connection into an error instead of a SIGPIPE.
    const ssize_t n = ::send(fd_, setup + sent, sizeof setup - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) return;  // closed: left to SDL
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    pollfd wait{fd_, POLLIN, 0};
    // After a signal the time left is worked out afresh, so interruptions do not extend the wait.
    const int ready = ::poll(&wait, 1, MsLeft(deadline));
    if (ready > 0) return;  // an answer, or the connection closed: either way not a hang
    if (ready == 0 || errno != EINTR) break;
  }
  answered_ = false;
  why_ = "the X server of DISPLAY=" + std::string(name) + " took the connection and did not answer within " +
         std::to_string(timeout_ms / 1000) + " s";
}

DisplayProbe::~DisplayProbe() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pc
