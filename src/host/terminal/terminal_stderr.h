// Standard error while the terminal host shows its screen: what is written
// to it would land in the middle of the screen, so a file is put over fd 2
// until the terminal is given back, and then what it caught is copied to the
// real standard error.
#pragma once

namespace pc {

// fd itself when it is above the standard streams, else a close-on-exec copy
// above them (and fd closed): with standard error closed a newly opened
// descriptor would otherwise become fd 2 and take the program's messages.
// -1 stays -1.
int AboveStandardStreams(int fd);

// Undoes itself: releasing (or going) puts the real standard error back.
// A signal that ends the process releases it too (ReleaseStandardError).
class StandardErrorCapture {
 public:
  StandardErrorCapture() = default;
  ~StandardErrorCapture() { Release(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Puts the capture over fd 2 when fd 2 is a terminal; otherwise (a file,
  // a pipe, closed) leaves it as it is. The capture is a file in memory
  // where the system makes one (memfd_create), else a file made in tmpdir
  // (null or empty: /tmp) and unlinked at once.
  void Start(const char* tmpdir);
  void Release();
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace pc
