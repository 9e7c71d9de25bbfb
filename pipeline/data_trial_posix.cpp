// Trying the recognition data in a forked copy of this process.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "pipeline/data_trial.h"
#include "pipeline/recognizer.h"

namespace {

// A child that has not finished loading after this many seconds is taken to hang on the data.
constexpr unsigned kTrialSeconds = 60;

// The child's exit status when the engine refused the data without ending the process.
constexpr int kRefused = 1;

}  // namespace

// NOTE: the copy only loads the data and leaves with _exit: it touches nothing of the parent's
// (no display connection, no GLib loop, no atexit handler, no stdio buffer), which is what a
// forked copy of a threaded process may safely do with the C library's allocator and files.
DataTrial StartDataTrial(const char* dataPath, TrialChild child) {
  DataTrial trial{dataPath, child, 0, true};
  const pid_t process = fork();
  if (process == 0) {
    // A load that hangs ends the copy too, so that the program never waits for good, whatever
    // the parent did with the alarm signal.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    signal(SIGALRM, SIG_DFL);
    alarm(kTrialSeconds);
    _exit(RecognitionDataLoads(dataPath) ? 0 : kRefused);
  }
  // A failed fork keeps its reason, negated, for FinishDataTrial.
  trial.process = process < 0 ? -errno : process;
  return trial;
}

Outcome FinishDataTrial(DataTrial* trial) {
  if (!trial->started) *trial = StartDataTrial(trial->dataPath.c_str(), trial->child);
  trial->started = false;
  const auto process = static_cast<pid_t>(trial->process);
  trial->process = 0;
  if (process < 0) {
    return Outcome::Failed(std::string("could not start a process to try it: ") +
                           std::strerror(static_cast<int>(-process)));
  }
  int status = 0;
  pid_t waited = -1;
  do {
    waited = waitpid(process, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    return Outcome::Failed(std::string("could not learn how trying it went: ") +
                           std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == kRefused) {
    return Outcome::Failed("the engine could not load it");
  }
  if (WIFSIGNALED(status)) {
    return Outcome::Failed(std::string("the engine would end the program on it (") +
                           strsignal(WTERMSIG(status)) + ")");
  }
  return Outcome::Failed("the engine would end the program on it (status " +
                         std::to_string(WEXITSTATUS(status)) + ")");
}

int AnswerDataTrialIfAsked() { return -1; }
