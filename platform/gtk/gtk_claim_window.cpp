// The claim holder's window on Linux: not known across processes.
#include "platform/single_instance.h"

// NOTE: a window handle here is an address in this process's own window table; another
// instance's window has none. A second start shows its message on its own, above every window.
void PublishClaimWindow(HWND /*window*/) {}

// Always null: see PublishClaimWindow.
HWND ClaimHolderWindow() { return nullptr; }
