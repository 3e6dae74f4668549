// Scaling images to the picture size. Pixels are averaged in linear light,
// so a fine black-and-white pattern becomes the grey it looks like from a
// distance: each output pixel is the area average of the source pixels it
// covers when shrinking, and a bilinear blend of the nearest four when
// growing. A size that does not change copies the pixels exactly.
#pragma once

#include "ovl/image.h"

namespace ovl {

// How a picture of another shape is fitted into 320x200 (pixels are taken
// as square).
enum class Fit {
  kLetterbox,  // the whole image, aspect kept, centred; black bars fill the rest
  kFill,       // aspect kept, the picture filled; the image's overflow is cut off evenly
  kStretch,    // the whole image stretched to 320x200; the aspect changes
};

// The whole of `source` resampled to width x height (both at least 1).
RgbImage ScaleImage(const RgbImage& source, int width, int height);

// The source rectangle [x0, x1) x [y0, y1) (in source pixels, fractions
// allowed, inside the image) resampled to width x height.
RgbImage ScaleRegion(const RgbImage& source, double x0, double y0, double x1, double y1, int width, int height);

// `source` fitted into a 320x200 picture.
RgbImage FitToPicture(const RgbImage& source, Fit fit);

}  // namespace ovl
