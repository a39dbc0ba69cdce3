// What tarnwick sends while it watches, as a monitor of the desktop's buses sees it: on a
// real thunar copy, nothing for a status change before its progress post is due and at most
// 2 requests for a post; and 200 short copy windows shown, followed and ended one after
// another, the listeners registered for the first serving all that follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/linux/support/BusMonitor.h"
#include "tests/linux/support/FileManagerCopyTest.h"
#include "tools/TempFolder.h"

using namespace tarnwick::testing;

namespace {

constexpr std::int64_t kMicroseconds = 1000000;
// thunar tells each change of its bar with this; its status text's change follows at once.
constexpr const char* kBarChanged = "accessible-value";
constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* kValueInterface = "org.a11y.atspi.Value";
constexpr int kShortWindows = 200;
// Not yet the 20 a window should cost: the walk that finds its job reads each element's role,
// states and interfaces apart from the rest of it (4 requests for each of the fixture's 18),
// and as it goes each element that tells it is hidden is read afresh, its parent too, to
// place it in a watched window (about 150 requests).
constexpr int kMostMessagesPerShortWindow = 300;
// Quiet this long, tarnwick has done what a window shown asks of it.
constexpr double kQuietSeconds = 0.3;

std::string byMethod(const std::map<std::string, int>& calls, double per) {
  std::string text;
  for (const auto& [method, count] : calls)
    text += "    " + method + " " + std::to_string(double(count) / per).substr(0, 5) + "\n";
  return text;
}

std::vector<SeenMessage> between(const std::vector<SeenMessage>& messages, std::int64_t from, std::int64_t to) {
  std::vector<SeenMessage> within;
  for (const SeenMessage& message : messages)
    if (message.microseconds >= from && message.microseconds < to) within.push_back(message);
  return within;
}

int total(const std::map<std::string, int>& calls) {
  int count = 0;
  for (const auto& [method, each] : calls) count += each;
  return count;
}

class ThunarCopyMessagesTest : public LinuxFileManagerCopyTest {
 protected:
  // Made before tarnwick starts, so that its first messages are seen too.
  BusMonitor accessibility{accessibilityBusAddress()};
  BusMonitor session{sessionBusAddress()};
};

TEST_P(ThunarCopyMessagesTest, AStatusChangeBeforeItsPostCostsNothingAndAPostAtMostTwoRequests) {
  ASSERT_TRUE(accessibility.started()) << accessibility.problem();
  ASSERT_TRUE(session.started()) << session.problem();
  if (!source->onSlowFilesystem()) GTEST_SKIP() << "thunar's status changes need the slow filesystem's one big file";
  ASSERT_NO_FATAL_FAILURE(startCopy());
  expectCopiedAndComplete();

  std::vector<SeenMessage> sent = accessibility.from(tarnwick->pid());
  std::vector<std::int64_t> changes, shown, takenApart;
  for (const SeenMessage& message : accessibility.from(fileManager->pid())) {
    if (message.signal && message.member == "PropertyChange" && !message.texts.empty() &&
        message.texts.front() == kBarChanged)
      changes.push_back(message.microseconds);
    if (message.signal && message.interface == kWindowEvents && message.member == "Create")
      shown.push_back(message.microseconds);
    if (message.signal && message.member == "RemoveAccessible") takenApart.push_back(message.microseconds);
  }
  std::vector<std::int64_t> progress;
  std::int64_t complete = 0;
  for (const SeenMessage& post : session.from(tarnwick->pid())) {
    if (post.signal || post.member != "Notify" || post.texts.size() < 3) continue;
    if (post.texts[2] == "File Copy Progress") progress.push_back(post.microseconds);
    if (post.texts[2] == "File Copy Complete" && !complete) complete = post.microseconds;
  }
  ASSERT_FALSE(shown.empty()) << "thunar told of no window";
  ASSERT_GE(progress.size(), 3u);
  ASSERT_GT(complete, progress.back());
  // Its window goes as it ends, an element after another.
  auto end = std::find_if(takenApart.begin(), takenApart.end(), [&](std::int64_t at) { return at > progress.back(); });
  ASSERT_NE(end, takenApart.end()) << "thunar took no element of its window away";
  const std::int64_t ends = std::min(*end, complete);

  // From the change after the first post (the copy is followed then) to the copy's end: each
  // change's requests are those sent until the next change.
  std::map<std::string, int> quiet, posting;
  int quietChanges = 0, postingChanges = 0, mostPerPost = 0;
  for (std::size_t change = 0; change + 1 < changes.size(); ++change) {
    const std::int64_t from = changes[change], to = changes[change + 1];
    if (from <= progress.front() || to > ends) continue;
    const bool posted = std::any_of(progress.begin(), progress.end(), [&](std::int64_t at) { return at >= from && at < to; });
    int count = 0;
    for (const auto& [method, each] : callsByMethod(between(sent, from, to))) {
      (posted ? posting : quiet)[method] += each;
      count += each;
    }
    ++(posted ? postingChanges : quietChanges);
    if (posted) mostPerPost = std::max(mostPerPost, count);
  }
  const std::vector<SeenMessage> toFind = between(sent, shown.front(), progress.front());
  const std::vector<SeenMessage> toEnd = between(sent, ends, complete);
  std::cout << "thunar's copy: " << toFind.size() << " messages from its window's showing to the first post:\n"
            << byMethod(callsByMethod(toFind), 1) << quietChanges << " status changes before their due date, "
            << double(total(quiet)) / std::max(quietChanges, 1) << " requests each:\n"
            << byMethod(quiet, std::max(quietChanges, 1)) << postingChanges << " changes that posted, "
            << double(total(posting)) / std::max(postingChanges, 1) << " requests each (at most " << mostPerPost
            << "):\n"
            << byMethod(posting, std::max(postingChanges, 1)) << toEnd.size()
            << " messages from its window's going to the end's post:\n"
            << byMethod(callsByMethod(toEnd), 1);
  ASSERT_GE(quietChanges, 4);
  ASSERT_GE(postingChanges, 2);
  EXPECT_EQ(total(quiet), 0);
  EXPECT_LE(mostPerPost, 2);
}

INSTANTIATE_TEST_SUITE_P(FileManagers, ThunarCopyMessagesTest, ::testing::Values(fileManagerNamed("thunar")),
                         [](const ::testing::TestParamInfo<FileManager>& info) { return std::string(info.param.name); });

// Whether tarnwick read a progress bar's value after its `start`th message: it follows a job
// it found by reading it.
bool readsABar(const std::vector<SeenMessage>& sent, std::size_t start) {
  return std::any_of(sent.begin() + long(std::min(start, sent.size())), sent.end(), [](const SeenMessage& message) {
    return message.member == "GetAll" && !message.texts.empty() && message.texts.front() == kValueInterface;
  });
}

class ShortCopyWindowsMessagesTest : public LinuxDesktopTest {
 protected:
  // Handles the run loop until tarnwick has sent nothing for a moment.
  void untilQuiet(pid_t tarnwick) {
    std::size_t seen = monitor.from(tarnwick).size();
    std::int64_t quietSince = g_get_monotonic_time();
    runUntil([&] {
      std::size_t now = monitor.from(tarnwick).size();
      if (now != seen) {
        seen = now;
        quietSince = g_get_monotonic_time();
      }
      return g_get_monotonic_time() - quietSince > std::int64_t(kQuietSeconds * kMicroseconds);
    });
  }

