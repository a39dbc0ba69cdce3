// tarnwick-inspect's watch on thunar under openbox on the headless desktop: a menu opened
// shows as the menu's selection, with the states that hold, and its submenus shown.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/AXNames.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr double kStartSeconds = 60;

bool has(const ChildProcess& process, const std::string& text) {
  return process.output().find(text) != std::string::npos;
}

class LinuxWatchToolTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    if (!std::filesystem::exists("/usr/bin/thunar")) GTEST_SKIP() << "thunar is missing (run tools/setup)";
    std::string problem;
    display = lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    windowManager = startWindowManager(*display);
    ASSERT_TRUE(windowManager);
    thunar = std::make_unique<RunningFileManager>(
        fileManagerNamed("thunar"), CopyRequest{"", "", folder.path()}, folder.path() + "/thunar.log",
        [this](const std::function<bool()>& done, double seconds) { return runUntil(done, seconds); });
    ASSERT_TRUE(thunar->ready()) << thunar->log();
    watch = std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_INSPECT, "watch", "thunar"});
  }
  void TearDown() override {
    watch.reset();
    if (thunar) thunar->quit();
    thunar.reset();
    windowManager.reset();
    display.reset();
    LinuxDesktopTest::TearDown();
  }

  Ref<Element> element(const char* role, const std::string& title) {
    Ref<Element> found;
    runUntil(
        [&] {
          found = findElement(thunar->application().get(), [&](Element* candidate) {
            return textOf(candidate, kAXRoleAttribute) == role && textOf(candidate, kAXTitleAttribute) == title;
          });
          return found != nullptr;
        },
        kStartSeconds);
    return found;
  }
  // Repeats `act` until watch prints `text`: it may not listen yet when it is first done.
  bool seen(const std::string& text, const std::function<void()>& act) {
    return runUntil(
        [&] {
          act();
          watch->collect(0.2);
          return has(*watch, text);
        },
        kStartSeconds);
  }

  TempFolder folder;
  std::unique_ptr<lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager;
  std::unique_ptr<RunningFileManager> thunar;
  std::unique_ptr<ChildProcess> watch;
};

TEST_F(LinuxWatchToolTest, AMenuOpeningShowsItsSelectionAndItsSubmenusShown) {
  Ref<Element> file = element("AXMenu", "File");
  ASSERT_TRUE(file) << thunar->log();
  // GTK's menu in the menu bar is selected as its popup opens, and the submenus in it show.
  EXPECT_TRUE(seen("AXSelectedChildrenChanged  AXMenu \"File\"  [AXEnabled AXFocused AXSelected]", [&] {
    press(file.get());
  })) << watch->output();
  EXPECT_TRUE(has(*watch, "AXMenuOpened  AXMenu \"Create Document\"")) << watch->output();
}

}  // namespace
