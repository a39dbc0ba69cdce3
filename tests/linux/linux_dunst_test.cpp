// A real notification server from the distribution (dunst) on the headless desktop: a
// notification posted through the bridge is shown, and dunst's own command for the default
// action brings its click context back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

std::string outputOf(const char* command) {
  std::string output;
  if (FILE* pipe = popen(command, "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

class LinuxDunstTest : public LinuxDesktopTest {};

TEST_F(LinuxDunstTest, ItsDefaultActionHandsBackTheClickContext) {
  ChildProcess dunst({TARNWICK_DUNST});
  ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession)) << dunst.output(true);
  RecordingDelegate delegate({"File Copy Complete"}, {"File Copy Complete"});
  GrowlApplicationBridge::setGrowlDelegate(&delegate);
  GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
      str("File Copy Complete"), str("Copied 3 items to “Backup”"), str("File Copy Complete"), pngImage(32, 32).get(),
      0, false, str("from dunst"));
  EXPECT_TRUE(runUntil([] { return outputOf("dunstctl count displayed") == "1\n"; })) << dunst.output(true);
  EXPECT_EQ(std::system("dunstctl action 0"), 0);
  EXPECT_TRUE(runUntil([&] { return !delegate.clicks.empty(); }));
  GrowlApplicationBridge::setGrowlDelegate(nullptr);
  EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"from dunst"}));
}

}  // namespace
