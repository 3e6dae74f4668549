// The browser build's files: a few whole files the page puts in place (the
// picture file) and the program reads. No directories: a name is a path
// made absolute against "/" (the current directory) with "." and ".."
// worked out as written, so "tobix.ovl" and "/tobix.ovl" are one file.
//
// The page writes a file in pieces, unseen until it is put in place at
// once; putting it in place replaces a file of the same name, while a
// descriptor already open on the old one reads on in the old bytes.
//
// The program's calls answer as the system calls do: a result >= 0, or a
// negated errno. Descriptors 0..2 are the standard streams and never the
// store's. Plain C++, so that it is tested natively; web_files.cpp puts it
// behind open(2) and the rest.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct StoredFileInfo {
  uint64_t size = 0;
  uint64_t serial = 0;  // one for each file put in place (st_ino)
};

class FileStore {
 public:
  static constexpr int kFirstDescriptor = 3;
  static constexpr int kMaxOpen = 16;    // descriptors open at once
  static constexpr int kMaxWriters = 4;  // files being written at once

  // The absolute name of a path, "/" for the root; "" for an empty path.
  static std::string Normalise(std::string_view path);

  // The program's side.
  int Open(std::string_view path, int flags);
  int Close(int fd);
  int64_t Read(int fd, void* destination, size_t count);
  int64_t Seek(int fd, int64_t offset, int whence);
  int Stat(std::string_view path, StoredFileInfo& info) const;
  int StatOpen(int fd, StoredFileInfo& info) const;
  // fcntl's F_GETFD, F_SETFD, F_GETFL and F_SETFL.
  int Control(int fd, int command, int argument);

  // The page's side: a writer (> 0, or a negated errno), bytes added at
  // its end, then put in place or abandoned; either ends the writer.
  // expected is the size the page knows the file to have, if it does: room
  // made for it at once, so that a large file is not copied as it grows
  // (the program's memory never shrinks). A larger hint than a picture file
  // can be is not followed.
  static constexpr size_t kMaxExpected = size_t{64} << 20;
  int BeginWrite(std::string_view path, size_t expected = 0);
  // Room for count more bytes at the end, to be filled before the next
  // call on the store; nullptr when there is no such writer.
  uint8_t* Extend(int writer, size_t count);
  int PutInPlace(int writer);
  int Abandon(int writer);

 private:
  // A file's bytes, named while in place; one replaced stays, unnamed,
  // while descriptors are open on it.
  struct Blob {
    std::string name;
    std::vector<uint8_t> bytes;
    uint64_t serial = 0;
    mutable int open = 0;  // descriptors on it
  };
  struct Descriptor {
    const Blob* blob = nullptr;
    uint64_t position = 0;
    int status_flags = 0;  // O_ACCMODE and O_NONBLOCK
    bool close_on_exec = false;
  };
  struct Writer {
    std::string name;
    std::vector<uint8_t> bytes;
  };

  // The file a path names: 0, or -ENOENT, or -ENOTDIR for a file's name
  // written as a directory's ("tobix.ovl/").
  int Lookup(std::string_view path, const Blob*& blob) const;
  Descriptor* Find(int fd);
  const Descriptor* Find(int fd) const;
  Writer* FindWriter(int writer);
  void Release(const Blob* blob);  // one descriptor fewer on it

  std::list<Blob> blobs_;  // a handful: looked through in turn
  std::array<std::optional<Descriptor>, kMaxOpen> open_;
  std::array<std::optional<Writer>, kMaxWriters> writers_;
  uint64_t last_serial_ = 0;
};

}  // namespace pc
