// What the contract suite cannot produce through XTest: smooth (touchpad) scrolling adding up to
// whole wheel notches, wheel events on a child reaching the top-level, and the message box.
// clang-format off
// NOTE: GoogleTest before Xlib, whose None macro breaks GoogleTest's headers.
#include <gtest/gtest.h>
// clang-format on
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_windows.h"
#include "tests/x11_windows/windows_test_support.h"

namespace {

// Sends `widget` a scroll event as GDK would deliver it.
void Scroll(GtkWidget* widget, GdkScrollDirection direction, double deltaY) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->scroll.direction = direction;
  event->scroll.delta_y = deltaY;
  event->scroll.x_root = 20;
  event->scroll.y_root = 30;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

struct SmoothCase {
  const char* name;
  std::vector<double> deltas;  // GDK's delta_y: positive is towards the user
  std::vector<int> wheel;      // the WM_MOUSEWHEEL deltas that must come out
};

// A shown frame with a magnifier and an edit child.
class WheelTest : public WindowsTest, public ::testing::WithParamInterface<SmoothCase> {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    frame_ = MakeFrame(0, 0, 400, 300);
    ASSERT_NE(frame_, nullptr);
    lens_ = CreateWindowExA(0, WC_MAGNIFIER, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 150, frame_,
                            nullptr, nullptr, nullptr);
    edit_ = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 150, 400, 150,
                            frame_, nullptr, nullptr, nullptr);
    ASSERT_NE(lens_, nullptr);
    ASSERT_NE(edit_, nullptr);
    ShowWindow(frame_, SW_SHOWNORMAL);
    UpdateWindow(frame_);
  }

  // The wheel deltas the frame's procedure received once the queue is drained.
  std::vector<int> WheelDeltas() {
    PumpUntil([] { return X11WindowsState().queue.empty(); });
    std::vector<int> deltas;
    for (const Seen& seen : SeenOf(frame_, WM_MOUSEWHEEL)) {
      deltas.push_back(GET_WHEEL_DELTA_WPARAM(seen.wParam));
    }
    return deltas;
  }

  HWND frame_ = nullptr;
  HWND lens_ = nullptr;
  HWND edit_ = nullptr;
};

