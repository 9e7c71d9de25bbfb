// Measures how often a SetTimer timer fires for a few periods, and says what the system clock's
// resolution is: a timer fires at the first clock tick at or after its period, so the period the
// lens asks for decides its frame rate. Windows only; under Wine run
//   scripts/with-xvfb env SCRIVLUME_WINE_OWN_SERVER=1 build-win/wine-run
//   build-win/tests/tests/wine/timer_probe.exe [seconds]
// as one command line (on Windows: timer_probe.exe [seconds]).
// Prints the clock's resolution (NtQueryTimerResolution, in ms), then per period the timer
// callbacks a second and the median and worst interval between them.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using QueryTimerResolutionFn = LONG(WINAPI*)(ULONG*, ULONG*, ULONG*);

std::vector<double> stamps;
LARGE_INTEGER frequency;

// Notes the time of each callback.
void CALLBACK Note(HWND, UINT, UINT_PTR, DWORD) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  stamps.push_back(static_cast<double>(now.QuadPart) * 1000.0 /
                   static_cast<double>(frequency.QuadPart));
}

// Runs a timer of `period` ms for `seconds` and prints what it did.
void Measure(HWND window, UINT period, double seconds) {
  stamps.clear();
  SetTimer(window, 1, period, Note);
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  MSG message;
  while (GetTickCount() < end && GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
  }
  KillTimer(window, 1);
  std::vector<double> gaps;
  for (std::size_t i = 1; i < stamps.size(); ++i) gaps.push_back(stamps[i] - stamps[i - 1]);
  if (gaps.empty()) {
    std::printf("period %2u ms: no callbacks\n", period);
    return;
  }
  std::sort(gaps.begin(), gaps.end());
  std::printf("period %2u ms: %5.1f a second, interval median %6.3f ms, worst %6.3f ms\n", period,
              static_cast<double>(stamps.size()) / seconds, gaps[gaps.size() / 2], gaps.back());
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  QueryPerformanceFrequency(&frequency);
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto query = reinterpret_cast<QueryTimerResolutionFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryTimerResolution")));
  ULONG coarsest = 0;
  ULONG finest = 0;
  ULONG current = 0;
  if (query != nullptr && query(&coarsest, &finest, &current) == 0) {
    std::printf("clock resolution: current %.4f ms (coarsest %.4f, finest %.4f)\n",
                current / 10000.0, coarsest / 10000.0, finest / 10000.0);
  } else {
    std::printf("clock resolution: not reported\n");
  }
  HWND window = CreateWindowExA(0, "STATIC", "timer probe", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  for (const UINT period : {16U, 15U, 10U}) Measure(window, period, seconds);
  DestroyWindow(window);
  return 0;
}
