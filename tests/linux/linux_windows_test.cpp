// Bringing a process to the front through the window manager (EWMH activation of its
// windows, found by _NET_WM_PID), with openbox on the headless desktop; and what happens
// where no window manager runs.

#include <algorithm>
#include <string>

#include "platform/ProcessManager.h"
#include "platform/linux/LinuxProcessManager.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using namespace tarnwick::testing;
using lnx::X11Display;
using lnx::XWindowId;

namespace {

// A non-zero status from the lookup is returned at once, so the result alone does not tell which
// of the two calls failed; noErr is 0 and falls through.
OSStatus bringToFront(pid_t pid, std::uint32_t options) {
  ProcessSerialNumber psn;
  if (OSStatus status = GetProcessForPID(pid, &psn)) return status;
  return SetFrontProcessWithOptions(&psn, options);
}

class LinuxWindowsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    std::string problem;
    display = X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
  }

  void startWindowManager() {
    // The qualifier is needed: this method hides the base class's method of the same name, which
    // takes the display.
    windowManager = LinuxDesktopTest::startWindowManager(*display);
    ASSERT_TRUE(windowManager);
  }

  // The window manager's client windows, bottom to top.
  std::vector<unsigned long> stacking() {
    return display->numbers(display->root(), "_NET_CLIENT_LIST_STACKING", "WINDOW");
  }
  pid_t ownerOf(XWindowId window) {
    std::vector<unsigned long> pid = display->numbers(window, "_NET_WM_PID", "CARDINAL");
    // Exactly one value counts. A window without the property gives -1, which matches no running
    // process, so windowsOf leaves it out.
    return pid.size() == 1 ? static_cast<pid_t>(pid.front()) : -1;
  }
  // Keeps the order of stacking(), so front() is the process's lowest window and back() its
  // topmost.
  std::vector<XWindowId> windowsOf(pid_t pid) {
    std::vector<XWindowId> windows;
    for (XWindowId window : stacking())
      if (ownerOf(window) == pid) windows.push_back(window);
    return windows;
  }
  XWindowId activeWindow() {
    std::vector<unsigned long> active = display->numbers(display->root(), "_NET_ACTIVE_WINDOW", "WINDOW");
    return active.size() == 1 ? active.front() : 0;
  }
  // Where the window is in the stacking order, 0 at the bottom.
  std::size_t levelOf(XWindowId window) {
    std::vector<unsigned long> order = stacking();
    // A window that is not listed gets the list's size, a level above all listed ones: 3 when
    // three are listed.
    return std::find(order.begin(), order.end(), window) - order.begin();
  }

  std::unique_ptr<X11Display> display;
  std::unique_ptr<ChildProcess> windowManager;
};

TEST_F(LinuxWindowsTest, WithoutAWindowManagerNothingComesToTheFront) {
  auto fixture = startFixture({"copy a \"Copy\""});
  EXPECT_EQ(bringToFront(fixture->pid(), 0), lnx::kUnavailableErr);
  EXPECT_EQ(bringToFront(fixture->pid(), kSetFrontProcessFrontWindowOnly), lnx::kUnavailableErr);
  fixture->send("exit");
  ASSERT_EQ(fixture->waitForExit(kDeadlineSeconds), 0);
  EXPECT_EQ(bringToFront(fixture->pid(), 0), procNotFound);
}

TEST_F(LinuxWindowsTest, TheProcessWindowsComeToTheFrontAndTheFrontOneIsActive) {
  startWindowManager();
  // From the bottom the windows start as back, front, other. Options 0 should give other, back,
  // front, and front-window-only should give back, other, front: the back window is above the
  // other one only in the first case.
  struct Case {
    std::uint32_t options;
    bool backWindowAboveOthers;
  } cases[] = {{0, true}, {kSetFrontProcessFrontWindowOnly, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto copier = startFixture({"copy back \"Back\"", "copy front \"Front\""});
    ASSERT_TRUE(runUntil([&] { return windowsOf(copier->pid()).size() == 2; }));
    auto other = startFixture({"copy other \"Other\""});
    // The other window has to be active first; otherwise the copier's front window could still be
    // active and the check below would pass without any change.
    ASSERT_TRUE(runUntil([&] {
      std::vector<XWindowId> windows = windowsOf(other->pid());
      return windows.size() == 1 && activeWindow() == windows.front();
    }));
    const XWindowId otherWindow = windowsOf(other->pid()).front();
    const std::vector<XWindowId> copierWindows = windowsOf(copier->pid());  // back, front

    EXPECT_EQ(bringToFront(copier->pid(), c.options), noErr);
    EXPECT_TRUE(runUntil([&] { return activeWindow() == copierWindows.back(); })) << activeWindow();
    EXPECT_GT(levelOf(copierWindows.back()), levelOf(otherWindow));
    EXPECT_EQ(levelOf(copierWindows.front()) > levelOf(otherWindow), c.backWindowAboveOthers);
  }
}

TEST_F(LinuxWindowsTest, AProcessWithoutWindowsIsNotFound) {
  startWindowManager();
  auto fixture = startFixture();
  // The process runs and a window manager is there, so this is not kUnavailableErr: no listed
  // window carries its pid.
  EXPECT_EQ(bringToFront(fixture->pid(), 0), procNotFound);
}

}  // namespace
