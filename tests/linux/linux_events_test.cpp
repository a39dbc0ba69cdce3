// Observer notifications from the AT-SPI event stream, real and synthesised, delivered on
// the GLib main run loop.

#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "platform/WorkspaceNotifications.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::findDescendant;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::textOf;

namespace {

// Holds its own reference to the element, so the handle outlives the callback and its address can
// still be compared in `count`.
struct Received {
  Ref<Element> element;
  std::string notification;
  void* refcon;
};

// The callback is a plain function and can capture nothing, so it reaches the running test's list
// through this pointer. It is set from SetUp to TearDown and null otherwise. `record` does not
// check it, so no source may deliver outside that span.
std::vector<Received>* received = nullptr;

// The text is copied and the element retained, because both are read after the callback has
// returned. The refcon is kept as it came, which lets a test tell which registration was answered.
void record(Observer*, Element* element, String* notification, void* refcon) {
  received->push_back({Ref<Element>::retain(element), notification->text(), refcon});
}

class LinuxEventsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    received = &notifications;
  }
  void TearDown() override {
    // The order matters: the source leaves the run loop first, then the observer goes, and only
    // then is `received` cleared, so that no late delivery reaches `record` with a null list. A
    // test that never called `observe` has no observer to undo.
    if (observer) CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
    observer.reset();
    notifications.clear();
    received = nullptr;
    LinuxDesktopTest::TearDown();
  }

  // Puts the observer's source on the main run loop in the default mode; until then its
  // notifications are not delivered. It fills the one `observer` of the fixture, which `subscribe`
  // then uses, so it has to come first.
  void observe(pid_t pid) {
    ASSERT_EQ(AXObserverCreate(pid, record, observer.InitializeInto()), kAXErrorSuccess);
    CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  }
  void subscribe(Element* element, const char* notification, void* refcon = nullptr) {
    ASSERT_EQ(AXObserverAddNotification(observer.get(), element, str(notification), refcon), kAXErrorSuccess);
  }
  // A null element counts the notification for whichever element it came. Otherwise handles are
  // compared by address, not by what they describe: a notification that carries another handle of
  // the same window is not counted.
  std::size_t count(const char* notification, Element* element = nullptr) const {
    std::size_t n = 0;
    for (const Received& each : notifications)
      if (each.notification == notification && (!element || each.element.get() == element)) ++n;
    return n;
  }
  // `atLeast` is a total since the test began, not a number of new arrivals. To wait for a second
  // notification after one has come, pass 2; with 1 it would be met at once.
  bool waitFor(const char* notification, Element* element = nullptr, std::size_t atLeast = 1) {
    return runUntil([&] { return count(notification, element) >= atLeast; });
  }

  Ref<Observer> observer;
  std::vector<Received> notifications;
};

TEST_F(LinuxEventsTest, WindowCreatedForAWindowShownInTheMainLoop) {
  auto fixture = startFixture();
  Ref<Element> application = AXUIElementCreateApplication(fixture->pid());
  observe(fixture->pid());
  // The 7 is only a mark, checked below to come back unchanged with the notification.
  subscribe(application.get(), kAXWindowCreatedNotification, reinterpret_cast<void*>(7));
  // Registering the same pair again is refused, and its null refcon does not replace the first:
  // the notification below still carries 7.
  EXPECT_EQ(AXObserverAddNotification(observer.get(), application.get(), str(kAXWindowCreatedNotification), nullptr),
            kAXErrorNotificationAlreadyRegistered);
  EXPECT_EQ(AXObserverAddNotification(observer.get(), application.get(), str("AXNoSuchNotification"), nullptr),
            kAXErrorNotificationUnsupported);
  command(*fixture, "copy a \"Copy\"");
  ASSERT_TRUE(waitFor(kAXWindowCreatedNotification));
  EXPECT_EQ(textOf(notifications.front().element.get(), kAXTitleAttribute), "Copy");
  EXPECT_EQ(notifications.front().refcon, reinterpret_cast<void*>(7));
}

