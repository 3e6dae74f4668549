#include "host/speech/child_speech.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

extern char** environ;

namespace pc {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindInPath(std::string_view path_list, std::string_view name) {
  while (true) {
    size_t colon = path_list.find(':');
    std::string_view directory = path_list.substr(0, colon);
    if (directory.starts_with('/')) {
      std::string candidate(directory);
      if (!candidate.ends_with('/')) candidate += '/';
      candidate += name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    path_list.remove_prefix(colon + 1);
  }
}

}  // namespace

std::optional<SpeechEngine> FindSpeechEngine(std::string_view path_list) {
  if (auto path = FindInPath(path_list, "spd-say")) return SpeechEngine{SpeechEngineKind::SpeechDispatcher, *path};
  if (auto path = FindInPath(path_list, "espeak-ng")) return SpeechEngine{SpeechEngineKind::Espeak, *path};
  return std::nullopt;
}

std::vector<std::string> SpeechCommand(const SpeechEngine& engine, std::string_view text) {
  std::string said(text);
  switch (engine.kind) {
    case SpeechEngineKind::SpeechDispatcher:
      // The default priority, text, is cut short by the next message of the
      // same kind, so each new word replaces the one being said.
      return {engine.path, "-l", "en", "-r", "-20", "--", said};
    case SpeechEngineKind::Espeak:
      return {engine.path, "-v", "en-gb", "-s", "140", "--", said};
  }
  return {};
}

ChildSpeech::ChildSpeech(SpeechEngine engine) : engine_(std::move(engine)) {
  null_fd_ = open("/dev/null", O_RDWR | O_CLOEXEC);
}

ChildSpeech::~ChildSpeech() {
  Stop();
  if (null_fd_ >= 0) close(null_fd_);
}

void ChildSpeech::ReapEnded() {
  std::erase_if(ending_, [](pid_t pid) {
    pid_t done = waitpid(pid, nullptr, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

void ChildSpeech::CutShort() {
  if (child_ == 0) return;
  kill(child_, SIGKILL);  // a no-op on a child that has ended already
  ending_.push_back(std::exchange(child_, 0));
  ReapEnded();
}

void ChildSpeech::Stop() {
  CutShort();
  // At the end the children are waited for: SIGKILL cannot be caught, so
  // this is only the kernel finishing them.
  for (pid_t pid : ending_)
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  ending_.clear();
}

void ChildSpeech::Say(std::string_view text) {
  // Never waits: a child that has not ended yet is reaped at a later word.
  CutShort();
  if (null_fd_ < 0) return;

  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> command = SpeechCommand(engine_, text);
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  sigset_t no_signals;
  sigemptyset(&no_signals);

  pid_t pid = fork();
  if (pid == 0) {
    // However the program ends, even killed outright, the kernel ends the
    // child with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    // The program's signal settings are not the engine's: nothing held,
    // nothing ignored (a closed pipe, for one).
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      sigaction(signal_number, &default_action, nullptr);
    sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    dup2(null_fd_, STDIN_FILENO);
    dup2(null_fd_, STDOUT_FILENO);
    dup2(null_fd_, STDERR_FILENO);
    close_range(3, ~0U, 0);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  if (pid > 0) child_ = pid;
}

std::unique_ptr<ChildSpeech> MakeChildSpeech() {
  const char* path = std::getenv("PATH");
  std::optional<SpeechEngine> engine = FindSpeechEngine(path ? path : "");
  if (!engine) return nullptr;
  return std::make_unique<ChildSpeech>(std::move(*engine));
}

}  // namespace pc
