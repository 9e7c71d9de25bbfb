// Trying the recognition data in this program started again with the trial option.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "pipeline/data_trial.h"
#include "pipeline/recognizer.h"

namespace {

// A child that has not finished loading after this long is taken to hang on the data.
constexpr DWORD kTrialMs = 60000;

// The child's exit status when the engine refused the data without ending the process.
constexpr DWORD kRefused = 1;
// The child's exit status when the engine aborted on the data, as the C library's abort() gives.
constexpr DWORD kAborted = 3;

// `text`, in the system code page, as a wide string.
std::wstring Widened(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// `text` in the system code page.
std::string Narrowed(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(length - 1));
  return narrow;
}

// `argument` quoted for a command line as CommandLineToArgvW splits it: backslashes before a
// quote and before the closing quote doubled, quotes escaped.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// This executable's full path; empty when the system does not say.
std::wstring ThisExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

// NOTE: Windows has no fork, so the program starts itself again with the option, no window and no
// inherited handles; an executable that does not answer the option (the test programs) is never
// started that way, and loads the data without a trial.
DataTrial StartDataTrial(const char* dataPath, TrialChild child) {
  DataTrial trial{dataPath, child, 0, true};
  if (child != TrialChild::kThisProgram) return trial;
  const std::wstring program = ThisExecutable();
  std::wstring commandLine =
      Quoted(program) + L" " + Widened(kTrialOption) + L" " + Quoted(Widened(dataPath));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (program.empty() ||
      !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info)) {
    trial.process = -1;
    return trial;
  }
  CloseHandle(info.hThread);
  trial.process = reinterpret_cast<std::intptr_t>(info.hProcess);
  return trial;
}

Outcome FinishDataTrial(DataTrial* trial) {
  if (!trial->started) *trial = StartDataTrial(trial->dataPath.c_str(), trial->child);
  trial->started = false;
  const std::intptr_t process = trial->process;
  trial->process = 0;
  if (trial->child != TrialChild::kThisProgram) return {};
  if (process == -1) return Outcome::Failed("could not start a process to try it");
  const auto handle = reinterpret_cast<HANDLE>(process);
  DWORD status = STILL_ACTIVE;
  if (WaitForSingleObject(handle, kTrialMs) != WAIT_OBJECT_0) TerminateProcess(handle, 2);
  WaitForSingleObject(handle, INFINITE);
  GetExitCodeProcess(handle, &status);
  CloseHandle(handle);
  if (status == 0) return {};
  if (status == kRefused) return Outcome::Failed("the engine could not load it");
  if (status == kAborted) return Outcome::Failed("the engine would end the program on it (abort)");
  return Outcome::Failed("the engine would end the program on it (status " +
                         std::to_string(status) + ")");
}

// NOTE: the engine's failed assertions call abort(), whose C library may say so in a message box
// when the program has no console; abort() raises SIGABRT first, and the trial's child leaves
// from there with an exit status alone.
int AnswerDataTrialIfAsked() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return -1;
  const bool asked = count == 3 && Widened(kTrialOption) == arguments[1];
  const std::string dataPath = asked ? Narrowed(arguments[2]) : std::string();
  LocalFree(arguments);
  if (!asked) return -1;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::signal(SIGABRT, [](int) { _exit(static_cast<int>(kAborted)); });
  return RecognitionDataLoads(dataPath.c_str()) ? 0 : static_cast<int>(kRefused);
}
