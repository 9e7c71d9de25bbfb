// The portal client against the fake portal (fake_portal) on a private session bus, with no
// compositor: the screen cast's session, sources, start and PipeWire remote, the restore token
// kept and used, refusals, a missing portal and an ended cast, and the shortcut's desktop cases.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture_request.h"
#include "platform/session_notice.h"
#include "platform/wayland/wayland_notices.h"
#include "platform/wayland/wayland_portal.h"
#include "platform/wayland/wayland_portals.h"
#include "platform/wayland/wayland_restore_token.h"
#include "platform/wayland/wayland_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr gint64 kDeadlineUs = gint64{30} * G_USEC_PER_SEC;

// What the consumer's callbacks were given.
struct Seen {
  int ready = 0;
  PortalCast cast;
  bool socket = false;  // the descriptor handed over was an open socket
  std::vector<std::string> failures;
};

// The one record of the callbacks.
Seen& Saw() {
  static Seen seen;
  return seen;
}

// The consumer's ready callback: keeps the cast, checks and closes its descriptor.
void OnReady(const PortalCast& cast) {
  ++Saw().ready;
  Saw().cast = cast;
  struct stat info {};
  Saw().socket = fstat(cast.pipewireFd, &info) == 0 && S_ISSOCK(info.st_mode);
  if (cast.pipewireFd >= 0) close(cast.pipewireFd);
}

// The consumer's failure callback.
void OnFailed(const char* reason) { Saw().failures.emplace_back(reason); }

