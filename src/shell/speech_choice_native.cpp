/*
 * Makes the voice only on request, and hands its ownership to the caller.
 */
#include "shell/speech_choice.h"

#include "host/speech/child_speech.h"

std::unique_ptr<pc::Speech> ChooseSpeech(bool speak) {
  if (!speak) return nullptr;
  return pc::MakeChildSpeech();
}
