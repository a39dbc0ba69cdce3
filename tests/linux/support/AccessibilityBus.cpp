/*
 * Finds the process that runs the accessibility bus and sends it SIGTERM. The session bus gives
 * that bus's address, and a private connection there asks the daemon for its own process id.
 */
#include "tests/linux/support/AccessibilityBus.h"

#include <signal.h>
#include <sys/types.h>

#include "platform/linux/AtspiBus.h"
#include "platform/linux/GHandle.h"

using platform::lnx::ObjectHandle;
using platform::lnx::VariantHandle;

namespace tarnwick::testing {

namespace {

// The bus's daemon, as the bus itself tells it; -1 when there is no bus.
pid_t accessibilityBusDaemon() {
  ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // Without auto-start the question does not launch the service it asks: when nothing owns
  // org.a11y.Bus the call fails.
  VariantHandle address(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                    "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr));
  if (!address) return -1;
  const gchar* text = nullptr;
  g_variant_get(address.get(), "(&s)", &text);
  ObjectHandle<GDBusConnection> bus(
      g_dbus_connection_new_for_address_sync(text, platform::lnx::kBusConnectionFlags, nullptr, nullptr, nullptr));
  if (!bus) return -1;
  // The name asked about is the bus's own, so the answer is the daemon's pid and not a client's.
  VariantHandle pid(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                g_variant_new("(s)", "org.freedesktop.DBus"), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  if (!pid) return -1;
  guint32 number = 0;
  g_variant_get(pid.get(), "(u)", &number);
  return static_cast<pid_t>(number);
}

}  // namespace

bool endAccessibilityBus() {
  pid_t daemon = accessibilityBusDaemon();
  // The check keeps -1 from kill, which would take it as every process this user may signal.
  return daemon > 0 && kill(daemon, SIGTERM) == 0;
}

}  // namespace tarnwick::testing