// The session bus, shared with the client (GIO gives one connection per process).
GDBusConnection* Bus() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// Runs the GLib main loop until `done` holds; false when it did not within the deadline.
bool RunUntil(const std::function<bool()>& done) {
  const gint64 end = g_get_monotonic_time() + kDeadlineUs;
  // Wakes the loop now and then to look at the clock.
  const guint wake = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = done();
  while (!held && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_remove(wake);
  return held;
}

// Dispatches whatever has arrived.
void Drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// True while someone owns the portal's name.
bool PortalOnBus() {
  GVariant* reply = g_dbus_connection_call_sync(
      Bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kPortal), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      -1, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

// Calls the fake's control interface; its reply (null on failure) is the caller's.
GVariant* Control(const char* method, GVariant* arguments = nullptr) {
  return g_dbus_connection_call_sync(Bus(), kPortal, "/org/scrivlume/FakePortal",
                                     "org.scrivlume.FakePortal", method, arguments, nullptr,
                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
}

// Calls a control method whose reply does not matter.
void Tell(const char* method, GVariant* arguments = nullptr) {
  GVariant* reply = Control(method, arguments);
  ASSERT_NE(reply, nullptr) << method;
  g_variant_unref(reply);
}

// How often the fake asked the user, restored a session from a token, and granted a start.
struct Counts {
  guint32 pickers = 0;
  guint32 restores = 0;
  guint32 casts = 0;
};

// The fake's counts.
Counts FakeCounts() {
  Counts counts;
  GVariant* reply = Control("Counts");
  if (reply != nullptr) {
    g_variant_get(reply, "((uuu))", &counts.pickers, &counts.restores, &counts.casts);
    g_variant_unref(reply);
  }
  return counts;
}

// The options of the last SelectSources the fake received.
GVariant* LastSources() {
  GVariant* reply = Control("LastSources");
  if (reply == nullptr) return nullptr;
  GVariant* options = g_variant_get_child_value(reply, 0);
  g_variant_unref(reply);
  return options;
}

// The restore token the last SelectSources carried; empty when none.
std::string SentToken() {
  GVariant* options = LastSources();
  const gchar* token = nullptr;
  std::string sent;
  if (options != nullptr && g_variant_lookup(options, "restore_token", "&s", &token)) sent = token;
  if (options != nullptr) g_variant_unref(options);
  return sent;
}

class PortalTest : public testing::Test {
 protected:
  void SetUp() override {
    // No display: the shared layer's capture channel stays closed, and nothing opens a window.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Saw() = Seen{};
    state_ = MakeTempFolder("scrivlume-portal-state");
    setenv("XDG_STATE_HOME", state_.c_str(), 1);
    ASSERT_NE(Bus(), nullptr) << "no session bus: run under dbus-run-session";
    (void)TakeScreenAccessChange();
    (void)TakeCaptureRequest();
  }

  void TearDown() override {
    StopPortalCast();
    StopPortalShortcut();
    Drain();
    fake_.reset();
    EXPECT_TRUE(RunUntil([] { return !PortalOnBus(); }));
    Drain();
    fs::remove_all(state_);
  }

  // Starts the fake portal with `options` and waits until it owns its name.
  void StartFake(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{SCRIVLUME_FAKE_PORTAL};
    argv.insert(argv.end(), options.begin(), options.end());
    fake_.emplace(Spawn(argv, state_, state_ / "fake_portal.log"));
    ASSERT_TRUE(RunUntil(PortalOnBus)) << ReadText(state_ / "fake_portal.log");
  }

  // Asks for a cast and waits until it is ready or has failed.
  static void CastAndWait(bool throughTheSystem = false) {
    const int ready = Saw().ready;
    const std::size_t failures = Saw().failures.size();
    if (throughTheSystem) {
      WaylandAskForCast(OnReady, OnFailed);
    } else {
      StartPortalCast(OnReady, OnFailed);
    }
    EXPECT_TRUE(RunUntil([&] { return Saw().ready > ready || Saw().failures.size() > failures; }));
  }

  fs::path TokenFile() const { return state_ / "scrivlume" / "screencast-restore-token"; }

  fs::path state_;
  std::optional<ChildProcess> fake_;
};

// The cursor modes a desktop offers, and what the client asks for and tells the consumer.
struct CursorCase {
  guint32 available;
  guint32 asked;
  bool metadata;
};

class CastCursorTest : public PortalTest, public testing::WithParamInterface<CursorCase> {};

TEST_P(CastCursorTest, AGrantedCastHandsTheConsumerTheMonitorsStreamAndKeepsTheToken) {
  StartFake({"--cursor-modes=" + std::to_string(GetParam().available)});
  CastAndWait();
  ASSERT_EQ(Saw().ready, 1) << (Saw().failures.empty() ? "" : Saw().failures[0]);
  EXPECT_TRUE(Saw().failures.empty());
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kRunning);
  EXPECT_TRUE(Saw().socket);
  EXPECT_EQ(Saw().cast.node, 47u);
  EXPECT_EQ(Saw().cast.width, 1920);
  EXPECT_EQ(Saw().cast.height, 1080);
  EXPECT_EQ(Saw().cast.cursorMetadata, GetParam().metadata);

  GVariant* options = LastSources();
  ASSERT_NE(options, nullptr);
  guint32 types = 0;
  guint32 cursor = 0;
  guint32 persist = 0;
  gboolean multiple = TRUE;
  EXPECT_TRUE(g_variant_lookup(options, "types", "u", &types));
  EXPECT_TRUE(g_variant_lookup(options, "multiple", "b", &multiple));
  EXPECT_TRUE(g_variant_lookup(options, "cursor_mode", "u", &cursor));
  EXPECT_TRUE(g_variant_lookup(options, "persist_mode", "u", &persist));
  EXPECT_FALSE(g_variant_lookup(options, "restore_token", "s", nullptr));
  g_variant_unref(options);
  EXPECT_EQ(types, 1u);  // monitors
  EXPECT_FALSE(multiple);
  EXPECT_EQ(cursor, GetParam().asked);
  EXPECT_EQ(persist, 2u);  // until the user withdraws it
  EXPECT_EQ(FakeCounts().pickers, 1u);

  // The desktop's permission record, private to the user.
  EXPECT_EQ(ReadText(TokenFile()), "fake-token-1\n");
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(stat(TokenFile().c_str(), &file), 0);
  ASSERT_EQ(stat(TokenFile().parent_path().c_str(), &folder), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, CastCursorTest,
                         testing::Values(CursorCase{7, 4, true},     // GNOME, KDE Plasma
                                         CursorCase{3, 1, false},    // wlroots' portal
                                         CursorCase{1, 1, false}));  // hidden only

TEST_F(PortalTest, AMonitorBesideThePrimaryIsPlacedWhereThePortalSays) {
  StartFake({"--stream-x=1920"});
  CastAndWait();
  ASSERT_EQ(Saw().ready, 1);
  EXPECT_TRUE(Saw().cast.placed);
  EXPECT_EQ(Saw().cast.x, 1920);
  EXPECT_EQ(Saw().cast.y, 0);
}

TEST_F(PortalTest, ALaterStartUsesTheKeptTokenAndShowsNoPicker) {
  StartFake();
  CastAndWait();
  ASSERT_EQ(Saw().ready, 1);
  StopPortalCast();
  CastAndWait();
  ASSERT_EQ(Saw().ready, 2);
  EXPECT_EQ(SentToken(), "fake-token-1");
  const Counts counts = FakeCounts();
  EXPECT_EQ(counts.pickers, 1u);
  EXPECT_EQ(counts.restores, 1u);
  // A token is good once: the next start's is the one this start gave.
  EXPECT_EQ(ReadRestoreToken(), "fake-token-2");
  // A stopped cast is not asked for again at a capture.
  StopPortalCast();
  EXPECT_FALSE(OfferPortalCastAgain());
}

TEST_F(PortalTest, AnUnknownKeptTokenIsIgnoredAndThePickerAsks) {
  ASSERT_TRUE(KeepRestoreToken("withdrawn-token"));
  StartFake();
  CastAndWait();
  ASSERT_EQ(Saw().ready, 1);
  EXPECT_EQ(SentToken(), "withdrawn-token");
  EXPECT_EQ(FakeCounts().pickers, 1u);
  EXPECT_EQ(FakeCounts().restores, 0u);
  EXPECT_EQ(ReadRestoreToken(), "fake-token-1");
}

TEST_F(PortalTest, AStartFailingWithTheKeptTokenAsksOnceWithoutIt) {
  ASSERT_TRUE(KeepRestoreToken("withdrawn-token"));
  StartFake();
  Tell("FailNextStart");
  CastAndWait();
  EXPECT_EQ(Saw().ready, 1);
  EXPECT_TRUE(Saw().failures.empty());
  EXPECT_EQ(SentToken(), "");
  EXPECT_EQ(FakeCounts().pickers, 1u);
  EXPECT_EQ(ReadRestoreToken(), "fake-token-1");
}

TEST_F(PortalTest, AStartFailingWithoutATokenIsNotRetried) {
  StartFake();
  Tell("FailNextStart");
  CastAndWait();
  EXPECT_EQ(Saw().ready, 0);
  ASSERT_EQ(Saw().failures.size(), 1u);
  EXPECT_EQ(Saw().failures[0], CastErrorNotice("the desktop ended the request"));
  EXPECT_EQ(FakeCounts().casts, 0u);
}

TEST_F(PortalTest, ARefusalIsSaidInTheBoxAndTheNextCaptureAsksAgain) {
  StartFake();
  Tell("SetPicker", g_variant_new("(s)", "refuse"));
  CastAndWait(true);
  EXPECT_EQ(Saw().ready, 0);
  ASSERT_EQ(Saw().failures.size(), 1u);
  EXPECT_EQ(Saw().failures[0], CastRefusedNotice());
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", CastRefusedNotice());
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kNone);
  EXPECT_FALSE(fs::exists(TokenFile()));

  // The next capture offers a new session, and says so.
  Tell("SetPicker", g_variant_new("(s)", "grant"));
  WaylandOfferCastAtCapture();
  notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", CastAskingNotice());
  EXPECT_TRUE(RunUntil([] { return Saw().ready == 1; }));
  EXPECT_EQ(FakeCounts().pickers, 2u);
  // While the cast runs, a capture asks for nothing.
  WaylandOfferCastAtCapture();
  EXPECT_EQ(TakeScreenAccessChange(), nullptr);
}

TEST_F(PortalTest, AnEndedCastIsSaidAndTheNextCaptureStartsANewSession) {
  StartFake();
  CastAndWait(true);
  ASSERT_EQ(Saw().ready, 1);
  Tell("CloseCastSessions");
  ASSERT_TRUE(RunUntil([] { return !Saw().failures.empty(); }));
  EXPECT_EQ(Saw().failures[0], CastEndedNotice());
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kNone);
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", CastEndedNotice());

  WaylandOfferCastAtCapture();
  EXPECT_TRUE(RunUntil([] { return Saw().ready == 2; }));
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kRunning);
  // The permission kept from the first start: no second picker.
  EXPECT_EQ(FakeCounts().pickers, 1u);
  EXPECT_EQ(FakeCounts().restores, 1u);
}

