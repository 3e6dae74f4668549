// The reward show: the congratulation window, the pictures of the picture
// file one per key (whole, short and missing records), the way back to text
// mode and where the file is looked for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"
#include "exam/reward_show.h"

namespace {

namespace fs = std::filesystem;
using pc::Key;
using pc::KeyEvent;

constexpr size_t kPaletteBytes = 768;
constexpr size_t kPixelBytes = 64000;
constexpr size_t kRecordBytes = kPaletteBytes + kPixelBytes;

// Record k of a test picture file: a palette and pixels of its own, with
// DAC values above 63 so that the DAC's 6 bits show.
uint8_t PaletteByte(int record, size_t i) { return static_cast<uint8_t>(i * 5 + record * 71 + 3); }
uint8_t PixelByte(int record, size_t i) { return static_cast<uint8_t>(i * 7 + i / 320 + record * 29 + 1); }

std::string RecordBytes(int record) {
  std::string bytes(kRecordBytes, '\0');
  for (size_t i = 0; i < kPaletteBytes; ++i) bytes[i] = static_cast<char>(PaletteByte(record, i));
  for (size_t i = 0; i < kPixelBytes; ++i) bytes[kPaletteBytes + i] = static_cast<char>(PixelByte(record, i));
  return bytes;
}

// Whole records first, then `extra` bytes of the next one; `first` numbers
// the records so that files in different places differ.
void WritePictureFile(const fs::path& path, int records, size_t extra = 0, int first = 0) {
  std::ofstream out(path, std::ios::binary);
  for (int k = 0; k < records; ++k) out << RecordBytes(first + k);
  out << RecordBytes(first + records).substr(0, extra);
}

// The machine shows record k: its palette in the DAC, and its pixels in the
// frame up to `fresh` bytes, the rest still those of record k - 1.
void ExpectPicture(const pc::Machine& m, int record, size_t fresh = kPixelBytes) {
  ASSERT_TRUE(m.InGraphicsMode());
  for (size_t i = 0; i < kPaletteBytes; ++i)
    ASSERT_EQ(m.Dac()[i], PaletteByte(record, i) & 0x3F) << "record " << record << ", palette byte " << i;
  for (size_t i = 0; i < kPixelBytes; ++i)
    ASSERT_EQ(m.Graphics()[i], i < fresh ? PixelByte(record, i) : PixelByte(record - 1, i))
        << "record " << record << ", pixel " << i;
}

std::string Cells(const pc::Machine& m, int row, int from, int to) {
  std::string bytes;
  for (int column = from; column <= to; ++column) bytes.push_back(static_cast<char>(pc::CharAt(m, column, row)));
  return pc::Cp1125ToUtf8(bytes);
}

// A main screen with SavedScreenA holding it, a working directory of its
// own, and only that directory searched unless a test says otherwise.
class RewardShow : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    FillBackground(1, 1);
    background_ = SavedScreenA;
    std::fill_n(GraphicsFrame(), kPixelBytes, uint8_t{0xAA});  // a mode 13h set clears it

    char pattern[] = "/tmp/tobix-reward-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_directory_ = fs::current_path();
    fs::current_path(directory_);
    PictureDirectories = {""};
  }
  void TearDown() override {
    fs::current_path(previous_directory_);
    fs::remove_all(directory_);
  }

  // Runs the show to its end; false (with a failure) if it ended the program.
  bool Run() {
    std::optional<int> status = pc::RunUntilEnd(ShowReward);
    EXPECT_FALSE(status.has_value()) << "the show ended the program with status " << *status;
    EXPECT_EQ(host().StepsLeft(), 0u) << "the show ended before the script did";
    return !status.has_value();
  }

  void ExpectBackInTextMode() {
    EXPECT_FALSE(machine().InGraphicsMode());
    EXPECT_EQ(machine().VideoMode(), 0x03);
    EXPECT_FALSE(machine().Blinking()) << "bright backgrounds, not blinking";
  }

  ScreenImage background_{};
  fs::path directory_;
  fs::path previous_directory_;
};

