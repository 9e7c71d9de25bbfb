// Child processes and their files for the tests and benchmarks that run real programs (POSIX).
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Sleeps for `ms` milliseconds.
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& directory,
            const std::filesystem::path& errorFile) {
  const pid_t pid = fork();
  // The parent leaves here, with -1 if the fork failed; everything below runs in the child alone.
  if (pid != 0) return pid;
  // _exit skips the exit handlers and stdio buffers copied from the parent. 126 means the folder
  // could not be entered, 127 that the program could not be started.
  if (chdir(directory.c_str()) != 0) _exit(126);
  const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) dup2(fd, STDERR_FILENO);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // execv wants a null-terminated array and does no PATH search; a relative argv[0] is resolved
  // after the chdir.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

std::optional<int> WaitExit(pid_t pid, int timeoutMs) {
  // Counts sleeps, not real time: a timeout of 50 checks at 0, 20 and 40, and 0 checks once.
  for (int waited = 0; waited <= timeoutMs; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // waitpid has reaped the child here, so its status can be had only once. A SIGKILL gives 128
      // + 9 = 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    Sleep(20);
  }
  return std::nullopt;
}

void Stop(pid_t pid) {
  // The pid test comes first because kill treats 0 and -1 as groups of processes.
  if (pid <= 0 || WaitExit(pid, 0)) return;
  kill(pid, SIGKILL);
  WaitExit(pid, 5000);
}

std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  pclose(pipe);
  return text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

FileWrites::FileWrites(const std::filesystem::path& folder) : watch_(inotify_init1(IN_NONBLOCK)) {
  if (watch_ >= 0) inotify_add_watch(watch_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

FileWrites::~FileWrites() {
  if (watch_ >= 0) close(watch_);
}

int FileWrites::Count(const std::string& name) {
  Collect();
  const auto found = counts_.find(name);
  return found == counts_.end() ? 0 : found->second;
}

bool FileWrites::WaitFor(const std::string& name, int count, int timeoutMs, int pollMs) {
  // `pollMs` must be above 0, or the loop never reaches its timeout.
  for (int waited = 0; waited <= timeoutMs; waited += pollMs) {
    if (Count(name) >= count) return true;
    Sleep(pollMs);
  }
  return false;
}

void FileWrites::Collect() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(watch_, buffer, sizeof buffer);
    // The watch is non-blocking, so read fails once the queue is empty, which ends the loop.
    if (n <= 0) return;
    for (ssize_t i = 0; i < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + i);
      if (event->len > 0) ++counts_[event->name];
      // `len` includes the padding after the name, so this lands on the next event.
      i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}
