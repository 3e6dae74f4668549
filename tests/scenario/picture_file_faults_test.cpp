// Picture files cut at every length that matters, and a very large one: the
// show must take one key per picture it can show, come back to text mode and
// let the program go on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "screen/console.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"
#include "exam/reward_show.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecord = 64768;
constexpr size_t kPalette = 768;

class PictureFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tobix-faults-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Runs the show with `keys` keys (the first answers the congratulation);
  // true when it came back to text mode without ending the program and took
  // exactly those keys.
  void ExpectShowTakes(int keys, const pc::KeyEvent& last_key = pc::Typed(' ')) {
    VirtualPc pc;
    StartConsole();
    InitScreen();
    SaveScreen();
    PictureDirectories = {directory_.string() + "/"};
    for (int i = 0; i < keys; ++i) pc.host.Press(i + 1 == keys ? last_key : pc::Typed(' '));
    std::optional<int> ended;
    ASSERT_NO_THROW(ended = pc::RunUntilEnd(ShowReward)) << "the show wanted more keys than pictures";
    EXPECT_FALSE(ended.has_value()) << "the show ended the program";
    EXPECT_EQ(pc.host.StepsLeft(), 0u) << "the show ended before its last picture";
    EXPECT_FALSE(pc.machine->InGraphicsMode());
    EXPECT_EQ(pc.machine->VideoMode(), 0x03);
  }

  fs::path directory_;
};

TEST_F(PictureFileFaults, CutAtEveryLengthThatMatters) {
  // clang-format off
  const size_t lengths[] = {1,          kPalette - 1,          kPalette,          kPalette + 1,
                            kRecord - 1, kRecord,               kRecord + 1,       kRecord + kPalette,
                            2 * kRecord - 1, 2 * kRecord};
  // clang-format on
  for (size_t length : lengths) {
    SCOPED_TRACE("length " + std::to_string(length));
    {
      std::ofstream out(directory_ / "tobix.ovl", std::ios::binary);
      for (size_t i = 0; i < length; ++i) out.put(static_cast<char>(i % 64));
    }
    // A picture for each whole record, and one for a cut record whose
    // palette is whole; the first key answers the congratulation.
    int pictures = static_cast<int>(length / kRecord) + (length % kRecord >= kPalette ? 1 : 0);
    ExpectShowTakes(1 + pictures);
  }
}

TEST_F(PictureFileFaults, AVeryLargeFileIsReadOnlyAsFarAsItIsWatched) {
  fs::path path = directory_ / "tobix.ovl";
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kRecord) * 70000), 0);  // 4.5 GB, sparse
  ::close(fd);
  ExpectShowTakes(3, pc::Press(pc::Key::Escape));  // two pictures, then Esc
}

TEST_F(PictureFileFaults, AnUnreadableFileIsPassedOver) {
  fs::path path = directory_ / "tobix.ovl";
  { std::ofstream(path, std::ios::binary) << std::string(kRecord, 'x'); }
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
  // Root reads every file; the look-up runs as an ordinary user instead.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    BlockFile file;
    bool found = OpenPictureFile(file, {directory_.string() + "/"});
    ::_exit(found ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the unreadable file was taken; 2: no ordinary user to run as";
}

}  // namespace
