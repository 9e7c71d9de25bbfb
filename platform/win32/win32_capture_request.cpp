// Captures asked for from outside the program: on Windows the chord is seen everywhere, so nothing
// else ever asks.
#include "platform/capture_request.h"

bool TakeCaptureRequest() { return false; }

void FinishCaptureRequests(bool /*done*/) {}