TEST_F(LinuxEventsTest, WindowCreatedIsSynthesisedForWindowsShownBeforeTheMainLoop) {
  // Subscribed at launch, as the application does when the file manager starts.
  std::uint64_t token =
      workspaceAddObserver(str(NSWorkspaceDidLaunchApplicationNotification), [&](const Dictionary* userInfo) {
        const Number* pid = asNumber(userInfo->get("NSApplicationProcessIdentifier"));
        // Only the first launch with a process identifier is taken; once `observer` is set, later
        // ones are ignored, so `observe` runs once.
        if (!pid || observer) return;
        observe(pid->intValue());
        Ref<Element> application = AXUIElementCreateApplication(pid->intValue());
        subscribe(application.get(), kAXWindowCreatedNotification);
      });
  ASSERT_NE(token, 0u);
  auto fixture = startFixture({"copy early \"Early\""});
  ASSERT_TRUE(waitFor(kAXWindowCreatedNotification));
  EXPECT_EQ(textOf(notifications.front().element.get(), kAXTitleAttribute), "Early");
  // Announced once, whichever way it came first.
  command(*fixture, "copy b \"Later\"");
  // The notification for "Early" is still in the list, so the second window brings the total to 2.
  ASSERT_TRUE(waitFor(kAXWindowCreatedNotification, nullptr, 2));
  // With "Later" already in, a second telling of "Early" before it would have made this 3.
  EXPECT_EQ(count(kAXWindowCreatedNotification), 2u);
  workspaceRemoveObserver(token);
}

TEST_F(LinuxEventsTest, ALabelChangeIsOneValueChangeAndProgressIsAnother) {
  auto fixture = startFixture();
  command(*fixture, "copy a \"Copy\"");
  Ref<Element> window = waitForWindow(fixture->pid(), "Copy");
  ASSERT_TRUE(window);
  Ref<Element> status = findDescendant(window.get(), kAXStaticTextRole, "Preparing to copy...");
  Ref<Element> progress = findDescendant(window.get(), kAXProgressIndicatorRole);
  ASSERT_TRUE(status && progress);
  observe(fixture->pid());
  subscribe(status.get(), kAXValueChangedNotification);
  // Both elements are subscribed to the same notification, so the waits and counts below must name
  // the element to tell label from progress.
  subscribe(progress.get(), kAXValueChangedNotification);
  command(*fixture, "label a 2 \"About 1 minute\"");
  ASSERT_TRUE(waitFor(kAXValueChangedNotification, status.get()));
  // The progress change comes after every event of the label change.
  command(*fixture, "progress a 0.5");
  ASSERT_TRUE(waitFor(kAXValueChangedNotification, progress.get()));
  // Exact only because the progress change was awaited first: a second notification for the label
  // would be in the list by now.
  EXPECT_EQ(count(kAXValueChangedNotification, status.get()), 1u);
  EXPECT_EQ(textOf(status.get(), kAXValueAttribute), "About 1 minute");
}

TEST_F(LinuxEventsTest, DestructionOfAClosedWindowAndOfEverythingOfAnExitingApplication) {
  auto fixture = startFixture();
  command(*fixture, "copy a \"First\"");
  command(*fixture, "copy b \"Second\"");
  Ref<Element> first = waitForWindow(fixture->pid(), "First");
  Ref<Element> second = waitForWindow(fixture->pid(), "Second");
  ASSERT_TRUE(first && second);
  // A label inside the window, so that the exit is checked for an element below the windows as
  // well.
  Ref<Element> status = findDescendant(second.get(), kAXStaticTextRole, "Preparing to copy...");
  ASSERT_TRUE(status);
  observe(fixture->pid());
  subscribe(first.get(), kAXUIElementDestroyedNotification);
  subscribe(second.get(), kAXUIElementDestroyedNotification);
  subscribe(status.get(), kAXUIElementDestroyedNotification);
  command(*fixture, "close a");
  // Awaited before the exit, so that this end comes from the closing and not from the
  // application's going.
  ASSERT_TRUE(waitFor(kAXUIElementDestroyedNotification, first.get()));
  fixture->send("exit");
  ASSERT_TRUE(waitFor(kAXUIElementDestroyedNotification, status.get()));
  ASSERT_TRUE(waitFor(kAXUIElementDestroyedNotification, second.get()));
  // The exit must not tell again the end of a window that had closed before it.
  EXPECT_EQ(count(kAXUIElementDestroyedNotification, first.get()), 1u);
}

