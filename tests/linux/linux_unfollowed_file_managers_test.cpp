// A running application that its desktop entry calls a file manager (Categories holding
// "FileManager") and no profile follows, named by a real tarnwick in its log at its start,
// with how to add a profile, and said once.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/FileUserDefaults.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr const char* kFollowed =
    "File managers followed: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt. None is running.";
constexpr const char* kUnfollowed =
    "Running without a profile, not followed: gtk_fixture. To follow one, add a profile in "
    "~/.config/tarnwick/profiles/, see docs/profiles.md.";

class LinuxUnfollowedFileManagersTest : public LinuxDesktopTest {};

TEST_F(LinuxUnfollowedFileManagersTest, AFileManagerWithoutAProfileIsNamedWhileItRuns) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(dataHome) << "run inside tools/desktop-session";
  std::filesystem::create_directories(std::string(dataHome) + "/applications");
  std::ofstream(std::string(dataHome) + "/applications/fixture-files.desktop")
      << "[Desktop Entry]\nType=Application\nName=Fixture Files\nExec=" << TARNWICK_GTK_FIXTURE
      << " %U\nCategories=System;FileManager;\n";
  auto fixture = startFixture();

  TempFolder config;
  common::FileUserDefaults defaults(config.path() + "/tarnwick");
  defaults.setObject_forKey(Number::boolean(false), *str("ShowSettingsOnLaunch"));
  ChildProcess tarnwick({TARNWICK_BINARY}, {"XDG_CONFIG_HOME=" + config.path()});
  ASSERT_TRUE(tarnwick.waitForLine(std::string(kFollowed), kDeadlineSeconds, true)) << tarnwick.output(true);
  ASSERT_TRUE(tarnwick.waitForLine(kUnfollowed, kDeadlineSeconds, true)) << tarnwick.output(true);

  // Another launch shows the line again, unchanged: the log does not say it again.
  auto another = startFixture();
  tarnwick.collect(2.0);
  const std::string& log = tarnwick.output(true);
  EXPECT_EQ(log.find(kUnfollowed), log.rfind(kUnfollowed)) << log;
}

}  // namespace
