// Geometry across two monitors side by side (tools/desktop-session --two-monitors): the
// screens in bottom-left coordinates, an element's frame flipped on the second monitor, and
// the element at a point there, through the toolkit and through tarnwick-inspect's `at`.

#include <memory>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "accessibility/UIElementUtilities.h"
#include "platform/AXNames.h"
#include "platform/Screens.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// An x at or beyond this lies on the second monitor, since the first one covers 0 to 1279.
constexpr int kSecondMonitorLeft = 1280;
// On the second monitor; GTK's window, with its shadow, is a few pixels larger.
constexpr int kWindowX = 1500, kWindowY = 200;

// Each test starts with the fixture's copy window already on the second monitor and holds
// references to that window and its "Stop" button.
class LinuxTwoMonitorsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the setup would go on with a desktop that failed to start.
    if (HasFatalFailure()) return;
    ASSERT_EQ(screenFrames().size(), 2u) << "run inside tools/desktop-session --two-monitors";
    fixture = startFixture();
    command(*fixture, "copy a \"Copy\"");
    command(*fixture, "move a " + std::to_string(kWindowX) + " " + std::to_string(kWindowY));
    window = waitForWindow(fixture->pid(), "Copy");
    ASSERT_TRUE(window);
    stop = findDescendant(window.get(), kAXButtonRole, "Stop");
    ASSERT_TRUE(stop);
    // The command does not wait for the window to arrive, so the reported position is polled; a
    // failed read counts as not there yet, and position is then not looked at.
    ASSERT_TRUE(runUntil([&] {
      CGPoint position;
      return AXValueGetValue(attribute(window.get(), kAXPositionAttribute).get(), &position) &&
             position.x >= kSecondMonitorLeft;
    }));
  }
  // The element references go first, while the process they point into still runs, and the desktop
  // goes last.
  void TearDown() override {
    stop.reset();
    window.reset();
    fixture.reset();
    LinuxDesktopTest::TearDown();
  }

  std::unique_ptr<ChildProcess> fixture;
  Ref<Element> window, stop;
};

// Top-left coordinates, as the service gives them.
CGRect extentsOf(Element* element) {
  CGRect rect;
  AXValueGetValue(attribute(element, kAXPositionAttribute).get(), &rect.origin);
  AXValueGetValue(attribute(element, kAXSizeAttribute).get(), &rect.size);
  return rect;
}

// Fractions are cut off, so a rectangle reads like "1280,0 1280x1024" and compares as text.
std::string textOf(const CGRect& rect) {
  return std::to_string(int(rect.origin.x)) + "," + std::to_string(int(rect.origin.y)) + " " +
         std::to_string(int(rect.size.width)) + "x" + std::to_string(int(rect.size.height));
}

TEST_F(LinuxTwoMonitorsTest, ScreensSideBySideInBottomLeftCoordinates) {
  std::vector<CGRect> frames = screenFrames();
  EXPECT_EQ(textOf(frames[0]), "0,0 1280x1024");
  EXPECT_EQ(textOf(frames[1]), "1280,0 1280x1024");
}

TEST_F(LinuxTwoMonitorsTest, AFrameOnTheSecondMonitorIsFlippedByTheFirstScreensTop) {
  CGRect extents = extentsOf(stop.get());
  CGRect frame = UIElementUtilities::frameOfUIElement(stop.get());
  EXPECT_GE(frame.origin.x, kSecondMonitorLeft);
  EXPECT_EQ(frame.origin.x, extents.origin.x);
  // 1024 is the first screen's height: a button 30 high whose top is at 300 gets 1024 - 300 - 30 =
  // 694, its bottom edge measured upwards.
  EXPECT_EQ(frame.origin.y, 1024 - extents.origin.y - extents.size.height);
  EXPECT_EQ(frame.size.width, extents.size.width);
  EXPECT_EQ(frame.size.height, extents.size.height);
}

TEST_F(LinuxTwoMonitorsTest, TheElementAtAPointOfTheSecondMonitor) {
  CGRect extents = extentsOf(stop.get());
  // The centre leaves room on every side, so cutting the coordinates to whole pixels for the
  // inspector below still hits the button.
  float x = float(extents.origin.x + extents.size.width / 2), y = float(extents.origin.y + extents.size.height / 2);
  set_systemWideElement();
  // Compares pointers: the lookup has to return the very object the tree search found, not just an
  // equal one.
  EXPECT_EQ(copyUIElementAtXY(x, y).get(), stop.get());
  ChildProcess at({TARNWICK_INSPECT, "at", std::to_string(int(x)), std::to_string(int(y))});
  EXPECT_EQ(at.waitForExit(kDeadlineSeconds), 0) << at.output(true);
  EXPECT_NE(at.output().find("AXButton: \u201CStop\u201D>"), std::string::npos) << at.output();
}

}  // namespace
