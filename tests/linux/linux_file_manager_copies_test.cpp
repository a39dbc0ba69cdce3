// Real file managers' copies beyond one copy in one file manager, watched by tarnwick on the
// headless desktop: a second copy started while the first runs (thunar, dolphin and nautilus
// run both at once; caja and nemo queue the second), tarnwick started again before a copy,
// nautilus quitting mid-copy or its operations popover open as a copy ends, and thunar and
// nautilus running at once, a copy in each. Every copy gets its own end.

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/linux/support/FileManagerCopyTest.h"

using namespace tarnwick::testing;

namespace {

// How soon after a copy's last byte its end is told.
constexpr double kEndSeconds = 5.0;
// The second copy's file: of its own name, smaller, so that its status text tells it from the
// first's, and served at half the rate, so that it outlasts the first copy's end.
constexpr SlowFile kSecondFile{"second.bin", 48, 4};

// The cases of some file managers only (their names, each followed by a space), and why the
// others skip them.
struct OneFileManagersCase {
  const char* testCase;
  const char* fileManagers;
  const char* why;
};
constexpr OneFileManagersCase kOneFileManagersCases[] = {
    {"AQuitMidCopyIsCutShort", "nautilus pcmanfm pcmanfm-qt ",
     "only nautilus, pcmanfm and pcmanfm-qt: nautilus has no copy window, so its quit is told from the "
     "application's going alone, and pcmanfm's copy windows go with the process"},
    {"ThePopoverOpenAtTheEndStillTellsTheEnd", "nautilus ",
     "only nautilus: the others show their copies in windows of their own, not a popover"},
    {"ThunarAndNautilusRunningAtOnceEachCopyIsFollowed", "thunar ",
     "only thunar: thunar's case runs nautilus beside it"},
};

class LinuxFileManagerCopiesTest : public LinuxFileManagerCopyTest {
 protected:
  // Skipped before the desktop is made ready where the case is another file manager's.
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const OneFileManagersCase& only : kOneFileManagersCases)
      if (test.rfind(std::string(only.testCase) + "/", 0) == 0 &&
          (" " + std::string(only.fileManagers)).find(" " + std::string(GetParam().name) + " ") == std::string::npos)
        GTEST_SKIP() << only.why;
    LinuxFileManagerCopyTest::SetUp();
  }

  void TearDown() override {
    otherFileManager.reset();
    LinuxFileManagerCopyTest::TearDown();
    secondSource.reset();
  }

  // A second source, on a slow filesystem of its own, and a second destination.
  CopyRequest makeSecondCopy() {
    secondSource = std::make_unique<SlowCopySource>(folder.path(), "second-source", kSecondFile);
    secondDestination = folder.path() + "/second-destination";
    std::filesystem::create_directories(secondDestination);
    return {secondSource->path(), secondSource->folder(), secondDestination};
  }

  // Handles the run loop until both copies have made it all; when each one's last byte came,
  // as the postings' times count.
  std::vector<double> waitUntilBothCopied() {
    std::optional<double> first, second;
    EXPECT_TRUE(runWatching(
        [&] {
          if (!first && source->copiedFractionIn(destination) == 1.0) first = notifications->now();
          if (!second && secondSource->copiedFractionIn(secondDestination) == 1.0) second = notifications->now();
          return first && second;
        },
        2 * kCopySeconds))
        << source->copiedFractionIn(destination) << " and " << secondSource->copiedFractionIn(secondDestination)
        << " copied";
    return {first.value_or(0), second.value_or(0)};
  }

  // Two "File Copy Complete", each within a few seconds of its own copy's last byte, and no
  // other end, also a while after.
  void expectTwoEnds(const std::vector<double>& lastBytes) {
    runWatching([&] { return notifications->named("File Copy Complete").size() >= 2; }, kNotificationSeconds);
    runWatching([] { return false; }, 1.5 * kProgressIntervalSeconds);
    std::vector<Posted> complete = notifications->named("File Copy Complete");
    ASSERT_EQ(complete.size(), 2u) << notifications->all() << tarnwick->output(true);
    for (std::size_t copy = 0; copy < 2; ++copy) {
      EXPECT_GT(complete[copy].seconds, lastBytes[copy] - 1.0) << "copy " << copy + 1 << ": " << notifications->all();
      EXPECT_LT(complete[copy].seconds, lastBytes[copy] + kEndSeconds)
          << "copy " << copy + 1 << ": " << notifications->all();
    }
    EXPECT_TRUE(notifications->named("File Copy Stopped").empty()) << notifications->all();
    EXPECT_TRUE(notifications->named("File Copy Failed").empty()) << notifications->all();
  }

  // The progress posts of the copy of `copied`: whose status text names its size as its whole,
  // or (pcmanfm-qt) the file itself.
  std::vector<Posted> progressOf(const SlowCopySource& copied) {
    const std::regex whole("(?:of|/)(?: |\xC2\xA0)" + GetParam().sizeText(copied.mebibytes()) + "|/" +
                           std::regex_replace(copied.name(), std::regex(R"(\.)"), R"(\.)") + "$");
    std::vector<Posted> found;
    for (const Posted& posted : notifications->named("File Copy Progress"))
      if (std::regex_search(posted.description, whole)) found.push_back(posted);
    return found;
  }

  std::unique_ptr<SlowCopySource> secondSource;
  std::string secondDestination;
  std::unique_ptr<RunningFileManager> otherFileManager;
};

