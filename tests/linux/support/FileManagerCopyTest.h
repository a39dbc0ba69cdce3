#pragma once
// A real file manager's copy on the headless desktop, watched by tarnwick: the desktop with
// openbox (on X), a slow source, a destination, the fake notification server, the file manager
// and tarnwick, and what reached the server as it came.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/linux/X11Display.h"
#include "tests/linux/support/FileManagers.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tests/linux/support/SlowCopySource.h"
#include "tools/TempFolder.h"

namespace tarnwick::testing {

using Clock = std::chrono::steady_clock;

inline constexpr int kProgressIntervalSeconds = 2;
// Generous: the copy itself takes about 12 seconds.
inline constexpr double kCopySeconds = 90.0;
inline constexpr double kStartSeconds = 30.0;
// How long tarnwick may take to tell what it saw.
inline constexpr double kNotificationSeconds = 15.0;

inline double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A notification the fake server received, and when the test saw it.
struct Posted {
  std::string id, name, description;
  double seconds;
  // The copy's own heading, which opens the body where the file manager shows one.
  std::string heading;
};

// The fake server's calls as they come, read without blocking the run loop for long.
class PostedNotifications {
 public:
  explicit PostedNotifications(ChildProcess& server) : server_(server), start_(Clock::now()) {}

  const std::vector<Posted>& update() {
    server_.collect(0);
    static const std::regex notify(R"(Notify (\d+) \('Tarnwick', uint32 \d+, '[^']*', '([^']*)', '((?:[^'\\]|\\.)*)')");
    const std::string& output = server_.output();
    for (std::size_t end; (end = output.find('\n', parsed_)) != std::string::npos; parsed_ = end + 1) {
      std::smatch match;
      std::string line = output.substr(parsed_, end - parsed_);
      if (!std::regex_search(line, match, notify)) continue;
      Posted posted{match[1], match[2], match[3], secondsSince(start_), ""};
      // The followed file managers' headings ("Copying files to …") start so; Tarnwick's own
      // texts never do.
      if (posted.description.starts_with("Copying ")) {
        std::size_t lineEnd = posted.description.find("\\n");
        posted.heading = posted.description.substr(0, lineEnd);
        posted.description = lineEnd == std::string::npos ? "" : posted.description.substr(lineEnd + 2);
      }
      posted_.push_back(std::move(posted));
    }
    return posted_;
  }
  std::vector<Posted> named(const std::string& name) {
    std::vector<Posted> found;
    for (const Posted& posted : update())
      if (posted.name == name) found.push_back(posted);
    return found;
  }
  std::string all() const { return server_.output(); }
  // The time now, as the postings' times count it.
  double now() const { return secondsSince(start_); }

 private:
  ChildProcess& server_;
  Clock::time_point start_;
  std::size_t parsed_ = 0;
  std::vector<Posted> posted_;
};

class LinuxFileManagerCopyTest : public LinuxDesktopTest, public ::testing::WithParamInterface<FileManager> {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    std::string problem;
    display = platform::lnx::X11Display::open(&problem);
    ASSERT_TRUE(display) << problem;
    // A Wayland session's compositor is its window manager.
    if (display->connected()) {
      windowManager = startWindowManager(*display);
      ASSERT_TRUE(windowManager);
    }

    source = std::make_unique<SlowCopySource>(folder.path());
    if (!source->onSlowFilesystem())
      std::cout << "The slow filesystem is skipped: " << source->fallbackReason() << "; copying "
                << "many small files instead\n";
    destination = folder.path() + "/destination";
    std::filesystem::create_directories(destination);

    server = startNotificationServer();
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
    notifications = std::make_unique<PostedNotifications>(*server);

    fileManager = std::make_unique<RunningFileManager>(
        GetParam(), CopyRequest{source->path(), source->folder(), destination}, folder.path() + "/file-manager.log",
        [this](const std::function<bool()>& done, double seconds) { return runWatching(done, seconds); });
    ASSERT_TRUE(fileManager->ready()) << GetParam().name << " did not start: " << fileManager->log();

    std::filesystem::create_directories(folder.path() + "/config/tarnwick");
    std::ofstream(folder.path() + "/config/tarnwick/settings.json")
        << "{\"ShowProgressMessageInterval\": " << kProgressIntervalSeconds << ", \"ShowSettingsOnLaunch\": false}\n";
    startTarnwick();
  }

