// The browser build's file store, natively: the same source the browser
// build compiles behind open(2) and the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/web_file_store.h"

namespace {

using pc::FileStore;
using pc::StoredFileInfo;

// Steps of 7 make neighbouring bytes differ and the pattern repeat only after 256, so a lost or
// shifted piece tends to show. Counting(3, 1) is 1, 8, 15; different starting values give contents
// that differ at each index.
std::vector<uint8_t> Counting(size_t count, uint8_t from = 0) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(from + i * 7);
  return bytes;
}

// A writer given the bytes in pieces of the given size; 0 on success.
int Write(FileStore& store, std::string_view path, const std::vector<uint8_t>& bytes, size_t piece, bool put = true) {
  const int writer = store.BeginWrite(path);
  if (writer <= 0) return writer;
  // Ten bytes in pieces of 4 go in as 4, 4 and 2. The piece must not be 0, or the loop would not
  // advance; with no bytes the loop is skipped and an empty file is still put in place.
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t n = std::min(piece, bytes.size() - at);
    uint8_t* room = store.Extend(writer, n);
    if (!room) return -EIO;
    std::memcpy(room, bytes.data() + at, n);
  }
  // With put false the caller gets the open writer and has to finish it with PutInPlace or
  // Abandon.
  return put ? store.PutInPlace(writer) : writer;
}