// A read may find a window gone before the events of its end are handled: the end is told all
// the same, also where its layout is watched too, so that the events before its end (its hiding,
// its children's going) name its path again and make a new handle of it.
class LinuxEventsOfAWindowFoundGoneTest : public LinuxEventsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinuxEventsOfAWindowFoundGoneTest, AWindowAReadFoundGoneStillHasItsEndTold) {
  auto fixture = startFixture();
  command(*fixture, "copy a \"First\"");
  Ref<Element> window = waitForWindow(fixture->pid(), "First");
  ASSERT_TRUE(window);
  observe(fixture->pid());
  subscribe(window.get(), kAXUIElementDestroyedNotification);
  if (GetParam()) subscribe(window.get(), kAXLayoutChangedNotification);
  // The window closes while the main loop waits, so its events are handled only after the read.
  fixture->send("close a");
  ASSERT_TRUE(fixture->waitForLine("ok", tarnwick::testing::kDeadlineSeconds));
  system->awaitAccessibilityEventsOf(fixture->pid());
  Ref<Object> enabled;
  // The error shows that the read met the window already gone, which is the state this test needs
  // before the run loop handles the events.
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXEnabledAttribute), enabled.InitializeInto()),
            kAXErrorInvalidUIElement);
  // Waits for the very handle that was subscribed; an end told on a new handle for the same path
  // would not satisfy it.
  EXPECT_TRUE(waitFor(kAXUIElementDestroyedNotification, window.get()));
  EXPECT_EQ(count(kAXUIElementDestroyedNotification, window.get()), 1u);
}

// Runs the test twice: false gives the case ending in "AloneForItsEnd", true the one ending in
// "WithItsLayout", which also subscribes to layout changes.
INSTANTIATE_TEST_SUITE_P(Watched, LinuxEventsOfAWindowFoundGoneTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithItsLayout" : "AloneForItsEnd";
                         });

TEST_F(LinuxEventsTest, NothingIsDeliveredAfterTheSourceIsRemoved) {
  auto fixture = startFixture();
  command(*fixture, "copy a \"Copy\"");
  Ref<Element> window = waitForWindow(fixture->pid(), "Copy");
  Ref<Element> progress = findDescendant(window.get(), kAXProgressIndicatorRole);
  ASSERT_TRUE(progress);
  // Registered with a null refcon where the fixture's observer uses 1, so the refcon of a recorded
  // notification says which of the two delivered it.
  Ref<Observer> other;
  ASSERT_EQ(AXObserverCreate(fixture->pid(), record, other.InitializeInto()), kAXErrorSuccess);
  ASSERT_EQ(AXObserverAddNotification(other.get(), progress.get(), str(kAXValueChangedNotification), nullptr),
            kAXErrorSuccess);
  observe(fixture->pid());
  subscribe(progress.get(), kAXValueChangedNotification, reinterpret_cast<void*>(1));
  // `other` has no source on the run loop: only the observer with one hears the change.
  command(*fixture, "progress a 0.5");
  // The first change has to be recorded before the sources are swapped, or it could not be told
  // who heard it.
  ASSERT_TRUE(waitFor(kAXValueChangedNotification));
  CFRunLoopRemoveSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));
  CFRunLoopAddSource(AXObserverGetRunLoopSource(other.get()), str(kCFRunLoopDefaultMode));
  command(*fixture, "progress a 0.75");
  ASSERT_TRUE(waitFor(kAXValueChangedNotification, nullptr, 2));
  // The two entries are 0.5 heard by `observer` and 0.75 heard by `other`. Had the removed source
  // still delivered, 0.75 could have come with refcon 1 too.
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_EQ(notifications[0].refcon, reinterpret_cast<void*>(1));
  EXPECT_EQ(notifications[1].refcon, nullptr);
  // TearDown knows only the fixture's `observer`, so the source of this local one is taken off
  // here, before `other` goes out of scope.
  CFRunLoopRemoveSource(AXObserverGetRunLoopSource(other.get()), str(kCFRunLoopDefaultMode));
}

}  // namespace
