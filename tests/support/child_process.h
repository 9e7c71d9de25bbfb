// Child processes and their files for the tests and benchmarks that run real programs (POSIX).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Starts `argv` as a child process in `directory`, its standard error going to `errorFile`.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& directory,
            const std::filesystem::path& errorFile);

// Waits up to `timeoutMs` for the child to end; its exit status (128 + the signal when a signal
// ended it), or nullopt if it still runs.
std::optional<int> WaitExit(pid_t pid, int timeoutMs);

// Kills a child that is still running and waits for it; nothing for a pid <= 0.
void Stop(pid_t pid);

// A child process that is ended when the holder goes.
struct ChildProcess {
  explicit ChildProcess(pid_t id) : pid(id) {}
  ~ChildProcess() { Stop(pid); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid;
};

// What a shell command printed on its standard output; empty when it could not be run.
std::string CommandOutput(const std::string& command);

// Waits until `ready` holds, checking every 50 ms for up to `timeoutMs`; false on timeout.
template <typename Ready>
bool WaitUntil(Ready ready, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The whole text of a file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Counts, by file name, the files in one folder that were closed after writing or that took the
// name by a rename (inotify's IN_CLOSE_WRITE and IN_MOVED_TO): a file counts once it is complete,
// not while it is being written, also when it is written under another name and swapped in.
class FileWrites {
 public:
  // Starts watching `folder`; Watching() says whether that worked.
  explicit FileWrites(const std::filesystem::path& folder);
  ~FileWrites();
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;

  bool Watching() const { return watch_ >= 0; }
  // How often `name` was finished writing since the watch began, up to now.
  int Count(const std::string& name);
  // Waits up to `timeoutMs` until `name` was finished writing `count` times in all; false on
  // timeout. Polls every `pollMs`.
  bool WaitFor(const std::string& name, int count, int timeoutMs, int pollMs = 20);

 private:
  // Reads the events that have come since the last call.
  void Collect();

  int watch_;
  std::map<std::string, int> counts_;
};