  BusMonitor monitor{accessibilityBusAddress()};
  TempFolder config;
};

TEST_F(ShortCopyWindowsMessagesTest, EachIsFoundFollowedAndEndedWithTheListenersOfTheFirst) {
  ASSERT_TRUE(monitor.started()) << monitor.problem();
  std::unique_ptr<ChildProcess> server = startNotificationServer();
  ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  PostedNotifications notifications(*server);
  std::unique_ptr<ChildProcess> fixture = startFixture();
  std::unique_ptr<ChildProcess> tarnwick = startTarnwickFollowingTheFixture(config.path(), 2);
  ASSERT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                    kDeadlineSeconds, true))
      << tarnwick->output(true);
  untilQuiet(tarnwick->pid());

  const std::size_t before = monitor.from(tarnwick->pid()).size();
  // The first window's listeners are registered for all that follow.
  std::map<std::string, int> first, calls;
  std::size_t most = 0;
  for (int window = 0; window < kShortWindows; ++window) {
    const std::size_t start = monitor.from(tarnwick->pid()).size();
    const std::string name = "w" + std::to_string(window);
    ASSERT_NO_FATAL_FAILURE(command(*fixture, "operations " + name));
    ASSERT_NO_FATAL_FAILURE(command(*fixture, "job " + name + " a \"Copying files to \\\"Backup\\\"...\" f.bin"));
    ASSERT_TRUE(runUntil([&] { return readsABar(monitor.from(tarnwick->pid()), start); }))
        << "window " << window << " was not followed";
    untilQuiet(tarnwick->pid());
    ASSERT_NO_FATAL_FAILURE(command(*fixture, "job-end " + name + " a"));
    ASSERT_TRUE(runUntil([&] { return notifications.named("File Copy Complete").size() == std::size_t(window) + 1; }))
        << "window " << window << " was not told ended: " << notifications.all() << tarnwick->output(true);
    untilQuiet(tarnwick->pid());
    std::vector<SeenMessage> sent = monitor.from(tarnwick->pid());
    most = std::max(most, sent.size() - start);
    for (const auto& [method, count] : callsByMethod({sent.begin() + long(start), sent.end()}))
      (window == 0 ? first : calls)[method] += count;
  }
  const double each = double(monitor.from(tarnwick->pid()).size() - before) / kShortWindows;
  std::cout << kShortWindows << " short copy windows: " << each << " messages each (at most " << most
            << "); the first:\n"
            << byMethod(first, 1) << "each later one:\n"
            << byMethod(calls, kShortWindows - 1);
  EXPECT_LE(each, kMostMessagesPerShortWindow);
  EXPECT_EQ(calls["org.a11y.atspi.Registry.RegisterEvent"], 0);
  EXPECT_EQ(calls["org.a11y.atspi.Registry.DeregisterEvent"], 0);
}

}  // namespace
