// tarnwick-inspect on the headless desktop: it lists the fixture, dumps its copy window's
// tree in the toolkit's description forms, describes one element by its path, answers
// scripts in JSON and says what its requests cost; and it shows the fixture's stand-in for
// thunar's progress window in the shape of thunar's own.

#include <string>
#include <vector>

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
  EXPECT_NE(json.find("AXTitle:  \xE2\x80\x9C"
                      "Copy\xE2\x80\x9D\\n"),
            std::string::npos)
      << json;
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

// One job's part in thunar's progress window as the tool prints it, `depth` levels down.
std::string jobPart(int depth, const std::string& title, const std::string& file, const std::string& value,
                    const std::string& status) {
  std::string part;
  auto line = [&](int level, const std::string& text) { part += std::string(2 * (depth + level), ' ') + text + "\n"; };
  auto text = [](const std::string& words) { return "AXStaticText \"" + words + "\" value=\"" + words + "\""; };
  line(0, "AXGroup \"\"");
  line(1, "AXGroup \"\"");
  line(2, "AXGroup \"\"");
  line(3, "AXImage \"Copy\"");
  line(3, "AXGroup \"\"");
  line(4, text(title));
  line(4, text(file));
  for (const char* button : {"Pause", "Play", "Stop"}) line(3, std::string("AXButton \"") + button + "\"");
  line(2, "AXGroup \"\"");
  line(3, "AXGroup \"\"");
  line(4, "AXProgressIndicator \"\" value=\"" + value + "\"");
  line(4, text(status));
  return part;
}

// The whole application with its progress window: `jobs` parts, in a scroll pane when
// `scrolled` (thunar's own trees: thunar-progress-one-job and -three-jobs).
std::string operationsTree(const std::vector<std::string>& jobs, bool scrolled) {
  std::string tree = "AXApplication \"gtk_fixture\"\n  AXWindow \"File Operation Progress\"\n    AXGroup \"\"\n";
  tree += scrolled ? "      AXScrollArea \"\"\n        AXGroup \"\"\n          AXGroup \"\"\n" : "      AXGroup \"\"\n";
  for (const std::string& job : jobs) tree += job;
  if (scrolled) tree += "        AXScrollBar \"\" value=\"0\"\n        AXScrollBar \"\" value=\"0\"\n";
  return tree;
}

TEST_F(LinuxInspectTest, ShowsTheOperationsWindowInThunarsShape) {
  auto fixture = startFixture({"operations w", "job w a \"Copying files to \\\"d0\\\"...\" file00.bin"});
  waitForWindow(fixture->pid(), "File Operation Progress");
  command(*fixture, "job-progress w a 0.14 \"17.0 MiB of 120.0 MiB\"");
  const std::string first = jobPart(4, "Copying files to \"d0\"...", "file00.bin", "0.14", "17.0 MiB of 120.0 MiB");
  EXPECT_EQ(inspect({"tree", "gtk_fixture"}), operationsTree({first}, false));

  // Beyond five jobs thunar scrolls them, and stops when they are five again.
  std::vector<std::string> scrolled{
      jobPart(6, "Copying files to \"d0\"...", "file00.bin", "0.14", "17.0 MiB of 120.0 MiB")};
  for (int job = 1; job <= 5; ++job) {
    const std::string name = "j" + std::to_string(job), file = "file0" + std::to_string(job) + ".bin";
    command(*fixture, "job w " + name + " \"To d" + std::to_string(job) + "\" " + file);
    scrolled.push_back(jobPart(6, "To d" + std::to_string(job), file, "0", ""));
  }
  EXPECT_EQ(inspect({"tree", "gtk_fixture"}), operationsTree(scrolled, true));
  for (int job = 1; job <= 5; ++job) command(*fixture, "job-end w j" + std::to_string(job));
  EXPECT_EQ(inspect({"tree", "gtk_fixture"}), operationsTree({first}, false));

  // After its last job the window goes.
  command(*fixture, "job-end w a");
  EXPECT_EQ(inspect({"tree", "gtk_fixture"}), "AXApplication \"gtk_fixture\"\n");
}

}  // namespace
