// The voice for the English words in this build (speech_choice_native.cpp,
// speech_choice_web.cpp), for the machine to hold.
#pragma once

#include <memory>

#include "pc/speech.h"

// The voice asked for with --speak (speak), or null when there is none to
// be had, or it was not asked for. The page has its own switch: there the
// voice is always given, and the page decides.
std::unique_ptr<pc::Speech> ChooseSpeech(bool speak);
