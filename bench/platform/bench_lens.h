// The lens window the platform benchmarks paint: the program's layout, a 960 x 540 window whose
// upper half is the lens at 2x, aimed at a fixed part of the screen and shown.
#pragma once

#include "platform/seam.h"

inline constexpr int kBenchLensWidth = 960;
inline constexpr int kBenchLensHeight = 270;
inline constexpr RECT kBenchLensSource{800, 400, 800 + kBenchLensWidth / 2,
                                       400 + kBenchLensHeight / 2};

// Makes the window with its lens the first time, under the window class `className`; the same
// lens afterwards.
HWND MakeBenchLens(const char* className);
