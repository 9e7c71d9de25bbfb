// main(): without a display one clear line on the standard error stream and status 1; with one,
// WinMain runs with an instance, SW_SHOWNORMAL and an empty command line (the program takes no
// argument but its options). A session that
// names a Wayland display GDK cannot reach falls back to the X display, as before.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct MainCase {
  const char* name;
  bool display;
  const char* wayland;  // WAYLAND_DISPLAY, or nullptr for unset
  int status;
  const char* out;
  const char* err;
};

class MainTest : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainTest, RunsWinMainOnlyWithADisplay) {
  const MainCase c = GetParam();
  gchar** environment = g_get_environ();
  if (!c.display) environment = g_environ_setenv(environment, "DISPLAY", "", TRUE);
  ASSERT_NE(g_environ_getenv(environment, "DISPLAY"), nullptr);
  environment = c.wayland != nullptr
                    ? g_environ_setenv(environment, "WAYLAND_DISPLAY", c.wayland, TRUE)
                    : g_environ_unsetenv(environment, "WAYLAND_DISPLAY");
  gchar* argv[] = {const_cast<gchar*>(WINDOWS_MAIN_PROBE), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint wait = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv, environment, G_SPAWN_DEFAULT, nullptr, nullptr,
                                    &out, &err, &wait, &error);
  g_strfreev(environment);
  ASSERT_TRUE(ran) << (error != nullptr ? error->message : "");
  EXPECT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), c.status);
  EXPECT_EQ(std::string(out), c.out);
  EXPECT_NE(std::string(err).find(c.err), std::string::npos) << err;
  g_free(out);
  g_free(err);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, MainTest,
    ::testing::Values(
        MainCase{"NoDisplay", false, nullptr, 1, "", "scrivlume: cannot open the X display"},
        MainCase{"Display", true, nullptr, 7, "instance=1 previous=0 show=1 command=[]\n", ""},
        MainCase{"AbsentWaylandDisplayFallsBackToX", true, "scrivlume-no-such-wayland", 7,
                 "instance=1 previous=0 show=1 command=[]\n", ""},
        MainCase{"NeitherDisplay", false, "scrivlume-no-such-wayland", 1, "",
                 "scrivlume: cannot open the Wayland display nor an X display"}),
    [](const ::testing::TestParamInfo<MainCase>& info) { return std::string(info.param.name); });

}  // namespace
