// tobix-ovl: see ovl_tool.h, and `tobix-ovl --help`.
#include <iostream>
#include <string>
#include <vector>

#include "ovl/ovl_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ovl::RunOvlTool(args, std::cout, std::cerr);
}
