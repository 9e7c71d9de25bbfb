// A synthetic but realistic 1920 x 1080 screen for the pipeline benchmarks.
#pragma once

#include <cstdint>

#include "common/screen_types.h"

inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;

// Where the lens control sits on the screen: 960 x 270, showing text magnified twice.
inline constexpr ScreenRect kLensArea = {480, 430, 1440, 700};

// Renders the screen into `frame` as the capture leaves it: bottom-up rows of blue, green, red,
// fourth byte 0. `frame` holds at least kScreenWidth * kScreenHeight * 4 bytes.
void RenderScreen(unsigned char* frame);
