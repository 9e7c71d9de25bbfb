// Scoped owners for Leptonica images and the engine's result text.
#pragma once

#include <leptonica/allheaders.h>

// Destroys a Leptonica image when it goes out of scope.
struct PixHolder {
  PIX* pix = nullptr;
  PixHolder() = default;
  explicit PixHolder(PIX* image) : pix(image) {}
  PixHolder(const PixHolder&) = delete;
  PixHolder& operator=(const PixHolder&) = delete;
  ~PixHolder() { pixDestroy(&pix); }
};

// Frees the engine's result text (allocated with new[]) when it goes out of scope.
struct EngineText {
  char* text = nullptr;
  explicit EngineText(char* result) : text(result) {}
  EngineText(const EngineText&) = delete;
  EngineText& operator=(const EngineText&) = delete;
  ~EngineText() { delete[] text; }
};
