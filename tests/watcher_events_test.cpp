// The copy-window watcher under the event stream of a real desktop: copies already running
// when watching starts, windows built after they were announced, events that come twice or
// late, a file manager that quits during a copy or fails its requests, and access for
// assistive devices turned on and off while running.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CopyWindowWatcher.h"
#include "app/Globals.h"
#include "platform/AXNames.h"
#include "platform/Application.h"
#include "platform/sim/SimulatedSystem.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;

namespace {

// Drives the watcher against a simulated file manager and compares what it posts, logs and asks of
// the desktop with what each scenario should give. The main fixture opens windows, moves a
// simulated clock and lets queued events run, and some tests also call the watcher's callback by
// hand to replay an event. The watcher keeps its state in globals such as observer, pid and
// showMessageDateDic, so a fixture has to stop watching before it ends. Tables cover windows
// finished late and the ways a copy can end, and a second fixture starts the whole application
// with access switched off.
constexpr const char* kStopped = "File Copy Stopped: The file manager quit before the copy finished.";
// A completion has an empty description, so its summary stops right after the separator that
// summaries() puts in.
constexpr const char* kComplete = "File Copy Complete: ";

// The refcon these tests pass with window events. Status text events carry the window's own
// pointer instead.
void* const kWindowRefcon = reinterpret_cast<void*>(1);

// "name: description" of each notification posted, in order.
std::vector<std::string> summaries(const sim::SimNotifications& notifications) {
  std::vector<std::string> lines;
  for (const GrowlNotification& posted : notifications.posted())
    lines.push_back(posted.notificationName->text() + ": " + posted.description->text());
  return lines;
}

// Callers take get() of the returned reference inside the call, so the dictionary lives just until
// that call returns.
Ref<Dictionary> launchOf(const char* bundleIdentifier) {
  Ref<Dictionary> userInfo = Dictionary::create(1);
  userInfo->set("NSApplicationBundleIdentifier", String::create(bundleIdentifier));
  return userInfo;
}

class WatcherEvents : public ::testing::Test {
 protected:
  // Order matters: the watcher lets go of its elements first, then the test drops its own, and
  // settling runs what is still queued. A handle counted after that is one the watcher kept too
  // long.
  void TearDown() override {
    world.watcher->delegate.removeAXObserverCallback();
    kept.clear();
    world.settle();
    EXPECT_EQ(desktop.liveHandles(), 0u);
  }
  // Takes a point on the simulated clock, not a duration: at(7) called at 3 s advances by 4 s.
  void at(double seconds) { desktop.runLoop().advance(seconds - desktop.clock().now()); }
  // Holds a reference so that the returned raw pointer stays valid until TearDown, even after the
  // window has closed. Settling before the return lets the watcher handle the window's
  // announcement first.
  Element* keep(Ref<Element> element) {
    kept.push_back(std::move(element));
    world.settle();
    return kept.back().get();
  }
  Element* open() { return keep(world.finder.openCopyWindow()); }
  // Relies on the layout of a copy window: child 1 of the window is the scroll area, and child 1
  // of that is the status line, after the first line of text.
  Element* statusOf(Element* window) {
    Ref<Element> scrollArea = desktop.children(window)[1];
    return keep(desktop.children(scrollArea.get())[1]);
  }
  // Calls the callback directly, past the desktop's queue and subscriptions, so an event can
  // arrive that the desktop itself would no longer send.
  void deliver(Observer* to, Element* element, const char* notification, void* refcon) {
    axObserverCallback(to, element, str(notification), refcon);
  }
  // At `seconds`, the status line changes and then the window closes.
  void changeThenClose(Element* window, double seconds) {
    // The first settle has to come before the close. If both were queued together, the change
    // would be handled when the window is already gone and no progress would be posted.
    at(seconds);
    world.finder.setStatus(window, "About a minute");
    world.settle();
    world.finder.close(window);
    world.settle();
  }
  std::vector<std::string> posted() const { return summaries(world.notifications); }
  std::size_t timers() { return desktop.runLoop().timerCount(); }

