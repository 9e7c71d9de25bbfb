// What the Wayland display system does with the desktop portals: the screen cast's failures
// said to the user and a new cast offered at the next capture, and the shortcut's activations
// taken as captures.
#include "platform/wayland/wayland_portals.h"

#include <string>

#include "common/report.h"
#include "platform/gtk/display_system.h"
#include "platform/wayland/wayland_notices.h"
#include "platform/wayland/wayland_portal.h"
#include "platform/wayland/wayland_screen.h"

namespace {

// The frame consumer's callbacks.
struct CastConsumer {
  PortalCastReady onReady = nullptr;
  PortalCastFailed onFailed = nullptr;
};

// The one instance of the consumer's callbacks.
CastConsumer& Consumer() {
  static CastConsumer consumer;
  return consumer;
}

// Hands the cast to the consumer.
void OnCastReady(const PortalCast& cast) {
  if (Consumer().onReady != nullptr) Consumer().onReady(cast);
}

// Tells the user, then the consumer, that there is no cast.
void OnCastFailed(const char* reason) {
  PostScreenAccessChange(reason);
  if (Consumer().onFailed != nullptr) Consumer().onFailed(reason);
}

// An activation of the shortcut: a capture, taken by the tick.
void OnShortcutActivated() { PostCaptureRequest(); }

// Says how the shortcut's binding ended: the keys on the standard error stream when bound, a
// notice in the box when refused, failed or dropped by the desktop; nothing when the desktop has
// no such portal.
void OnShortcutSettled(PortalShortcutState state, const char* trigger) {
  if (state == PortalShortcutState::kBound) {
    ReportError(ShortcutBoundLine(trigger));
  } else if (state == PortalShortcutState::kRefused) {
    PostScreenAccessChange(ShortcutRefusedNotice());
  } else if (state == PortalShortcutState::kFailed) {
    PostScreenAccessChange(ShortcutLostNotice());
  }
}

}  // namespace

void WaylandAskForCast(PortalCastReady onReady, PortalCastFailed onFailed) {
  Consumer() = CastConsumer{onReady, onFailed};
  StartPortalCast(OnCastReady, OnCastFailed);
}

void WaylandOfferCastAtCapture() {
  if (OfferPortalCastAgain()) PostScreenAccessChange(CastAskingNotice());
}

void WaylandStartShortcut() { StartPortalShortcut(OnShortcutActivated, OnShortcutSettled); }

void WaylandOfferShortcutAtCapture() {
  if (PortalShortcutStatus() == PortalShortcutState::kFailed) WaylandStartShortcut();
}
