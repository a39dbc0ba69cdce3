// Real copies by the Linux file managers that do not end well, watched by tarnwick on
// the headless desktop: the source goes in the middle (the slow filesystem ends under the
// copy, as a pulled USB stick does) or the destination is too small, the file manager shows
// its error and the user answers it with Cancel; tarnwick tells one end, "File Copy Failed"
// with the file manager's own error text. And dolphin's copy window kept open after the end:
// the end is told when the copy finishes, not when the user closes the window.

#include <fstream>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "tests/linux/support/CopyFailures.h"
#include "tests/linux/support/FileManagerCopyTest.h"

using namespace tarnwick::testing;

namespace {

constexpr const char* kFailedName = "File Copy Failed";
constexpr const char* kFailedFallback = "The copy failed before it finished.";
// Less than the big file's 96 MiB, more than an empty filesystem needs.
constexpr int kSmallDestinationMebibytes = 30;
// How long dolphin may take to refuse a paste it took; it refuses at once.
constexpr double kRefusalSeconds = 10.0;
// How long a user takes to read an error before answering it.
constexpr double kReadingSeconds = 1.0;
// How soon after the last byte a copy whose window stays open is told complete.
constexpr double kKeptOpenEndSeconds = 2.0;

class LinuxFileManagerFailuresTest : public LinuxFileManagerCopyTest {
 protected:
  // Every end tarnwick told so far, in the order they came.
  std::vector<Posted> ends() {
    std::vector<Posted> found;
    for (const Posted& posted : notifications->update())
      if (posted.name == "File Copy Complete" || posted.name == "File Copy Stopped" || posted.name == kFailedName)
        found.push_back(posted);
    return found;
  }

  // Waits for the file manager's error, and answers it with Cancel as its user would; the
  // text tarnwick should tell for it.
  std::string cancelTheError(const CopyErrors& errors) {
    platform::Ref<platform::Element> error;
    EXPECT_TRUE(runWatching([&] { return (error = errors.shown()) != nullptr; }, kStartSeconds))
        << GetParam().name << " showed no error: " << fileManager->log();
    if (!error) return {};
    const std::string text = primaryText(error.get());
    std::cout << GetParam().name << " showed the error \"" << text << "\" after " << secondsSince(copyStart) << " s\n";
    // Its user reads it before answering.
    runWatching([] { return false; }, kReadingSeconds);
    // dolphin's message in its main window offers only Close, pcmanfm-qt's dialog OK and
    // Ignore. GTK 4 adds a dialog's buttons a moment after the dialog.
    EXPECT_TRUE(runWatching([&] { return answer(error.get(), {"Cancel", "Close", "OK"}); }, kStartSeconds))
        << "no Cancel in the error: " << fileManager->log();
    EXPECT_TRUE(runWatching([&] { return errors.shown() == nullptr; }, kStartSeconds))
        << "the error stays: " << fileManager->log();
    return text.empty() ? kFailedFallback : text;
  }

  // Starts a copy that the file manager refuses before it copies. dolphin's copy command
  // waits for the partial file a copy makes at once, which a refused one never makes: an
  // empty file of its name already in the destination stands for it (dolphin refuses for the
  // space before it looks for a file in the way), and the command is given again when dolphin
  // took it too early to copy anything (as the command itself does).
  void startRefusedCopy(const CopyErrors& errors) {
    const bool waitsForAPartialFile = std::string(GetParam().name) == "dolphin";
    if (waitsForAPartialFile) std::ofstream(destination + "/" + source->name());
    copyStart = Clock::now();
    for (int attempt = 0; attempt < (waitsForAPartialFile ? 3 : 1); ++attempt) {
      if (attempt > 0) std::cout << GetParam().name << " copied nothing; the copy is started again\n";
      ASSERT_TRUE(fileManager->startCopy()) << fileManager->log();
      if (!waitsForAPartialFile || runWatching([&] { return errors.shown() != nullptr; }, kRefusalSeconds)) return;
    }
  }

