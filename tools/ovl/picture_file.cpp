/*
 * Reads and writes picture files record by record, on a plain descriptor for input and a stdio
 * stream for output. PictureReader's constructor decides whether the input is acceptable and reads
 * the first record to do so; Next hands that one out, then reads the others through ReadUpTo. When
 * the size is known, left_ counts down with each read and bounds what is taken from the file.
 * After the first incomplete record the reader stays at its end.
 */
#include "ovl/picture_file.h"
#include "ovl/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ovl {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};  // start of image, then the next marker

// The words fit after "is" in the constructor's message, as in "'x' is a directory, not a picture
// file".
std::string KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string GroupedNumber(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: in 64768 at i = 2, as 5 - 2 = 3,
    // giving "64,768". The test for i > 0 keeps "768" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

PictureReader::PictureReader(const std::string& name) {
  if (name == "-") {
    fd_ = STDIN_FILENO;
    label_ = "standard input";
  } else {
    label_ = Quoted(name);
    // Without blocking, so that a named pipe with no writer is refused
    // below instead of waiting for one.
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw Error("cannot open " + label_ + ": " + std::strerror(errno));
    // Set only for a descriptor opened here; standard input belongs to the process and is not
    // closed.
    own_fd_ = true;
  }
  try {
    struct stat status;
    if (::fstat(fd_, &status) != 0) throw Error("cannot read " + label_ + ": " + std::strerror(errno));
    if (S_ISREG(status.st_mode)) {
      // Standard input may be a file opened by the caller and partly read.
      off_t at = own_fd_ ? 0 : ::lseek(fd_, 0, SEEK_CUR);
      if (at < 0) at = 0;
      // Only what lies after the current position counts, and a position at or beyond the end
      // gives 0 instead of wrapping.
      size_ = status.st_size > at ? static_cast<std::uint64_t>(status.st_size - at) : 0;
      left_ = *size_;
    } else if (own_fd_) {
      throw Error(label_ + " is " + KindOfFile(status.st_mode) + ", not a picture file" +
                  (S_ISFIFO(status.st_mode) ? " (a pipe can be read as standard input, -)" : ""));
    }
    // O_NONBLOCK was only needed for opening; the reads that follow are meant to block.
    if (own_fd_) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);

    // The image checks come before the length check, so that a small PNG is called a PNG image and
    // not merely too short.
    std::size_t got = ReadUpTo(first_.palette.data(), kPaletteBytes);
    if (got == kPaletteBytes) got += ReadUpTo(first_.pixels.data(), kPixelBytes);
    // An image given where a picture file belongs would read as records of
    // noise; its first bytes tell it.
    if (got >= sizeof kPngSignature &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), first_.palette.begin()))
      throw Error(label_ + " is a PNG image, not a picture file");
    if (got >= sizeof kJpegStart && std::equal(std::begin(kJpegStart), std::end(kJpegStart), first_.palette.begin()))
      throw Error(label_ + " is a JPEG image, not a picture file");
    if (got == 0) throw Error(label_ + " is empty: a picture file holds at least one picture");
    if (got < kRecordBytes)
      throw Error(label_ + " is not a picture file: " + GroupedNumber(got) + " bytes, less than one " +
                  GroupedNumber(kRecordBytes) + "-byte picture");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the descriptor must
    // be closed here.
    if (own_fd_) ::close(fd_);
    throw;
  }
}

PictureReader::~PictureReader() {
  if (own_fd_) ::close(fd_);
}

// Returns fewer bytes than asked for only at the end of the input. A pipe may deliver a record in
// pieces, hence the loop; a read interrupted by a signal is tried again.
std::size_t PictureReader::ReadUpTo(uint8_t* into, std::size_t count) {
  // In a file of 65,000 bytes, 232 are left after the first record, so a palette read then asks
  // for 232 and not 768.
  std::size_t wanted = size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(count, left_)) : count;
  std::size_t got = 0;
  while (got < wanted) {
    ssize_t n = ::read(fd_, into + got, wanted - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input left non-blocking by whoever opened it.
      pollfd wait{fd_, POLLIN, 0};
      ::poll(&wait, 1, -1);
    } else if (errno != EINTR) {
      throw Error("cannot read " + label_ + ": " + std::strerror(errno));
    }
  }
  if (size_) {
    // Only the bytes the file held when opened are read, so a report that
    // began with its size stays true; a file cut short meanwhile is an error.
    if (got < wanted) throw Error("cannot read " + label_ + ": it became shorter while being read");
    left_ -= got;
  }
  return got;
}

bool PictureReader::Next(Picture& picture) {
  if (first_pending_) {
    first_pending_ = false;
    std::swap(picture, first_);
    // Swapping with an empty vector gives the memory back, which clear() would keep; after this
    // the reader holds no pixels of its own.
    std::vector<uint8_t>().swap(first_.pixels);
    return true;
  }
  // Without this a further call would read 0 bytes at the end and overwrite the tail's size.
  if (ended_) return false;
  // ReadUpTo writes straight into the buffer, so it must have full size whatever the caller
  // passed. When Next returns false the picture may hold part of a short record.
  picture.pixels.resize(kPixelBytes);
  std::size_t got = ReadUpTo(picture.palette.data(), kPaletteBytes);
  if (got == kPaletteBytes) got += ReadUpTo(picture.pixels.data(), kPixelBytes);
  if (got == kRecordBytes) return true;
  ended_ = true;
  tail_bytes_ = got;
  return false;
}

bool WritePicture(std::FILE* file, const Picture& picture) {
  // A shorter vector would be read past its end, and a longer one would be cut silently.
  if (picture.pixels.size() != kPixelBytes) throw Error("internal error: a picture without 64,000 pixels");
  return std::fwrite(picture.palette.data(), 1, kPaletteBytes, file) == kPaletteBytes &&
         std::fwrite(picture.pixels.data(), 1, kPixelBytes, file) == kPixelBytes;
}

void WritePictureFile(const std::filesystem::path& path, const std::vector<Picture>& pictures) {
  // If a write throws before Commit, the existing file remains.
  ReplacingFile file(path);
  for (const Picture& picture : pictures)
    if (!WritePicture(file.get(), picture)) throw Error("cannot write " + Quoted(path) + ": " + std::strerror(errno));
  file.Commit();
}

}  // namespace ovl
