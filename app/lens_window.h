// The main window's procedure: its two children, the timer, the zoom wheel (the entry point,
// WinMain, is in win_main.cpp).
#pragma once

#include "platform/seam.h"

// Handles creation, destruction, resizing and the wheel; everything else goes to DefWindowProcA.
LRESULT CALLBACK LensWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A child window's place in its parent's client area, as CreateWindowExA and SetWindowPos take it.
struct ChildPlace {
  int x;
  int y;
  int width;
  int height;
};
struct ChildPlaces {
  ChildPlace lens;
  ChildPlace text;
};
// Where the two children go in a client area: the lens control gets the upper half (rounded
// down), the text box the rest.
ChildPlaces PlaceChildren(const RECT& client);
