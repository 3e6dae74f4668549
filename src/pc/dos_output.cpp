#include "pc/dos_output.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <utility>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <iconv.h>
#include <langinfo.h>
#endif

#include "pc/cp1125.h"

namespace pc {
namespace {

constexpr size_t kFlushThreshold = 4096;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;

#ifdef __EMSCRIPTEN__
// A page's text is UTF-8: the browser build carries no character set
// conversions (their tables would be most of the program's size).
std::string ConvertFromUtf8(const std::string& utf8, const std::string&) { return utf8; }
#else
bool IsUtf8Like(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "ANSI_X3.4-1968" ||
         charset == "ASCII" || charset == "US-ASCII";
}

// Converts UTF-8 to another character set; characters it lacks become '?'.
std::string ConvertFromUtf8(const std::string& utf8, const std::string& charset) {
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  out.resize(utf8.size() * 4 + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // Skip the unconvertible character (one UTF-8 sequence) and mark it.
    size_t skip = 1;
    while (skip < in_left && (static_cast<uint8_t>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    in_left -= skip;
    if (out_left > 0) {
      *dst++ = '?';
      --out_left;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}
#endif

}  // namespace

std::string LocaleCharset() {
#ifdef __EMSCRIPTEN__
  return "UTF-8";
#else
  const char* charset = nl_langinfo(CODESET);
  std::string name = charset ? charset : "";
  if (name.empty() || IsUtf8Like(name)) return "UTF-8";
  return name;
#endif
}

DosOutput::DosOutput(int fd, OutputEncoding encoding) : fd_(fd), encoding_(encoding) {}

DosOutput::~DosOutput() { Flush(); }

void DosOutput::SetEncoding(OutputEncoding encoding) {
  Flush();
  encoding_ = encoding;
}

void DosOutput::Write(uint8_t byte) {
  if (encoding_ == OutputEncoding::Cp1125) {
    buffer_.push_back(static_cast<char>(byte));
  } else {
    // CR LF becomes LF; a carriage return not followed by a line feed is
    // kept, so the cursor still goes back to the line start.
    if (held_carriage_return_) {
      held_carriage_return_ = false;
      if (byte == kLineFeed) {
        buffer_.push_back('\n');
        return;
      }
      buffer_.push_back('\r');
    }
    if (byte == kCarriageReturn) {
      held_carriage_return_ = true;
      return;
    }
    AppendUtf8(buffer_, Cp1125ToUnicode(byte));
  }
  if (buffer_.size() >= kFlushThreshold) Emit(std::exchange(buffer_, {}));
}

void DosOutput::Flush() {
  if (held_carriage_return_) {
    held_carriage_return_ = false;
    buffer_.push_back('\r');
  }
  if (!buffer_.empty()) Emit(std::exchange(buffer_, {}));
}

void DosOutput::Emit(const std::string& bytes) {
  if (encoding_ == OutputEncoding::Locale) {
    std::string charset = LocaleCharset();
    if (charset != "UTF-8") {
      WriteOut(ConvertFromUtf8(bytes, charset));
      return;
    }
  }
  WriteOut(bytes);
}

void DosOutput::WriteOut(const std::string& bytes) {
  if (capture_) {
    capture_->append(bytes);
    return;
  }
  if (failed_) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace pc