TEST_F(RewardShow, CongratulationWindowDeclinedWithEscLeavesTheVideoAlone) {
  WritePictureFile("tobix.ovl", 1);
  host()
      .Then([](pc::Machine& m) {
        // The window at (21, 8, 34, 6): text area columns 24..57, rows 10..15.
        EXPECT_EQ(Cells(m, 11, 24, 57), " Тепер ви знаєте 169 нових слiв!  ");
        EXPECT_EQ(pc::CharAt(m, 53, 11), 0x69) << "a Latin i in слiв";
        EXPECT_EQ(Cells(m, 12, 24, 57), " Ви добре попрацювали і заслужили ");
        EXPECT_EQ(Cells(m, 13, 24, 57), " сюрприз...                       ");
        EXPECT_EQ(Cells(m, 15, 24, 57), " Esc - повернення в головне меню. ");
        EXPECT_EQ(pc::AttributeAt(m, 24, 11), 0x4F);
        EXPECT_TRUE(m.MouseShown());
      })
      .Click(30, 11)  // the mouse cannot answer this window
      .Press(Key::Escape);
  ASSERT_TRUE(Run());
  ExpectBackInTextMode();
  EXPECT_EQ(GraphicsFrame()[0], 0xAA) << "mode 13h was never set";
  ScreenImage screen{};
  TextFrameCopyOut(0, screen.data(), screen.size());
  EXPECT_EQ(screen, background_) << "the window comes down by repainting SavedScreenA";
  EXPECT_FALSE(machine().MouseShown());
}

// One show per row: the picture file, and the keys from the congratulation
// window on, each with the picture expected while the show waits for it.
struct PictureWait {
  int record;
  size_t fresh_pixels;  // pixels of this record in the frame, the rest the previous one's
  KeyEvent key;
};
struct ShowCase {
  const char* name;
  int records;
  size_t extra_bytes;
  KeyEvent start_key;
  std::vector<PictureWait> waits;  // none beyond these: a further wait fails the run
};

const KeyEvent kSpace = pc::Typed(' ');
const KeyEvent kEsc = pc::Press(Key::Escape);
const KeyEvent kRight = pc::Press(Key::Right);

TEST_F(RewardShow, PicturesOnePerKeyUntilTheEndOfTheFile) {
  const ShowCase cases[] = {
      {"empty file", 0, 0, kSpace, {}},
      {"two records", 2, 0, kSpace, {{0, kPixelBytes, kSpace}, {1, kPixelBytes, kSpace}}},
      {"Esc on the first picture", 2, 0, kSpace, {{0, kPixelBytes, kEsc}}},
      {"an extended key moves two pictures on", 3, 0, kSpace, {{0, kPixelBytes, kRight}, {2, kPixelBytes, kSpace}}},
      {"an extended key at the congratulation", 2, 0, kRight, {{1, kPixelBytes, kSpace}}},
      // A short last record ends the show as the end of the file does.
      {"one record and 100 bytes", 1, 100, kSpace, {{0, kPixelBytes, kSpace}}},
      {"one record and 1000 bytes", 1, 1000, kSpace, {{0, kPixelBytes, kSpace}, {1, 1000 - kPaletteBytes, kSpace}}},
      {"a palette and no pixels", 0, kPaletteBytes, kSpace, {{0, 0, kSpace}}},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualPc pc;  // a fresh machine for each show
    StartConsole();
    InitScreen();
    SaveScreen();
    std::fill_n(GraphicsFrame(), kPixelBytes, uint8_t{0xAA});
    PictureDirectories = {""};
    WritePictureFile("tobix.ovl", c.records, c.extra_bytes);
    pc.host.Press(c.start_key);
    for (const PictureWait& wait : c.waits) {
      pc.host.Then([wait](pc::Machine& m) {
        if (wait.fresh_pixels == 0) {
          // Only the palette arrived: the frame is as mode 13h cleared it.
          EXPECT_TRUE(std::all_of(m.Graphics().begin(), m.Graphics().end(), [](uint8_t b) { return b == 0; }));
          EXPECT_EQ(m.Dac()[3], PaletteByte(wait.record, 3) & 0x3F);
        } else {
          ExpectPicture(m, wait.record, wait.fresh_pixels);
        }
      });
      pc.host.Press(wait.key);
    }
    std::optional<int> status = pc::RunUntilEnd(ShowReward);
    ASSERT_FALSE(status.has_value()) << "the show ended the program";
    EXPECT_EQ(pc.host.StepsLeft(), 0u);
    EXPECT_FALSE(pc.machine->InGraphicsMode());
    EXPECT_EQ(pc.machine->VideoMode(), 0x03);
    EXPECT_FALSE(pc.machine->Blinking());
    EXPECT_EQ(pc.machine->PeekText(0), 0x20) << "an empty text screen";
    EXPECT_NE(pc.machine->Graphics()[kPixelBytes - 1], 0xAA) << "mode 13h was set";
  }
}

