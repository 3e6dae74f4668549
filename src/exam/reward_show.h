// The reward for a test without a single wrong answer: a congratulation and
// a show of 320x200 pictures in 256 colours from the picture file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/console.h"

void ShowReward();
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// --- Finding the picture file.
inline constexpr const char* kPictureFileName = "tobix.ovl";

// The directories where the picture file is looked for, in order ("" is the
// current directory). Set to DefaultPictureDirectories() by ResetRewardState
// (which every program machine's reset runs); a test may put its own in place.
extern std::vector<std::string> PictureDirectories;

// This process's search path (PictureSearchPath in exam/picture_search.h).
std::vector<std::string> DefaultPictureDirectories();

// Opens the picture file from the first of the directories where it opens
// as a readable regular file; false, with the file closed, when none does.
bool OpenPictureFile(BlockFile& file, const std::vector<std::string>& directories);

// PictureDirectories back to the default.
void ResetRewardState();