TEST_P(LinuxFileManagerCopiesTest, ASecondCopyStartedWhileTheFirstRunsIsFollowedToo) {
  CopyRequest second = makeSecondCopy();
  ASSERT_NO_FATAL_FAILURE(startCopy());
  // Begun once the first has had its progress told, where it is shown unopened.
  if (GetParam().showsProgressUnopened)
    ASSERT_TRUE(runWatching([&] { return !notifications->named("File Copy Progress").empty(); }, kNotificationSeconds))
        << notifications->all() << tarnwick->output(true);
  else
    runWatching([] { return false; }, 1.0);
  ASSERT_TRUE(fileManager->startCopy(second)) << fileManager->log();
  std::vector<double> lastBytes = waitUntilBothCopied();
  std::cout << GetParam().name << "'s copies made their last bytes after " << lastBytes[0] << " and " << lastBytes[1]
            << " s\n";
  EXPECT_TRUE(secondSource->copiedCompletelyTo(secondDestination + "/" + secondSource->name()));
  expectTwoEnds(lastBytes);
  if (!GetParam().showsProgressUnopened) {
    EXPECT_TRUE(notifications->named("File Copy Progress").empty()) << notifications->all();
  } else if (source->onSlowFilesystem()) {
    // The first copy's posts come while the test starts the second one (caja's through its
    // menus, many requests), and are read up to a second late.
    expectRisingProgress(progressOf(*source), source->mebibytes(), 0.25);
    expectRisingProgress(progressOf(*secondSource), secondSource->mebibytes());
  }
}

