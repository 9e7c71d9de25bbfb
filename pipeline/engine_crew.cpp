// Helper engines, one per worker thread, sharing the lines of one reading with the caller's engine.
#include "pipeline/engine_crew.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include "pipeline/holders.h"

namespace {

// One reading shared out: the image, its lines, and which line goes next.
struct Shared {
  PIX* image = nullptr;
  const std::vector<LineRect>* lines = nullptr;
  // The lines' indices, widest first: the longest lines start first, so that the short ones fill
  // in at the end and the engines finish close together.
  std::vector<std::size_t> order;
  std::atomic<std::size_t> next{0};
  std::vector<std::string>* texts = nullptr;
  // Set by the first engine that throws; the others stop taking lines.
  std::atomic<bool> failed{false};
  std::string failure;
  std::mutex failureLock;
  // How many engines took a line.
  std::atomic<int> engines{0};
};

// A helper's state, guarded by the crew's lock except for its engine, which only its thread uses
// while it prepares or reads.
struct Helper {
  tesseract::TessBaseAPI engine;
  std::thread thread;
  bool prepared = false;
  bool ready = false;
  // Set by the caller to hand the helper the shared reading; cleared by the helper when done.
  bool assigned = false;
};

// Reads lines of `shared` with `engine` until none is left or an engine has failed.
void TakeLines(tesseract::TessBaseAPI& engine, Shared& shared) {
  const std::size_t count = shared.order.size();
  bool tookOne = false;
  while (!shared.failed.load()) {
    const std::size_t at = shared.next.fetch_add(1);
    if (at >= count) return;
    if (!tookOne) shared.engines.fetch_add(1);
    tookOne = true;
    const std::size_t line = shared.order[at];
    // NOTE: the engine throws on some inputs (std::bad_alloc, std::length_error); one line's
    // failure ends the whole reading, as it does on one engine, and must not end the program.
    try {
      (*shared.texts)[line] = ReadLineRect(engine, shared.image, (*shared.lines)[line]);
    } catch (const std::exception& error) {
      const std::lock_guard<std::mutex> guard(shared.failureLock);
      if (!shared.failed.exchange(true)) shared.failure = error.what();
    } catch (...) {
      const std::lock_guard<std::mutex> guard(shared.failureLock);
      shared.failed.store(true);
    }
  }
}

}  // namespace

struct EngineCrew {
  std::mutex lock;
  std::condition_variable changed;
  bool stopping = false;
  std::vector<std::unique_ptr<Helper>> helpers;
  Shared* shared = nullptr;
};

namespace {

// A helper's thread: prepares its engine, then reads its share of each reading it is handed.
void RunHelper(EngineCrew* crew, Helper* helper, const std::string& dataPath, PrepareEngine prepare,
               int delayMs) {
  bool stopped = false;
  if (delayMs > 0) {
    std::unique_lock<std::mutex> guard(crew->lock);
    stopped = crew->changed.wait_for(guard, std::chrono::milliseconds(delayMs),
                                     [&] { return crew->stopping; });
  }
  bool ready = false;
  if (!stopped) {
    try {
      ready = prepare(helper->engine, dataPath.c_str());
    } catch (...) {
      ready = false;
    }
  }
  if (ready) helper->engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  std::unique_lock<std::mutex> guard(crew->lock);
  helper->prepared = true;
  helper->ready = ready;
  crew->changed.notify_all();
  if (!ready) return;
  while (true) {
    crew->changed.wait(guard, [&] { return crew->stopping || helper->assigned; });
    if (crew->stopping) break;
    Shared* shared = crew->shared;
    guard.unlock();
    TakeLines(helper->engine, *shared);
    // Drops the image and the results; the engine stays initialized for the next reading.
    helper->engine.Clear();
    guard.lock();
    helper->assigned = false;
    crew->changed.notify_all();
  }
  guard.unlock();
  helper->engine.End();
}

}  // namespace

