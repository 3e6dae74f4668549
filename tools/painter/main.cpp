// Paints the reward pictures and writes them as a picture file:
//   tobix_paint_pictures OUT.ovl [--truecolour DIR]
// With --truecolour the pictures are also written to DIR as PNG images as
// painted, before their colours are reduced to 256.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ovl/picture_file.h"
#include "ovl/png_files.h"
#include "ovl/quantiser.h"
#include "painter/pictures.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "--truecolour")) {
    std::cerr << "usage: tobix_paint_pictures OUT.ovl [--truecolour DIR]\n";
    return 2;
  }
  try {
    std::vector<paint::Canvas> canvases = paint::PaintRewardPictures();
    std::vector<ovl::Picture> pictures;
    for (std::size_t i = 0; i < canvases.size(); ++i) {
      ovl::RgbImage image = canvases[i].ToImage();
      if (args.size() == 3) {
        std::filesystem::create_directories(args[2]);
        ovl::WriteRgbPng(std::filesystem::path(args[2]) / ("painted-" + std::to_string(i + 1) + ".png"), image);
      }
      pictures.push_back(ovl::QuantiseImage(image, {.dither = true}));
    }
    ovl::WritePictureFile(args[0], pictures);
  } catch (const std::exception& e) {
    std::cerr << "tobix_paint_pictures: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
