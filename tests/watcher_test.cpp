// The copy-window watcher on each copy desktop: recognising copy windows, pacing progress
// notifications, completion, restarts and failure.

#include <gtest/gtest.h>

#include <optional>

#include "app/Globals.h"
#include "platform/WorkspaceNotifications.h"
#include "tests/support/CopyDesktopDrivers.h"
#include "tests/support/RunningWatcher.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

// Runs the watcher against each copy desktop in the driver list, so one set of expectations holds
// for every driver. A test changes a window through the driver, calls `settle` to have the queued
// events handled, and compares the notifications, which accumulate over the whole test. Time moves
// through `at`, which is how the pacing is exercised. Checks on subscriptions and handles run only
// where `ifSimulated` finds a simulated system. Members are built in order: driver, file manager,
// then the watcher that looks for it.
template <class Driver>
class Watcher : public ::testing::Test {
 protected:
  void SetUp() override { settle(); }
  // The watcher stops and the windows held by the test are released before the count; otherwise
  // their handles would still be live.
  void TearDown() override {
    delegate.removeAXObserverCallback();
    windows.clear();
    settle();
    ifSimulated(driver, [](sim::SimulatedSystem& system) { EXPECT_EQ(system.desktop.liveHandles(), 0u); });
  }
  // Lets time pass until `seconds`, handling everything due by then.
  void at(double seconds) { driver.runUntil(seconds); }
  void settle() { driver.settle(); }
  void setInterval(std::int64_t seconds) { watcher.setInterval(seconds); }
  // Settling lets the watcher see the new window before the test goes on. `windows` keeps the
  // reference, so the returned pointer stays valid until teardown, even after the window is
  // closed.
  Element* open(const CopyWindow& window = {}) {
    windows.push_back(driver.openCopyWindow(window));
    settle();
    return windows.back().get();
  }
  // A completion has an empty description, which is why its line ends after the colon and space.
  std::vector<std::string> posted() const {
    std::vector<std::string> texts;
    for (const GrowlNotification& n : driver.posted())
      texts.push_back(n.notificationName->text() + ": " + n.description->text());
    return texts;
  }

  TempFolder home;
  Driver driver{DesktopSetup{home.path()}};
  const pid_t fileManager = driver.launchFileManager();  // before the watcher looks for it
  RunningWatcher watcher;
  TarnwickAppDelegate& delegate = watcher.delegate;
  std::vector<Ref<Element>> windows;
};

TYPED_TEST_SUITE(Watcher, CopyDesktopDrivers);

// The first progress notice falls due 6 seconds after the window opens, and the next one 30
// seconds after the last posted. A change exactly at the due time is still too early.
TYPED_TEST(Watcher, TypicalCopyPostsPacedProgressThenCompletion) {
  auto& driver = this->driver;
  Element* window = this->open();
  driver.setProgress(window, 0.456);
  this->at(5);
  driver.setStatus(window, "About 2 minutes");
  this->settle();
  this->at(6);
  driver.setStatus(window, "About 2 minutes");  // due exactly now: not yet
  this->settle();
  EXPECT_TRUE(this->posted().empty());
  this->at(6.5);
  driver.setStatus(window, "About 1 minute");
  this->settle();
  ASSERT_EQ(this->posted(), std::vector<std::string>{"File Copy Progress: 46%\nAbout 1 minute"});
  // This is 29.5 seconds after the notice at 6.5, so the change is swallowed; 36.6 is 30.1 seconds
  // after it and posts.
  this->at(36);
  driver.setStatus(window, "Less than a minute");
  this->settle();
  EXPECT_EQ(this->posted().size(), 1u);
  this->at(36.6);
  // Progress and status change together yet give one notice, carrying the new value and the new
  // text.
  driver.setProgress(window, 1.0);
  driver.setStatus(window, "Almost done");
  this->settle();
  driver.close(window);
  this->settle();
  EXPECT_EQ(this->posted(),
            (std::vector<std::string>{"File Copy Progress: 46%\nAbout 1 minute",
                                      "File Copy Progress: 100%\nAlmost done", "File Copy Complete: "}));
  for (const GrowlNotification& n : driver.posted()) {
    EXPECT_EQ(n.title->text(), n.notificationName->text());
    EXPECT_EQ(n.priority, 0);
    EXPECT_FALSE(n.isSticky);
    const auto* context = as<Dictionary>(n.clickContext.get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->get("TYPE")->description(), "Activate Process");
    EXPECT_EQ(context->get("DATA")->description(), "com.apple.finder");
  }
  ifSimulated(driver, [](sim::SimulatedSystem& system) {
    EXPECT_EQ(system.desktop.subscriptionCount(), 1u);  // only the application's window creation is left
  });
}

