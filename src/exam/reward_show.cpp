#include "exam/reward_show.h"

#include <array>

#include "exam/picture_search.h"
#include "screen/framed_windows.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/message_box.h"
#include "words/word_list.h"

PictureDirectoryList PictureDirectories;

const std::vector<std::string>& PictureDirectoryList::Get() {
  if (!known_) *this = DefaultPictureDirectories();
  return directories_;
}

namespace {

// A picture file record: a palette of 256 DAC entries (red, green, blue at
// levels 0..63), then 200 rows of 320 palette indices, top row first.
constexpr uint32_t kPaletteBytes = 256 * 3;
constexpr uint32_t kPixelBytes = 320 * 200;
static_assert(kPixelBytes == pc::kGraphicsBytes);

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;
constexpr uint8_t kEscape = 0x1B;

// One record's palette, on its way from the file to the DAC.
std::array<uint8_t, kPaletteBytes> PaletteBuffer{};

// The window that tells the learner what has been earned; gives the key
// that closed it.
uint8_t ShowCongratulation() {
  uint8_t r = static_cast<uint8_t>(ScreenRows / 2 - 4);
  CurrentAttribute = 0x4F;
  ResetFullWindow();
  OpenFramedWindow(21, r, 34, 6, 0x4F, 0x08, " Поздоровляю "_cp);
  NewLine();
  WriteText(" Тепер ви знаєте "_cp);
  WriteNumber(WordCount);
  WriteText(" нових"_cp);
  WriteText(" слiв"_cp);  // a Latin i, as the program has always shown it
  WriteText("!"_cp);
  NewLine();
  WriteText(" Ви добре попрацювали і заслужили"_cp);
  NewLine();
  WriteText(" сюрприз..."_cp);
  NewLine();
  NewLine();
  WriteText(" Esc - повернення в головне меню."_cp);
  // Only a key answers: the mouse is shown but cannot close this window.
  ShowMouse();
  uint8_t key = ReadKeyChar();
  HideMouse();
  // The window saved nothing: it comes down by repainting SavedScreenA.
  CloseFramedWindow(21, r, 42, 8);
  RestoreScreen();
  return key;
}

// The pictures of the file, one per key, until the end of the file or Esc.
// A record cut short ends the show as the end of the file does: a short
// palette brings nothing new to show, while the pixels of a short picture
// that did arrive are shown until a key as a whole picture would be.
void ShowPictures(BlockFile& file) {
  VideoSetMode(kGraphicsMode);  // clears the frame
  while (!AtEndOfFile(file)) {
    ReadBlock(file, PaletteBuffer.data(), kPaletteBytes);
    if (LastIOError() != 0) break;
    // The palette goes in before the pixels are read, so the previous
    // picture shows in the new colours while they arrive.
    for (uint32_t i = 0; i < 256; ++i)
      SetPaletteEntry(static_cast<uint8_t>(i), PaletteBuffer[i * 3], PaletteBuffer[i * 3 + 1],
                      PaletteBuffer[i * 3 + 2]);
    ReadBlock(file, GraphicsFrame(), kPixelBytes);
    bool whole_picture = LastIOError() == 0;
    uint8_t key = ReadKeyChar();
    if (!whole_picture || key == kEscape) break;
  }
}

}  // namespace

std::vector<std::string> DefaultPictureDirectories() { return PictureSearchPath(ProcessPictureSearchInputs()); }

void ResetRewardState() {
  PictureDirectories.UseDefault();
  PaletteBuffer.fill(0);
}

bool OpenPictureFile(BlockFile& file, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    std::string path = kPictureFileName;
    if (!directory.empty()) path = directory + (directory.back() == '/' ? "" : "/") + kPictureFileName;
    OpenForReading(file, path);
    if (LastIOError() == 0) return true;
  }
  CloseFile(file);
  return false;
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortWrite(kDacWriteIndexPort, index);
  PortWrite(kDacDataPort, red);
  PortWrite(kDacDataPort, green);
  PortWrite(kDacDataPort, blue);
}

void ShowReward() {
  if (ShowCongratulation() == kEscape) return;
  // Any other code starts the show, the 0 of an extended key included.
  CurrentAttribute = 0x00;
  ResetFullWindow();
  ClearWindow();
  BlockFile file;
  if (!OpenPictureFile(file, PictureDirectories)) {
    ShowMessageBox("File 'tobix.ovl' not found!"_cp);
    return;
  }
  ShowPictures(file);
  CloseFile(file);
  VideoSetMode(kTextMode);
  VideoSetBrightBackgrounds();  // attribute bit 7: bright backgrounds, not blinking
}