// A tarnwick started again after a copy follows the next one. nemo keeps its copy window
// after a copy, hidden, and packs the next copy's job into it before it shows it again.
// Started again once nautilus's toast of the first copy's end has gone (after some seconds):
// a tarnwick that finds it tells that end again.
TEST_P(LinuxFileManagerCopiesTest, TarnwickRestartedThenACopyIsFollowed) {
  CopyRequest second = makeSecondCopy();
  ASSERT_NO_FATAL_FAILURE(startCopy());
  ASSERT_NO_FATAL_FAILURE(expectCopiedAndComplete());
  // Only nautilus's tree is searched for it: reading all of dolphin's ends dolphin.
  if (std::string(GetParam().name) == "nautilus") {
    ASSERT_TRUE(runWatching([&] { return !toastShown(fileManager->application().get()); }, kStartSeconds))
        << "nautilus still shows the first copy's toast: " << fileManager->log();
  }
  ASSERT_NO_FATAL_FAILURE(startTarnwick());
  ASSERT_TRUE(fileManager->startCopy(second)) << fileManager->log();
  ASSERT_TRUE(runWatching([&] { return secondSource->copiedFractionIn(secondDestination) == 1.0; }, kCopySeconds))
      << secondSource->copiedFractionIn(secondDestination) << " copied; " << fileManager->log();
  runWatching([&] { return notifications->named("File Copy Complete").size() >= 2; }, kNotificationSeconds);
  EXPECT_EQ(notifications->named("File Copy Complete").size(), 2u) << notifications->all() << tarnwick->output(true);
  EXPECT_TRUE(notifications->named("File Copy Stopped").empty()) << notifications->all();
  if (!GetParam().showsProgressUnopened)
    EXPECT_TRUE(notifications->named("File Copy Progress").empty()) << notifications->all();
  else if (source->onSlowFilesystem())
    expectRisingProgress(progressOf(*secondSource), secondSource->mebibytes());
}

TEST_P(LinuxFileManagerCopiesTest, AQuitMidCopyIsCutShort) {
  ASSERT_NO_FATAL_FAILURE(startCopy());
  ASSERT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) >= 0.3; }, kCopySeconds))
      << fileManager->log();
  ASSERT_TRUE(fileManager->quit()) << GetParam().name << " did not quit: " << fileManager->log();
  std::vector<Posted> stopped = waitForNotification("File Copy Stopped");
  ASSERT_EQ(stopped.size(), 1u) << notifications->all() << tarnwick->output(true);
  EXPECT_EQ(stopped.front().description, "The file manager quit before the copy finished.");
  EXPECT_TRUE(notifications->named("File Copy Complete").empty()) << notifications->all();
  EXPECT_LT(source->copiedFractionIn(destination), 1.0);
}

TEST_P(LinuxFileManagerCopiesTest, ThePopoverOpenAtTheEndStillTellsTheEnd) {
  ASSERT_NO_FATAL_FAILURE(startCopy());
  ASSERT_TRUE(fileManager->openProgress()) << fileManager->log();
  ASSERT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) == 1.0; }, kCopySeconds))
      << fileManager->log();
  const double lastByte = notifications->now();
  std::vector<Posted> complete = waitForNotification("File Copy Complete");
  ASSERT_EQ(complete.size(), 1u) << notifications->all() << tarnwick->output(true);
  EXPECT_LT(complete.front().seconds, lastByte + 2.0) << notifications->all();
  EXPECT_TRUE(operationsPopoverOpen(fileManager->application().get())) << "the popover closed: " << fileManager->log();
  EXPECT_TRUE(notifications->named("File Copy Stopped").empty()) << notifications->all();
}

TEST_P(LinuxFileManagerCopiesTest, ThunarAndNautilusRunningAtOnceEachCopyIsFollowed) {
  if (!std::filesystem::exists("/usr/bin/nautilus")) GTEST_SKIP() << "nautilus is missing (run tools/setup)";
  CopyRequest second = makeSecondCopy();
  otherFileManager = std::make_unique<RunningFileManager>(
      fileManagerNamed("nautilus"), second, folder.path() + "/nautilus.log",
      [this](const std::function<bool()>& done, double seconds) { return runWatching(done, seconds); });
  ASSERT_TRUE(otherFileManager->ready()) << "nautilus did not start: " << otherFileManager->log();
  ASSERT_NO_FATAL_FAILURE(startCopy());
  ASSERT_TRUE(otherFileManager->startCopy()) << otherFileManager->log();
  std::vector<double> lastBytes = waitUntilBothCopied();
  expectTwoEnds(lastBytes);
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxFileManagerCopiesTest, ::testing::ValuesIn(fileManagers()),
                         [](const ::testing::TestParamInfo<FileManager>& info) { return testNameOf(info.param); });

}  // namespace
