// The frames of a screen cast, taken from PipeWire: the monitor's latest picture and the pointer
// (position, hot spot, image) sent beside it as metadata. The stream runs on a thread of its own;
// everything here may be called from the UI thread. Internal to the Wayland display system, and
// the entry point for whoever obtains a cast (the desktop portal's client, or a test's own).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/seam.h"

// Where a cast stands.
enum class WaylandCastState {
  kNone,       // never started, or stopped by the program
  kStarting,   // connected, no frame yet
  kStreaming,  // frames arrive
  kEnded,      // the desktop ended it or it failed: no picture until a new one starts
};

// Starts taking the frames of PipeWire node `node`, the cast of the monitor whose top-left corner
// is `origin` (screen pixels). `pipewireFd` is the remote a portal opened for this cast (owned from
// here on), or -1 to connect to the session's PipeWire daemon. Stops any cast that ran before.
// False, with the reason on standard error, when PipeWire cannot be reached.
bool WaylandStartCast(int pipewireFd, uint32_t node, POINT origin);

// Stops the cast and lets go of its frames; nothing when none runs.
void WaylandStopCast();

// The cast's state.
WaylandCastState WaylandCastStateNow();

// Calls `ended(data)` on the GLib main context (the UI thread) each time a running cast ends,
// once per cast; a null `ended` stops the calls.
void WaylandOnCastEnded(void (*ended)(void* data), void* data);

// Counts the frames received so far in this process (new pictures, not pointer-only updates).
uint64_t WaylandCastFrameCount();

// Waits up to `timeoutMs` for a frame after the `after`-th; true when one came.
bool WaylandWaitForCastFrame(uint64_t after, int timeoutMs);

// Copies the screen rectangle (screen pixels) out of the latest frame into `image` as top-down
// B, G, R, X rows of `width` pixels; the parts outside the cast's monitor come out black. False
// without a frame.
bool WaylandCopyCastFrame(int x, int y, int width, int height, std::vector<uint8_t>* image);

// The pointer as the cast last described it.
// Looks for `count` pixels (0xRRGGBB) in a row in the latest frame: first at `hint`, then
// (unless `onlyAtHint`) anywhere; their first pixel's screen place in `found`. False without a
// frame, when they are nowhere, or when they stand in more than one place and not at `hint`.
bool WaylandFindInCastFrame(const uint32_t* row, int count, POINT hint, bool onlyAtHint,
                            POINT* found);

struct WaylandCastPointer {
  bool known = false;    // the cast has sent a position
  bool visible = false;  // over the cast's monitor, with an image
  POINT position{0, 0};  // the hot spot, in screen pixels
  POINT hotSpot{0, 0};   // the hot spot within the image
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied A, R, G, B words (cairo's ARGB32)
  uint64_t imageSerial = 0;      // changes whenever the image does
};

// Where the cast last put the pointer's hot spot (screen pixels); false before it said, or
// without a running cast.
bool WaylandCastPointerPosition(POINT* position);

// The pointer; the image is copied only when its serial differs from `haveSerial`.
WaylandCastPointer WaylandCastPointerNow(uint64_t haveSerial);
