// The reward for a test without a single wrong answer: a congratulation and
// a show of 320x200 pictures in 256 colours from the picture file.
#pragma once

#include <cstdint>

void ShowReward();
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