TYPED_TEST(Watcher, IgnoresWindowsThatAreNotRunningCopies) {
  CopyWindow enabled;
  enabled.closeButtonEnabled = true;
  CopyWindow otherTitle;
  otherTitle.title = "Move";
  for (const CopyWindow& kind : {enabled, otherTitle}) {
    Element* window = this->open(kind);
    // A minute is well past the first due time, so the silence cannot be put down to pacing.
    this->at(this->driver.now() + 60);
    this->driver.setStatus(window, "changing");
    this->settle();
    this->driver.close(window);
    this->settle();
  }
  EXPECT_TRUE(this->posted().empty());
  ifSimulated(this->driver, [](sim::SimulatedSystem& system) { EXPECT_EQ(system.desktop.subscriptionCount(), 1u); });
}

// A window with a single status line is still watched for its end, but its changes give no
// progress.
TYPED_TEST(Watcher, OneStatusLineGivesCompletionButNoProgress) {
  CopyWindow single;
  single.statusLines = {"Copying"};
  Element* window = this->open(single);
  this->at(60);
  this->driver.setStatusLine(window, 0, "changed");
  this->settle();
  this->driver.close(window);
  this->settle();
  EXPECT_EQ(this->posted(), std::vector<std::string>{"File Copy Complete: "});
}

// The clock moves by a millisecond before each change because a change exactly at the due time
// does not post, even with no interval.
TYPED_TEST(Watcher, IntervalZeroOrNegativePostsOnEveryChange) {
  auto& driver = this->driver;
  for (std::int64_t interval : {0, -5}) {
    this->setInterval(interval);
    driver.posted();
    // Notices from the previous interval are still in the list, so the new ones are counted by
    // difference.
    std::size_t before = driver.posted().size();
    Element* window = this->open();
    this->at(driver.now() + 0.001);
    for (const char* status : {"one", "two", "three"}) {
      driver.setStatus(window, status);
      this->settle();
      this->at(driver.now() + 0.001);
    }
    EXPECT_EQ(driver.posted().size() - before, 3u) << interval;
  }
}

// Progress switched off in the settings, while a copy runs: no more progress, its end still.
TYPED_TEST(Watcher, ProgressSwitchedOffPostsOnlyTheEnd) {
  auto& driver = this->driver;
  this->setInterval(0);
  Element* window = this->open();
  this->at(driver.now() + 0.001);
  driver.setStatus(window, "one");
  this->settle();
  // The switch takes effect on a copy already being watched: "one" was posted before it, "two" is
  // not.
  defaultsSetBool_forKey(false, str(kShowProgressMessagesKey));
  this->at(driver.now() + 0.001);
  driver.setStatus(window, "two");
  this->settle();
  driver.close(window);
  this->settle();
  EXPECT_EQ(this->posted(), (std::vector<std::string>{"File Copy Progress: 0%\none", "File Copy Complete: "}));
}

TYPED_TEST(Watcher, MissingProgressValueCountsAsZero) {
  CopyWindow noValue;
  noValue.progress = std::nullopt;
  Element* window = this->open(noValue);
  this->at(7);
  this->driver.setStatus(window, "Preparing");
  this->settle();
  EXPECT_EQ(this->posted(), std::vector<std::string>{"File Copy Progress: 0%\nPreparing"});
}

// The first window opens at 0 and the second at 10, so they fall due at 6 and 16. At 12 only the
// first may post, and at 16.5 the second may.
TYPED_TEST(Watcher, TwoCopiesAreTrackedIndependently) {
  auto& driver = this->driver;
  Element* first = this->open();
  this->at(10);
  Element* second = this->open();
  this->at(12);
  driver.setStatus(first, "first");
  driver.setStatus(second, "second early");
  this->settle();
  this->at(16.5);
  driver.setStatus(second, "second");
  this->settle();
  driver.close(first);
  this->settle();
  EXPECT_EQ(this->posted(), (std::vector<std::string>{"File Copy Progress: 0%\nfirst", "File Copy Progress: 0%\nsecond",
                                                      "File Copy Complete: "}));
}

