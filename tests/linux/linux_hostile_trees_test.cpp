// Trees no toolkit would serve, from a hand-written accessibility application on the headless
// desktop: children that point back at their parents (by GetChildren or Cache.GetItems), a
// parent cycle, chains without end down and up, and a copy window whose job lies after 100,000 other
// elements. The inspector ends on each with what it read and a note; the watcher's search
// finds the job, and tarnwick follows its copy.

#include <string>
#include <vector>

#include "app/CopyWindowParts.h"
#include "app/CopyWindowProfile.h"
#include "platform/AXNames.h"
#include "platform/Clock.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/support/SourceProfiles.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

class LinuxHostileTreesTest : public LinuxDesktopTest {
 protected:
  // The hostile application in `mode`, once it is registered.
  std::unique_ptr<ChildProcess> startHostile(const std::vector<std::string>& mode) {
    std::vector<std::string> arguments{TARNWICK_HOSTILE_APP};
    arguments.insert(arguments.end(), mode.begin(), mode.end());
    auto application = std::make_unique<ChildProcess>(arguments);
    EXPECT_TRUE(application->waitForLine("ready", kDeadlineSeconds)) << application->output(true);
    return application;
  }
  // The inspector's standard output, once it ended with status 0 within `seconds`.
  std::string inspect(const std::vector<std::string>& words, double seconds = kDeadlineSeconds) {
    std::vector<std::string> arguments{TARNWICK_INSPECT};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ChildProcess inspector(arguments);
    EXPECT_EQ(inspector.waitForExit(seconds), 0) << inspector.output(true);
    return inspector.output();
  }
};

TEST_F(LinuxHostileTreesTest, ATreeWhoseChildrenPointBackEndsMarkingThem) {
  const std::string expected =
      "AXApplication \"hostile_accessible_app\"\n"
      "  AXWindow \"Loop\"\n"
      "    AXGroup \"\"\n"
      "      AXStaticText \"inside\"\n"
      "      AXWindow \"Loop\" \u2026 (cycle)\n"
      "      AXGroup \"\" \u2026 (cycle)\n"
      "      AXApplication \"hostile_accessible_app\" \u2026 (cycle)\n";
  for (const char* mode : {"child-cycle", "items-cycle"}) {
    auto hostile = startHostile({mode});
    EXPECT_EQ(inspect({"tree", std::to_string(hostile->pid())}), expected) << mode;
  }
}

TEST_F(LinuxHostileTreesTest, AChainWithoutEndStopsAtTheDepthAskedOrTheDefaultOne) {
  auto hostile = startHostile({"endless-chain"});
  for (int depth : {100, 20000}) {
    std::string words = std::string(TARNWICK_INSPECT) + " tree " + std::to_string(hostile->pid());
    if (depth != 100) words += " --depth " + std::to_string(depth);
    // Its lines and its last line only: the indentation alone of a tree this deep is 400 MB.
    ChildProcess inspector({"/bin/bash", "-c", "set -o pipefail; " + words + " | awk 'END { print NR; print }'"});
    // A walk this deep is a request a level after another: slow, never a crash.
    ASSERT_EQ(inspector.waitForExit(120), 0) << depth << ": " << inspector.output(true);
    EXPECT_EQ(inspector.output(), std::to_string(depth + 2) + "\n" + std::string(2 * (depth + 1), ' ') +
                                      "\u2026 (stopped at depth " + std::to_string(depth) + ")\n")
        << depth;
  }
}

TEST_F(LinuxHostileTreesTest, AnElementWhoseParentsLoopOrNeverEndIsDescribedWithoutAWindow) {
  for (const char* mode : {"parent-cycle", "endless-parents"}) {
    auto hostile = startHostile({mode});
    const char* path = std::string(mode) == "parent-cycle" ? "0.0.0" : "0.0";
    std::string description = inspect({"describe", std::to_string(hostile->pid()), path}, 60);
    for (const char* line : {"AXRole:  \u201CAXStaticText\u201D", "AXWindow:  \u201C(null)\u201D",
                             "AXTopLevelUIElement:  \u201C(null)\u201D"})
      EXPECT_NE(description.find(line), std::string::npos) << mode << ": " << line << "\n" << description;
  }
}

TEST_F(LinuxHostileTreesTest, AJobAfterAHundredThousandElementsIsFound) {
  auto hostile = startHostile({"job-after", "100000"});
  Ref<Element> application;
  Ref<Element> window = waitForWindow(hostile->pid(), "File Operation Progress", &application);
  ASSERT_TRUE(window);
  const CopyWindowProfile* thunar = &sourceProfile("thunar");
  ASSERT_EQ(thunar->identifier, "thunar");
  // Searched as the watcher searches, a slice a turn of its main loop.
  JobSearch search(*thunar, window.get());
  while (!search.resume(kJobSearchSliceSeconds) && currentDate()->seconds() - search.started() < kJobSearchSeconds) {
  }
  std::vector<CopyJob> jobs = search.takeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(textOf(jobs.front().status.get(), kAXValueAttribute), "1.0 MiB of 4.0 MiB");
  EXPECT_EQ(jobs.front().maximum, 1.0);
}

// 20,000 elements: far past any count a search once had, and handed over by Cache.GetItems
// within the file manager's timeout (100,000 are not: read one at a time they take 45 s).
TEST_F(LinuxHostileTreesTest, TarnwickFollowsACopyWhoseJobLiesAfterTwentyThousandElements) {
  auto server = startNotificationServer();
  ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  TempFolder config;
  auto hostile = startHostile({"job-after", "20000"});
  auto tarnwick = startTarnwickWithThunar(config.path(), "hostile_accessible_app");
  ASSERT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(hostile->pid()) + " for new windows",
                                    kDeadlineSeconds, true))
      << tarnwick->output(true);
  // The status moves until its progress reaches the server (within the search's bound).
  const std::string posted = "'File Copy Progress', '25%\\n";
  for (int mib = 2; mib < 400 && !server->waitForLine(posted, 0.3); ++mib)
    command(*hostile, "status \"" + std::to_string(mib) + ".0 MiB of 400.0 MiB\"");
  EXPECT_NE(server->output().find(posted), std::string::npos) << server->output() << tarnwick->output(true);
}

}  // namespace
