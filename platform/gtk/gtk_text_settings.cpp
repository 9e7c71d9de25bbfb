// The desktop's scale and font as Windows' DPI calls report them: the DPI a window is shown at and
// the message font at a DPI.
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <cmath>
#include <cstring>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"

namespace {

// The desktop's font resolution in dots per inch of GTK's own pixels (Xft.dpi), 96 when unset.
double FontResolution() {
  GdkScreen* screen = gdk_screen_get_default();
  const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
  return resolution > 0.0 ? resolution : 96.0;
}

// The desktop's interface font (gtk-font-name), as a Pango description; the caller frees it.
PangoFontDescription* DesktopFont() {
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-font-name", &name, nullptr);
  }
  PangoFontDescription* font =
      pango_font_description_from_string(name != nullptr ? name : "Sans 10");
  g_free(name);
  return font;
}

}  // namespace

// The DPI every window is shown at: the desktop's font resolution times GTK's scale factor (2 at
// GDK_SCALE=2), as Windows reports 192 at 200 %.
UINT WINAPI GetDpiForWindow(HWND window) {
  if (X11FindWindow(window) == nullptr) return 0;
  return static_cast<UINT>(std::lround(FontResolution() * X11ScaleFactor()));
}

// SPI_GETNONCLIENTMETRICS only: every font is the desktop's interface font at `dpi` (its height
// negative, the character height in pixels, as Windows gives it).
BOOL WINAPI SystemParametersInfoForDpi(UINT action, UINT param, void* value, UINT /*winIni*/,
                                       UINT dpi) {
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(value);
  if (action != SPI_GETNONCLIENTMETRICS || metrics == nullptr ||
      param != sizeof(NONCLIENTMETRICSW) || metrics->cbSize != sizeof(NONCLIENTMETRICSW) ||
      dpi == 0) {
    return FALSE;
  }
  PangoFontDescription* desktop = DesktopFont();
  const double size = pango_font_description_get_size(desktop);
  const bool absolute = pango_font_description_get_size_is_absolute(desktop);
  // A size in points becomes pixels at `dpi`; an absolute size is in pixels at 96 dpi.
  const double points = (size > 0 ? size : 10.0 * PANGO_SCALE) / PANGO_SCALE;
  const double pixels = absolute ? points * dpi / 96.0 : points * dpi / 72.0;
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::lround(pixels));
  font.lfWeight = 400;
  const char* family = pango_font_description_get_family(desktop);
  for (std::size_t i = 0; family != nullptr && family[i] != '\0' && i + 1 < 32; ++i) {
    font.lfFaceName[i] = static_cast<unsigned char>(family[i]);
  }
  pango_font_description_free(desktop);
  *metrics = NONCLIENTMETRICSW{};
  metrics->cbSize = sizeof(NONCLIENTMETRICSW);
  metrics->lfCaptionFont = metrics->lfSmCaptionFont = metrics->lfMenuFont = metrics->lfStatusFont =
      metrics->lfMessageFont = font;
  return TRUE;
}
