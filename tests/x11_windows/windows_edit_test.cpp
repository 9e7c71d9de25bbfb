// The "edit" control's GTK side: what the text view shows beside the exact window-text round trip,
// the CR LF clipboard, typing, and a view that never grows scroll bars or outgrows its place.
// (Truncation to the buffer and class names in any case: the contract suite.)
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_windows.h"
#include "tests/x11_windows/windows_test_support.h"

namespace {

constexpr int kEditWidth = 400;
constexpr int kEditHeight = 120;

// A shown frame with one edit child in the style the program uses.
class EditTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    frame_ = MakeFrame(0, 0, 600, 400);
    ASSERT_NE(frame_, nullptr);
    edit_ = MakeEdit("edit", "EditWindow");
    ASSERT_NE(edit_, nullptr);
    ShowWindow(frame_, SW_SHOWNORMAL);
    UpdateWindow(frame_);
  }

  HWND MakeEdit(const char* className, const char* text) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, className, text,
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE, 0, 200,
                           kEditWidth, kEditHeight, frame_, nullptr, nullptr, nullptr);
  }

  // What the text view holds (GTK's own LF line breaks).
  std::string Shown() const {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(edit_->content));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string out = text;
    g_free(text);
    return out;
  }

  // The whole window text through GetWindowTextLengthA and GetWindowTextA.
  std::string WindowText() const {
    const int length = GetWindowTextLengthA(edit_);
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(edit_, out.data(), length + 1);
    EXPECT_EQ(copied, length);
    out.resize(static_cast<std::size_t>(copied));
    return out;
  }

  HWND frame_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(EditTest, InitialWindowTextIsTheContent) {
  EXPECT_EQ(Shown(), "EditWindow");
  EXPECT_EQ(WindowText(), "EditWindow");
}

struct TextCase {
  const char* name;
  const char* set;    // what the program passes to SetWindowTextA
  const char* shown;  // what the text view shows
};

class EditTextTest : public EditTest, public ::testing::WithParamInterface<TextCase> {};

// CR LF becomes a line break on screen, and the program gets back exactly what it set.
TEST_P(EditTextTest, ShowsCrLfAsLineBreaksAndReturnsTheTextUnchanged) {
  const TextCase c = GetParam();
  ASSERT_TRUE(SetWindowTextA(edit_, c.set));
  EXPECT_EQ(Shown(), c.shown);
  EXPECT_EQ(WindowText(), c.set);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditTextTest,
    ::testing::Values(TextCase{"Lines", "first line\r\nsecond line", "first line\nsecond line"},
                      TextCase{"Empty", "", ""},
                      TextCase{"BlankLines", "a\r\n\r\nb\r\n", "a\n\nb\n"},
                      TextCase{"Utf8", "caf\xC3\xA9 na\xC3\xAFve", "caf\xC3\xA9 na\xC3\xAFve"},
                      // A stray byte is shown as U+FFFD instead of failing the whole text.
                      TextCase{"InvalidUtf8", "bad \xFF byte\r\nok", "bad \xEF\xBF\xBD byte\nok"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Select all and copy, as Ctrl+A and Ctrl+C do, puts the text with CR LF on the CLIPBOARD
// selection as UTF8_STRING (what other programs ask for), as a Windows edit control would.
TEST_F(EditTest, SelectAllAndCopyPutsCrLfTextOnTheClipboard) {
  ASSERT_TRUE(SetWindowTextA(edit_, "one\r\ntwo\r\nthree"));
  g_signal_emit_by_name(edit_->content, "select-all", TRUE);
  g_signal_emit_by_name(edit_->content, "copy-clipboard");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // NOTE: gtk_clipboard_wait_for_text would turn CR LF into LF on the way in; the raw contents
  // are what a reader in another process receives.
  GtkSelectionData* data =
      gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("UTF8_STRING"));
  ASSERT_NE(data, nullptr);
  const std::string text(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)),
                         static_cast<std::size_t>(gtk_selection_data_get_length(data)));
  gtk_selection_data_free(data);
  EXPECT_EQ(text, "one\r\ntwo\r\nthree");
  gchar* plain = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain, "one\ntwo\nthree");  // GTK readers get their own line breaks
  g_free(plain);
}

// Typing changes what GetWindowTextA returns, with CR LF line breaks.
TEST_F(EditTest, TypedTextIsTheNewWindowText) {
  ASSERT_TRUE(SetWindowTextA(edit_, "abc"));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(edit_->content));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  // What the view does on typed keys: insert at the cursor, interactively.
  gtk_text_buffer_insert_interactive(buffer, &end, "\nxyz", -1, TRUE);
  EXPECT_EQ(WindowText(), "abc\r\nxyz");
  ASSERT_TRUE(SetWindowTextA(edit_, "fresh\n"));
  EXPECT_EQ(WindowText(), "fresh\n");
}

// No scroll bars, and a long text neither enlarges the control nor shows bars.
TEST_F(EditTest, LongTextKeepsTheControlSizeWithoutScrollBars) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(SetWindowTextA(edit_, text.c_str()));
  PumpFor(100);
  GtkScrolledWindow* frame = GTK_SCROLLED_WINDOW(edit_->widget);
  GtkPolicyType horizontal = GTK_POLICY_AUTOMATIC;
  GtkPolicyType vertical = GTK_POLICY_AUTOMATIC;
  gtk_scrolled_window_get_policy(frame, &horizontal, &vertical);
  EXPECT_EQ(horizontal, GTK_POLICY_EXTERNAL);
  EXPECT_EQ(vertical, GTK_POLICY_EXTERNAL);
  EXPECT_FALSE(gtk_widget_get_visible(gtk_scrolled_window_get_vscrollbar(frame)) &&
               gtk_widget_get_child_visible(gtk_scrolled_window_get_vscrollbar(frame)));
  GtkAllocation allocation;
  gtk_widget_get_allocation(edit_->widget, &allocation);
  const int scale = gtk_widget_get_scale_factor(edit_->widget);
  EXPECT_EQ(allocation.width * scale, kEditWidth);
  EXPECT_EQ(allocation.height * scale, kEditHeight);
  RECT client{};
  ASSERT_TRUE(GetClientRect(edit_, &client));
  EXPECT_EQ(client.right, kEditWidth);
  EXPECT_EQ(client.bottom, kEditHeight);
}

}  // namespace
