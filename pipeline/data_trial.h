// Trying the recognition data in a short-lived child process before this process loads it: the
// engine ends its process (abort()) on some damaged data files instead of failing, and such a
// file must leave the program running.
#pragma once

#include <cstdint>
#include <string>

#include "common/outcome.h"

// Which child tries the data.
enum class TrialChild {
  // A copy of this process (fork), where the system makes one; where it does not (Windows), no
  // child is made and the data is taken as it is.
  kCopyOfThisProcess,
  // A copy of this process where the system makes one, else this executable started again with
  // kTrialOption: only for an executable whose entry answers it (AnswerDataTrialIfAsked).
  kThisProgram,
};

// The command-line option that makes the program try the data in the folder that follows it.
inline constexpr char kTrialOption[] = "--try-recognition-data";

// A trial of the data under `dataPath`, started or still to start.
struct DataTrial {
  std::string dataPath;
  TrialChild child = TrialChild::kCopyOfThisProcess;
  // The child process (a process id, or a process handle on Windows); 0 when none runs.
  std::intptr_t process = 0;
  bool started = false;
};

// Starts trying the data under `dataPath` in a child process, which runs while the caller goes on.
DataTrial StartDataTrial(const char* dataPath, TrialChild child);

// Waits for `trial`'s child (starting it first if it was not) and says whether the engine loaded
// the data there; the reason of a failure names what the engine did. Success also where no child
// could be made.
Outcome FinishDataTrial(DataTrial* trial);

// In a process started with kTrialOption: tries the data and returns the process's exit status
// (0 when the engine loaded it). -1 in any other process.
int AnswerDataTrialIfAsked();
