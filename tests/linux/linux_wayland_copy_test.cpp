// Real copies under Wayland with no X server (tools/desktop-session --wayland): thunar (GTK 3)
// and nautilus (GTK 4) run as Wayland clients, and tarnwick, started without X, posts the copy's
// progress (where the file manager shows it unopened) and "File Copy Complete" to the fake
// notification server.

#include <cstdlib>

#include "tests/linux/support/FileManagerCopyTest.h"

using namespace tarnwick::testing;

namespace {

TEST_P(LinuxFileManagerCopyTest, UnderWaylandACopyPostsItsProgressThenCompletes) {
  ASSERT_FALSE(display->connected()) << "an X display is there: " << std::getenv("DISPLAY");
  ASSERT_NO_FATAL_FAILURE(startCopy());
  EXPECT_FALSE(expectCopiedAndComplete().id.empty());
}

INSTANTIATE_TEST_SUITE_P(WaylandFileManagers, LinuxFileManagerCopyTest,
                         ::testing::Values(fileManagerNamed("thunar"), fileManagerNamed("nautilus")),
                         [](const ::testing::TestParamInfo<FileManager>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
