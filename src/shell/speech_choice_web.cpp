/*
 * Builds a new WebSpeech at each call whatever the flag, never null.
 */
#include "shell/speech_choice.h"

#include "host/web/web_speech.h"

std::unique_ptr<pc::Speech> ChooseSpeech(bool) { return std::make_unique<pc::WebSpeech>(); }
