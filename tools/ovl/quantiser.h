// Reducing a true-colour 320x200 image to one picture record: a palette of
// at most 256 DAC colours and a palette index for every pixel.
//
// An image whose colours come to at most 256 different DAC colours keeps
// them exactly: each pixel gets the DAC colour nearest its own. Any other image gets a
// palette chosen for it: a variance-splitting median cut over the image's
// colours in Oklab, refined by k-means, so that colours are spent where the
// image has them and the error is even to the eye. Optional error diffusion
// (Floyd-Steinberg at reduced strength, serpentine) breaks up the banding of
// smooth gradients.
//
// Either way the palette is sorted from dark to light, so entry 0 is the
// darkest colour used (black in most pictures, which keeps the screen border
// dark), and entries the image does not need are black.
#pragma once

#include "ovl/image.h"
#include "ovl/picture_file.h"

namespace ovl {

struct QuantiseOptions {
  bool dither = false;
};

// `image` must be 320x200.
Picture QuantiseImage(const RgbImage& image, const QuantiseOptions& options = {});

// The picture as it looks on the screen, in 8-bit sRGB.
RgbImage ScreenImage(const Picture& picture);

}  // namespace ovl
