// English words said by a speech engine found at run time: speech-
// dispatcher's spd-say when there is one, else espeak-ng. Each word is one
// child process, started without a shell and never waited for; a new word
// cuts the one before short, and no child outlives the program.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/speech.h"

namespace pc {

enum class SpeechEngineKind { SpeechDispatcher, Espeak };

struct SpeechEngine {
  SpeechEngineKind kind;
  std::string path;  // absolute
};

// The first spd-say, else the first espeak-ng, among the directories of a
// PATH value. Only absolute directories count: a relative one would make
// the command depend on the current directory.
std::optional<SpeechEngine> FindSpeechEngine(std::string_view path_list);

// The engine's command line for the text: an English voice at a learner's
// pace, the text after "--" so that it is never taken for an option.
std::vector<std::string> SpeechCommand(const SpeechEngine& engine, std::string_view text);

class ChildSpeech : public Speech {
 public:
  explicit ChildSpeech(SpeechEngine engine);
  ~ChildSpeech() override;  // cuts short what is being said
  ChildSpeech(const ChildSpeech&) = delete;
  ChildSpeech& operator=(const ChildSpeech&) = delete;

  void Say(std::string_view text) override;

  const SpeechEngine& engine() const { return engine_; }
  // The child saying the latest text (0: none yet, or cut short).
  pid_t child() const { return child_; }
  // Ends every child at once and waits for them.
  void Stop();

 private:
  // Kills the child and keeps it to be reaped without waiting.
  void CutShort();
  void ReapEnded();

  SpeechEngine engine_;
  pid_t child_ = 0;
  std::vector<pid_t> ending_;  // killed, not yet reaped
  int null_fd_ = -1;  // the children's standard streams: they must not draw on the screen
};

// The speech of the engine found on $PATH; null when there is none.
std::unique_ptr<ChildSpeech> MakeChildSpeech();

}  // namespace pc