// Reads from the descriptor's current place, not from the start, until a read gives 0. A negative
// result is recorded as a failure and also ends the loop, which would otherwise run on.
std::vector<uint8_t> ReadAll(FileStore& store, int fd, size_t block) {
  std::vector<uint8_t> all;
  std::vector<uint8_t> buffer(block);
  for (;;) {
    const int64_t n = store.Read(fd, buffer.data(), buffer.size());
    EXPECT_GE(n, 0);
    if (n <= 0) return all;
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
}

// ".." at the root stays at the root, and the empty name stays empty instead of becoming "/". The
// trailing slash of "/a//b/" is dropped here, although Open and Stat still tell "tobix.ovl/" from
// "tobix.ovl".
TEST(WebFileStore, NamesAreAbsoluteWithDotsWorkedOut) {
  // clang-format off
  const struct { const char* path; const char* name; } cases[] = {
    {"tobix.ovl", "/tobix.ovl"},   {"/tobix.ovl", "/tobix.ovl"},   {"./tobix.ovl", "/tobix.ovl"},
    {"//tobix.ovl", "/tobix.ovl"}, {"a/../tobix.ovl", "/tobix.ovl"}, {"/../tobix.ovl", "/tobix.ovl"},
    {"a/b/./c", "/a/b/c"},         {"/a//b/", "/a/b"},             {"/", "/"},
    {".", "/"},                    {"..", "/"},                    {"", ""},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(FileStore::Normalise(c.path), c.name) << c.path;
}

TEST(WebFileStore, MissingFilesAreNotFound) {
  FileStore store;
  StoredFileInfo info;
  EXPECT_EQ(store.Open("tobix.ovl", O_RDONLY), -ENOENT);
  EXPECT_EQ(store.Stat("/tobix.ovl", info), -ENOENT);
  EXPECT_EQ(store.Open("", O_RDONLY), -ENOENT);
  EXPECT_EQ(store.Open("/", O_RDONLY), -ENOENT);
  ASSERT_EQ(Write(store, "/tobix.ovl", Counting(10), 10), 0);
  EXPECT_EQ(store.Open("/other.ovl", O_RDONLY), -ENOENT);
  EXPECT_EQ(store.Open("tobix.ovl/", O_RDONLY), -ENOTDIR);
  EXPECT_EQ(store.Stat("tobix.ovl/", info), -ENOTDIR);
}

TEST(WebFileStore, AWrittenFileReadsBackInBlocksUnderEitherName) {
  FileStore store;
  // These 66309 bytes are a multiple of none of the piece and block sizes, so the last piece and
  // the last block fall short: 4096 leaves 773 and 768 leaves 261.
  const std::vector<uint8_t> bytes = Counting(65536 + 768 + 5);
  ASSERT_EQ(Write(store, "/tobix.ovl", bytes, 4096), 0);

  StoredFileInfo info;
  ASSERT_EQ(store.Stat("tobix.ovl", info), 0);
  EXPECT_EQ(info.size, bytes.size());
  for (const char* name : {"tobix.ovl", "/tobix.ovl", "./tobix.ovl"}) {
    for (size_t block : {size_t{1000}, size_t{768}, bytes.size() + 10}) {
      const int fd = store.Open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(fd, FileStore::kFirstDescriptor) << name;
      StoredFileInfo open_info;
      ASSERT_EQ(store.StatOpen(fd, open_info), 0);
      EXPECT_EQ(open_info.size, bytes.size());
      EXPECT_EQ(open_info.serial, info.serial);
      EXPECT_EQ(ReadAll(store, fd, block), bytes) << name << " in blocks of " << block;
      EXPECT_EQ(store.Close(fd), 0);
    }
  }
}

TEST(WebFileStore, AnEmptyFileIsThereAndReadsNothing) {
  FileStore store;
  ASSERT_EQ(Write(store, "empty", {}, 1), 0);
  StoredFileInfo info;
  ASSERT_EQ(store.Stat("/empty", info), 0);
  EXPECT_EQ(info.size, 0u);
  const int fd = store.Open("/empty", O_RDONLY);
  ASSERT_GE(fd, 0);
  uint8_t byte = 0;
  EXPECT_EQ(store.Read(fd, &byte, 1), 0);
}

TEST(WebFileStore, SeekingMovesWhereReadsStart) {
  FileStore store;
  const std::vector<uint8_t> bytes = Counting(100);
  ASSERT_EQ(Write(store, "f", bytes, 100), 0);
  const int fd = store.Open("f", O_RDONLY);
  ASSERT_GE(fd, 0);
  uint8_t byte = 0;
  // clang-format off
  const struct { int64_t offset; int whence; int64_t result; } cases[] = {
    {10, SEEK_SET, 10}, {5, SEEK_CUR, 16},  // the read between moved it on by one
    {-1, SEEK_END, 99}, {0, SEEK_SET, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The rows depend on their order: the first seeks to 10 and its read moves on to 11, so 5 from
    // there is 16. From the end of 100 bytes, -1 gives 99.
    ASSERT_EQ(store.Seek(fd, c.offset, c.whence), c.result);
    ASSERT_EQ(store.Read(fd, &byte, 1), 1);
    EXPECT_EQ(byte, bytes[static_cast<size_t>(c.result)]);
  }
  // Seeking past the end is allowed, and reading there gives 0 without moving. What is refused is
  // a place before the start, such as 100 - 101 = -1, and an unknown whence.
  EXPECT_EQ(store.Seek(fd, 200, SEEK_SET), 200);
  EXPECT_EQ(store.Read(fd, &byte, 1), 0);  // past the end: nothing
  EXPECT_EQ(store.Seek(fd, -1, SEEK_SET), -EINVAL);
  EXPECT_EQ(store.Seek(fd, -101, SEEK_END), -EINVAL);
  EXPECT_EQ(store.Seek(fd, 0, 7), -EINVAL);
  EXPECT_EQ(store.Seek(fd, 0, SEEK_CUR), 200);  // a refused seek leaves the place
}

TEST(WebFileStore, AFileBeingWrittenIsUnseenUntilPutInPlace) {
  FileStore store;
  // All 50 bytes are in, the last piece being a single byte, yet the file stays hidden:
  // completeness alone does not publish it.
  const int writer = Write(store, "/tobix.ovl", Counting(50), 7, false);
  ASSERT_GT(writer, 0);
  StoredFileInfo info;
  EXPECT_EQ(store.Stat("/tobix.ovl", info), -ENOENT);
  EXPECT_EQ(store.Open("/tobix.ovl", O_RDONLY), -ENOENT);
  EXPECT_EQ(store.Open("/tobix.ovl.part", O_RDONLY), -ENOENT);
  ASSERT_EQ(store.PutInPlace(writer), 0);
  ASSERT_EQ(store.Stat("/tobix.ovl", info), 0);
  EXPECT_EQ(info.size, 50u);
  // The writer is done with: nothing more goes through it.
  EXPECT_EQ(store.Extend(writer, 1), nullptr);
  EXPECT_EQ(store.PutInPlace(writer), -EBADF);
  EXPECT_EQ(store.Abandon(writer), -EBADF);
}

TEST(WebFileStore, AnAbandonedFileNeverAppearsNorTouchesTheOldOne) {
  FileStore store;
  const std::vector<uint8_t> old = Counting(30, 1);
  ASSERT_EQ(Write(store, "/tobix.ovl", old, 30), 0);
  // The old and new contents differ at each index, so a single byte leaked from the abandoned
  // writer into the old file would fail the comparison below.
  const int writer = Write(store, "/tobix.ovl", Counting(80, 2), 16, false);
  ASSERT_GT(writer, 0);
  ASSERT_EQ(store.Abandon(writer), 0);
  EXPECT_EQ(store.PutInPlace(writer), -EBADF);
  const int fd = store.Open("/tobix.ovl", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadAll(store, fd, 64), old);

  const int other = Write(store, "/new.ovl", Counting(5), 5, false);
  ASSERT_GT(other, 0);
  ASSERT_EQ(store.Abandon(other), 0);
  StoredFileInfo info;
  EXPECT_EQ(store.Stat("/new.ovl", info), -ENOENT);
}

TEST(WebFileStore, PuttingInPlaceReplacesWhileOpenDescriptorsReadTheOldBytes) {
  FileStore store;
  const std::vector<uint8_t> first = Counting(3000, 1), second = Counting(1000, 2), third = Counting(10, 3);
  ASSERT_EQ(Write(store, "/tobix.ovl", first, 3000), 0);
  StoredFileInfo info;
  ASSERT_EQ(store.Stat("/tobix.ovl", info), 0);
  const uint64_t first_serial = info.serial;
  const int old_fd = store.Open("tobix.ovl", O_RDONLY);
  ASSERT_GE(old_fd, 0);
  // Reading 100 bytes first puts the old descriptor in the middle of the file, so the later check
  // covers its place as well as its contents.
  std::vector<uint8_t> head(100);
  ASSERT_EQ(store.Read(old_fd, head.data(), head.size()), 100);

  ASSERT_EQ(Write(store, "tobix.ovl", second, 300), 0);
  ASSERT_EQ(store.Stat("/tobix.ovl", info), 0);
  EXPECT_EQ(info.size, second.size());
  // A new serial lets a caller tell a replaced file from the one it opened, even where the sizes
  // are equal.
  EXPECT_NE(info.serial, first_serial);
  const int new_fd = store.Open("/tobix.ovl", O_RDONLY);
  ASSERT_GE(new_fd, 0);
  EXPECT_EQ(ReadAll(store, new_fd, 512), second);

  // The old descriptor reads on where it was, in the old file.
  StoredFileInfo old_info;
  ASSERT_EQ(store.StatOpen(old_fd, old_info), 0);
  EXPECT_EQ(old_info.size, first.size());
  EXPECT_EQ(old_info.serial, first_serial);
  EXPECT_EQ(ReadAll(store, old_fd, 700), std::vector<uint8_t>(first.begin() + 100, first.end()));
  EXPECT_EQ(store.Close(old_fd), 0);

  // Replaced again with nothing open on the second: the third is what opens.
  ASSERT_EQ(store.Close(new_fd), 0);
  ASSERT_EQ(Write(store, "/tobix.ovl", third, 4), 0);
  const int fd = store.Open("/tobix.ovl", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadAll(store, fd, 64), third);
}

TEST(WebFileStore, DescriptorsAreBoundedAboveTheStandardStreamsAndReused) {
  FileStore store;
  ASSERT_EQ(Write(store, "f", Counting(4), 4), 0);
  std::vector<int> fds;
  for (int i = 0; i < FileStore::kMaxOpen; ++i) {
    const int fd = store.Open("f", O_RDONLY);
    ASSERT_EQ(fd, FileStore::kFirstDescriptor + i);
    fds.push_back(fd);
  }
  EXPECT_EQ(store.Open("f", O_RDONLY), -EMFILE);
  // Closing one in the middle shows that a free number is found by search and not by counting on
  // from the last.
  ASSERT_EQ(store.Close(fds[5]), 0);
  EXPECT_EQ(store.Open("f", O_RDONLY), fds[5]);  // the lowest free one
  EXPECT_EQ(store.Open("f", O_RDONLY), -EMFILE);
}

TEST(WebFileStore, BadDescriptorsAreRefused) {
  FileStore store;
  ASSERT_EQ(Write(store, "f", Counting(4), 4), 0);
  const int closed = store.Open("f", O_RDONLY);
  ASSERT_GE(closed, 0);
  ASSERT_EQ(store.Close(closed), 0);
  uint8_t byte = 0;
  StoredFileInfo info;
  // Covers a negative number, the standard streams, a number that was valid until closed, and the
  // first one past the range.
  for (const int fd : {-1, 0, 1, 2, closed, FileStore::kFirstDescriptor + FileStore::kMaxOpen, 1000}) {
    EXPECT_EQ(store.Read(fd, &byte, 1), -EBADF) << fd;
    EXPECT_EQ(store.Close(fd), -EBADF) << fd;
    EXPECT_EQ(store.Seek(fd, 0, SEEK_SET), -EBADF) << fd;
    EXPECT_EQ(store.StatOpen(fd, info), -EBADF) << fd;
    EXPECT_EQ(store.Control(fd, F_GETFL, 0), -EBADF) << fd;
  }
}

// Whether the file exists is settled before writing is refused: "new" with O_WRONLY gives ENOENT,
// but with O_CREAT it would have to be made, which gives EROFS. O_TRUNC is refused even with
// O_RDONLY because it would change the file, and O_CREAT with O_EXCL fails on a file that is
// there.
TEST(WebFileStore, OpensForWritingAreRefused) {
  FileStore store;
  ASSERT_EQ(Write(store, "f", Counting(4), 4), 0);
  // clang-format off
  const struct { const char* path; int flags; int result; } cases[] = {
    {"f", O_WRONLY, -EROFS},           {"f", O_RDWR, -EROFS},
    {"f", O_RDONLY | O_TRUNC, -EROFS}, {"f", O_RDONLY | O_CREAT | O_EXCL, -EEXIST},
    {"new", O_WRONLY | O_CREAT, -EROFS}, {"new", O_WRONLY, -ENOENT},
    {"f", O_RDONLY | O_DIRECTORY, -ENOTDIR},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(store.Open(c.path, c.flags), c.result) << c.path << " " << c.flags;
  EXPECT_GE(store.Open("f", O_RDONLY | O_CREAT), FileStore::kFirstDescriptor);  // there already: only read
}

TEST(WebFileStore, FlagsOfADescriptor) {
  FileStore store;
  ASSERT_EQ(Write(store, "f", Counting(4), 4), 0);
  const int fd = store.Open("f", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // O_CLOEXEC belongs to the descriptor and not to the open file, so it shows under F_GETFD and is
  // absent from F_GETFL.
  EXPECT_EQ(store.Control(fd, F_GETFL, 0), O_RDONLY | O_NONBLOCK);
  EXPECT_EQ(store.Control(fd, F_GETFD, 0), FD_CLOEXEC);
  ASSERT_EQ(store.Control(fd, F_SETFL, store.Control(fd, F_GETFL, 0) & ~O_NONBLOCK), 0);
  EXPECT_EQ(store.Control(fd, F_GETFL, 0), O_RDONLY);
  ASSERT_EQ(store.Control(fd, F_SETFL, O_RDWR | O_NONBLOCK), 0);  // the access mode stays
  EXPECT_EQ(store.Control(fd, F_GETFL, 0), O_RDONLY | O_NONBLOCK);
  ASSERT_EQ(store.Control(fd, F_SETFD, 0), 0);
  EXPECT_EQ(store.Control(fd, F_GETFD, 0), 0);
  EXPECT_EQ(store.Control(fd, F_DUPFD, 0), -EINVAL);
}

TEST(WebFileStore, WritersAreBoundedAndRefuseNamesOfNoFile) {
  FileStore store;
  // ".." works out to the root and "dir/" names a directory, so neither can be a file.
  for (const char* path : {"", "/", "..", "dir/"}) EXPECT_EQ(store.BeginWrite(path), -EINVAL) << path;
  std::vector<int> writers;
  for (int i = 0; i < FileStore::kMaxWriters; ++i) {
    const int writer = store.BeginWrite("/w" + std::to_string(i));
    ASSERT_GT(writer, 0);
    writers.push_back(writer);
  }
  EXPECT_EQ(store.BeginWrite("/one.more"), -EMFILE);
  ASSERT_EQ(store.Abandon(writers[1]), 0);
  EXPECT_GT(store.BeginWrite("/one.more"), 0);
  // All writer places are taken at this point, so these are refused for their number and not
  // because a place happens to be empty.
  for (const int writer : {0, -1, FileStore::kMaxWriters + 1}) {
    EXPECT_EQ(store.Extend(writer, 1), nullptr) << writer;
    EXPECT_EQ(store.PutInPlace(writer), -EBADF) << writer;
    EXPECT_EQ(store.Abandon(writer), -EBADF) << writer;
  }
}

// A file of known size is written into room made for it at the start: its
// pieces follow one another in place, never copied as the file grows.
TEST(WebFileStore, AKnownSizeIsWrittenWithoutMovingTheBytes) {
  FileStore store;
  const int writer = store.BeginWrite("/big", 3 << 20);
  ASSERT_GT(writer, 0);
  uint8_t* const first = store.Extend(writer, 1 << 20);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, 1 << 20);
  // The 3 MiB announced to BeginWrite cover both pieces, so the second must start right after the
  // first; a reallocation would give another address and leave first dangling.
  EXPECT_EQ(store.Extend(writer, 2 << 20), first + (1 << 20));
  ASSERT_EQ(store.PutInPlace(writer), 0);
  StoredFileInfo info;
  ASSERT_EQ(store.Stat("/big", info), 0);
  // The second piece is left unfilled, so the size comes from what Extend handed out.
  EXPECT_EQ(info.size, uint64_t{3} << 20);
}

}  // namespace
