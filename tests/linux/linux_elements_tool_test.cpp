// tarnwick-inspect on the headless desktop: it lists the fixture, dumps its copy window's
// tree in the toolkit's description forms, describes one element by its path, answers
// scripts in JSON and says what its requests cost.

#include <string>

#include "tests/linux/support/LinuxDesktopTest.h"

using tarnwick::testing::ChildProcess;
using tarnwick::testing::kDeadlineSeconds;
using tarnwick::testing::LinuxDesktopTest;

namespace {

class LinuxInspectTest : public LinuxDesktopTest {
 protected:
  // Runs the inspector to its end; its standard output, and standard error in `error`.
  std::string inspect(const std::vector<std::string>& words, int expectedStatus = 0, std::string* error = nullptr) {
    std::vector<std::string> arguments{TARNWICK_INSPECT};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ChildProcess inspector(arguments);
    EXPECT_EQ(inspector.waitForExit(kDeadlineSeconds), expectedStatus) << inspector.output(true);
    if (error) *error = inspector.output(true);
    return inspector.output();
  }
};

TEST_F(LinuxInspectTest, ListsTheFixtureAndDumpsItsCopyWindow) {
  auto fixture = startFixture({"copy a \"Copy\""});
  waitForWindow(fixture->pid(), "Copy");
  EXPECT_NE(inspect({"apps"}).find(std::to_string(fixture->pid()) + "  gtk_fixture"), std::string::npos);

  std::string stats;
  std::string tree = inspect({"--stats", "tree", "gtk_fixture"}, 0, &stats);
  for (const char* line : {"AXApplication \"gtk_fixture\"", "  AXWindow \"Copy\"", "AXScrollArea",
                           "AXStaticText \"Preparing to copy...\" value=\"Preparing to copy...\"",
                           "AXProgressIndicator \"\" value=\"0\"", "AXButton \"Stop\""})
    EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
  EXPECT_NE(stats.find("requests: "), std::string::npos) << stats;
}

TEST_F(LinuxInspectTest, DescribesAnElementByPathInJson) {
  auto fixture = startFixture({"copy a \"Copy\""});
  waitForWindow(fixture->pid(), "Copy");
  std::string json = inspect({"--json", "describe", "gtk_fixture", "0"});
  EXPECT_EQ(json.rfind("{\"kind\":\"description\",\"path\":\"0\"", 0), 0u) << json;
  EXPECT_NE(json.find("AXTitle:  \xE2\x80\x9C" "Copy\xE2\x80\x9D\\n"), std::string::npos) << json;
}

TEST_F(LinuxInspectTest, AnUnknownApplicationOrPathIsAnErrorWithAWord) {
  auto fixture = startFixture({"copy a \"Copy\""});
  waitForWindow(fixture->pid(), "Copy");
  std::string error;
  inspect({"tree", "no-such-application"}, 1, &error);
  EXPECT_NE(error.find("no application no-such-application"), std::string::npos) << error;
  inspect({"describe", "gtk_fixture", "9.9.9"}, 1, &error);
  EXPECT_NE(error.find("no element at 9.9.9"), std::string::npos) << error;
}

}  // namespace
