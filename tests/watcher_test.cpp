// The copy-window watcher on the simulated desktop: recognising copy windows, pacing
// progress notifications, completion, restarts and failure.

#include <gtest/gtest.h>

#include <optional>

#include "app/Globals.h"
#include "platform/sim/SimFinder.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;

namespace {

class Watcher : public ::testing::Test {
 protected:
  void TearDown() override {
    delegate.removeAXObserverCallback();
    windows.clear();
    settle();
    EXPECT_EQ(desktop.liveHandles(), 0u);
  }
  // Moves the clock to `seconds` and handles everything due by then.
  void at(double seconds) { desktop.runLoop().advance(seconds - desktop.clock().now()); }
  void settle() { watched.settle(); }
  void setInterval(std::int64_t seconds) { watched.setInterval(seconds); }
  Element* open(const sim::CopyWindow& window = {}) {
    windows.push_back(finder.openCopyWindow(window));
    settle();
    return windows.back().get();
  }
  std::vector<std::string> posted() const {
    std::vector<std::string> texts;
    for (const GrowlNotification& n : notifications.posted())
      texts.push_back(n.notificationName->text() + ": " + n.description->text());
    return texts;
  }

  WatchedFinder watched;
  sim::Desktop& desktop = watched.desktop;
  sim::SimFinder& finder = watched.finder;
  sim::SimNotifications& notifications = watched.notifications;
  sim::SimLog& log = watched.log;
  TarnwickAppDelegate& delegate = watched.delegate;
  std::vector<Ref<Element>> windows;
};

TEST_F(Watcher, TypicalCopyPostsPacedProgressThenCompletion) {
  Element* window = open();
  finder.setProgress(window, 0.456);
  at(5);
  finder.setStatus(window, "About 2 minutes");
  settle();
  at(6);
  finder.setStatus(window, "About 2 minutes");  // due exactly now: not yet
  settle();
  EXPECT_TRUE(posted().empty());
  at(6.5);
  finder.setStatus(window, "About 1 minute");
  settle();
  ASSERT_EQ(posted(), std::vector<std::string>{"File Copy Progress: 46%\nAbout 1 minute"});
  at(36);
  finder.setStatus(window, "Less than a minute");
  settle();
  EXPECT_EQ(posted().size(), 1u);
  at(36.6);
  finder.setProgress(window, 1.0);
  finder.setStatus(window, "Almost done");
  settle();
  finder.close(window);
  settle();
  EXPECT_EQ(posted(), (std::vector<std::string>{"File Copy Progress: 46%\nAbout 1 minute",
                                                "File Copy Progress: 100%\nAlmost done", "File Copy Complete: "}));
  for (const GrowlNotification& n : notifications.posted()) {
    EXPECT_EQ(n.title->text(), n.notificationName->text());
    EXPECT_EQ(n.priority, 0);
    EXPECT_FALSE(n.isSticky);
    const auto* context = as<Dictionary>(n.clickContext.get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->get("TYPE")->description(), "Activate Process");
    EXPECT_EQ(context->get("DATA")->description(), "com.apple.finder");
  }
  EXPECT_EQ(desktop.subscriptionCount(), 1u);  // only the application's window creation is left
}

TEST_F(Watcher, IgnoresWindowsThatAreNotRunningCopies) {
  sim::CopyWindow enabled;
  enabled.closeButtonEnabled = true;
  sim::CopyWindow otherTitle;
  otherTitle.title = "Move";
  for (const sim::CopyWindow& kind : {enabled, otherTitle}) {
    Element* window = open(kind);
    at(desktop.clock().now() + 60);
    finder.setStatus(window, "changing");
    settle();
    finder.close(window);
    settle();
  }
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(desktop.subscriptionCount(), 1u);
}

TEST_F(Watcher, OneStatusLineGivesCompletionButNoProgress) {
  sim::CopyWindow single;
  single.statusLines = {"Copying"};
  Element* window = open(single);
  at(60);
  finder.setStatusLine(window, 0, "changed");
  settle();
  finder.close(window);
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

TEST_F(Watcher, IntervalZeroOrNegativePostsOnEveryChange) {
  for (std::int64_t interval : {0, -5}) {
    setInterval(interval);
    notifications.posted();
    std::size_t before = notifications.posted().size();
    Element* window = open();
    at(desktop.clock().now() + 0.001);
    for (const char* status : {"one", "two", "three"}) {
      finder.setStatus(window, status);
      settle();
      at(desktop.clock().now() + 0.001);
    }
    EXPECT_EQ(notifications.posted().size() - before, 3u) << interval;
  }
}

TEST_F(Watcher, StatusTextDestructionPostsNothingWindowDestructionOneCompletion) {
  Element* window = open();
  Ref<Element> scrollArea = desktop.children(window)[1];
  desktop.destroy(desktop.children(scrollArea.get())[1].get());
  settle();
  EXPECT_TRUE(posted().empty());
  finder.close(window);
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

TEST_F(Watcher, MissingProgressValueCountsAsZero) {
  sim::CopyWindow noValue;
  noValue.progress = std::nullopt;
  Element* window = open(noValue);
  at(7);
  finder.setStatus(window, "Preparing");
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Progress: 0%\nPreparing"});
}

TEST_F(Watcher, StatusChangeBeforeItsDueDateMakesNoPlatformRequest) {
  Element* window = open();
  desktop.resetRequests();
  at(3);
  finder.setStatus(window, "early");
  settle();
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

TEST_F(Watcher, TwoCopiesAreTrackedIndependently) {
  Element* first = open();
  at(10);
  Element* second = open();
  at(12);
  finder.setStatus(first, "first");
  finder.setStatus(second, "second early");
  settle();
  at(16.5);
  finder.setStatus(second, "second");
  settle();
  finder.close(first);
  settle();
  EXPECT_EQ(posted(), (std::vector<std::string>{"File Copy Progress: 0%\nfirst", "File Copy Progress: 0%\nsecond",
                                                "File Copy Complete: "}));
}

TEST_F(Watcher, RelaunchedFinderGetsANewObserverOtherLaunchesChangeNothing) {
  delegate.didLaunchApplication(nullptr);
  workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification),
                       [this](const Dictionary* info) { delegate.didLaunchApplication(info); });
  Observer* first = observer.get();
  pid_t firstPid = pid;
  desktop.launch({"com.example.other", "Other", "/Applications/Other.app"}, "AXApplication");
  settle();
  EXPECT_EQ(observer.get(), first);
  EXPECT_EQ(pid, firstPid);
  pid_t relaunched = finder.relaunch();
  settle();
  EXPECT_EQ(pid, relaunched);
  EXPECT_NE(pid, firstPid);
  Element* window = open();
  finder.close(window);
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

TEST_F(Watcher, StoppingDetachesSoNothingQueuedIsDelivered) {
  finder.openCopyWindow();
  delegate.removeAXObserverCallback();
  settle();
  EXPECT_EQ(desktop.subscriptionCount(), 0u);
  EXPECT_EQ(pid, -1);
  EXPECT_FALSE(appElement);
}

TEST_F(Watcher, ObserverCreationFailureIsLoggedAndLeavesTheWatcherIdle) {
  delegate.removeAXObserverCallback();
  desktop.setAPIEnabled(false);
  delegate.setup_axObserverCallback();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"AXObserverCreate Error -25211"});
  EXPECT_FALSE(observer);
  EXPECT_EQ(pid, -1);
  desktop.setAPIEnabled(true);
  Element* window = open();
  finder.close(window);
  settle();
  EXPECT_TRUE(posted().empty());
}

TEST_F(Watcher, NoFinderMeansNothingWatched) {
  delegate.removeAXObserverCallback();
  finder.quit();
  settle();
  delegate.setup_axObserverCallback();
  EXPECT_EQ(pid, -1);
  EXPECT_FALSE(observer);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Watcher, WindowVanishingMidHandlingEndsSilently) {
  Element* window = open();
  at(10);
  finder.setStatus(window, "queued before the window went");
  finder.close(window);  // the change is delivered after the window is gone
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

}  // namespace