TEST_F(RewardShow, ThePictureFileIsLookedForInTheCurrentDirectoryThenBesideTheProgramThenInTheDataDirectory) {
  fs::path beside = directory_ / "bin";
  fs::path data = directory_ / "share";
  fs::create_directories(beside);
  fs::create_directories(data);
  PictureDirectories = {"", beside.string(), data.string() + "/"};
  struct Case {
    const char* name;
    bool current, beside, data;
    const char* current_other;  // "directory" or "fifo" of that name instead of a file
    int expected_first_record;  // -1: none found
  };
  const Case cases[] = {
      {"everywhere", true, true, true, "", 0},
      {"beside the program and in the data directory", false, true, true, "", 10},
      {"only in the data directory", false, false, true, "", 20},
      {"a directory of that name is passed over", false, true, false, "directory", 10},
      {"a FIFO of that name is passed over, not waited on", false, false, true, "fifo", 20},
      {"nowhere", false, false, false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("tobix.ovl");
    fs::remove(beside / "tobix.ovl");
    fs::remove(data / "tobix.ovl");
    if (c.current) WritePictureFile("tobix.ovl", 1, 0, 0);
    if (std::string(c.current_other) == "directory") fs::create_directory("tobix.ovl");
    if (std::string(c.current_other) == "fifo") {
      ASSERT_EQ(::mkfifo("tobix.ovl", 0600), 0);
    }
    if (c.beside) WritePictureFile(beside / "tobix.ovl", 1, 0, 10);
    if (c.data) WritePictureFile(data / "tobix.ovl", 1, 0, 20);

    BlockFile file;
    bool found = OpenPictureFile(file, PictureDirectories);
    EXPECT_EQ(found, c.expected_first_record >= 0);
    if (found) {
      uint8_t first_byte = 0;
      ReadBlock(file, &first_byte, 1);
      EXPECT_EQ(LastIOError(), 0);
      EXPECT_EQ(first_byte, PaletteByte(c.expected_first_record, 0));
    }
    CloseFile(file);
  }
}

TEST_F(RewardShow, WithTheFileNowhereTheMessageBoxAppearsOnABlackScreen) {
  PictureDirectories = {"", (directory_ / "bin").string()};
  host()
      .Press(Key::Enter)
      .Then([](pc::Machine& m) {
        EXPECT_EQ(Cells(m, 11, 26, 52), "File 'tobix.ovl' not found!");
        EXPECT_EQ(pc::CharAt(m, 5, 2), 0x20);
        EXPECT_EQ(pc::AttributeAt(m, 5, 2), 0x00) << "the screen behind the box is black";
        EXPECT_FALSE(m.InGraphicsMode());
      })
      .Press(Key::Enter);
  ASSERT_TRUE(Run());
  EXPECT_EQ(GraphicsFrame()[0], 0xAA) << "mode 13h was never set";
  EXPECT_EQ(machine().VideoMode(), 0x03);
}

}  // namespace
