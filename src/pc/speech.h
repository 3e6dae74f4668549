// A voice for English words: a capability of the host's platform, not of the
// PC. The machine holds at most one; without one, saying is silent.
#pragma once

#include <string_view>

namespace pc {

class Speech {
 public:
  virtual ~Speech() = default;
  // Says the text (plain ASCII English words, "a, b, c" for several) in the
  // background, cutting short whatever is still being said. Returns at once.
  virtual void Say(std::string_view text) = 0;
};

}  // namespace pc
