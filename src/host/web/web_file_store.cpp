/*
 * Keeps whole files in memory and hands them out through small numbers: a descriptor is its slot
 * in a fixed table plus 3, a writer its slot plus 1. Bytes gather in a writer, where no lookup
 * sees them, until PutInPlace moves them into a new blob. Descriptors point straight at blobs,
 * which works because a list never moves its elements. A blob's name and its count of descriptors
 * together decide its life: it is dropped once it has neither. Nothing here locks, so calls must
 * not overlap.
 */
#include "host/web/web_file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace pc {

// Works on the text alone, part by part: "a/./b/../c" grows as "/a", "/a/b", back to "/a", then
// "/a/c". Repeated slashes vanish.
std::string FileStore::Normalise(std::string_view path) {
  if (path.empty()) return {};
  std::string name;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A name that is not empty starts with '/', so rfind finds one. At the root ".." changes
      // nothing.
      name.resize(name.empty() ? 0 : name.rfind('/'));
      continue;
    }
    name += '/';
    name += part;
  }
  return name.empty() ? std::string("/") : name;
}

int FileStore::Lookup(std::string_view path, const Blob*& blob) const {
  blob = nullptr;
  const std::string name = Normalise(path);
  const auto found = std::find_if(blobs_.begin(), blobs_.end(), [&](const Blob& b) { return b.name == name; });
  // The empty name must be refused even if a blob was found: a replaced file that is still open
  // has an empty name and would match an empty path.
  if (name.empty() || found == blobs_.end()) return -ENOENT;
  if (path.back() == '/') return -ENOTDIR;
  blob = &*found;
  return 0;
}

const FileStore::Descriptor* FileStore::Find(int fd) const {
  // The range, 3 to 18, is checked before fd becomes an index.
  if (fd < kFirstDescriptor || fd >= kFirstDescriptor + kMaxOpen) return nullptr;
  const auto& slot = open_[static_cast<size_t>(fd - kFirstDescriptor)];
  return slot ? &*slot : nullptr;
}

FileStore::Descriptor* FileStore::Find(int fd) { return const_cast<Descriptor*>(std::as_const(*this).Find(fd)); }

int FileStore::Open(std::string_view path, int flags) {
  const Blob* blob = nullptr;
  // Asking to create a missing file answers as a read-only file system would.
  if (const int error = Lookup(path, blob); error != 0) return error == -ENOENT && (flags & O_CREAT) ? -EROFS : error;
  if ((flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC)) return -EROFS;
  if (flags & O_DIRECTORY) return -ENOTDIR;
  // The lowest free slot is taken, as open(2) gives the lowest free descriptor.
  for (size_t i = 0; i < open_.size(); ++i) {
    if (open_[i]) continue;
    open_[i] = Descriptor{blob, 0, flags & (O_ACCMODE | O_NONBLOCK), (flags & O_CLOEXEC) != 0};
    ++blob->open;
    return kFirstDescriptor + static_cast<int>(i);
  }
  return -EMFILE;
}

// A file still in place keeps its name and stays with no descriptor on it; only a replaced one
// goes with its last. The blob pointer may dangle afterwards.
void FileStore::Release(const Blob* blob) {
  if (--blob->open > 0 || !blob->name.empty()) return;
  blobs_.remove_if([&](const Blob& b) { return &b == blob; });
}

int FileStore::Close(int fd) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  Release(d->blob);
  open_[static_cast<size_t>(fd - kFirstDescriptor)].reset();
  return 0;
}

int64_t FileStore::Read(int fd, void* destination, size_t count) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  const std::vector<uint8_t>& bytes = d->blob->bytes;
  // Seek may have set the position past the end. Stopping here keeps the subtraction below from
  // wrapping, as 10 - 12 would in unsigned numbers.
  if (d->position >= bytes.size() || count == 0) return 0;
  const uint64_t n = std::min<uint64_t>(
      {count, bytes.size() - d->position, static_cast<uint64_t>(std::numeric_limits<ssize_t>::max())});
  std::memcpy(destination, bytes.data() + d->position, n);
  d->position += n;
  return static_cast<int64_t>(n);
}

