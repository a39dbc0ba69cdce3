// tarnwick and tarnwick-inspect on a Wayland session (tools/desktop-session --wayland, and
// --xwayland with Xwayland): thunar, a Wayland client there, is listed and its window's tree
// walked, as on X, and tarnwick's panel icon shows its settings window, GTK's on Wayland. What
// needs X fails there rather than answer wrong: the element at a point is none of a window
// behind another's.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/linux/support/FakeStatusNotifierWatcher.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

class LinuxWaylandSessionTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::getenv("WAYLAND_DISPLAY")) << "not a Wayland session";
    LinuxDesktopTest::SetUp();
  }

  // Runs the inspector to its end; its standard output.
  std::string inspect(const std::vector<std::string>& words) {
    std::vector<std::string> arguments{TARNWICK_INSPECT};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ChildProcess inspector(arguments);
    EXPECT_EQ(inspector.waitForExit(kDeadlineSeconds), 0) << inspector.output(true);
    return inspector.output();
  }

  // thunar on `folder` once it shows its window, its output in a log in `logFolder`.
  std::unique_ptr<RunningFileManager> startThunar(const std::string& folder, const std::string& logFolder) {
    auto thunar = std::make_unique<RunningFileManager>(
        fileManagerNamed("thunar"), CopyRequest{"", "", folder}, logFolder + "/thunar.log",
        [this](const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); });
    EXPECT_TRUE(thunar->ready()) << thunar->log();
    return thunar;
  }
};

TEST_F(LinuxWaylandSessionTest, TheInspectorListsThunarAndWalksItsWindow) {
  TempFolder folder;
  const std::string shown = folder.path() + "/shown";
  std::filesystem::create_directories(shown);
  std::unique_ptr<RunningFileManager> thunar = startThunar(shown, folder.path());

  EXPECT_NE(inspect({"apps"}).find(std::to_string(thunar->pid()) + "  thunar"), std::string::npos);
  std::string tree = inspect({"tree", "thunar"});
  for (const char* line : {"AXApplication \"thunar\"", "  AXWindow \"shown - Thunar\"", "AXMenuBar"})
    EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

// GTK places every window at 0, 0 on Wayland: the fixture's window, mapped last and so in front,
// covers thunar's there.
TEST_F(LinuxWaylandSessionTest, TheElementAtAPointIsAnErrorOrTheFrontWindowsNeverOneBehindIt) {
  TempFolder folder;
  std::unique_ptr<RunningFileManager> thunar = startThunar(folder.path(), folder.path());
  auto fixture = startFixture({"copy a \"Copy\""});
  waitForWindow(fixture->pid(), "Copy");

  platform::Ref<platform::Element> systemWide = platform::AXUIElementCreateSystemWide();
  platform::Ref<platform::Element> found;
  platform::AXError error =
      platform::AXUIElementCopyElementAtPosition(systemWide.get(), 20, 20, found.InitializeInto());
  if (error == platform::kAXErrorSuccess) {
    pid_t pid = -1;
    ASSERT_EQ(platform::AXUIElementGetPid(found.get(), &pid), platform::kAXErrorSuccess);
    EXPECT_EQ(pid, fixture->pid()) << "thunar's " << textOf(found.get(), "AXRole") << " behind the fixture's window";
  }
}

// The panel icon is a StatusNotifierItem on the session bus: its click shows the window.
TEST_F(LinuxWaylandSessionTest, TarnwickStartsAndItsPanelIconShowsItsSettingsWindow) {
  TempFolder config;
  std::filesystem::create_directories(config.path() + "/tarnwick");
  std::ofstream(config.path() + "/tarnwick/settings.json")
      << R"({"ShowSettingsOnLaunch": false, "HideDockIcon": false})";
  std::string problem;
  std::unique_ptr<FakeStatusNotifierWatcher> panel = FakeStatusNotifierWatcher::start(&problem);
  ASSERT_TRUE(panel) << problem;
  ChildProcess tarnwick({TARNWICK_BINARY}, {"XDG_CONFIG_HOME=" + config.path()});
  ASSERT_TRUE(runUntil([&] { return !panel->items().empty(); })) << tarnwick.output(true);

  panel->activate(panel->items().front());
  EXPECT_TRUE(waitForWindow(tarnwick.pid(), "Tarnwick")) << tarnwick.output(true);
  EXPECT_EQ(tarnwick.waitForExit(0), -1) << tarnwick.output(true);
}

}  // namespace
