// Where the picture file is looked for: the order of the directories for a
// given program path and environment, and the file that is opened when it
// is in several of them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exam/picture_search.h"
#include "exam/reward_show.h"
#include "screen/console.h"

namespace {

namespace fs = std::filesystem;
using Dirs = std::vector<std::string>;

// The expected order is the current directory (the empty string), the program's own directory,
// share/tobix beside that directory, the user's data directory, the system's data directories, and
// last the build's. A directory that comes up twice keeps its first place: for /usr/bin/tobix,
// /usr/share/tobix is already the program's share and is not listed again among the XDG defaults.
TEST(PictureSearchPath, OrderForEachEnvironment) {
  struct Case {
    const char* name;
    // In order: program path, HOME, XDG_DATA_HOME, XDG_DATA_DIRS and the build's data directory. A
    // null pointer stands for a variable that is not set. A relative XDG_DATA_HOME gives no user
    // directory at all; the search does not fall back to HOME, as it does when the variable is
    // empty.
    PictureSearchInputs inputs;
    Dirs expected;
  };
  const Case cases[] = {
      {"nothing set: the XDG defaults",
       {"/opt/tobix/bin/tobix", "/home/ann", nullptr, nullptr, "/usr/local/share/tobix"},
       {"", "/opt/tobix/bin", "/opt/tobix/share/tobix", "/home/ann/.local/share/tobix", "/usr/local/share/tobix",
        "/usr/share/tobix"}},
      {"XDG variables set; the build's directory last",
       {"/moved/bin/tobix", "/home/ann", "/data/home", "/a:/b/", "/usr/local/share/tobix"},
       {"", "/moved/bin", "/moved/share/tobix", "/data/home/tobix", "/a/tobix", "/b/tobix", "/usr/local/share/tobix"}},
      {"empty values count as unset",
       {"/usr/bin/tobix", "/root", "", "", ""},
       {"", "/usr/bin", "/usr/share/tobix", "/root/.local/share/tobix", "/usr/local/share/tobix"}},
      {"relative entries and empty list items are ignored",
       {"/p/bin/tobix", "/h", "relative", "::rel/dir:/ok:", ""},
       {"", "/p/bin", "/p/share/tobix", "/ok/tobix"}},
      {"no HOME, no XDG_DATA_HOME: no user directory",
       {"/p/bin/tobix", nullptr, nullptr, "/d", "/d/tobix"},
       {"", "/p/bin", "/p/share/tobix", "/d/tobix"}},
      {"relative HOME is not used",
       {"/p/bin/tobix", "home", nullptr, "/d", ""},
       {"", "/p/bin", "/p/share/tobix", "/d/tobix"}},
      {"program path unknown: no directory of its own",
       {"", "/h", nullptr, "/d", "/build/share/tobix"},
       {"", "/h/.local/share/tobix", "/d/tobix", "/build/share/tobix"}},
      {"a build tree: beside the program comes before its share",
       {"/src/build/tobix", nullptr, nullptr, "/d", ""},
       {"", "/src/build", "/src/share/tobix", "/d/tobix"}},
      {"a program in /bin",
       {"/bin/tobix", nullptr, nullptr, "/usr/share", "/usr/share/tobix"},
       {"", "/bin", "/share/tobix", "/usr/share/tobix"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole list, so a directory too many or in the wrong place fails as much as one
    // that is absent.
    EXPECT_EQ(PictureSearchPath(c.inputs), c.expected);
  }
}

TEST(PictureSearchPath, AVeryLongDataDirsListIsTakenInOrderOnceEachAtOnce) {
  // 100,000 entries, each directory named twice: a search that compared
  // every entry with all before it would take seconds at every start.
  constexpr int kDistinct = 50'000;
  // Must stay alive during the call below, which gets a pointer to its characters. The list ends
  // in a colon, so it also has an empty last item that must add nothing.
  std::string dirs;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kDistinct; ++i) dirs += "/d/" + std::to_string(i) + ":";
  const auto start = std::chrono::steady_clock::now();
  const Dirs found = PictureSearchPath({"/usr/bin/tobix", "/root", nullptr, dirs.c_str(), ""});
  const auto took = std::chrono::steady_clock::now() - start;
  // The four are the current directory, /usr/bin, /usr/share/tobix and /root/.local/share/tobix.
  // The empty build directory adds none, so the list's first directory is at index 4 and the
  // second round leaves no trace.
  ASSERT_EQ(found.size(), 4u + kDistinct);
  EXPECT_EQ(found[4], "/d/0/tobix");
  EXPECT_EQ(found.back(), "/d/" + std::to_string(kDistinct - 1) + "/tobix");
  // A wide limit, so that a slow machine passes and only a search whose time grows with the square
  // of the list's length fails.
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(PictureSearchPath, TheProcessGivesItsRealPathAndEnvironment) {
  PictureSearchInputs inputs = ProcessPictureSearchInputs();
  EXPECT_EQ(fs::path(inputs.program_path), fs::canonical("/proc/self/exe"));
  // Compares the pointers and not the text: the inputs must hold what getenv returned, which is
  // null when the variable is not set.
  EXPECT_EQ(inputs.xdg_data_dirs, std::getenv("XDG_DATA_DIRS"));
  EXPECT_FALSE(inputs.build_data_dir.empty());
  EXPECT_EQ(DefaultPictureDirectories(), PictureSearchPath(inputs));
}

TEST(PictureDirectories, TheDefaultUntilATestSetsItsOwnAndAgainAfterAReset) {
  const Dirs defaults = DefaultPictureDirectories();
  // Drops a list that another test in the same process may have set, so the default is what Get
  // returns next.
  ResetRewardState();
  EXPECT_EQ(PictureDirectories.Get(), defaults);
  PictureDirectories = {"/elsewhere"};
  EXPECT_EQ(PictureDirectories.Get(), Dirs{"/elsewhere"});
  // No directory at all is a list of its own, not the default.
  PictureDirectories = {};
  EXPECT_TRUE(PictureDirectories.Get().empty());
  // The reset must bring back the default even from an empty list.
  ResetRewardState();
  EXPECT_EQ(PictureDirectories.Get(), defaults);
}

// A moved installed tree, a user and two system data directories, all in a
// temporary directory; the picture file is put in some of them and the one
// opened must be the first in the order.
class PictureSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's trees. A
    // tree left by an earlier run with the same id is removed first.
    root_ = fs::temp_directory_path() / ("tobix-search-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* d :
         {"work", "tree/bin", "tree/share/tobix", "home/.local/share/tobix", "sys1/tobix", "sys2/tobix", "built"})
      fs::create_directories(root_ / d);
    saved_ = fs::current_path();
    // The search path's first entry is the empty string, the current directory, so the test has to
    // control which directory that is.
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    // Leave the tree before it is deleted; otherwise the process would go on in a directory that
    // no longer exists, and later tests would fail on relative paths.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }
  fs::path root_, saved_;
};

TEST_F(PictureSearch, TheFirstPlaceInOrderThatHasTheFileWins) {
  // `home` and `sys` are named variables because the inputs keep bare pointers to their characters
  // until the last search below.
  const std::string home = (root_ / "home").string();
  const std::string sys = (root_ / "sys1").string() + ":" + (root_ / "sys2").string();
  PictureSearchInputs inputs{(root_ / "tree/bin/tobix").string(), home.c_str(), nullptr, sys.c_str(),
                             (root_ / "built").string()};
  // The places, in their order, each with the byte its file starts with.
  const fs::path places[] = {root_ / "work",
                             root_ / "tree/bin",
                             root_ / "tree/share/tobix",
                             root_ / "home/.local/share/tobix",
                             root_ / "sys1/tobix",
                             root_ / "sys2/tobix",
                             root_ / "built"};
  struct Case {
    const char* name;
    std::vector<int> holding;  // indices into places
    int expected;              // -1: not found
  };
  const Case cases[] = {
      {"the current directory first", {0, 2, 6}, 0},
      {"beside the program, as in the build tree", {1, 2, 3}, 1},
      {"the moved tree's share/tobix before the user's", {2, 3, 4, 6}, 2},
      {"the user's before the system's", {3, 4, 5}, 3},
      {"the system directories in their order", {4, 5}, 4},
      {"the second system directory", {5, 6}, 5},
      {"the build's data directory last", {6}, 6},
      {"nowhere", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the files of the case before. Removing a file that is not there is no error.
    for (const fs::path& place : places) fs::remove(place / kPictureFileName);
    // The file's only byte tells its place: 'A' for index 0, 'C' for index 2. The temporary stream
    // is closed at the end of the statement, so the byte is in the file before the search opens
    // it.
    for (int i : c.holding) std::ofstream(places[i] / kPictureFileName, std::ios::binary) << static_cast<char>('A' + i);
    BlockFile file;
    bool found = OpenPictureFile(file, PictureSearchPath(inputs));
    ASSERT_EQ(found, c.expected >= 0);
    if (found) {
      uint8_t first = 0;
      ReadBlock(file, &first, 1);
      EXPECT_EQ(LastIOError(), 0);
      // Finding a file is not enough, since several places hold one. With files in places 2, 3, 4
      // and 6 the byte must be 'C'.
      EXPECT_EQ(first, 'A' + c.expected);
    }
    CloseFile(file);
  }
}

}  // namespace
