#include "host/web/web_speech.h"

#include <emscripten.h>

// clang-format off
// The words are ASCII: one character a byte.
EM_JS(void, tobix_page_speak, (const char* text, int length), {
  var said = '';
  for (var i = 0; i < length; i++) said += String.fromCharCode(HEAPU8[text + i]);
  if (Module.tobixPage.speak) Module.tobixPage.speak(said);
});
// clang-format on

namespace pc {

void WebSpeech::Say(std::string_view text) { tobix_page_speak(text.data(), static_cast<int>(text.size())); }

}  // namespace pc
