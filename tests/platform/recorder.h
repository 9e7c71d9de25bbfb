// The recording window class the seam's tests share: a window procedure that records every
// message it is sent and what the window looked like meanwhile, for the contract suite and the
// X11 layer's own tests alike.
#pragma once

#include <string>
#include <vector>

#include "platform/seam.h"

// One message as the recording window procedure saw it.
struct Seen {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int createCx = 0;  // from the CREATESTRUCTA of WM_CREATE
  int createCy = 0;
  std::string createName;
  RECT clientDuringSize{-1, -1, -1, -1};  // GetClientRect while WM_SIZE was being handled
  // What GetRawInputData gave while WM_INPUT was being handled (its result, the event).
  UINT rawResult = 0;
  RAWINPUT raw{};
};

// The recording window class name.
inline constexpr const char* kRecorderClass = "ContractRecorder";

// Registers the recording class (once per process: the X11 side cannot forget classes between
// tests) and forgets what it has seen; WM_CREATE succeeds again.
void StartRecording();
// Everything the recorder has seen since StartRecording.
std::vector<Seen>& SeenMessages();
// The messages of one kind sent to one window, in order.
std::vector<Seen> SeenOf(HWND window, UINT message);
// What the recorder's WM_CREATE returns (0 by default; -1 to refuse creation).
void SetCreateResult(LRESULT result);
