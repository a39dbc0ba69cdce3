/*
 * Records the method calls and signals that pass over a bus and picks out those a given process
 * sent. One connection becomes a monitor, whose filter appends to a list under a lock; a second
 * one stays ordinary, to ask the bus which process owns a sender's name. Readers take a copy of
 * the list, then match senders to pids.
 */
#include "tests/linux/support/BusMonitor.h"

namespace tarnwick::testing {

using platform::lnx::ErrorHandle;
using platform::lnx::ObjectHandle;
using platform::lnx::VariantHandle;

namespace {

constexpr int kTimeoutMs = 5000;

ObjectHandle<GDBusConnection> connect(const std::string& address, std::string* problem) {
  ErrorHandle error;
  // A private connection, not the shared one g_bus_get_sync gives: becoming a monitor changes a
  // connection for good.
  ObjectHandle<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!connection) *problem = "no connection to " + address + ": " + (error ? error->message : "");
  return connection;
}

}  // namespace

BusMonitor::BusMonitor(const std::string& address) {
  asking_ = connect(address, &problem_);
  ObjectHandle<GDBusConnection> monitor = connect(address, &problem_);
  if (!asking_ || !monitor) return;
  // Messages are taken before GDBus would answer the calls meant for others: a monitor that
  // sends anything is put off the bus.
  filter_ = g_dbus_connection_add_filter(monitor.get(), onMessage, this, nullptr);
  // Replies and errors match neither rule, so a call is recorded once, as its request.
  const gchar* rules[] = {"type='method_call'", "type='signal'", nullptr};
  ErrorHandle error;
  VariantHandle reply(g_dbus_connection_call_sync(
      monitor.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
      "BecomeMonitor", g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
      error.out()));
  if (!reply) {
    problem_ = std::string("the bus refused a monitor: ") + (error ? error->message : "");
    // The filter holds a bare pointer to this object, so it is taken off before the connection is
    // let go.
    g_dbus_connection_remove_filter(monitor.get(), filter_);
    return;
  }
  monitor_ = std::move(monitor);
}

BusMonitor::~BusMonitor() {
  // An empty monitor_ means the filter was never added or is already removed.
  if (!monitor_) return;
  g_dbus_connection_remove_filter(monitor_.get(), filter_);
  g_dbus_connection_close_sync(monitor_.get(), nullptr, nullptr);
}

// GDBus runs this on its worker thread, while from() reads the same list on the caller's.
GDBusMessage* BusMonitor::onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) {
  auto* monitor = static_cast<BusMonitor*>(self);
  const GDBusMessageType type = g_dbus_message_get_message_type(message);
  const char* sender = g_dbus_message_get_sender(message);
  // Outgoing messages pass untouched, or the monitor's own BecomeMonitor call would be dropped
  // here.
  const bool seenOnly = incoming && (type == G_DBUS_MESSAGE_TYPE_METHOD_CALL || type == G_DBUS_MESSAGE_TYPE_SIGNAL);
  if (seenOnly && sender) {
    SeenMessage seen;
    seen.microseconds = g_get_monotonic_time();
    seen.signal = type == G_DBUS_MESSAGE_TYPE_SIGNAL;
    seen.sender = sender;
    const char* path = g_dbus_message_get_path(message);
    seen.path = path ? path : "";
    const char* interface = g_dbus_message_get_interface(message);
    const char* member = g_dbus_message_get_member(message);
    seen.interface = interface ? interface : "";
    seen.member = member ? member : "";
    GVariant* body = g_dbus_message_get_body(message);
    for (gsize at = 0, count = body && g_variant_is_container(body) ? g_variant_n_children(body) : 0; at < count;
         ++at) {
      VariantHandle argument(g_variant_get_child_value(body, at));
      // Only top-level strings are kept, so an index into texts counts strings, not arguments:
      // Notify's summary is its fourth argument but texts[2], as the number in second place is
      // skipped.
      if (g_variant_is_of_type(argument.get(), G_VARIANT_TYPE_STRING))
        seen.texts.emplace_back(g_variant_get_string(argument.get(), nullptr));
    }
    std::lock_guard<std::mutex> held(monitor->lock_);
    monitor->seen_.push_back(std::move(seen));
  }
  // What the monitor sees is never its to answer; only the answer to becoming one is.
  if (seenOnly) {
    // A filter owns the message it is given, and returning null tells GDBus to go no further with
    // it.
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

pid_t BusMonitor::pidOf(const std::string& sender) {
  // Each sender is asked about once and the answer kept, so a process that quits later still
  // matches its earlier messages.
  auto known = pids_.find(sender);
  if (known != pids_.end()) return known->second;
  VariantHandle reply(g_dbus_connection_call_sync(asking_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                  g_variant_new("(s)", sender.c_str()), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr));
  guint32 pid = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &pid);
  // A sender that has gone can no longer be asked: it was none of a running process's.
  return pids_[sender] = reply ? static_cast<pid_t>(pid) : -1;
}

std::vector<SeenMessage> BusMonitor::from(pid_t pid) {
  std::vector<SeenMessage> seen;
  {
    // The lock covers only the copy: pidOf may wait seconds on the bus, and the filter must not be
    // held up meanwhile.
    std::lock_guard<std::mutex> held(lock_);
    seen = seen_;
  }
  std::vector<SeenMessage> theirs;
  for (SeenMessage& message : seen)
    if (pidOf(message.sender) == pid) theirs.push_back(std::move(message));
  // This is the whole record so far in order of arrival, so an earlier result's size marks where
  // newer messages begin.
  return theirs;
}

std::string accessibilityBusAddress() {
  ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!session) return {};
  // Here the service may be started by the call, so an address can come back even if nobody used
  // accessibility before.
  VariantHandle reply(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr));
  if (!reply) return {};
  const gchar* address = nullptr;
  // The text is borrowed from the reply; the returned string copies it before the reply is freed.
  g_variant_get(reply.get(), "(&s)", &address);
  return address;
}

std::string sessionBusAddress() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  return address ? address : "";
}

// Signals are left out: two GetAll calls and one signal give a single entry with count 2.
std::map<std::string, int> callsByMethod(const std::vector<SeenMessage>& messages) {
  std::map<std::string, int> calls;
  for (const SeenMessage& message : messages)
    if (!message.signal) ++calls[message.interface + "." + message.member];
  return calls;
}

}  // namespace tarnwick::testing
