#include "platform/linux/AtspiBus.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Log.h"
#include "platform/base/ErrorDetail.h"
#include "platform/linux/AtspiLiveness.h"

namespace platform::lnx {

namespace {

// The accessibility bus's address, from the environment or the session's bus launcher.
std::string busAddress(GDBusConnection* session, int timeoutMs, std::string* problem) {
  // An address in the environment wins and the session bus is not asked; a variable set to nothing
  // counts as unset.
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return address;
  ErrorHandle error;
  VariantHandle reply(g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, error.out()));
  if (!reply) {
    // Asked again with activation: a session whose launcher has not started yet starts it now.
    reply.reset(g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                            nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr,
                                            error.out()));
  }
  if (!reply) {
    *problem = std::string("the accessibility bus does not answer: ") + error->message;
    return {};
  }
  const gchar* address = nullptr;
  // `&s` borrows the text from the reply; returning it as a std::string copies it before the reply
  // is released.
  g_variant_get(reply.get(), "(&s)", &address);
  return address;
}

}  // namespace

AtspiBus::~AtspiBus() {
  if (probes_) g_cancellable_cancel(probes_.get());
}

bool AtspiBus::adopt(GDBusConnection* connection, std::string address) {
  if (probes_) g_cancellable_cancel(probes_.get());
  probes_.reset(g_cancellable_new());
  hung_.clear();
  processes_.clear();
  connection_.reset(connection);
  address_ = std::move(address);
  registryName_.clear();
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  const gchar* name = nullptr;
  ErrorHandle error;
  // The registry may not have started yet: a request to its name starts it.
  VariantHandle started(g_dbus_connection_call_sync(connection, kRegistryName, "/", "org.freedesktop.DBus.Peer", "Ping",
                                                    nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  VariantHandle reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", kRegistryName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, error.out()));
  if (!reply) return false;
  g_variant_get(reply.get(), "(&s)", &name);
  registryName_ = name;
  return true;
}

std::unique_ptr<AtspiBus> AtspiBus::connect(GDBusConnection* session, int timeoutMs, std::string* problem) {
  std::string address = busAddress(session, timeoutMs, problem);
  if (address.empty()) return nullptr;
  ErrorHandle error;
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(address.c_str(), kBusConnectionFlags, nullptr, nullptr, error.out());
  if (!connection) {
    *problem = std::string("the accessibility bus cannot be reached: ") + error->message;
    return nullptr;
  }
  std::unique_ptr<AtspiBus> bus(new AtspiBus());
  bus->adopt(connection, address);
  return bus;
}

AXError errorOfRequest(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED) ||
      // Cancelled, as the requests to a stopped application are.
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
    return kAXErrorCannotComplete;
  // Every element answers the accessible interface and the interfaces it lists, so a
  // request that finds no object or method there is about an element that is gone.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    return kAXErrorInvalidUIElement;
  return kAXErrorFailure;
}

namespace {

std::string requestText(const std::string& busName, const std::string& path, const char* interface,
                        const char* method) {
  return std::string(interface) + "." + method + " of " + busName + " " + path;
}

// The service's own error name and message where it answered with one; else GLib's message
// (a timeout, a closed connection).
std::string errorText(const GError* error) {
  CharsHandle remoteName(g_dbus_error_get_remote_error(error));
  if (!remoteName) return error->message;
  ErrorHandle stripped(g_error_copy(error));
  g_dbus_error_strip_remote_error(stripped.get());
  return std::string(remoteName.get()) + ": " + stripped->message;
}

}  // namespace

AXError AtspiBus::failure(const std::string& busName, const std::string& path, const char* interface,
                          const char* method, const GError* error) {
  setLastErrorDetail(requestText(busName, path, interface, method) + " failed: " + errorText(error));
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) stopsAnswering(busName);
  return errorOfRequest(error);
}

void AtspiBus::stopsAnswering(const std::string& busName) {
  if (!hung_.insert(busName).second) return;
  NSLog("The accessible application %s does not answer: its requests fail at once until it answers again", {busName});
  probe(busName);
}

