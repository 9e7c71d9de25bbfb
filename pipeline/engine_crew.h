// Helper engines on worker threads that read the lines of one image beside the calling thread's
// own engine, each line on one engine, the texts kept in the lines' order.
#pragma once

#include <leptonica/allheaders.h>

#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// The helpers, their threads and the reading they share.
struct EngineCrew;

// A rectangle of the engine's image, read as one line.
struct LineRect {
  int left;
  int top;
  int width;
  int height;
};

// Initializes and configures a helper's engine from the data under `dataPath`, on the helper's
// thread; false when the engine cannot be used.
using PrepareEngine = bool (*)(tesseract::TessBaseAPI& engine, const char* dataPath);

// Reads `line` of `image` with `engine`, as one line, from a copy of that rectangle alone (the
// engine then holds that copy); the text as the engine gives it, without the line break and
// spaces it ends with.
std::string ReadLineRect(tesseract::TessBaseAPI& engine, PIX* image, const LineRect& line);

// Starts `helpers` threads, each preparing an engine of its own with `prepare` once `delayMs` have
// passed (or at once for 0), and returns at once: the caller does not wait for any engine. None
// for a count below 1.
EngineCrew* StartEngineCrew(int helpers, const std::string& dataPath, PrepareEngine prepare,
                            int delayMs);

// Waits until every helper has prepared its engine or failed to; how many are ready.
int WaitForEngineCrew(EngineCrew* crew);

// What reading the lines came to.
struct CrewReading {
  // One text per line, in the lines' order, as ReadLineRect gives it.
  std::vector<std::string> texts;
  // Empty, or what an engine threw while reading (the texts are then not all read).
  std::string failure;
  bool failed = false;
  // How many engines read at least one line, the caller's included.
  int engines = 0;
};

// Reads every line of `lines` of `image`, which `own` already holds, with `own` on the calling
// thread and with the helpers that are ready now, none waited for; each helper takes the image for
// itself. Returns when every line is read. Only one thread at a time may read with a crew; a null
// crew reads every line with `own`.
CrewReading ReadLinesWithCrew(EngineCrew* crew, tesseract::TessBaseAPI& own, PIX* image,
                              const std::vector<LineRect>& lines);

// Stops the helpers, waiting for each to finish what it is doing, and shuts their engines down.
void StopEngineCrew(EngineCrew* crew);
