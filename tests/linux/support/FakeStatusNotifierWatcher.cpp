/*
 * Plays the panel's side of status icons on the session bus. start opens a connection, exports the
 * watcher object and then claims its well-known name; a failure at one of these steps returns null
 * and drops what was set up. After that, register calls append to items_, and activate sends a
 * click to one of those names over the same connection.
 */
#include "tests/linux/support/FakeStatusNotifierWatcher.h"

namespace tarnwick::testing {

namespace {

using platform::lnx::CharsHandle;
using platform::lnx::ErrorHandle;

constexpr int kTimeoutMs = 5000;

constexpr const char* kInterface = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";

}  // namespace

std::unique_ptr<FakeStatusNotifierWatcher> FakeStatusNotifierWatcher::start(std::string* problem) {
  std::unique_ptr<FakeStatusNotifierWatcher> watcher(new FakeStatusNotifierWatcher);
  ErrorHandle error;
  // g_bus_get_sync would answer the connection shared by the whole process; a new one gives the
  // watcher its own unique name on the bus.
  CharsHandle address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (address)
    watcher->connection_.reset(
        g_dbus_connection_new_for_address_sync(address.get(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, error.out()));
  if (!watcher->connection_) {
    *problem = error ? error->message : "no session bus";
    return nullptr;
  }
  // The handler keeps this plain pointer; it stays valid because moving the unique_ptr out does
  // not move the object.
  FakeStatusNotifierWatcher* self = watcher.get();
  watcher->object_ = platform::lnx::DBusObject::exportAt(
      watcher->connection_.get(), "/StatusNotifierWatcher", kInterface,
      [self](const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
        if (method == "RegisterStatusNotifierItem" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
          const gchar* service = nullptr;
          // The & lends a pointer into parameters, so nothing is freed here; push_back copies the
          // text.
          g_variant_get(parameters, "(&s)", &service);
          self->items_.push_back(service);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      [](const std::string& property) -> GVariant* {
        if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
        if (property == "ProtocolVersion") return g_variant_new_int32(0);
        return nullptr;
      },
      problem);
  if (!watcher->object_) return nullptr;
  // Claimed last, so that whoever sees the name appear finds the object already there to register
  // with.
  if (platform::lnx::requestName(watcher->connection_.get(), "org.kde.StatusNotifierWatcher", kTimeoutMs) !=
      platform::lnx::NameRequest::Owned) {
    *problem = "the watcher's name is taken";
    return nullptr;
  }
  return watcher;
}

void FakeStatusNotifierWatcher::activate(const std::string& item) {
  // No callback is given, so a failed click is not reported; a test has to wait for its effect.
  g_dbus_connection_call(connection_.get(), item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                         "Activate", g_variant_new("(ii)", 10, 10), nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                         nullptr, nullptr, nullptr);
}

}  // namespace tarnwick::testing
