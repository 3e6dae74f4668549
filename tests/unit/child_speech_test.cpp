// The speech engine found on PATH and the children that say the words: the
// command line they get, that saying never waits, that a new word cuts the
// last one short, and that no child outlives its program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/speech/child_speech.h"

namespace {

namespace fs = std::filesystem;
using pc::ChildSpeech;
using pc::SpeechEngine;
using pc::SpeechEngineKind;

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/tobix-speech-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array; if it fails,
    // path_ stays empty.
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~TempDirectory() {
    // The overload with an error code reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

  // Makes the folders in the name first, so "both/spd-say" works. The temporary stream closes at
  // the end of its statement, so the file is complete before its permissions change and before
  // anything runs it.
  fs::path Write(const std::string& name, const std::string& text, fs::perms perms = fs::perms::owner_all) {
    fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, perms);
    return file;
  }

 private:
  fs::path path_;
};

// A file that can't be opened reads as empty text, which lets Lines() be polled before the engine
// script has written its log.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls until the condition holds or two seconds have passed.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// Takes the state, the third field of the process's stat line. A zombie (Z) still has its entry in
// /proc, so the entry alone doesn't prove that a process runs. Splitting at blanks works because
// the names met here, such as (sleep), contain none.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  if (!(stat >> pid_field >> name >> state)) return false;
  return state != "Z" && state != "X";
}

