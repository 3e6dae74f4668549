// The reward pictures, painted from scratch: a sunny day, a starry night,
// fireworks, a trophy, a big star with the top mark, and a rainbow.
#pragma once

#include <vector>

#include "painter/canvas.h"

namespace paint {

void PaintSunnyDay(Canvas& canvas);
void PaintStarryNight(Canvas& canvas);
void PaintFireworks(Canvas& canvas);
void PaintTrophy(Canvas& canvas);
void PaintTopMarkStar(Canvas& canvas);
void PaintRainbow(Canvas& canvas);

// All of them, in the order of the show.
std::vector<Canvas> PaintRewardPictures();

}  // namespace paint