TEST_F(PortalTest, APortalThatStopsMidRequestIsSaidAndAskedAgainAtTheNextCapture) {
  StartFake();
  Tell("ExitAtNextStart");
  CastAndWait(true);
  EXPECT_EQ(Saw().ready, 0);
  ASSERT_EQ(Saw().failures.size(), 1u);
  EXPECT_EQ(Saw().failures[0], CastErrorNotice("the desktop's portal stopped before it answered"));
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", Saw().failures[0]);
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kNone);

  // The portal is back (the bus starts it on demand), and the next capture asks it anew.
  StartFake();
  WaylandOfferCastAtCapture();
  notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", CastAskingNotice());
  EXPECT_TRUE(RunUntil([] { return Saw().ready == 1; }));
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kRunning);
}

// The ways a desktop drops a bound shortcut: the portal closes its session, or stops.
struct DroppedShortcutCase {
  const char* name;
  const char* how;  // the fake's control method
  bool restart;     // the portal is gone and comes back on demand
};

class DroppedShortcutTest : public PortalTest,
                            public testing::WithParamInterface<DroppedShortcutCase> {};

TEST_P(DroppedShortcutTest, IsSaidAndBoundAgainAtTheNextCapture) {
  StartFake();
  testing::internal::CaptureStderr();
  WaylandStartShortcut();
  EXPECT_TRUE(RunUntil([] { return PortalShortcutStatus() == PortalShortcutState::kBound; }));
  Tell(GetParam().how);
  EXPECT_TRUE(RunUntil([] { return PortalShortcutStatus() == PortalShortcutState::kFailed; }));
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", ShortcutLostNotice());
  if (GetParam().restart) StartFake();

  WaylandOfferShortcutAtCapture();
  EXPECT_TRUE(RunUntil([] { return PortalShortcutStatus() == PortalShortcutState::kBound; }));
  testing::internal::GetCapturedStderr();
  Tell("Activate", g_variant_new("(s)", "capture"));
  EXPECT_TRUE(RunUntil(TakeCaptureRequest));
  FinishCaptureRequests(true);
  // Bound, a capture asks for nothing more.
  WaylandOfferShortcutAtCapture();
  Drain();
  EXPECT_EQ(PortalShortcutStatus(), PortalShortcutState::kBound);
  EXPECT_EQ(TakeScreenAccessChange(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DroppedShortcutTest,
    testing::Values(DroppedShortcutCase{"SessionClosed", "CloseShortcutSessions", false},
                    DroppedShortcutCase{"PortalStopped", "Exit", true}),
    [](const testing::TestParamInfo<DroppedShortcutCase>& info) { return info.param.name; });

// A desktop without a ScreenCast portal: none on the bus, or one without the interface.
class CastMissingTest : public PortalTest,
                        public testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(CastMissingTest, IsSaidAndAskedAgainAtTheNextCapture) {
  if (GetParam().has_value()) StartFake({*GetParam()});
  CastAndWait(true);
  EXPECT_EQ(Saw().ready, 0);
  ASSERT_EQ(Saw().failures.size(), 1u);
  EXPECT_EQ(Saw().failures[0].rfind("This desktop offers no screen sharing to programs (", 0), 0u)
      << Saw().failures[0];
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "", Saw().failures[0]);
  EXPECT_EQ(PortalCastStatus(), PortalCastState::kNone);
  WaylandOfferCastAtCapture();
  EXPECT_TRUE(RunUntil([] { return Saw().failures.size() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Desktops, CastMissingTest,
                         testing::Values(std::nullopt,
                                         std::optional<std::string>("--screencast-version=0")));

// A desktop's shortcut case: the fake's options and the user's answer, and what must follow.
struct ShortcutCase {
  const char* name;
  bool portal;  // a portal on the bus at all
  const char* option;
  const char* answer;
  PortalShortcutState state;
};

class ShortcutTest : public PortalTest, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, ActivationsCaptureOnlyWhenBound) {
  const ShortcutCase& desktop = GetParam();
  if (desktop.portal) {
    StartFake(desktop.option[0] != '\0' ? std::vector<std::string>{desktop.option}
                                        : std::vector<std::string>{});
    Tell("SetShortcutAnswer", g_variant_new("(s)", desktop.answer));
  }
  testing::internal::CaptureStderr();
  WaylandStartShortcut();
  EXPECT_TRUE(RunUntil([] { return PortalShortcutStatus() != PortalShortcutState::kAsking; }));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PortalShortcutStatus(), desktop.state);
  const bool bound = desktop.state == PortalShortcutState::kBound;
  const char* notice = TakeScreenAccessChange();
  EXPECT_EQ(notice != nullptr ? notice : "",
            desktop.state == PortalShortcutState::kRefused ? ShortcutRefusedNotice() : "");
  EXPECT_EQ(errors.find(ShortcutBoundLine("Ctrl+Alt+R")) != std::string::npos, bound) << errors;
  if (!desktop.portal) return;

  // The desktop's activation captures where the shortcut is bound, as `scrivlume --capture` does.
  Tell("Activate", g_variant_new("(s)", "capture"));
  Drain();
  EXPECT_EQ(TakeCaptureRequest(), bound);
  FinishCaptureRequests(true);

  if (desktop.state == PortalShortcutState::kAbsent) return;
  GVariant* reply = Control("LastShortcuts");
  ASSERT_NE(reply, nullptr);
  const gchar* id = nullptr;
  const gchar* description = nullptr;
  const gchar* trigger = nullptr;
  GVariant* shortcuts = g_variant_get_child_value(reply, 0);
  ASSERT_EQ(g_variant_n_children(shortcuts), 1u);
  GVariant* properties = nullptr;
  g_variant_get_child(shortcuts, 0, "(&s@a{sv})", &id, &properties);
  EXPECT_STREQ(id, "capture");
  EXPECT_TRUE(g_variant_lookup(properties, "description", "&s", &description));
  EXPECT_TRUE(g_variant_lookup(properties, "preferred_trigger", "&s", &trigger));
  EXPECT_STREQ(description, "Read the text under the lens");
  EXPECT_STREQ(trigger, "CTRL+ALT+r");
  g_variant_unref(properties);
  g_variant_unref(shortcuts);
  g_variant_unref(reply);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ShortcutTest,
    testing::Values(ShortcutCase{"KdeOrNewGnome", true, "", "grant", PortalShortcutState::kBound},
                    ShortcutCase{"UserRefused", true, "", "refuse", PortalShortcutState::kRefused},
                    ShortcutCase{"NoneBound", true, "", "none", PortalShortcutState::kRefused},
                    ShortcutCase{"PortalWithoutShortcuts", true, "--shortcuts-version=0", "grant",
                                 PortalShortcutState::kAbsent},
                    ShortcutCase{"NoPortal", false, "", "", PortalShortcutState::kAbsent}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

}  // namespace