TEST(SpeechEngine, IsSpdSayElseEspeakFromTheAbsoluteDirectoriesOfPath) {
  TempDirectory t;
  const std::string script = "#!/bin/sh\nexit 0\n";
  t.Write("both/spd-say", script);
  t.Write("both/espeak-ng", script);
  t.Write("espeak/espeak-ng", script);
  t.Write("plain/spd-say", script, fs::perms::owner_read | fs::perms::owner_write);  // not executable
  fs::create_directories(t.path() / "folder/spd-say");                                 // a directory
  const std::string d = t.path().string();

  struct Case {
    const char* name;
    std::string path_list;
    std::optional<SpeechEngine> engine;
  };
  // The first case lists the espeak-ng directory ahead of the one with both and still expects
  // spd-say: the kind of engine outranks the order of PATH.
  const Case cases[] = {
      {"spd-say first", d + "/espeak:" + d + "/both", SpeechEngine{SpeechEngineKind::SpeechDispatcher, d + "/both/spd-say"}},
      {"espeak-ng without spd-say", d + "/espeak", SpeechEngine{SpeechEngineKind::Espeak, d + "/espeak/espeak-ng"}},
      {"the first directory that has it", d + "/both/:" + d + "/espeak", SpeechEngine{SpeechEngineKind::SpeechDispatcher, d + "/both/spd-say"}},
      {"not executable, a directory", d + "/plain:" + d + "/folder:" + d + "/espeak",
       SpeechEngine{SpeechEngineKind::Espeak, d + "/espeak/espeak-ng"}},
      {"nothing there", d + "/plain:" + d + "/folder", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SpeechEngine> found = pc::FindSpeechEngine(c.path_list);
    ASSERT_EQ(found.has_value(), c.engine.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind, c.engine->kind);
    EXPECT_EQ(found->path, c.engine->path);
  }

  // Relative entries (and the empty one, which means the current
  // directory) are passed over.
  fs::path here = fs::current_path();
  // From here the relative entries name real scripts, so finding nothing shows that they are
  // skipped rather than missing.
  fs::current_path(t.path());
  EXPECT_FALSE(pc::FindSpeechEngine("both::espeak:./both").has_value());
  // Goes back before t removes the directory, so later tests do not run in one that is gone.
  fs::current_path(here);
}

TEST(SpeechEngine, CommandIsAnEnglishVoiceAtALearnersPaceWithTheTextAfterDashes) {
  using Command = std::vector<std::string>;
  // This text starts with a dash, and the -- before it keeps an engine from reading it as an
  // option.
  EXPECT_EQ(pc::SpeechCommand({SpeechEngineKind::Espeak, "/usr/bin/espeak-ng"}, "-x apple"),
            (Command{"/usr/bin/espeak-ng", "-v", "en-gb", "-s", "140", "--", "-x apple"}));
  EXPECT_EQ(pc::SpeechCommand({SpeechEngineKind::SpeechDispatcher, "/usr/bin/spd-say"}, "big, cold"),
            (Command{"/usr/bin/spd-say", "-l", "en", "-r", "-20", "--", "big, cold"}));
}

// A stand-in engine: notes its pid, its arguments and where its standard
// streams go, then stays as long as a real word would take.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = t_.path() / "said";
    // exec replaces the shell by sleep under the same pid, so the number logged by $$ stays that
    // of the process the tests look for and expect to be killed.
    engine_ = t_.Write("bin/espeak-ng",
                       "#!/bin/sh\n"
                       "echo \"$$ $(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2) $*\" >> " +
                           log_.string() + "\nexec sleep 30\n");
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::istringstream in(Read(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static pid_t PidOf(const std::string& line) { return static_cast<pid_t>(std::stol(line)); }

  TempDirectory t_;
  fs::path log_, engine_;
};

TEST_F(StandIn, SayingNeverWaitsAndEachWordCutsTheLastShort) {
  auto speech = std::make_unique<ChildSpeech>(SpeechEngine{SpeechEngineKind::Espeak, engine_.string()});
  auto start = std::chrono::steady_clock::now();
  speech->Say("apple");
  auto said_in = std::chrono::steady_clock::now() - start;
  EXPECT_LT(said_in, std::chrono::milliseconds(100)) << "the word takes 30 s; saying it must not";
  // Say may return before the script has written its line, so the log is polled; the ASSERT also
  // keeps Lines()[0] from indexing an empty vector.
  ASSERT_TRUE(Eventually([&] { return Lines().size() == 1; }));
  pid_t first = PidOf(Lines()[0]);
  EXPECT_EQ(first, speech->child());
  EXPECT_EQ(Lines()[0], std::to_string(first) + " /dev/null /dev/null /dev/null -v en-gb -s 140 -- apple");

  speech->Say("big, black");
  ASSERT_TRUE(Eventually([&] { return Lines().size() == 2; }));
  pid_t second = PidOf(Lines()[1]);
  EXPECT_FALSE(Running(first)) << "cut short";
  EXPECT_TRUE(Running(second));
  EXPECT_EQ(Lines()[1], std::to_string(second) + " /dev/null /dev/null /dev/null -v en-gb -s 140 -- big, black");

  speech.reset();
  EXPECT_FALSE(Running(second)) << "ended with the speech";
  // With no children left waitpid fails with ECHILD; a running child would give 0 and a zombie its
  // pid.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "every child reaped";
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(StandIn, ChildEndsWithItsProgramHoweverTheProgramEnds) {
  // This test process takes in the orphans, so that it can see how the
  // child of a program that died ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // SIGKILL cannot be caught, and the other two with their default action also end the program
  // without running destructors, so ChildSpeech's destructor cannot be what ends the child.
  for (int sig : {SIGKILL, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(sig);
    fs::remove(log_);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t program = fork();
    if (program == 0) {
      signal(sig, SIG_DFL);  // as a crash handler that raises the signal again leaves it
      ChildSpeech speech(SpeechEngine{SpeechEngineKind::Espeak, engine_.string()});
      speech.Say("apple");
      pid_t child = speech.child();
      if (write(ready[1], &child, sizeof child) != sizeof child) _exit(1);
      pause();
      _exit(0);
    }
    // With this copy of the write end open, read would never see the end of the pipe if the
    // program died before writing.
    close(ready[1]);
    pid_t child = 0;
    ASSERT_EQ(read(ready[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(ready[0]);
    ASSERT_TRUE(Eventually([&] { return Lines().size() == 1; })) << "the stand-in has started";
    kill(program, sig);
    int status = 0;
    // The child passes to this process only once the program is dead, so the program has to be
    // waited for first.
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    // The orphan comes here; it must have been killed, not left saying.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
