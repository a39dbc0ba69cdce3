// A copy end to end after the accessibility bus ended and came back: tarnwick, started
// before, watches the GTK fixture (standing in for thunar) started afterwards, and the
// notification server receives the copy's progress and its completion.

#include <string>

#include "platform/linux/GHandle.h"
#include "tests/linux/support/AccessibilityBus.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

// Whether tarnwick has started: it holds its name on the session bus.
bool tarnwickRuns() {
  lnx::ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  lnx::VariantHandle owner(
      g_dbus_connection_call_sync(session.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.tarnwick.Tarnwick"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
  gboolean has = FALSE;
  if (owner) g_variant_get(owner.get(), "(b)", &has);
  return has;
}

TEST_F(LinuxDesktopTest, ACopyStartedAfterTheBusCameBackIsPosted) {
  auto server = startNotificationServer();
  ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  TempFolder config;
  auto started = startTarnwickWithThunar(config.path(), "gtk_fixture");
  ChildProcess& tarnwick = *started;
  ASSERT_TRUE(runUntil(tarnwickRuns)) << tarnwick.output(true);

  ASSERT_TRUE(endAccessibilityBus());
  ASSERT_TRUE(tarnwick.waitForLine("The accessibility bus ended", kDeadlineSeconds, true)) << tarnwick.output(true);
  ASSERT_TRUE(tarnwick.waitForLine("The accessibility bus is back", kDeadlineSeconds, true)) << tarnwick.output(true);
  // The headless session keeps its settings in memory only: the bus's new launcher starts with
  // accessibility off until it is switched on, as a desktop's stored settings have it.
  setAccessibility(true);

  auto fixture = startFixture({"operations w"});
  ASSERT_TRUE(tarnwick.waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                   kDeadlineSeconds, true))
      << tarnwick.output(true);
  command(*fixture, "job w a \"Copying files to \\\"Backup\\\"...\" file00.bin");
  bool posted = false;
  for (int percent = 1; percent < 100 && !posted; ++percent) {
    command(*fixture, "job-progress w a " + std::to_string(percent / 100.0) + " \"" + std::to_string(percent) +
                          ".0 MiB of 100.0 MiB\"");
    server->collect(0.2);
    posted = server->output().find("'File Copy Progress', '") != std::string::npos;
  }
  ASSERT_TRUE(posted) << server->output() << tarnwick.output(true);
  command(*fixture, "job-end w a");
  EXPECT_TRUE(server->waitForLine("'File Copy Complete', 'Copying files to \"Backup\"...', ", kDeadlineSeconds)) << server->output();
}

}  // namespace
