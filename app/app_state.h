// The program's process-global state, all in one place: `App`. A fresh start (and a test that
// runs the program again) begins from `App = AppState{}`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/photograph.h"
#include "app/read_ahead.h"
#include "common/outcome.h"
#include "lens/lens.h"
#include "pipeline/recognizer.h"
#include "pipeline/snapshot_png.h"
#include "platform/seam.h"

// The two photographs of the monitor that holds the lens (app/photograph.h).
struct Photographs {
  // The latest capture's photograph, sized to the monitor it shows.
  Photograph latest;
  // The one kept while left Ctrl is held, for the chord to come (app/standby_photo.h).
  Photograph standby;
  // Where the next kept photograph is taken, so that the one kept before it survives a press.
  Photograph spare;
  // Whether a kept photograph was attempted during this hold of left Ctrl.
  bool standbyTried = false;
  // The shortest time, in milliseconds, from one kept photograph to the next.
  DWORD standbyGap = 0;
  // The kept photograph being taken into `spare`, a band at a time.
  PhotographInProgress inProgress;
  // What a row of the screen took to photograph, from the latest band, in microseconds; negative
  // before the first band.
  double rowMicroseconds = -1;
  // The number given to the latest kept photograph.
  uint64_t lastId = 0;
  // The lens's source at the latest tick, and since when it has stood there.
  ScreenRect lensSource{};
  DWORD lensStillSince = 0;
  // The lens area of the latest reading done ahead, and when it began.
  LensArea lastReadArea{};
  DWORD lastReadAt = 0;
};

// What the tick remembers of the capture chord between ticks (app/capture_chord.h).
struct ChordState {
  // Left Ctrl + the primary button was down at the previous tick.
  bool down = false;
  // Left Ctrl (not AltGr) was down at the previous tick.
  bool keyWasDown = false;
  // The first poll of the run of polls that has seen left Ctrl down, on the message clock
  // (GetTickCount, as GetMessageTime gives a press's time).
  DWORD keyDownSince = 0;
  // The poll saw the chord's press before its raw input came; that raw input is not a new press.
  bool polledPressAwaited = false;
  // A press of the primary button with left Ctrl held arrived since the previous tick.
  bool pressed = false;
  // Presses arriving now were made while a capture ran; the next tick stops ignoring them.
  bool pressesIgnored = false;
};

// The main window's children and what the program set on them.
struct WindowParts {
  // The magnifier child (upper half) and the text box (lower half).
  HWND lens = nullptr;
  HWND textBox = nullptr;
  // The text box's font, the message font at the window's DPI; null until set.
  HFONT textBoxFont = nullptr;
  // Whether the lens leaves the magnified pointer out (while left Ctrl is held).
  bool lensPointerHidden = false;
};

// A function that stores the screen photograph as a PNG file (WriteSnapshotPng's shape).
using PngWriteFunction = Outcome (*)(const char* path, int32_t width, int32_t height,
                                     unsigned char* pixels, std::size_t capacity);

// The folders' full paths as the system gives them, at most this long.
inline constexpr std::size_t kFolderPathSize = 4096;

struct AppState {
  // First, so that a fresh start stops the worker before the photographs it reads go.
  std::unique_ptr<ReadAheadWorker, ReadAheadStop> readAhead;
  Photographs photos;
  // The latest recognized text, line breaks as CR LF.
  std::string text;
  // How many readings the recognizer was given: the chords' own and those done ahead.
  int readings = 0;
  // The lens zoom, changed by the wheel and read by the tick.
  LensState zoom;
  WindowParts window;
  // The recognition engine, created with the main window; null when its data could not be loaded.
  Recognizer* recognizer = nullptr;
  // The working folder's "tessdata" tried in a child process from the start on, so that the
  // trial runs while the window is made; taken when the main window creates the recognizer.
  DataTrial dataTrial{"tessdata", TrialChild::kThisProgram};
  ChordState chord;
  // The working folder as the start-up claim found it; empty if it could not be found.
  char workingFolder[kFolderPathSize] = {};
  // The folder that holds the program's executable; empty if it is not known.
  char programFolder[kFolderPathSize] = {};
  // The PNG writer each capture calls: WriteSnapshotPng, replaced only by tests that make it fail.
  PngWriteFunction pngWriter = WriteSnapshotPng;
};

// The one instance.
extern AppState App;

// Exit codes of WinMain: 0 after a normal close, non-zero when start-up fails.
inline constexpr int kExitMagnificationFailed = 2;
inline constexpr int kExitClassFailed = 3;
inline constexpr int kExitWindowFailed = 4;
inline constexpr int kExitChildFailed = 5;
inline constexpr int kExitAlreadyRunning = 6;