std::string ReadLineRect(tesseract::TessBaseAPI& engine, PIX* image, const LineRect& line) {
  // NOTE: SetRectangle on the whole image is not used: on a solid dark band (GNOME's top bar
  // under the lens's source, read as a line by the layout analysis), the engine given that
  // rectangle of a 1344 x 330 image returned the text of the image's last line, 225 pixels below
  // it, word for word at confidence 96; the same rectangle copied out reads as nothing.
  BOX* box = boxCreate(line.left, line.top, line.width, line.height);
  const PixHolder clip(box != nullptr ? pixClipRectangle(image, box, nullptr) : nullptr);
  boxDestroy(&box);
  if (clip == nullptr) return {};
  engine.SetImage(clip.get());
  const EngineText text(engine.GetUTF8Text());
  if (text == nullptr) return {};
  std::size_t length = std::strlen(text.get());
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' ')) --length;
  return std::string(text.get(), length);
}

EngineCrew* StartEngineCrew(int helpers, const std::string& dataPath, PrepareEngine prepare,
                            int delayMs) {
  if (helpers < 1) return nullptr;
  auto* crew = new EngineCrew();
  for (int i = 0; i < helpers; ++i) crew->helpers.push_back(std::make_unique<Helper>());
  // Each thread starts only once every helper exists, so none sees the list change.
  for (const std::unique_ptr<Helper>& helper : crew->helpers) {
    helper->thread = std::thread(RunHelper, crew, helper.get(), dataPath, prepare, delayMs);
  }
  return crew;
}

int WaitForEngineCrew(EngineCrew* crew) {
  if (crew == nullptr) return 0;
  std::unique_lock<std::mutex> guard(crew->lock);
  int ready = 0;
  for (const std::unique_ptr<Helper>& helper : crew->helpers) {
    crew->changed.wait(guard, [&] { return helper->prepared; });
    if (helper->ready) ++ready;
  }
  return ready;
}

CrewReading ReadLinesWithCrew(EngineCrew* crew, tesseract::TessBaseAPI& own, PIX* image,
                              const std::vector<LineRect>& lines) {
  CrewReading reading;
  reading.texts.resize(lines.size());
  Shared shared;
  shared.image = image;
  shared.lines = &lines;
  shared.texts = &reading.texts;
  shared.order.resize(lines.size());
  std::iota(shared.order.begin(), shared.order.end(), std::size_t{0});
  std::stable_sort(shared.order.begin(), shared.order.end(),
                   [&](std::size_t a, std::size_t b) { return lines[a].width > lines[b].width; });
  // Helpers beyond one per line but the caller's would find nothing to read.
  std::vector<Helper*> taking;
  if (crew != nullptr && lines.size() > 1) {
    const std::lock_guard<std::mutex> guard(crew->lock);
    crew->shared = &shared;
    for (const std::unique_ptr<Helper>& helper : crew->helpers) {
      if (taking.size() + 1 >= lines.size()) break;
      if (!helper->ready) continue;
      helper->assigned = true;
      taking.push_back(helper.get());
    }
  }
  if (!taking.empty()) crew->changed.notify_all();
  const tesseract::PageSegMode mode = own.GetPageSegMode();
  own.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  TakeLines(own, shared);
  own.SetPageSegMode(mode);
  if (!taking.empty()) {
    std::unique_lock<std::mutex> guard(crew->lock);
    crew->changed.wait(guard, [&] {
      return std::none_of(taking.begin(), taking.end(),
                          [](const Helper* helper) { return helper->assigned; });
    });
    crew->shared = nullptr;
  }
  reading.failed = shared.failed.load();
  reading.failure = shared.failure;
  reading.engines = shared.engines.load();
  return reading;
}

void StopEngineCrew(EngineCrew* crew) {
  if (crew == nullptr) return;
  {
    const std::lock_guard<std::mutex> guard(crew->lock);
    crew->stopping = true;
  }
  crew->changed.notify_all();
  for (const std::unique_ptr<Helper>& helper : crew->helpers) helper->thread.join();
  delete crew;
}
