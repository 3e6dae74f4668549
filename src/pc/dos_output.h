// DOS standard output and standard error, written a character at a time.
//
// On this platform the code page 1125 text is converted for today's
// terminals, files and pipes: to the user's locale encoding (UTF-8 in
// practice, and in the C locale), with the DOS line end CR LF written as LF.
// With OutputEncoding::Cp1125 the bytes go out exactly as the program wrote
// them.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

enum class OutputEncoding : uint8_t {
  Locale,  // the locale's character set (UTF-8 when it is UTF-8 or plain ASCII)
  Utf8,
  Cp1125,
};

class DosOutput {
 public:
  explicit DosOutput(int fd, OutputEncoding encoding = OutputEncoding::Locale);
  DosOutput(const DosOutput&) = delete;
  DosOutput& operator=(const DosOutput&) = delete;
  ~DosOutput();

  void SetEncoding(OutputEncoding encoding);
  // Collect the output in memory instead of writing it (for tests).
  void CaptureInto(std::string* capture) { capture_ = capture; }

  void Write(uint8_t byte);
  // Writes out what is buffered, including a held carriage return.
  void Flush();
  // Whether any write to the file descriptor failed (a closed pipe, a full
  // disk); later output is then dropped.
  bool Failed() const { return failed_; }

 private:
  void Emit(const std::string& bytes);
  void WriteOut(const std::string& bytes);

  int fd_;
  OutputEncoding encoding_;
  std::string* capture_ = nullptr;
  std::string buffer_;
  bool held_carriage_return_ = false;
  bool failed_ = false;
};

// The character set of the user's locale, as iconv names it ("UTF-8" for
// UTF-8 and for the C and POSIX locales).
std::string LocaleCharset();

}  // namespace pc
