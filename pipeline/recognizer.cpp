// The recognizer: Tesseract over the lens area of the photograph and the page around it.
#include "pipeline/recognizer.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/report.h"
#include "pipeline/cut_out_file.h"
#include "pipeline/engine_crew.h"
#include "pipeline/engine_image.h"
#include "pipeline/engine_threads.h"
#include "pipeline/holders.h"
#include "pipeline/reading_region.h"
#include "pipeline/recognizer_parts.h"
#include "pipeline/snapshot_read.h"
#include "pipeline/text_normalize.h"
#include "pipeline/usable_cores.h"

struct Recognizer {
  tesseract::TessBaseAPI engine;
  // The helper engines that read lines beside `engine`; null when there are none.
  EngineCrew* crew = nullptr;
  // How many engines read the lines of the last reading that read lines one by one.
  int lastEngines = 0;
};

namespace {

// The 95 printable ASCII characters from space to tilde, each once, in code order, NUL-terminated.
constexpr std::array<char, 96> PrintableAscii() {
  std::array<char, 96> characters{};
  for (int i = 0; i < 95; ++i) characters[i] = static_cast<char>(0x20 + i);
  return characters;
}
constexpr std::array<char, 96> kWhitelist = PrintableAscii();

// The most engines a recognizer reads with, its own included.
// NOTE: measured in docs/PERFORMANCE.md ("Several engines"): a lens holds five to seven lines, and
// each engine costs 13-16 MB of memory and 30-60 ms of a core to start.
constexpr int kMostEngines = 4;

// How long after the recognizer's creation its helpers start their engines.
// NOTE: the program creates the recognizer as its window is made, before the start-up rehearsal
// and the first lens frame. On 2 cores, helpers started at once put the first lens frame at
// 312-392 ms against 309-320 ms with one engine (three runs each, load 8-14): each engine's start
// takes its memory by the megabyte while the main thread faults in the photographs' buffers.
// Started half a second later (313-330 ms against 310-319 ms), they are ready well before a
// reader's first chord.
constexpr int kHelpersAfterMs = 500;

// A word or line touching a cut side within this many engine pixels may go on beyond it.
constexpr int kTouching = 2;

// The extent from `low` to `high`, saturated to 32 bits so that no rectangle overflows.
l_int32 Extent(int32_t low, int32_t high) {
  const int64_t extent = static_cast<int64_t>(high) - low;
  return static_cast<l_int32>(std::clamp<int64_t>(extent, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Cuts `rect` out of `photo`; Leptonica clips it to the image and returns null (with its own
// message) when nothing of it lies on the image or the photo is missing.
PIX* CutOut(PIX* photo, ScreenRect rect) {
  BOX* box =
      boxCreate(rect.left, rect.top, Extent(rect.left, rect.right), Extent(rect.top, rect.bottom));
  PIX* cutOut = pixClipRectangle(photo, box, nullptr);
  boxDestroy(&box);
  return cutOut;
}

// Initializes the engine with the English data under `dataPath`; 0 on success as Init returns.
// NOTE: the engine throws (std::length_error, std::bad_alloc) on some damaged data files instead
// of failing: 5 of 12 trials of one to three changed bytes in the offset table at the head of
// eng.traineddata. Such a file counts as unusable data, as a missing one does.
int InitEngine(tesseract::TessBaseAPI* engine, const char* dataPath) {
  try {
    return engine->Init(dataPath, "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr,
                        false);
  } catch (const std::exception& error) {
    ReportError(std::string("The recognition data in ") + dataPath +
                " is damaged: " + error.what());
  } catch (...) {
    ReportError(std::string("The recognition data in ") + dataPath + " is damaged.");
  }
  return -1;
}

// Initializes a helper's engine as InitEngine does and configures it as CreateRecognizerFrom
// does; quietly false on failure (the recognizer's own engine has already said what is wrong with
// the data, and it reads alone then).
bool PrepareHelperEngine(tesseract::TessBaseAPI& engine, const char* dataPath) {
  KeepEngineOnCallingThread();
  try {
    if (engine.Init(dataPath, "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr, false) !=
        0) {
      return false;
    }
  } catch (...) {
    return false;
  }
  engine.SetVariable("tessedit_char_whitelist", kWhitelist.data());
  return true;
}

// How many engines a recognizer reads with on this machine: one a core, at most kMostEngines.
int EnginesForThisMachine() { return std::clamp(UsableCores(), 1, kMostEngines); }

// Paints `reading.blanked` of `region` over with the page's colour: the middle value of the
// source's own pixels, which our window never covers.
void BlankOurWindow(PIX* region, const ReadingRegion& reading) {
  const ScreenRect& blanked = reading.blanked;
  if (blanked.right <= blanked.left || blanked.bottom <= blanked.top) return;
  const ScreenRect& source = reading.visible;
  // The source in the region's own pixels, from its place in the engine's image.
  const ScreenRect inRegion{
      static_cast<int32_t>(static_cast<float>(source.left) / reading.scaleX),
      static_cast<int32_t>(static_cast<float>(source.top) / reading.scaleY),
      static_cast<int32_t>(static_cast<float>(source.right) / reading.scaleX),
      static_cast<int32_t>(static_cast<float>(source.bottom) / reading.scaleY)};
  l_uint32 page = 0xFFFFFF00;
  {
    const PixHolder sourcePart(CutOut(region, inRegion));
    if (sourcePart != nullptr) pixGetRankValue(sourcePart.get(), 2, 0.5F, &page);
  }
  BOX* box = boxCreate(blanked.left, blanked.top, blanked.right - blanked.left,
                       blanked.bottom - blanked.top);
  pixSetInRectArbitrary(region, box, page);
  boxDestroy(&box);
}

// The engine's image for a chosen reading: the region magnified, our window in it blanked, or the
// lens's cut-out.
PIX* RegionImage(PIX* photo, PIX* cutOut, const ReadingRegion& reading) {
  if (!reading.fromPhotograph) return MakeEngineImage(cutOut);
  const PixHolder region(CutOut(photo, reading.region));
  if (region == nullptr) return nullptr;
  BlankOurWindow(region.get(), reading);
  const PixHolder magnified(pixScale(region.get(), reading.scaleX, reading.scaleY));
  if (magnified == nullptr) return nullptr;
  return MakeEngineImage(magnified.get());
}

// The image the engine reads: the region of the photograph magnified as the lens magnified it,
// or the lens's cut-out; evened out for the engine either way. Chooses the region into `reading`.
PIX* EngineImage(PIX* photo, PIX* cutOut, const LensArea& area, ReadingRegion* reading) {
  *reading = ChooseReadingRegion(area, pixGetWidth(photo), pixGetHeight(photo), pixGetWidth(cutOut),
                                 pixGetHeight(cutOut));
  return RegionImage(photo, cutOut, *reading);
}

// A rectangle of the engine's image.
struct Span {
  int left;
  int top;
  int right;
  int bottom;
};

// True when `box`, grown by kTouching on every side, shares a pixel with our window's blanked
// part of the image.
bool TouchesOurWindow(const Span& box, const ReadingRegion& reading) {
  const ScreenRect& hidden = reading.hidden;
  return hidden.right > hidden.left && hidden.bottom > hidden.top &&
         box.left - kTouching < hidden.right && hidden.left < box.right + kTouching &&
         box.top - kTouching < hidden.bottom && hidden.top < box.bottom + kTouching;
}

// True when our window's top or bottom edge may cut the line `line` where it shows in the source
// rectangle: the blanked part lies above or below the line's part within the source's columns.
// A line that only goes on under our window beside the source keeps its words that show.
bool OurWindowCutsLine(const Span& line, const ReadingRegion& reading) {
  const Span shown{std::max(line.left, reading.visible.left) + kTouching, line.top,
                   std::min(line.right, reading.visible.right) - kTouching, line.bottom};
  return shown.right > shown.left && TouchesOurWindow(shown, reading);
}

// True when the line `line` shows at least half its height in the source rectangle and is not
// cut by a side beyond which the image shows nothing, nor by our window above or below it.
bool LineQualifies(const Span& line, const ReadingRegion& reading, int imageHeight) {
  if (line.bottom <= line.top) return false;
  if (reading.cutTop && line.top <= kTouching) return false;
  if (reading.cutBottom && line.bottom >= imageHeight - kTouching) return false;
  if (OurWindowCutsLine(line, reading)) return false;
  const int shown =
      std::min(line.bottom, reading.visible.bottom) - std::max(line.top, reading.visible.top);
  return 2 * shown >= line.bottom - line.top;
}

// True when the word `word` shows at all in the source rectangle and is not cut by a side beyond
// which the image shows nothing, nor by our window beside it.
bool WordQualifies(const Span& word, const ReadingRegion& reading, int imageWidth) {
  if (reading.cutLeft && word.left <= kTouching) return false;
  if (reading.cutRight && word.right >= imageWidth - kTouching) return false;
  if (TouchesOurWindow(word, reading)) return false;
  return word.right > reading.visible.left && word.left < reading.visible.right;
}

// The engine's layout of `image`: each qualifying line, narrowed to its qualifying words.
std::vector<Span> QualifyingLines(tesseract::TessBaseAPI& engine, const ReadingRegion& reading,
                                  int imageWidth, int imageHeight) {
  std::vector<Span> lines;
  const std::unique_ptr<tesseract::PageIterator> it(engine.AnalyseLayout());
  if (it == nullptr || it->Empty(tesseract::RIL_WORD)) return lines;
  bool keepLine = false;
  Span line{};
  Span words{};
  auto finishLine = [&] {
    if (keepLine && words.right > words.left) lines.push_back(words);
    words = {};
  };
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      finishLine();
      it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
      keepLine = LineQualifies(line, reading, imageHeight);
    }
    if (!keepLine) continue;
    Span word{};
    it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom);
    if (!WordQualifies(word, reading, imageWidth)) continue;
    if (words.right <= words.left) {
      words = {word.left, line.top, word.right, line.bottom};
    } else {
      words.left = std::min(words.left, word.left);
      words.right = std::max(words.right, word.right);
    }
  } while (it->Next(tesseract::RIL_WORD));
  finishLine();
  return lines;
}

// Recognizes each of `lines` on its own, spread over `engine` and the helpers of `crew` (null:
// `engine` alone), and returns their text, one line each in order; empty, said on the standard
// error stream, when an engine failed.
std::string ReadLines(tesseract::TessBaseAPI& engine, EngineCrew* crew,
                      const std::vector<Span>& lines, PIX* image, int* engines) {
  const int imageWidth = pixGetWidth(image);
  const int imageHeight = pixGetHeight(image);
  std::vector<LineRect> rects;
  rects.reserve(lines.size());
  for (const Span& line : lines) {
    const int pad = std::max(3, (line.bottom - line.top) / 6);
    const int left = std::max(0, line.left - pad);
    const int top = std::max(0, line.top - pad);
    const int right = std::min(imageWidth, line.right + pad);
    const int bottom = std::min(imageHeight, line.bottom + pad);
    rects.push_back({left, top, right - left, bottom - top});
  }
  std::string text;
  if (crew == nullptr) {
    // One engine, one line after the other.
    const tesseract::PageSegMode mode = engine.GetPageSegMode();
    engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (const LineRect& rect : rects) {
      const std::string line = ReadLineRect(engine, image, rect);
      if (!line.empty()) text.append(line).push_back('\n');
    }
    engine.SetPageSegMode(mode);
    *engines = rects.empty() ? 0 : 1;
    return text;
  }
  const CrewReading read = ReadLinesWithCrew(crew, engine, image, rects);
  *engines = read.engines;
  if (read.failed) {
    ReportError(read.failure.empty() ? std::string("Recognition failed.")
                                     : "Recognition failed: " + read.failure);
    return {};
  }
  for (const std::string& line : read.texts) {
    if (!line.empty()) text.append(line).push_back('\n');
  }
  return text;
}

// Runs the engine over `image` and returns the text the reading keeps; the qualifying lines are
// spread over the helpers of `crew` too (null: the engine alone).
std::string Read(tesseract::TessBaseAPI& engine, EngineCrew* crew, PIX* image, const LensArea& area,
                 const ReadingRegion& reading, int* engines) {
  engine.SetImage(image);
  const bool sourceKnown =
      area.source.right > area.source.left && area.source.bottom > area.source.top;
  if (!sourceKnown) {
    // Nothing is known beyond the lens area: all of it is read as it is, on the one engine.
    *engines = 1;
    const EngineText text(engine.GetUTF8Text());
    return text != nullptr ? std::string(text.get()) : std::string();
  }
  const int width = pixGetWidth(image);
  const int height = pixGetHeight(image);
  return ReadLines(engine, crew, QualifyingLines(engine, reading, width, height), image, engines);
}

// Read, with an exception the engine throws while recognizing ending this capture only, not the
// program: the text is then empty.
std::string ReadCaught(tesseract::TessBaseAPI& engine, EngineCrew* crew, PIX* image,
                       const LensArea& area, const ReadingRegion& reading, int* engines) {
  // Whichever thread reads: the one that created the recognizer, or another.
  KeepEngineOnCallingThread();
  try {
    return Read(engine, crew, image, area, reading, engines);
  } catch (const std::exception& error) {
    ReportError(std::string("Recognition failed: ") + error.what());
  } catch (...) {
    ReportError("Recognition failed.");
  }
  return std::string();
}

}  // namespace

Recognizer* CreateRecognizer() { return CreateRecognizerFrom("tessdata"); }

Recognizer* CreateRecognizerFrom(const char* dataPath) {
  DataTrial trial{dataPath, TrialChild::kCopyOfThisProcess};
  return CreateTriedRecognizer(&trial);
}

Recognizer* CreateTriedRecognizer(DataTrial* trial) {
  const std::string dataPath = trial->dataPath;
  const Outcome tried = FinishDataTrial(trial);
  if (!tried.ok()) {
    ReportError("The recognition data in " + dataPath + " is unusable: " + tried.reason());
    ReportError("Could not initialize tesseract.", ReportForm::kAsItStands);
    return nullptr;
  }
  return CreateRecognizerWith(dataPath.c_str(), EnginesForThisMachine(), kHelpersAfterMs);
}

Recognizer* CreateRecognizerWith(const char* dataPath, int engines, int helpersAfterMs) {
  KeepEngineOnCallingThread();
  auto* recognizer = new Recognizer();
  if (InitEngine(&recognizer->engine, dataPath) != 0) {
    ReportError("Could not initialize tesseract.", ReportForm::kAsItStands);
    delete recognizer;
    return nullptr;
  }
  recognizer->engine.SetVariable("tessedit_char_whitelist", kWhitelist.data());
  // The helpers start their engines on their own threads, from the data this one found usable:
  // the caller goes on at once, and a reading uses those that are ready by then.
  recognizer->crew = StartEngineCrew(engines - 1, dataPath, PrepareHelperEngine, helpersAfterMs);
  return recognizer;
}

Recognition RecognizeFrame(Recognizer* recognizer, FrameView frame, const LensArea& area) {
  if (recognizer == nullptr) return {RecognizeStatus::kNoRecognizer, {}, {}};
  const PixHolder photo(PhotographFromFrame(frame, PhotographRowsRead(area)));
  if (photo == nullptr) {
    ReportError("Could not read the photograph: out of memory");
    return {RecognizeStatus::kNoPhotograph, {}, {}};
  }
  return RecognizePhotograph(recognizer, photo.get(), area, "cropped.bmp");
}

Recognition RecognizeLensArea(Recognizer* recognizer, const LensArea& area) {
  if (recognizer == nullptr) return {RecognizeStatus::kNoRecognizer, {}, {}};
  const PixHolder photo(ReadSnapshotRows("out.png", PhotographRowsRead(area)));
  return RecognizePhotograph(recognizer, photo.get(), area, "cropped.bmp");
}

Recognition RecognizePhotograph(Recognizer* recognizer, PIX* photo, const LensArea& area,
                                const char* cutOutPath) {
  if (recognizer == nullptr) return {RecognizeStatus::kNoRecognizer, {}, {}};
  const PixHolder cutOut(CutOut(photo, area.shown));
  // Without a cut-out there is nothing to store or recognize; "cropped.bmp" keeps its content.
  if (cutOut == nullptr) return {};
  Recognition recognition;
  recognition.cutOut = WriteCutOutBmp(cutOut.get(), cutOutPath);
  ReadingRegion reading;
  const PixHolder engineImage(EngineImage(photo, cutOut.get(), area, &reading));
  const std::string text = ReadCaught(recognizer->engine, recognizer->crew,
                                      engineImage != nullptr ? engineImage.get() : cutOut.get(),
                                      area, reading, &recognizer->lastEngines);
  recognition.text = NormalizeLineBreaks(text.c_str());
  // Drops the image and the results but keeps the engine initialized for the next capture.
  recognizer->engine.Clear();
  return recognition;
}

// NOTE: the engine is left loaded: the trial's process ends right after, and the system takes
// its memory back faster than the engine's own release would (part of what start-up waits for).
bool RecognitionDataLoads(const char* dataPath) {
  KeepEngineOnCallingThread();
  auto* engine = new tesseract::TessBaseAPI();
  return InitEngine(engine, dataPath) == 0;
}

void DestroyRecognizer(Recognizer* recognizer) {
  if (recognizer == nullptr) return;
  StopEngineCrew(recognizer->crew);
  recognizer->engine.End();
  delete recognizer;
}

tesseract::TessBaseAPI& EngineOf(Recognizer& recognizer) { return recognizer.engine; }

PIX* EngineImageFor(PIX* photo, const LensArea& area, ReadingRegion* reading) {
  const PixHolder cutOut(CutOut(photo, area.shown));
  if (cutOut == nullptr) return nullptr;
  PIX* image = EngineImage(photo, cutOut.get(), area, reading);
  return image != nullptr ? image : pixClone(cutOut.get());
}

std::string ReadEngineImage(Recognizer& recognizer, PIX* image, const LensArea& area,
                            const ReadingRegion& reading, EngineUse use) {
  EngineCrew* crew = use == EngineUse::kAllEngines ? recognizer.crew : nullptr;
  KeepEngineOnCallingThread();
  return Read(recognizer.engine, crew, image, area, reading, &recognizer.lastEngines);
}

int EnginesOfLastReading(const Recognizer& recognizer) { return recognizer.lastEngines; }

int WaitForEngines(Recognizer& recognizer) { return 1 + WaitForEngineCrew(recognizer.crew); }