  // Starts tarnwick (again), once the one before has ended, and waits until it watches the
  // file manager.
  void startTarnwick() {
    tarnwick.reset();
    tarnwick = std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_BINARY},
                                              std::vector<std::string>{"XDG_CONFIG_HOME=" + folder.path() + "/config"});
    // Not fatal: the copy is still made, to show that the file manager shows it.
    EXPECT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(fileManager->pid()) + " for new windows",
                                      kNotificationSeconds, true))
        << "tarnwick does not watch " << GetParam().name << ": " << tarnwick->output(true);
  }

  void TearDown() override {
    tarnwick.reset();
    fileManager.reset();
    source.reset();
    LinuxDesktopTest::TearDown();
  }

  // Starts the copy and waits until the file manager shows it.
  void startCopy() {
    copyStart = Clock::now();
    ASSERT_TRUE(fileManager->startCopy()) << fileManager->log();
    ASSERT_TRUE(runWatching([&] { return fileManager->copyProgress() != nullptr; }, kStartSeconds))
        << GetParam().name << " showed no copy progress: " << fileManager->log();
    std::cout << GetParam().name << " showed its copy after " << secondsSince(copyStart) << " s\n";
  }

  // Handles the run loop until `done()` holds, taking each notification as it comes, so
  // that its time is known.
  bool runWatching(const std::function<bool()>& done, double seconds) {
    return runUntil(
        [&] {
          notifications->update();
          return done();
        },
        seconds);
  }

  // Waits until tarnwick has posted a notification named `name`; its posting, if it came.
  std::vector<Posted> waitForNotification(const std::string& name) {
    runWatching([&] { return !notifications->named(name).empty(); }, kNotificationSeconds);
    return notifications->named(name);
  }

  // Waits until the copy has made it all, then for its one "File Copy Complete", and checks
  // its progress posts (none where the file manager shows none unopened); the completion.
  Posted expectCopiedAndComplete() {
    EXPECT_TRUE(runWatching([&] { return source->copiedFractionIn(destination) == 1.0; }, kCopySeconds))
        << source->copiedFractionIn(destination) << " copied; " << fileManager->log();
    std::cout << GetParam().name << " copied it in " << secondsSince(copyStart) << " s\n";
    EXPECT_TRUE(source->copiedCompletelyTo(destination + "/" + source->name()));
    std::vector<Posted> complete = waitForNotification("File Copy Complete");
    EXPECT_EQ(complete.size(), 1u) << notifications->all() << tarnwick->output(true);
    EXPECT_TRUE(notifications->named("File Copy Stopped").empty()) << notifications->all();
    // nautilus shows its progress only in a popover the user opens: nobody opened it.
    if (GetParam().showsProgressUnopened)
      expectRisingProgress();
    else
      EXPECT_TRUE(notifications->named("File Copy Progress").empty()) << notifications->all();
    if (complete.empty()) return {};
    EXPECT_EQ(complete.front().description, "");
    return complete.front();
  }

  // Progress posts: at least two, rising percentages, each with the file manager's own
  // status text, the set interval apart.
  void expectRisingProgress() {
    expectRisingProgress(notifications->named("File Copy Progress"), source->mebibytes());
  }
  // The same of one copy's posts, of a file of `mebibytes`; a copy that waits for another
  // to finish may hold at 0%. Posts read while the test was busy are read late: they may
  // seem closer than the interval by more than a quarter of it.
  void expectRisingProgress(const std::vector<Posted>& progress, int mebibytes, double leastShareOfInterval = 0.75) {
    ASSERT_GE(progress.size(), 2u) << notifications->all();
    static const std::regex description(R"(^(\d+)%\\n(.+)$)");
    int previous = -1;
    for (std::size_t index = 0; index < progress.size(); ++index) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(progress[index].description, match, description)) << progress[index].description;
      int percent = std::stoi(match[1]);
      if (percent > 0 || previous > 0) {
        EXPECT_GT(percent, previous) << notifications->all();
      }
      EXPECT_LE(percent, 100);
      previous = percent;
      if (source->onSlowFilesystem()) {
        EXPECT_TRUE(std::regex_search(match[2].str(), std::regex(GetParam().sizeText(mebibytes))))
            << progress[index].description;
      }
      if (index > 0) {
        EXPECT_GE(progress[index].seconds - progress[index - 1].seconds, leastShareOfInterval * kProgressIntervalSeconds)
            << notifications->all();
      }
    }
  }

  pid_t activeWindowOwner() {
    std::vector<unsigned long> active = display->numbers(display->root(), "_NET_ACTIVE_WINDOW", "WINDOW");
    if (active.size() != 1 || !active.front()) return -1;
    std::vector<unsigned long> pid = display->numbers(active.front(), "_NET_WM_PID", "CARDINAL");
    return pid.size() == 1 ? static_cast<pid_t>(pid.front()) : -1;
  }

  TempFolder folder;
  std::unique_ptr<platform::lnx::X11Display> display;
  std::unique_ptr<ChildProcess> windowManager, server, tarnwick;
  std::unique_ptr<SlowCopySource> source;
  std::string destination;
  std::unique_ptr<PostedNotifications> notifications;
  std::unique_ptr<RunningFileManager> fileManager;
  Clock::time_point copyStart;
};

}  // namespace tarnwick::testing