TYPED_TEST(Watcher, StoppingDetachesSoNothingQueuedIsDelivered) {
  // There is no settling after this, so the window's creation is still queued when the watcher
  // stops.
  this->driver.openCopyWindow({});
  this->delegate.removeAXObserverCallback();
  this->settle();
  ifSimulated(this->driver, [](sim::SimulatedSystem& system) { EXPECT_EQ(system.desktop.subscriptionCount(), 0u); });
  // The watcher's state is global, and a process id of -1 means that nothing is watched.
  EXPECT_EQ(pid, -1);
  EXPECT_FALSE(appElement);
}

TYPED_TEST(Watcher, NoFinderMeansNothingWatched) {
  this->delegate.removeAXObserverCallback();
  this->driver.quitFileManager();
  this->settle();
  // Finding no file manager is an ordinary state: the watcher stays idle and logs nothing.
  // Teardown stops it once more, so stopping must be harmless when already stopped.
  this->delegate.setup_axObserverCallback();
  EXPECT_EQ(pid, -1);
  EXPECT_FALSE(observer);
  EXPECT_TRUE(this->driver.logged().empty());
}

// At 10 seconds a progress notice is due, but by the time the change is handled the window can no
// longer be read. The notice is dropped and the completion still comes.
TYPED_TEST(Watcher, WindowVanishingMidHandlingEndsSilently) {
  Element* window = this->open();
  this->at(10);
  this->driver.setStatus(window, "queued before the window went");
  this->driver.close(window);  // the change is delivered after the window is gone
  this->settle();
  EXPECT_EQ(this->posted(), std::vector<std::string>{"File Copy Complete: "});
}

// What only the simulated desktop can do: take a window apart, count requests, launch any
// application, switch access off.
class SimulatedWatcher : public Watcher<SimulatedCopyDesktop> {
 protected:
  sim::SimulatedSystem& system = driver.simulation();
  sim::Desktop& desktop = system.desktop;
};

TEST_F(SimulatedWatcher, StatusTextDestructionPostsNothingWindowDestructionOneCompletion) {
  Element* window = open();
  Ref<Element> scrollArea = desktop.children(window)[1];
  // Destroys a status text inside the scroll area, not the window. Its end must not be taken for
  // the end of the copy.
  desktop.destroy(desktop.children(scrollArea.get())[1].get());
  settle();
  EXPECT_TRUE(posted().empty());
  driver.close(window);
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

TEST_F(SimulatedWatcher, StatusChangeBeforeItsDueDateMakesNoPlatformRequest) {
  Element* window = open();
  // Recognising the window makes requests of its own, so counting starts after that.
  desktop.resetRequests();
  at(3);
  driver.setStatus(window, "early");
  settle();
  // At 3 seconds the notice is not due, and the watcher must decide that without asking the
  // platform for anything.
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

TEST_F(SimulatedWatcher, RelaunchedFinderGetsANewObserverOtherLaunchesChangeNothing) {
  // A launch notice without details must be tolerated while a file manager is already being
  // watched.
  delegate.didLaunchApplication(nullptr);
  workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification),
                       [this](const Dictionary* info) { delegate.didLaunchApplication(info); });
  // Kept as a plain pointer to compare identity: an unrelated launch must leave this same observer
  // in place.
  Observer* first = observer.get();
  pid_t firstPid = pid;
  desktop.launch({"com.example.other", "Other", "/Applications/Other.app"}, "AXApplication");
  settle();
  EXPECT_EQ(observer.get(), first);
  EXPECT_EQ(pid, firstPid);
  pid_t relaunched = driver.relaunchFileManager();
  settle();
  EXPECT_EQ(pid, relaunched);
  EXPECT_NE(pid, firstPid);
  // A new process id alone would not show that events arrive, so a whole copy is run on the
  // relaunched file manager.
  Element* window = open();
  driver.close(window);
  settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Complete: "});
}

TEST_F(SimulatedWatcher, ObserverCreationFailureIsLoggedAndLeavesTheWatcherIdle) {
  // The fixture has already started the watcher, so it is stopped first and the next setup has to
  // create a new observer.
  delegate.removeAXObserverCallback();
  desktop.setAPIEnabled(false);
  delegate.setup_axObserverCallback();
  EXPECT_EQ(driver.logged(), std::vector<std::string>{"AXObserverCreate Error -25211"});
  EXPECT_FALSE(observer);
  EXPECT_EQ(pid, -1);
  // Restoring access does not start the watcher by itself; without another setup call, this copy
  // goes unnoticed.
  desktop.setAPIEnabled(true);
  Element* window = open();
  driver.close(window);
  settle();
  EXPECT_TRUE(posted().empty());
}

}  // namespace
