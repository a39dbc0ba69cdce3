// A profile the user writes is followed without a rebuild: a file in tarnwick's profiles
// folder of the user's configuration ($XDG_CONFIG_HOME/tarnwick/profiles) for the GTK
// fixture's copy window makes tarnwick post its progress and its end; a broken one beside it
// is told in the log with its line, and the good one still loads. tarnwick-inspect checks
// such a file against the window it is written for.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

constexpr const char* kFixtureProfile = R"({
  "applications": ["gtk_fixture"],
  "titles": ["File Operation Progress"],
  "layout": "progress-bars-and-text-after",
  "readsHeading": true,
  "ending": "window-goes"
}
)";

constexpr const char* kBrokenProfile = "{\n  \"applications\": [\"other\"],\n  \"layout\": \"sideways\"\n}\n";

class LinuxProfileFilesTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    server = startNotificationServer();
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  }
  void TearDown() override {
    tarnwick.reset();
    server.reset();
    LinuxDesktopTest::TearDown();
  }

  // tarnwick-inspect's check of a profile file against the fixture: its output, and its exit status in `status`.
  std::string inspected(const std::string& file, int& status, std::string* error = nullptr) {
    ChildProcess inspector({TARNWICK_INSPECT, "profile", file});
    status = inspector.waitForExit(kDeadlineSeconds);
    if (error) *error = inspector.output(true);
    return inspector.output();
  }

  TempFolder config;
  std::unique_ptr<ChildProcess> server, tarnwick;
};

TEST_F(LinuxProfileFilesTest, AUsersProfileIsFollowedAndABrokenOneIsLoggedWithItsLine) {
  const std::string profiles = config.path() + "/tarnwick/profiles";
  std::filesystem::create_directories(profiles);
  std::ofstream(profiles + "/fixture.json") << kFixtureProfile;
  std::ofstream(profiles + "/broken.json") << kBrokenProfile;
  auto fixture = startFixture({"operations w"});
  // Nothing stands the fixture in for a file manager but its profile.
  tarnwick = startTarnwickFollowingTheFixture(config.path(), 1, {"TARNWICK_APPLICATION_IDENTIFIERS="});
  EXPECT_TRUE(tarnwick->waitForLine("File manager profile refused: " + profiles +
                                        "/broken.json:3: \"layout\" is none of \"scroll-area-status-line\", "
                                        "\"progress-bars-and-text-after\", \"operations-popover\"",
                                    kDeadlineSeconds, true))
      << tarnwick->output(true);
  ASSERT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                    kDeadlineSeconds, true))
      << tarnwick->output(true);
  command(*fixture, "job w a \"Copying files to \\\"Backup\\\"...\" file00.bin");
  for (int percent = 10; percent <= 60 && server->output().find("'File Copy Progress'") == std::string::npos;
       percent += 10) {
    command(*fixture, "job-progress w a " + std::to_string(percent / 100.0) + " \"" + std::to_string(percent) +
                          ".0 MiB of 100.0 MiB\"");
    server->collect(1.2);
  }
  EXPECT_NE(server->output().find("'File Copy Progress', 'Copying files to \"Backup\"...\\n"), std::string::npos)
      << server->output() << tarnwick->output(true);
  command(*fixture, "job-end w a");
  EXPECT_TRUE(server->waitForLine("'File Copy Complete', 'Copying files to \"Backup\"...', ", kDeadlineSeconds))
      << server->output() << tarnwick->output(true);
}

TEST_F(LinuxProfileFilesTest, TheInspectorChecksAProfileAgainstTheOpenCopyWindow) {
  const std::string good = config.path() + "/fixture.json", broken = config.path() + "/broken.json";
  std::ofstream(good) << kFixtureProfile;
  std::ofstream(broken) << kBrokenProfile;
  auto fixture = startFixture({"operations w"});
  command(*fixture, "job w a \"Copying files to \\\"Backup\\\"...\" file00.bin");
  command(*fixture, "job-progress w a 0.4 \"40.0 MiB of 100.0 MiB\"");
  int status = -1;
  std::string output = inspected(good, status);
  EXPECT_EQ(status, 0) << output;
  for (const char* line : {"window \"File Operation Progress\": a copy window\n", "jobs found: 1\n",
                           "job 1: progress 40%, status \"40.0 MiB of 100.0 MiB\", heading \"Copying files to "
                           "\"Backup\"...\"\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  std::string error;
  inspected(broken, status, &error);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(error, "tarnwick-inspect: " + broken +
                       ":3: \"layout\" is none of \"scroll-area-status-line\", \"progress-bars-and-text-after\", "
                       "\"operations-popover\"\n");
}

}  // namespace
