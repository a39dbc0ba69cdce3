#include "platform/linux/AtspiRemoteDirect.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::lnx {

namespace {

// Connecting is asynchronous with the request's timeout: an application that has stopped
// accepts nothing and would hold a synchronous connect for ever. What the connect brings is
// shared with its answer, which is dropped unheard when the wait gave up first.
struct Connecting {
  ObjectHandle<GDBusConnection> connection;
  bool done = false;
  bool late = false;
};

ObjectHandle<GDBusConnection> connect(const char* address, int timeoutMs) {
  auto connecting = std::make_shared<Connecting>();
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  ObjectHandle<GCancellable> cancel(g_cancellable_new());
  g_dbus_connection_new_for_address(
      address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancel.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Connecting>> connecting(static_cast<std::shared_ptr<Connecting>*>(data));
        (*connecting)->connection.reset(g_dbus_connection_new_for_address_finish(result, nullptr));
        (*connecting)->done = true;
      },
      new std::shared_ptr<Connecting>(connecting));
  GSource* timeout = g_timeout_source_new(static_cast<guint>(timeoutMs));
  g_source_set_callback(
      timeout,
      [](gpointer data) {
        static_cast<Connecting*>(data)->late = true;
        return G_SOURCE_REMOVE;
      },
      connecting.get(), nullptr);
  g_source_attach(timeout, context);
  while (!connecting->done && !connecting->late) g_main_context_iteration(context, TRUE);
  g_source_destroy(timeout);
  g_source_unref(timeout);
  if (!connecting->done) g_cancellable_cancel(cancel.get());
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return std::move(connecting->connection);
}

}  // namespace

AtspiRemoteDirect::AtspiRemoteDirect(AtspiBus& bus) : bus_(bus) {
  const char* setting = std::getenv("TARNWICK_DIRECT_CONNECTIONS");
  on_ = !setting || std::strcmp(setting, "off") != 0;
}

GDBusConnection* AtspiRemoteDirect::connectionTo(const std::string& busName, int timeoutMs) {
  if (!on_ || bus_.isHung(busName)) return nullptr;
  if (auto known = connections_.find(busName); known != connections_.end()) return known->second.get();
  ObjectHandle<GDBusConnection>& made = connections_[busName];
  VariantHandle reply;
  if (bus_.call(busName, kRootPath, "org.a11y.atspi.Application", "GetApplicationBusAddress", nullptr, "(s)",
                timeoutMs, &reply))
    return nullptr;
  const char* address = nullptr;
  g_variant_get(reply.get(), "(&s)", &address);
  if (*address) made = connect(address, timeoutMs);
  return made.get();
}

void AtspiRemoteDirect::dropped(const std::string& busName) { connections_[busName].reset(); }

}  // namespace platform::lnx
