// A real notification server from the distribution (dunst) on the headless desktop: a
// notification posted through the bridge is shown, and dunst's own command for the default
// action brings its click context back; a copy is one notification on screen from its first
// progress to its end, and two copies at once are two, each under its heading (dunst's
// history, and pictures of the screen kept beside the test as dunst-*.png).

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/X11Display.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/Screenshot.h"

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

constexpr const char* kProgress = "File Copy Progress";
constexpr const char* kComplete = "File Copy Complete";

class LinuxDunstTest : public LinuxDesktopTest {
 protected:
  // dunst running, and the bridge posting copies' notifications to it.
  void startDunst() {
    dunst = std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_DUNST});
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession)) << dunst->output(true);
    GrowlApplicationBridge::setGrowlDelegate(&delegate);
  }
  void TearDown() override {
    GrowlApplicationBridge::setGrowlDelegate(nullptr);
    LinuxDesktopTest::TearDown();
  }
  // Copy `key`'s progress at `percent`, or its end when below 0.
  static void postCopy(std::uint64_t key, int percent) {
    Transfer transfer;
    transfer.key = key;
    transfer.percent = percent;
    transfer.stage = percent < 0 ? Transfer::Stage::Done : Transfer::Stage::Running;
    transfer.heading = "Copying files to \"dest" + std::to_string(key) + "\"...";
    const char* name = percent < 0 ? kComplete : kProgress;
    GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
        str(name), String::create(percent < 0 ? "" : std::to_string(percent) + "%").get(), str(name), nullptr, 0,
        false, nullptr, transfer);
  }
  // How many notifications dunst shows or holds back, once it shows `count` and the answers
  // to what was posted have come (a while of the run loop: what is checked does not hang on it).
  std::string onScreenOnce(const char* count) {
    runUntil([] { return false; }, 0.3);
    runUntil([&] { return outputOf("dunstctl count displayed") == count; });
    int shown = std::stoi(outputOf("dunstctl count displayed")) + std::stoi(outputOf("dunstctl count waiting"));
    return std::to_string(shown) + "\n";
  }
  // Closes what dunst shows until its history holds `ends` copies' ends (transient progress
  // goes to no history); an end that arrives after a close is closed by the next.
  bool endsClosedIntoHistory(int ends) {
    return runUntil([&] {
      if (std::system("dunstctl close-all") != 0) return false;
      std::string history = outputOf("dunstctl history");
      int found = 0;
      for (std::size_t at = history.find(kComplete); at != std::string::npos; at = history.find(kComplete, at + 1))
        ++found;
      return found >= ends;
    });
  }
  struct HistoryEntry {
    int id = 0;
    int progress = 0;
    std::string body;
  };
  // dunst's history, newest first, read from its JSON: each entry's identifier, bar value
  // (-1 without one) and body.
  static std::vector<HistoryEntry> historyOfDunst() {
    static const std::regex field(R"x("(id|progress|body)" : \{\s*"type" : "\w+",\s*"data" : ("((?:[^"\\]|\\.)*)"|-?\d+))x");
    std::string json = outputOf("dunstctl history");
    std::vector<HistoryEntry> entries;
    HistoryEntry entry;
    int seen = 0;
    for (std::sregex_iterator match(json.begin(), json.end(), field), end; match != end; ++match) {
      std::string name = (*match)[1];
      if (name == "body") entry.body = (*match)[3];
      if (name == "id") entry.id = std::stoi((*match)[2]);
      if (name == "progress") entry.progress = std::stoi((*match)[2]);
      if (++seen % 3 == 0) entries.push_back(std::exchange(entry, HistoryEntry()));
    }
    return entries;
  }
  static void keepPictureOfTheScreen(const std::string& path) {
    std::string problem;
    std::unique_ptr<lnx::X11Display> display = lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    EXPECT_TRUE(savePicture(captureWindow(display->root()), path));
  }

  std::unique_ptr<ChildProcess> dunst;
  RecordingDelegate delegate{{kProgress, kComplete}, {kProgress, kComplete}};
};

// What dunst shows is counted after each post; its history, once everything shown is closed,
// holds what was on screen: a notification replaced is not in it, and one posted again with a
// closed one's identifier comes back under that identifier. So one identifier in all is one
// notification on screen at a time.
TEST_F(LinuxDunstTest, ACopyIsOneNotificationFromItsFirstProgressToItsEnd) {
  startDunst();
  for (int percent : {10, 35, 60, 85}) {
    postCopy(1, percent);
    EXPECT_EQ(onScreenOnce("1\n"), "1\n") << "at " << percent << "%";
    if (percent == 60) keepPictureOfTheScreen("dunst-one-copy-at-60.png");
  }
  postCopy(1, -1);
  EXPECT_EQ(onScreenOnce("1\n"), "1\n");
  keepPictureOfTheScreen("dunst-one-copy-ended.png");
  ASSERT_TRUE(endsClosedIntoHistory(1)) << outputOf("dunstctl history");
  std::vector<HistoryEntry> history = historyOfDunst();
  ASSERT_FALSE(history.empty());
  // Newest first: the end, with no bar.
  EXPECT_EQ(history.front().progress, -1);
  EXPECT_EQ(history.front().body, "Copying files to &quot;dest1&quot;...");
  for (const HistoryEntry& entry : history)
    EXPECT_EQ(entry.id, history.front().id) << "a second notification: " << entry.body;
}

TEST_F(LinuxDunstTest, TwoCopiesAtOnceAreTwoNotificationsEachUnderItsHeading) {
  startDunst();
  for (int percent : {10, 40, 70}) {
    postCopy(1, percent);
    postCopy(2, percent / 2);
    EXPECT_EQ(onScreenOnce("2\n"), "2\n") << "at " << percent << "%";
  }
  keepPictureOfTheScreen("dunst-two-copies.png");
  postCopy(1, -1);
  postCopy(2, -1);
  EXPECT_EQ(onScreenOnce("2\n"), "2\n");
  ASSERT_TRUE(endsClosedIntoHistory(2)) << outputOf("dunstctl history");
  std::set<int> ids;
  std::set<std::string> endBodies;
  for (const HistoryEntry& entry : historyOfDunst()) {
    ids.insert(entry.id);
    if (entry.progress == -1) endBodies.insert(entry.body);
  }
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(endBodies, (std::set<std::string>{"Copying files to &quot;dest1&quot;...",
                                              "Copying files to &quot;dest2&quot;..."}));
}

TEST_F(LinuxDunstTest, ItsDefaultActionHandsBackTheClickContext) {
  startDunst();
  GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
      str("File Copy Complete"), str("Copied 3 items to “Backup”"), str("File Copy Complete"), pngImage(32, 32).get(),
      0, false, str("from dunst"));
  EXPECT_TRUE(runUntil([] { return outputOf("dunstctl count displayed") == "1\n"; })) << dunst->output(true);
  EXPECT_EQ(std::system("dunstctl action 0"), 0);
  EXPECT_TRUE(runUntil([&] { return !delegate.clicks.empty(); }));
  EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"from dunst"}));
}

}  // namespace
