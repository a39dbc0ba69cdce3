// The accessibility bus ending mid-session on the headless desktop: access turns off, and on
// again once the bus is back; elements handed out before answer kAXErrorCannotComplete; an
// application started afterwards is seen, and its window's creation is told.

#include <signal.h>

#include <string>
#include <vector>

#include "platform/AXNames.h"
#include "platform/RunLoop.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/linux/GHandle.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;
using platform::lnx::ErrorHandle;
using platform::lnx::ObjectHandle;
using platform::lnx::VariantHandle;
using tarnwick::testing::LinuxDesktopTest;
using tarnwick::testing::setAccessibility;
using tarnwick::testing::textOf;

namespace {

// This session's accessibility bus daemon, as its own bus tells it; -1 when there is none.
pid_t accessibilityBusDaemon() {
  ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  VariantHandle address(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                    "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr));
  if (!address) return -1;
  const gchar* text = nullptr;
  g_variant_get(address.get(), "(&s)", &text);
  ObjectHandle<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      text, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!bus) return -1;
  VariantHandle pid(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
      g_variant_new("(s)", "org.freedesktop.DBus"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr));
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  if (!pid) return -1;
  guint32 number = 0;
  g_variant_get(pid.get(), "(u)", &number);
  return static_cast<pid_t>(number);
}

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
  // Ends this session's accessibility bus, as when its daemon crashes.
  void endTheBus() {
    pid_t daemon = accessibilityBusDaemon();
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(kill(daemon, SIGTERM), 0);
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

  endTheBus();
  ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
  EXPECT_FALSE(told.front());
  EXPECT_FALSE(AXAPIEnabled());
  Ref<Object> title;
  EXPECT_EQ(AXUIElementCopyAttributeValue(window.get(), str(kAXTitleAttribute), title.InitializeInto()),
            kAXErrorCannotComplete);
  // The headless session keeps its settings in memory only, so the bus's new launcher starts
  // with accessibility off: it is switched on again, as a desktop's stored settings have it.
  setAccessibility(true);
  ASSERT_TRUE(runUntil([&] { return !told.empty() && told.back(); }));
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