void AtspiBus::probe(const std::string& busName) {
  struct Probe {
    AtspiBus* bus;
    std::string busName;
  };
  // Answered on the main loop, also when asked while a batch waits on a context of its own.
  // An accessibility request, not a Ping: GDBus answers a Ping on a thread of its own, also
  // while the application's main loop, which answers everything else, is stuck.
  g_main_context_push_thread_default(nullptr);
  g_dbus_connection_call(
      connection_.get(), busName.c_str(), kRootPath, kAccessibleInterface, "GetRole", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, probes_.get(),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        // An error answered is an answer too; one of an application that left the bus is the
        // bus's, and its requests say so themselves.
        probe->bus->hung_.erase(probe->busName);
        if (reply) NSLog("The accessible application %s answers again", {probe->busName});
      },
      new Probe{this, busName});
  g_main_context_pop_thread_default(nullptr);
}

AXError AtspiBus::call(const std::string& busName, const std::string& path, const char* interface, const char* method,
                       GVariant* parameters, const char* replyType, int timeoutMs, VariantHandle* reply) {
  if (isHung(busName)) {
    setLastErrorDetail(requestText(busName, path, interface, method) + " not sent: the application does not answer");
    return kAXErrorCannotComplete;
  }
  auto start = std::chrono::steady_clock::now();
  counted(path, interface, parameters);
  struct Answer {
    AtspiLiveness& liveness;
    const std::string& busName;
    ObjectHandle<GAsyncResult> result;
  };
  // Answered on a context of its own, so the main loop's work waits meanwhile, as for a
  // synchronous call, and the events that came before the answer are queued before it.
  g_main_context_push_thread_default(waits_.get());
  ErrorHandle error;
  {
    AtspiLiveness liveness(*this, waits_.get());
    Answer answer{liveness, busName, {}};
    g_dbus_connection_call(
        connection_.get(), busName.c_str(), path.c_str(), interface, method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, liveness.sent(busName),
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* answer = static_cast<Answer*>(data);
          answer->result.reset(G_ASYNC_RESULT(g_object_ref(result)));
          answer->liveness.answered(answer->busName);
        },
        &answer);
    while (!answer.result) g_main_context_iteration(waits_.get(), TRUE);
    reply->reset(g_dbus_connection_call_finish(connection_.get(), answer.result.get(), error.out()));
  }
  g_main_context_pop_thread_default(waits_.get());
  stats_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return *reply ? kAXErrorSuccess : failure(busName, path, interface, method, error.get());
}

void AtspiBus::counted(const std::string& path, const char* interface, GVariant* parameters) {
  ++stats_.requests;
  if (!watch_) return;
  // A property's request reads the interface it names first.
  VariantHandle named;
  if (std::strcmp(interface, "org.freedesktop.DBus.Properties") == 0 && parameters &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(parameters) > 0)
    named.reset(g_variant_get_child_value(parameters, 0));
  const bool names = named && g_variant_is_of_type(named.get(), G_VARIANT_TYPE_STRING);
  watch_(path, names ? g_variant_get_string(named.get(), nullptr) : interface);
}

AXError AtspiBus::getProperty(const std::string& busName, const std::string& path, const char* interface,
                              const char* property, const char* type, int timeoutMs, VariantHandle* value) {
  VariantHandle reply;
  AXError error = call(busName, path, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", interface, property), "(v)", timeoutMs, &reply);
  if (error) return error;
  // The reply wraps the value twice, as a variant inside a tuple: ('Close' in a variant,) is
  // opened to the variant, then to the string itself.
  VariantHandle boxed(g_variant_get_child_value(reply.get(), 0));
  value->reset(g_variant_get_variant(boxed.get()));
  // On a mismatch `value` is already filled with the wrong type, so it must not be read unless the
  // result is success.
  return g_variant_is_of_type(value->get(), G_VARIANT_TYPE(type)) ? kAXErrorSuccess : kAXErrorFailure;
}

}  // namespace platform::lnx