  // Exactly one end, the failure telling `text`, and none after it for a progress interval.
  void expectOneFailure(const std::string& text) {
    runWatching([&] { return !ends().empty(); }, kNotificationSeconds);
    runWatching([] { return false; }, kProgressIntervalSeconds + 1.0);
    std::vector<Posted> told = ends();
    ASSERT_EQ(told.size(), 1u) << notifications->all() << tarnwick->output(true);
    EXPECT_EQ(told.front().name, kFailedName) << notifications->all() << tarnwick->output(true);
    EXPECT_NE(told.front().description.find(text), std::string::npos) << notifications->all();
  }
};

TEST_P(LinuxFileManagerFailuresTest, ASourceThatVanishesIsAFailedCopy) {
  if (GetParam().failuresUnfollowed) GTEST_SKIP() << GetParam().failuresUnfollowed;
  if (!source->onSlowFilesystem()) GTEST_SKIP() << "the source cannot vanish: " << source->fallbackReason();
  ASSERT_NO_FATAL_FAILURE(startCopy());
  // nautilus: the test opens the operations popover as its user would, to see the progress.
  ASSERT_TRUE(fileManager->openProgress()) << fileManager->log();
  CopyErrors errors(*fileManager);
  ASSERT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) >= 0.25; }, kCopySeconds))
      << fileManager->log();
  source->vanish();
  const std::string text = cancelTheError(errors);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(runWatching([&] { return fileManager->copyProgress() == nullptr; }, kStartSeconds))
      << GetParam().name << " still shows the copy: " << fileManager->log();
  expectOneFailure(text);
}

TEST_P(LinuxFileManagerFailuresTest, ADestinationTooSmallIsAFailedCopy) {
  if (GetParam().failuresUnfollowed) GTEST_SKIP() << GetParam().failuresUnfollowed;
  if (GetParam().noSpaceUnfollowed) GTEST_SKIP() << GetParam().noSpaceUnfollowed;
  if (!source->onSlowFilesystem()) GTEST_SKIP() << "the small files would fit: " << source->fallbackReason();
  SmallFilesystem small(destination, kSmallDestinationMebibytes);
  if (!small.mounted()) GTEST_SKIP() << small.problem();
  CopyErrors errors(*fileManager);
  // Most of them refuse before they copy, showing no progress at all: only thunar queues
  // the copy in its window while it asks.
  ASSERT_NO_FATAL_FAILURE(startRefusedCopy(errors));
  const std::string text = cancelTheError(errors);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(runWatching([&] { return fileManager->copyProgress() == nullptr; }, kStartSeconds))
      << GetParam().name << " still shows the copy: " << fileManager->log();
  EXPECT_EQ(source->copiedFractionIn(destination), 0.0);
  expectOneFailure(text);
}

TEST_P(LinuxFileManagerFailuresTest, AWindowKeptOpenTellsTheEndWhenTheCopyFinishes) {
  if (std::string(GetParam().name) != "dolphin")
    GTEST_SKIP() << GetParam().name << " has no choice to keep its copy window open after the end";
  ASSERT_NO_FATAL_FAILURE(startCopy());
  ASSERT_TRUE(keepWindowOpen(fileManager->copyProgress().get())) << fileManager->log();
  ASSERT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) == 1.0; }, kCopySeconds))
      << source->copiedFractionIn(destination) << " copied; " << fileManager->log();
  const Clock::time_point lastByte = Clock::now();
  ASSERT_TRUE(runWatching([&] { return !ends().empty(); }, kNotificationSeconds))
      << notifications->all() << tarnwick->output(true);
  const double endSeconds = secondsSince(lastByte);
  std::cout << "the end came " << endSeconds << " s after the last byte\n";
  const std::size_t progressBeforeTheEnd = notifications->named("File Copy Progress").size();
  runWatching([] { return false; }, 2.0 * kProgressIntervalSeconds);
  std::vector<Posted> told = ends();
  ASSERT_EQ(told.size(), 1u) << notifications->all();
  EXPECT_EQ(told.front().name, "File Copy Complete") << notifications->all();
  EXPECT_EQ(told.front().description, "");
  EXPECT_LE(endSeconds, kKeptOpenEndSeconds) << notifications->all();
  EXPECT_EQ(notifications->named("File Copy Progress").size(), progressBeforeTheEnd) << notifications->all();
  EXPECT_NE(fileManager->copyProgress(), nullptr) << "the copy window did not stay: " << fileManager->log();
}

INSTANTIATE_TEST_SUITE_P(FileManagers, LinuxFileManagerFailuresTest, ::testing::ValuesIn(fileManagers()),
                         [](const ::testing::TestParamInfo<FileManager>& info) { return testNameOf(info.param); });

}  // namespace