// Touchpads and high-resolution wheels: each smooth step becomes WM_MOUSEWHEEL with its share of
// 120 a notch, as Windows sends them; what is left of a unit waits for the next step.
TEST_P(WheelTest, SmoothScrollingBecomesWheelDeltas) {
  for (double delta : GetParam().deltas) Scroll(lens_->widget, GDK_SCROLL_SMOOTH, delta);
  EXPECT_EQ(WheelDeltas(), GetParam().wheel);
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, WheelTest,
    ::testing::Values(SmoothCase{"TwoHalvesDown", {0.5, 0.5}, {-60, -60}},
                      SmoothCase{"OneUp", {-1.0}, {120}},
                      SmoothCase{"ThirdsUp", {-1.0 / 3, -1.0 / 3, -1.0 / 3}, {40, 40, 40}},
                      SmoothCase{"FractionsOfAUnitWait", {0.003, 0.003, 0.003}, {-1}},
                      SmoothCase{"TwoAtOnce", {2.0}, {-240}},
                      SmoothCase{"BackAndForth", {0.75, -0.5, 0.75}, {-90, 60, -90}}),
    [](const ::testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

// A notch over the text box reaches the top-level window, with its position in screen pixels;
// the text view does not scroll itself instead. (A notch over the lens: the contract suite.)
TEST_F(WheelTest, NotchOverTheTextBoxGoesToTheTopLevel) {
  Scroll(edit_->content, GDK_SCROLL_DOWN, 0);
  EXPECT_EQ(WheelDeltas(), (std::vector<int>{-120}));
  const std::vector<Seen> wheel = SeenOf(frame_, WM_MOUSEWHEEL);
  ASSERT_FALSE(wheel.empty());
  const int scale = X11ScaleFactor();
  EXPECT_EQ(LOWORD(wheel[0].lParam), 20 * scale);
  EXPECT_EQ(HIWORD(wheel[0].lParam), 30 * scale);
}

struct BoxCase {
  const char* name;
  UINT type;
  GtkMessageType shown;
  bool closeInsteadOfOk;
};

// What the dialog looked like when it was up.
struct DialogSeen {
  bool found = false;
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  bool modal = false;
  bool close = false;
};

// Finds the message dialog among the top-level windows, notes its look and answers it.
gboolean AnswerDialog(gpointer data) {
  DialogSeen* seen = static_cast<DialogSeen*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      continue;
    }
    GtkWindow* dialog = GTK_WINDOW(item->data);
    seen->found = true;
    seen->title = gtk_window_get_title(dialog);
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, "message-type", &seen->type, nullptr);
    seen->text = text != nullptr ? text : "";
    g_free(text);
    seen->modal = gtk_window_get_modal(dialog);
    if (seen->close) {
      gtk_window_close(dialog);
    } else {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
    break;
  }
  g_list_free(windows);
  return seen->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

class MessageBoxTest : public WindowsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, ModalDialogWithCaptionAndIconReturnsOk) {
  const BoxCase c = GetParam();
  DialogSeen seen;
  seen.close = c.closeInsteadOfOk;
  const guint source = g_timeout_add(20, AnswerDialog, &seen);
  EXPECT_EQ(MessageBoxA(nullptr, "Program requires Windows NT!", "Scrivlume", c.type), IDOK);
  if (!seen.found) g_source_remove(source);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Scrivlume");
  EXPECT_EQ(seen.text, "Program requires Windows NT!");
  EXPECT_EQ(seen.type, c.shown);
  EXPECT_TRUE(seen.modal);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxTest,
    ::testing::Values(BoxCase{"ErrorAnsweredOk", MB_ICONERROR, GTK_MESSAGE_ERROR, false},
                      BoxCase{"PlainClosed", MB_OK, GTK_MESSAGE_OTHER, true}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// How deep the tick callback below is nested right now, the deepest it got, and its calls.
struct TickDepth {
  int depth = 0;
  int deepest = 0;
  int calls = 0;
};
TickDepth& Depth() {
  static TickDepth depth;
  return depth;
}

// A tick that runs a message loop of its own, as a modal dialog inside a tick would.
void CALLBACK NestingTick(HWND, UINT, UINT_PTR, DWORD) {
  TickDepth& depth = Depth();
  ++depth.calls;
  depth.deepest = std::max(depth.deepest, ++depth.depth);
  if (depth.calls == 1) PumpFor(100);
  --depth.depth;
}

void CALLBACK CountingTick(HWND, UINT, UINT_PTR, DWORD) { ++Depth().calls; }

// The timer's callback is never re-entered, even from a message loop inside it, and keeps
// running afterwards.
TEST_F(WindowsTest, TimerCallbackIsNeverReentered) {
  Depth() = TickDepth{};
  HWND frame = MakeFrame(0, 0, 200, 100);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(SetTimer(frame, 0, 16, NestingTick), 0u);
  EXPECT_TRUE(PumpUntil([] { return Depth().calls >= 4; }));
  EXPECT_EQ(Depth().deepest, 1);
  EXPECT_TRUE(KillTimer(frame, 0));
}

// While the GLib loop runs without anyone taking messages (a dialog, UpdateWindow), a timer
// queues one WM_TIMER, not a backlog; KillTimer removes it.
TEST_F(WindowsTest, TimerMessagesDoNotPileUp) {
  Depth() = TickDepth{};
  HWND frame = MakeFrame(0, 0, 200, 100);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(SetTimer(frame, 7, 10, CountingTick), 0u);
  const gint64 end = g_get_monotonic_time() + 200000;
  while (g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  auto queuedTicks = [] {
    int count = 0;
    for (const MSG& msg : X11WindowsState().queue) count += msg.message == WM_TIMER ? 1 : 0;
    return count;
  };
  EXPECT_EQ(queuedTicks(), 1);
  EXPECT_TRUE(KillTimer(frame, 7));
  EXPECT_EQ(queuedTicks(), 0);
  EXPECT_FALSE(KillTimer(frame, 7));
}

// DestroyWindow: WM_DESTROY to the window, then to its child; both handles dead afterwards and
// messages posted to them never dispatched.
TEST_F(WindowsTest, DestroyReachesChildrenAndDropsTheirMessages) {
  HWND frame = MakeFrame(0, 0, 300, 200);
  ASSERT_NE(frame, nullptr);
  HWND child = CreateWindowExA(0, kRecorderClass, "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50,
                               frame, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(PostMessageA(child, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageA(frame, WM_USER + 2, 0, 0));
  SeenMessages().clear();
  ASSERT_TRUE(DestroyWindow(frame));
  std::vector<HWND> destroyed;
  for (const Seen& seen : SeenMessages()) {
    if (seen.message == WM_DESTROY) destroyed.push_back(seen.window);
  }
  EXPECT_EQ(destroyed, (std::vector<HWND>{frame, child}));
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(IsWindow(child));
  // Before pumping: the pump's own window may be given the freed handle's address.
  EXPECT_FALSE(DestroyWindow(frame));
  SeenMessages().clear();
  PumpFor(50);
  for (const Seen& seen : SeenMessages()) EXPECT_LT(seen.message, static_cast<UINT>(WM_USER));
}

}  // namespace
