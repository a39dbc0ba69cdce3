// The accessibility bus ending mid-session on the headless desktop: access turns off, and on
// again once the bus is back; elements handed out before answer kAXErrorCannotComplete; an
// application started afterwards is seen, and its window's creation is told.

#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "platform/WorkspaceNotifications.h"
#include "tests/linux/support/AccessibilityBus.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using tarnwick::testing::endAccessibilityBus;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::setAccessibility;
using tarnwick::testing::textOf;

namespace {

std::vector<Ref<Element>>* created = nullptr;

void record(Observer*, Element* element, String*, void*) { created->push_back(Ref<Element>::retain(element)); }

class LinuxBusRestartTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    created = &windows;
    token = workspaceAddObserver(str(kAXAPIEnabledDidChangeNotification),
                                 [this](const Dictionary*) { told.push_back(AXAPIEnabled()); });
  }
  void TearDown() override {
    workspaceRemoveObserver(token);
    created = nullptr;
    LinuxDesktopTest::TearDown();
  }
  void observe(pid_t pid, Ref<Observer>* observer) {
    ASSERT_EQ(AXObserverCreate(pid, record, observer->InitializeInto()), kAXErrorSuccess);
    CFRunLoopAddSource(AXObserverGetRunLoopSource(observer->get()), str(kCFRunLoopDefaultMode));
  }

  std::uint64_t token = 0;
  // AXAPIEnabled() at each announcement of a change.
  std::vector<bool> told;
  std::vector<Ref<Element>> windows;
};

TEST_F(LinuxBusRestartTest, AccessTurnsOffAndOnAndWhatIsStartedAfterwardsIsSeen) {
  auto before = startFixture({"copy a \"Before\""});
  Ref<Element> application;
  Ref<Element> window = waitForWindow(before->pid(), "Before", &application);
  ASSERT_TRUE(window);
  Ref<Observer> oldObserver;
  observe(before->pid(), &oldObserver);
  ASSERT_EQ(AXObserverAddNotification(oldObserver.get(), window.get(), str(kAXUIElementDestroyedNotification), nullptr),
            kAXErrorSuccess);

  ASSERT_TRUE(endAccessibilityBus());
  ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
  EXPECT_FALSE(told.front());
  EXPECT_FALSE(AXAPIEnabled());
  Ref<Object> title;
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXTitleAttribute), title.InitializeInto()),
            kAXErrorCannotComplete);
  // Back on a new bus: the headless session keeps its settings in memory only, so the bus's new
  // launcher starts with accessibility off, and it is switched on as a desktop's settings have it.
  ASSERT_TRUE(runUntil([&] { return told.size() >= 2; }));
  setAccessibility(true);
  ASSERT_TRUE(runUntil([&] { return told.back(); }));
  EXPECT_TRUE(AXAPIEnabled());

  // What was handed out before is not seen, not known gone, and told nothing.
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXTitleAttribute), title.InitializeInto()),
            kAXErrorCannotComplete);
  pid_t pid = 0;
  EXPECT_EQ(AXUIElementGetPid(application.get(), &pid), kAXErrorCannotComplete);
  before.reset();
  runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(AXObserverRemoveNotification(oldObserver.get(), window.get(), str(kAXUIElementDestroyedNotification)),
            kAXErrorSuccess);

  auto after = startFixture();
  Ref<Element> newApplication = AXUIElementCreateApplication(after->pid());
  Ref<Observer> observer;
  observe(after->pid(), &observer);
  ASSERT_EQ(AXObserverAddNotification(observer.get(), newApplication.get(), str(kAXWindowCreatedNotification), nullptr),
            kAXErrorSuccess);
  command(*after, "copy b \"After\"");
  ASSERT_TRUE(runUntil([&] { return !windows.empty(); }));
  EXPECT_EQ(textOf(windows.front().get(), kAXTitleAttribute), "After");

  for (Observer* each : {oldObserver.get(), observer.get()})
    CFRunLoopRemoveSource(AXObserverGetRunLoopSource(each), str(kCFRunLoopDefaultMode));
  windows.clear();
  window.reset();
  application.reset();
  newApplication.reset();
  oldObserver.reset();
  observer.reset();
  EXPECT_EQ(system->liveElements(), 0u);
}

}  // namespace
