// tarnwick itself on the headless desktop: it finds the file manager (the fixture, mapped to
// the file manager's identifier for the test), says it is watching, and answers a missing
// display, session bus or accessibility bus, and access that is off, as the launch sequence says.

#include <algorithm>
#include <cstdlib>

#include "tests/linux/support/LinuxDesktopTest.h"

using tarnwick::testing::ChildProcess;
using tarnwick::testing::kDeadlineSeconds;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::setAccessibility;

namespace {

constexpr const char* kAccessOffMessage =
    "\"Enable access for assistive devices\" is OFF. Tarnwick cannot see copies until it is on. (red)";

std::vector<std::string> tarnwickEnvironment(std::vector<std::string> more = {}) {
  more.push_back("TARNWICK_APPLICATION_IDENTIFIERS=gtk_fixture=com.apple.finder");
  return more;
}

class LinuxApplicationTest : public LinuxDesktopTest {};

TEST_F(LinuxApplicationTest, WatchesTheRunningFileManager) {
  auto fixture = startFixture({"copy a \"Copy\""});
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  EXPECT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                   kDeadlineSeconds, true))
      << tarnwick.output(true);
  EXPECT_EQ(tarnwick.output(true).find("is OFF"), std::string::npos);
}

TEST_F(LinuxApplicationTest, WatchesAFileManagerLaunchedLater) {
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  auto fixture = startFixture();
  EXPECT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                   kDeadlineSeconds, true))
      << tarnwick.output(true);
}

TEST_F(LinuxApplicationTest, AccessOffShowsTheSettingsWindowWithTheMessageInRed) {
  setAccessibility(false);
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment());
  bool shown = tarnwick.waitForLine(kAccessOffMessage, kDeadlineSeconds, true);
  setAccessibility(true);
  EXPECT_TRUE(shown) << tarnwick.output(true);
}

TEST_F(LinuxApplicationTest, NoAccessibilityBusIsAccessOff) {
  ChildProcess tarnwick({TARNWICK_BINARY}, tarnwickEnvironment({"AT_SPI_BUS_ADDRESS=unix:path=/nonexistent/bus"}));
  EXPECT_TRUE(tarnwick.waitForLine(kAccessOffMessage, kDeadlineSeconds, true)) << tarnwick.output(true);
  EXPECT_NE(tarnwick.output(true).find("accessibility bus cannot be reached"), std::string::npos);
}

TEST_F(LinuxApplicationTest, NoDisplayOrNoSessionBusIsOneLineAndStatusOne) {
  struct Case {
    const char* environment;
    const char* says;
  } cases[] = {
      {"DISPLAY=", "tarnwick: no display (DISPLAY is not set)\n"},
      {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "tarnwick: no session bus: "},
  };
  for (const Case& c : cases) {
    ChildProcess tarnwick({TARNWICK_BINARY}, {c.environment});
    EXPECT_EQ(tarnwick.waitForExit(kDeadlineSeconds), 1) << c.environment;
    EXPECT_EQ(tarnwick.output(true).rfind(c.says, 0), 0u) << tarnwick.output(true);
    EXPECT_EQ(std::count(tarnwick.output(true).begin(), tarnwick.output(true).end(), '\n'), 1) << tarnwick.output(true);
  }
}

}  // namespace