  WatchedFinder world;
  sim::Desktop& desktop = world.desktop;
  std::vector<Ref<Element>> kept;
};

// The window opens while nothing is subscribed, so no announcement reaches the watcher and set-up
// has to find the window itself. The change at 7 s lies past the first due date, 6 s after
// watching starts.
TEST_F(WatcherEvents, ACopyRunningWhenWatchingStartsIsReported) {
  world.watcher->delegate.removeAXObserverCallback();
  Element* window = open();
  world.watcher->delegate.setup_axObserverCallback();
  world.settle();
  changeThenClose(window, 7);
  EXPECT_EQ(posted(), (std::vector<std::string>{"File Copy Progress: 0%\nAbout a minute", kComplete}));
}

// Pacing is checked when a status change arrives rather than by a timer, so an open copy costs
// nothing while its text stays the same. The 30 s wait also outlasts the five seconds of
// re-checks.
TEST_F(WatcherEvents, AnIdleWatcherArmsNoTimer) {
  EXPECT_EQ(timers(), 0u);  // the file manager's own window is no copy
  open();
  keep(world.finder.openWindow("AXWindow AXTitle=\"Documents\"\n"));
  at(30);
  EXPECT_EQ(timers(), 0u);
  desktop.resetRequests();
  at(60);
  EXPECT_EQ(desktop.totalRequests(), 0u);
}

// --- windows built after they were announced ---

struct LateCase {
  // Names the case in the test's name and in failure output.
  const char* name;
  // Points into strings with static storage, which outlive the test parameters.
  const char* tree;                                            // the window as announced
  std::function<void(sim::Desktop&, Element* window)> finish;  // what comes later
  double after;                                                // seconds after the announcement
  std::vector<std::string> posted;                             // once a status change and the close have followed
};

// Found by GoogleTest through the argument's type, so a failure prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const LateCase& late, std::ostream* out) { *out << late.name; }

// The parts of a copy window, as children of the window (depth 0) or of its scroll area.
constexpr const char* kCloseButton = "AXButton AXSubrole=\"AXCloseButton\" AXEnabled=false\n";
// Carries no indentation of its own. The caller adds two plus signs for each level, so one
// constant serves both in a whole tree and as an added child.
constexpr const char* kScrollArea = "AXScrollArea\n";
constexpr const char* kFirstLine = "AXStaticText AXValue=\"Copying\"\n";
constexpr const char* kStatusLine = "AXStaticText AXValue=\"Preparing\"\n";
constexpr const char* kIndicator = "AXProgressIndicator AXValue=0.5\n";

// The window as announced: its title attribute (or nothing), then its children's lines.
std::string window(const char* title, std::vector<std::pair<int, const char*>> children) {
  // The title is appended straight after the role and therefore has to bring its own leading
  // space. A child at depth 2 gets four plus signs, so {2, kFirstLine} becomes a line starting
  // "++++AXStaticText".
  std::string tree = std::string("AXWindow") + title + "\n";
  for (const auto& [depth, line] : children) tree += std::string(2 * depth, '+') + line;
  return tree;
}

// Complete except for the title, so the title alone decides when the window can be recognised.
const std::string kUntitled =
    window("", {{1, kCloseButton}, {1, kScrollArea}, {2, kFirstLine}, {2, kStatusLine}, {2, kIndicator}});
// Here the scroll area is there from the start and the close button comes later, so recognition
// cannot depend on the button having been built first.
const std::string kNoCloseButton =
    window(" AXTitle=\"Copy\"", {{1, kScrollArea}, {2, kFirstLine}, {2, kStatusLine}, {2, kIndicator}});
// Title and close button already look like a copy, but there is no status line to follow yet.
const std::string kNoScrollArea = window(" AXTitle=\"Copy\"", {{1, kCloseButton}});
const std::string kOneStatusLine =
    window(" AXTitle=\"Copy\"", {{1, kCloseButton}, {1, kScrollArea}, {2, kFirstLine}, {2, kIndicator}});

void addTitle(sim::Desktop& desktop, Element* window) {
  desktop.setAttribute(window, kAXTitleAttribute, String::create("Copy"));
}
// The button added is a disabled one, which is what marks a running copy.
void addCloseButton(sim::Desktop& desktop, Element* window) { desktop.addChildren(window, kCloseButton); }
// The text is relative to the window, so the scroll area has no plus signs here and its children
// have two, one level less than in the trees above.
void addScrollArea(sim::Desktop& desktop, Element* window) {
  desktop.addChildren(window, std::string(kScrollArea) + "++" + kFirstLine + "++" + kStatusLine + "++" + kIndicator);
}
// Child 1 is the scroll area because kOneStatusLine lists the close button before it.
void addStatusLine(sim::Desktop& desktop, Element* window) {
  desktop.addChildren(desktop.children(window)[1].get(), kStatusLine);
}

// The 50% comes from the 0.5 in kIndicator.
const std::vector<std::string> kReported = {"File Copy Progress: 50%\nAbout a minute", kComplete};

class LateConstruction : public WatcherEvents, public ::testing::WithParamInterface<LateCase> {};

// Takes the status_line case through these steps: the line arrives at 4.8 s, the window is watched
// by 5.4 s at the latest, and the first progress is then due by 11.4 s. The change at 11.8 s is
// past that and is posted. A part arriving at 5.2 s misses the five seconds, so the change and the
// close at 12.2 s no longer bring a progress message.
TEST_P(LateConstruction, IsLookedAtAgainForFiveSecondsByTheRunLoopsTimer) {
  const LateCase& late = GetParam();
  Element* copy = keep(world.finder.openWindow(late.tree));
  at(late.after);
  late.finish(desktop, copy);
  at(late.after + 0.6);
  EXPECT_EQ(timers(), 0u);  // found, or given up: nothing is looked at any more
  // Counts from here on, so the requests spent on finding the window are left out and the
  // following second has to be free of any.
  desktop.resetRequests();
  at(late.after + 1.6);
  EXPECT_EQ(desktop.totalRequests(), 0u);
  changeThenClose(copy, late.after + 7);
  EXPECT_EQ(posted(), late.posted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LateConstruction,
    ::testing::Values(LateCase{"title", kUntitled.c_str(), addTitle, 0.4, kReported},
                      LateCase{"close_button", kNoCloseButton.c_str(), addCloseButton, 0.4, kReported},
                      LateCase{"scroll_area", kNoScrollArea.c_str(), addScrollArea, 0.4, kReported},
                      LateCase{"status_line", kOneStatusLine.c_str(), addStatusLine, 4.8, kReported},
                      LateCase{"title_too_late", kUntitled.c_str(), addTitle, 5.2, {}},
                      LateCase{"close_button_too_late", kNoCloseButton.c_str(), addCloseButton, 5.2, {}},
                      // Its close button showed it a copy: its end is reported, its progress is not.
                      LateCase{"status_line_too_late", kOneStatusLine.c_str(), addStatusLine, 5.2, {kComplete}}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// --- events that come twice, late, or from an observer let go of ---

TEST_F(WatcherEvents, ASecondAnnouncementOfAWatchedWindowChangesNothing) {
  Element* window = open();
  at(5);
  desktop.resetRequests();
  deliver(observer.get(), window, kAXWindowCreatedNotification, kWindowRefcon);
  EXPECT_EQ(desktop.totalRequests(), 0u);
  at(6.5);  // the first due date still holds
  world.finder.setStatus(window, "About a minute");
  world.settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"File Copy Progress: 0%\nAbout a minute"});
}

// The first delivery posts and moves the due date about 30 s on. The repeat falls before that date
// and is turned away before anything is read from the element.
TEST_F(WatcherEvents, AChangeThatArrivesTwicePostsOnceAndTheSecondCostsNoRequest) {
  Element* window = open();
  Element* status = statusOf(window);
  at(7);
  world.finder.setStatus(window, "About a minute");
  world.settle();
  desktop.resetRequests();
  deliver(observer.get(), status, kAXValueChangedNotification, window);
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_EQ(posted().size(), 1u);
}

// The kept references make it possible to pass these elements after the close. With no requests
// allowed, the watcher has to tell from its own records that the window is gone.
TEST_F(WatcherEvents, EventsAboutAWindowThatWentAreIgnoredWithoutRequests) {
  Element* window = open();
  Element* status = statusOf(window);
  at(10);
  world.finder.close(window);
  world.settle();
  desktop.resetRequests();
  deliver(observer.get(), window, kAXUIElementDestroyedNotification, kWindowRefcon);
  deliver(observer.get(), status, kAXValueChangedNotification, window);
  deliver(observer.get(), status, kAXUIElementDestroyedNotification, reinterpret_cast<void*>(2));
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_EQ(posted(), std::vector<std::string>{kComplete});
}

TEST_F(WatcherEvents, EventsForAnObserverLetGoOfAtARestartAreIgnoredWithoutRequests) {
  Element* window = open();
  // Keeps the replaced observer alive so that events can still be delivered in its name, and so
  // that a new one cannot reuse its address and spoil the comparison below.
  Ref<Observer> old = observer;
  // A launch of the file manager makes the watcher start over with a new observer, although the
  // process here is the same and its window is still open.
  world.watcher->delegate.didLaunchApplication(launchOf(sim::SimFinder::kBundleIdentifier).get());
  world.settle();
  ASSERT_NE(observer.get(), old.get());
  desktop.resetRequests();
  deliver(old.get(), window, kAXWindowCreatedNotification, kWindowRefcon);
  deliver(old.get(), window, kAXUIElementDestroyedNotification, kWindowRefcon);
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_TRUE(posted().empty());
}

// --- a copy that did not finish ---

struct EndCase {
  const char* name;
  std::function<void(WatchedFinder&, Element* window)> end;
  std::vector<std::string> posted;
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

// Each case ends the copy at 3 s, before the first progress is due, so the one notification posted
// has to be the one about its end.
class CopyEnd : public WatcherEvents, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CopyEnd, IsReportedStoppedWhenTheFileManagerWentWithIt) {
  Element* window = open();
  at(3);
  GetParam().end(world, window);
  world.settle();
  EXPECT_EQ(posted(), GetParam().posted);
  for (const GrowlNotification& posted : world.notifications.posted()) {
    // The title repeats the notification's name, and the click context names the file manager as
    // the process to activate. This holds for stopped copies as well as completed ones.
    EXPECT_EQ(posted.title->text(), posted.notificationName->text());
    EXPECT_EQ(posted.clickContext->description(), "{TYPE = Activate Process; DATA = com.apple.finder}");
  }
  EXPECT_EQ(showMessageDateDic->count(), 0u);  // the due date went with the window
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyEnd,
    ::testing::Values(EndCase{"closed", [](WatchedFinder& w, Element* window) { w.finder.close(window); }, {kComplete}},
                      EndCase{"quit", [](WatchedFinder& w, Element*) { w.finder.quit(); }, {kStopped}},
                      EndCase{"relaunched", [](WatchedFinder& w, Element*) { w.finder.relaunch(); }, {kStopped}},
                      // The new process's launch is told before (or without) the old one's windows going.
                      EndCase{"relaunch_told_first",
                              [](WatchedFinder& w, Element*) {
                                // Nothing is settled between the two calls, so the launch is
                                // handled while the old process's events are still waiting.
                                w.finder.relaunch();
                                w.watcher->delegate.didLaunchApplication(launchOf(sim::SimFinder::kBundleIdentifier).get());
                              },
                              {kStopped}},
                      // Ends with no destruction at all: only the workspace tells.
                      EndCase{"crashed", [](WatchedFinder& w, Element*) { w.finder.crash(); }, {kStopped}},
                      EndCase{"crashed_and_relaunched",
                              [](WatchedFinder& w, Element*) {
                                // Both happen before anything is settled, so the end of the old
                                // process and the start of the new one are waiting together.
                                w.finder.crash();
                                w.finder.launch();
                              },
                              {kStopped}},
                      // The destructions come after the workspace told of the end.
                      EndCase{"quit_with_late_destructions",
                              [](WatchedFinder& w, Element*) {
                                // Set before the quit so that its destructions are the ones held
                                // back. Advancing by 2 s outlasts the delay of 1 s, and the late
                                // arrivals must not add a completion to the stop already posted.
                                w.desktop.delivery().setDelay(1);
                                w.finder.quit();
                                w.desktop.runLoop().advance(2);
                              },
                              {kStopped}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(WatcherEvents, ACrashReportsEachCopyStoppedAtOnceAndNothingAfterwards) {
  open();
  open();
  // An ordinary window, open at the crash as well: two stops are expected for three windows.
  keep(world.finder.openWindow("AXWindow AXTitle=\"Documents\"\n"));
  at(3);
  world.finder.crash();
  world.settle();
  EXPECT_EQ(posted(), (std::vector<std::string>{kStopped, kStopped}));
  EXPECT_FALSE(observer);  // nothing of the old process is held
  // A new process and a long wait give leftover timers or due dates the chance to post something
  // more.
  world.finder.launch();
  world.settle();
  at(40);
  EXPECT_EQ(posted(), (std::vector<std::string>{kStopped, kStopped}));
}

// Both windows are opened at once, but each has an entry of its own, so closing the first must
// take away one date and leave the other in force.
TEST_F(WatcherEvents, DueDatesAreKeptOnlyWhileTheirWindowsAreOpen) {
  Element* first = open();
  Element* second = open();
  EXPECT_EQ(showMessageDateDic->count(), 2u);
  world.finder.close(first);
  world.settle();
  EXPECT_EQ(showMessageDateDic->count(), 1u);
  changeThenClose(second, 7);  // the second window's own due date, not the first's
  EXPECT_EQ(showMessageDateDic->count(), 0u);
  EXPECT_EQ(posted(), (std::vector<std::string>{kComplete, "File Copy Progress: 0%\nAbout a minute", kComplete}));
}

// --- a hung or failing file manager ---

TEST_F(WatcherEvents, RequestsToTheFileManagerTimeOutAfterTwoSeconds) {
  // The limit is set on the application's element. It bounds how long a single request can hold up
  // the watcher when the file manager hangs.
  EXPECT_EQ(desktop.messagingTimeout(appElement.get()), 2.0f);
}

TEST_F(WatcherEvents, AFailingSubscriptionIsLoggedOncePerWindowAndGivenUpOn) {
  // With nullptr the failure applies to whichever element is asked, so both windows are hit.
  desktop.failRequest(sim::Request::ObserverAddNotification, nullptr, kAXUIElementDestroyedNotification);
  Element* first = open();
  Element* second = open();
  at(6);
  // Two lines for two windows, although six seconds have passed and cover the whole period of
  // re-checks: a repeated failure of the same window is not logged again.
  EXPECT_EQ(world.log.lines(), std::vector<std::string>(2, "AXObserverAddNotification Error -25204"));
  desktop.resetRequests();
  at(30);
  world.finder.close(first);
  world.finder.close(second);
  world.settle();
  // Without the destruction subscription the watcher could not learn of a window's end, so it
  // drops the window altogether: even closing it costs no request and posts nothing.
  EXPECT_EQ(desktop.totalRequests(), 0u);
  EXPECT_TRUE(posted().empty());
}

TEST_F(WatcherEvents, AReadFailingForAMomentIsLoggedOnceAndTheCopyStillReported) {
  desktop.failRequest(sim::Request::CopyAttributeValue, nullptr, kAXTitleAttribute);
  Element* window = open();
  // Title reads fail up to 1.2 s. The five seconds of re-checks are not over then, so a later look
  // recognises the copy, and the change at 8 s comes after its first due date.
  at(1.2);
  desktop.clearFailures();
  changeThenClose(window, 8);
  EXPECT_EQ(world.log.lines(), std::vector<std::string>{"AXUIElementCopyAttributeValue Error -25204"});
  EXPECT_EQ(posted(), (std::vector<std::string>{"File Copy Progress: 0%\nAbout a minute", kComplete}));
}

// --- access for assistive devices turned on after launch ---

class AccessAfterLaunch : public ::testing::Test {
 protected:
  // Access is switched off and the copy opened before the application launches, so the launch
  // finds a copy it cannot watch. The delegate class has to be registered beforehand, since the
  // application creates its delegate by that name.
  void SetUp() override {
    system.desktop.setAPIEnabled(false);
    TarnwickAppDelegate::initialize();
    registerDelegateClass("TarnwickAppDelegate", [] { return std::make_unique<TarnwickAppDelegate>(); });
    system.finder.launch();
    running = system.finder.openCopyWindow();
    settle();
    ASSERT_TRUE(system.application.launch()) << system.application.error();
    settle();
  }
  void TearDown() override {
    // The globals outlive the fixture, so they are put back by hand. Otherwise a later test would
    // start with this one's delegate, due dates or window title.
    if (gTarnwickAppDelegate) gTarnwickAppDelegate->removeAXObserverCallback();
    gTarnwickAppDelegate = nullptr;
    showMessageDateDic.reset();
    copyWindowTitle = Ref<String>::retain(str("Copy"));
  }
  void settle() { system.desktop.runLoop().runUntilIdle(); }
  // Adds the colour to the text, so one comparison covers both.
  std::string message() const {
    const sim::SimTextField& field = *system.application.textField("axapiMessage");
    return field.text() + (field.color() == Color::Black ? " (black)" : field.color() == Color::Red ? " (red)" : "");
  }

  // Members are built in this order: the system needs the folder's path, and the window is
  // released before the system that made it.
  TempFolder home;
  sim::SimulatedSystem system{home.path(), TARNWICK_SOURCE_DIR "/resources"};
  Ref<Element> running;
};

TEST_F(AccessAfterLaunch, UpdatesTheMessageAndStartsAndStopsWatching) {
  // Remembers the message shown at launch, so that switching access off again can be checked to
  // bring back exactly the same text and colour.
  const std::string off = message();
  ASSERT_FALSE(observer);
  system.desktop.setAPIEnabled(true);
  settle();
  EXPECT_EQ(message(), "\"Enable access for assistive devices\" is ON. (black)");
  EXPECT_EQ(pid, system.finder.pid());
  system.finder.close(running.get());  // the copy that ran all along
  settle();

  system.desktop.setAPIEnabled(false);
  settle();
  EXPECT_EQ(message(), off);
  EXPECT_FALSE(observer);
  EXPECT_EQ(pid, -1);
  // Opened and closed while access is off. The single completion expected at the end belongs to
  // the copy that was watched in between.
  Ref<Element> unseen = system.finder.openCopyWindow();
  settle();
  system.finder.close(unseen.get());
  settle();
  EXPECT_EQ(summaries(system.notifications), std::vector<std::string>{kComplete});
}

}  // namespace
