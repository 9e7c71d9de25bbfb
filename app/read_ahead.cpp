// The read ahead's worker thread.
#include "app/read_ahead.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "app/app_state.h"
#include "pipeline/engine_threads.h"
#include "pipeline/frame_reading.h"

struct ReadAheadWorker {
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
  // What is to be read, set by the tick while the worker is not reading.
  Recognizer* recognizer = nullptr;
  FrameView frame;
  LensArea area{};
  // A reading was asked for and the worker has not taken it up yet.
  bool queued = false;
  // A reading was asked for and is not done yet.
  bool reading = false;
  // The worker still reads the photograph's pixels.
  bool holdsPhotograph = false;
  // The tick forgot this reading: its text is thrown away when it comes.
  bool dropped = false;
  bool stopping = false;
  // What the last reading came to, once it is done.
  Recognition result;
  uint32_t milliseconds = 0;
  // The kept photograph the reading is for (the tick's side only).
  uint64_t photoId = 0;
};

namespace {

// Reads what the tick asks, one reading at a time, until it is stopped.
void Work(ReadAheadWorker* worker) {
  // NOTE: OpenMP's limit on parallel levels belongs to the thread that sets it: this thread, too,
  // keeps the engine's parallel regions on itself, or a reading ahead busies several cores.
  KeepEngineOnCallingThread();
  std::unique_lock<std::mutex> held(worker->lock);
  for (;;) {
    worker->changed.wait(held, [worker] { return worker->stopping || worker->queued; });
    if (worker->stopping) return;
    worker->queued = false;
    Recognizer* recognizer = worker->recognizer;
    const FrameView frame = worker->frame;
    const LensArea area = worker->area;
    held.unlock();
    const auto start = std::chrono::steady_clock::now();
    Recognition read = ReadFrame(recognizer, frame, area, [worker] {
      const std::lock_guard<std::mutex> guard(worker->lock);
      worker->holdsPhotograph = false;
      worker->changed.notify_all();
    });
    const auto took = std::chrono::steady_clock::now() - start;
    held.lock();
    worker->holdsPhotograph = false;
    worker->result = worker->dropped ? Recognition{} : std::move(read);
    worker->milliseconds =
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    worker->reading = false;
    worker->changed.notify_all();
  }
}

// The program's worker, made on first use.
ReadAheadWorker& Worker() {
  if (!App.readAhead) {
    App.readAhead.reset(new ReadAheadWorker());
    ReadAheadWorker* worker = App.readAhead.get();
    worker->thread = std::thread(Work, worker);
  }
  return *App.readAhead;
}

}  // namespace

void ReadAheadStop::operator()(ReadAheadWorker* worker) const {
  {
    const std::lock_guard<std::mutex> guard(worker->lock);
    worker->stopping = true;
    worker->changed.notify_all();
  }
  if (worker->thread.joinable()) worker->thread.join();
  delete worker;
}

void StartReadAhead(Recognizer* recognizer, FrameView frame, const LensArea& area,
                    uint64_t photoId) {
  ReadAheadWorker& worker = Worker();
  const std::lock_guard<std::mutex> guard(worker.lock);
  if (worker.reading) return;
  worker.recognizer = recognizer;
  worker.frame = frame;
  worker.area = area;
  worker.result = Recognition{};
  worker.dropped = false;
  worker.queued = true;
  worker.reading = true;
  worker.holdsPhotograph = true;
  worker.photoId = photoId;
  worker.changed.notify_all();
}

bool ReadAheadBusy() {
  if (!App.readAhead) return false;
  const std::lock_guard<std::mutex> guard(App.readAhead->lock);
  return App.readAhead->reading;
}

uint64_t ReadAheadPhotograph() { return App.readAhead ? App.readAhead->photoId : 0; }

void MoveReadAheadTo(uint64_t photoId) {
  if (App.readAhead && App.readAhead->photoId != 0) App.readAhead->photoId = photoId;
}

Recognition TakeReadAhead() {
  ReadAheadWorker& worker = Worker();
  std::unique_lock<std::mutex> held(worker.lock);
  worker.changed.wait(held, [&worker] { return !worker.reading; });
  worker.photoId = 0;
  return std::exchange(worker.result, Recognition{});
}

void DropReadAhead() {
  if (!App.readAhead) return;
  ReadAheadWorker& worker = *App.readAhead;
  const std::lock_guard<std::mutex> guard(worker.lock);
  worker.photoId = 0;
  worker.dropped = true;
  worker.result = Recognition{};
}

void WaitReadAheadIdle() {
  if (!App.readAhead) return;
  ReadAheadWorker& worker = *App.readAhead;
  std::unique_lock<std::mutex> held(worker.lock);
  worker.changed.wait(held, [&worker] { return !worker.reading; });
}

void WaitReadAheadLetGoOfPhotograph() {
  if (!App.readAhead) return;
  ReadAheadWorker& worker = *App.readAhead;
  std::unique_lock<std::mutex> held(worker.lock);
  worker.changed.wait(held, [&worker] { return !worker.holdsPhotograph; });
}

uint32_t LastReadAheadMilliseconds() {
  if (!App.readAhead) return 0;
  const std::lock_guard<std::mutex> guard(App.readAhead->lock);
  return App.readAhead->milliseconds;
}
