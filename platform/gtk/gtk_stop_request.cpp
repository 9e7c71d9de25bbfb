// Stop requests on Linux: SIGTERM, SIGINT and SIGHUP, taken from the GLib main loop.
#include <glib-unix.h>

#include <csignal>
#include <initializer_list>

#include "platform/stop_request.h"

namespace {

// A stop signal came: close the window as its close button does.
// NOTE: GLib runs this from the main loop, not from the signal handler, so any call is safe here.
gboolean OnStopSignal(gpointer window) {
  PostMessageA(static_cast<HWND>(window), WM_CLOSE, 0, 0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void CloseWindowOnStopRequest(HWND window) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, OnStopSignal, window);
  }
}
