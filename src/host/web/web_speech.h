// English words handed to the page, which says them with the browser's
// voice when the learner has switched that on (page/speech.js), and drops
// them otherwise.
#pragma once

#include <string_view>

#include "pc/speech.h"

namespace pc {

class WebSpeech : public Speech {
 public:
  void Say(std::string_view text) override;
};

}  // namespace pc
