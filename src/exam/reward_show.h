// The reward for a test without a single wrong answer: a congratulation and
// a show of 320x200 pictures in 256 colours from the picture file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"

void ShowReward();
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// --- Finding the picture file.
inline constexpr const char* kPictureFileName = "tobix.ovl";

// The directories where the picture file is looked for, in order ("" is the
// current directory): DefaultPictureDirectories(), worked out when first
// asked for (it reads the program's own path, which a start would pay for
// dearly), unless a test puts its own in place; ResetRewardState makes them
// the default again.
class PictureDirectoryList {
 public:
  PictureDirectoryList& operator=(std::initializer_list<std::string> directories) {
    return *this = std::vector<std::string>(directories);
  }
  PictureDirectoryList& operator=(std::vector<std::string> directories) {
    directories_ = std::move(directories);
    known_ = true;
    return *this;
  }
  const std::vector<std::string>& Get();
  operator const std::vector<std::string>&() { return Get(); }
  void UseDefault() {
    directories_.clear();
    known_ = false;
  }

 private:
  std::vector<std::string> directories_;
  bool known_ = false;  // directories_ holds them (the default, once worked out, or a test's)
};
extern PictureDirectoryList PictureDirectories;

// This process's search path (PictureSearchPath in exam/picture_search.h).
std::vector<std::string> DefaultPictureDirectories();

// Opens the picture file from the first of the directories where it opens
// as a readable regular file; false, with the file closed, when none does.
bool OpenPictureFile(BlockFile& file, const std::vector<std::string>& directories);

// PictureDirectories back to the default.
void ResetRewardState();