int64_t FileStore::Seek(int fd, int64_t offset, int whence) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(d->position); break;
    case SEEK_END: base = static_cast<int64_t>(d->blob->bytes.size()); break;
    default: return -EINVAL;
  }
  // base is never negative, so only a positive offset can overflow.
  if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) return -EOVERFLOW;
  // Refused before the position changes: in a file of 10 bytes, SEEK_END with -12 would give -2.
  if (base + offset < 0) return -EINVAL;
  d->position = static_cast<uint64_t>(base + offset);
  return base + offset;
}

int FileStore::Stat(std::string_view path, StoredFileInfo& info) const {
  const Blob* blob = nullptr;
  if (const int error = Lookup(path, blob); error != 0) return error;
  info = StoredFileInfo{blob->bytes.size(), blob->serial};
  return 0;
}

// Goes by the descriptor and not by name, so a replaced file still reports its own size and
// serial.
int FileStore::StatOpen(int fd, StoredFileInfo& info) const {
  const Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  info = StoredFileInfo{d->blob->bytes.size(), d->blob->serial};
  return 0;
}

int FileStore::Control(int fd, int command, int argument) {
  Descriptor* d = Find(fd);
  if (!d) return -EBADF;
  switch (command) {
    case F_GETFD: return d->close_on_exec ? FD_CLOEXEC : 0;
    case F_SETFD: d->close_on_exec = (argument & FD_CLOEXEC) != 0; return 0;
    case F_GETFL: return d->status_flags;
    // As Linux does, the access mode cannot change and unknown flags are
    // left alone; only O_NONBLOCK means anything here.
    case F_SETFL: d->status_flags = (d->status_flags & ~O_NONBLOCK) | (argument & O_NONBLOCK); return 0;
    default: return -EINVAL;
  }
}

FileStore::Writer* FileStore::FindWriter(int writer) {
  // Writers count from 1, so 0 and a negated errno from a failed BeginWrite are both turned away.
  if (writer < 1 || writer > kMaxWriters) return nullptr;
  auto& slot = writers_[static_cast<size_t>(writer - 1)];
  return slot ? &*slot : nullptr;
}

int FileStore::BeginWrite(std::string_view path, size_t expected) {
  std::string name = Normalise(path);
  // Once name is known not to be empty, neither is path, and back() may be called.
  if (name.empty() || name == "/" || path.back() == '/') return -EINVAL;
  for (size_t i = 0; i < writers_.size(); ++i) {
    if (writers_[i]) continue;
    writers_[i] = Writer{std::move(name), {}};
    // The hint only reserves room; a larger one is dropped and the bytes grow as they come.
    if (expected <= kMaxExpected) writers_[i]->bytes.reserve(expected);
    return static_cast<int>(i) + 1;
  }
  return -EMFILE;
}

uint8_t* FileStore::Extend(int writer, size_t count) {
  Writer* w = FindWriter(writer);
  if (!w || count == 0) return nullptr;
  const size_t at = w->bytes.size();
  // Growing may move the bytes, so a pointer from an earlier Extend of this writer no longer
  // holds.
  w->bytes.resize(at + count);
  return w->bytes.data() + at;
}

int FileStore::PutInPlace(int writer) {
  Writer* w = FindWriter(writer);
  if (!w) return -EBADF;
  for (auto b = blobs_.begin(); b != blobs_.end(); ++b) {
    if (b->name != w->name) continue;
    // Descriptors still point at this blob. Clearing its name hides it from Lookup and leaves it
    // for Release to remove at the last close.
    if (b->open > 0) {
      b->name.clear();
    } else {
      blobs_.erase(b);
    }
    break;
  }
  // Serials start at 1 and are not reused, so a replacement can be told from the file it replaced.
  blobs_.push_back(Blob{std::move(w->name), std::move(w->bytes), ++last_serial_});
  writers_[static_cast<size_t>(writer - 1)].reset();
  return 0;
}

int FileStore::Abandon(int writer) {
  if (!FindWriter(writer)) return -EBADF;
  writers_[static_cast<size_t>(writer - 1)].reset();
  return 0;
}

}  // namespace pc
