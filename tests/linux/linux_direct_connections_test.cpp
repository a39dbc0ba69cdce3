// Requests sent together over an application's own connection, on the headless desktop's
// accessibility bus: an application of the test's own offers a socket (or none), and sends an
// event over the bus just before each answer, as an application that changes while it is
// read does. Each answer must be handed on after its event, and where no socket is offered,
// everything goes over the bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/AtspiBatch.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiRemoteDirect.h"
#include "tools/TempFolder.h"

using namespace platform::lnx;

namespace {

constexpr int kRequests = 200;

const char* const kIntrospection =
    "<node><interface name='org.a11y.atspi.Application'><method name='GetApplicationBusAddress'>"
    "<arg type='s' direction='out'/></method></interface>"
    "<interface name='org.a11y.atspi.Text'><method name='GetText'><arg type='i' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='s' direction='out'/></method></interface></node>";

// On a thread of its own, with a main loop of its own: it answers while the test's batch waits.
class Application {
 public:
  Application(const std::string& busAddress, bool offersSocket) : offersSocket_(offersSocket) {
    if (offersSocket_) socketAddress_ = "unix:path=" + folder_.path() + "/socket";
    std::atomic<bool> ready{false};
    thread_ = std::thread([&] {
      g_main_context_push_thread_default(context_);
      bus_.reset(g_dbus_connection_new_for_address_sync(busAddress.c_str(), kBusConnectionFlags, nullptr, nullptr,
                                                        nullptr));
      serve(bus_.get());
      if (offersSocket_) {
        ObjectHandle<GDBusAuthObserver> anyone(g_dbus_auth_observer_new());
        CharsHandle guid(g_dbus_generate_guid());
        server_.reset(g_dbus_server_new_sync(socketAddress_.c_str(), G_DBUS_SERVER_FLAGS_NONE, guid.get(),
                                             anyone.get(), nullptr, nullptr));
        g_signal_connect(server_.get(), "new-connection", G_CALLBACK(+[](GDBusServer*, GDBusConnection* client,
                                                                         gpointer self) {
                           static_cast<Application*>(self)->serve(client);
                           g_object_ref(client);
                           static_cast<Application*>(self)->clients_.push_back(ObjectHandle<GDBusConnection>(client));
                           return TRUE;
                         }),
                         this);
        g_dbus_server_start(server_.get());
      }
      ready = true;
      while (!stopping_) g_main_context_iteration(context_, TRUE);
      if (server_) g_dbus_server_stop(server_.get());
      clients_.clear();
      g_main_context_pop_thread_default(context_);
    });
    while (!ready) std::this_thread::yield();
  }
  ~Application() {
    g_main_context_invoke(
        context_, [](gpointer self) { return static_cast<Application*>(self)->stopping_ = true, G_SOURCE_REMOVE; },
        this);
    thread_.join();
    g_main_context_unref(context_);
  }
  std::string busName() const { return g_dbus_connection_get_unique_name(bus_.get()); }
  int answeredOverBus() const { return overBus_; }
  int answeredDirectly() const { return directly_; }

 private:
  void serve(GDBusConnection* connection) {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{
        +[](GDBusConnection* connection, const gchar*, const gchar* path, const gchar* interface, const gchar*,
            GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
          static_cast<Application*>(self)->answer(connection, path, interface, invocation);
        },
        nullptr, nullptr, {}};
    for (int i = 0; i < 2; ++i)
      g_dbus_connection_register_object(connection, kRootPath, node->interfaces[i], &vtable, this, nullptr, nullptr);
  }
  void answer(GDBusConnection* connection, const char* path, const char* interface, GDBusMethodInvocation* invocation) {
    if (std::string(interface) == "org.a11y.atspi.Application") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", socketAddress_.c_str()));
      return;
    }
    ++(connection == bus_.get() ? overBus_ : directly_);
    // The text changes just before it is read: the event goes out first, over the bus.
    g_dbus_connection_emit_signal(bus_.get(), nullptr, path, "org.a11y.atspi.Event.Object", "TextChanged",
                                  g_variant_new("(siiva{sv})", "insert", 0, 1, g_variant_new_string("x"), nullptr),
                                  nullptr);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "x"));
  }

  TempFolder folder_;
  bool offersSocket_;
  std::string socketAddress_;
  GMainContext* context_ = g_main_context_new();
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  ObjectHandle<GDBusConnection> bus_;
  ObjectHandle<GDBusServer> server_;
  std::vector<ObjectHandle<GDBusConnection>> clients_;
  std::atomic<int> overBus_{0}, directly_{0};
};

struct Events {
  std::string sender;
  std::atomic<int> seen{0};
};

class DirectConnectionsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    std::string problem;
    if (session) bus = AtspiBus::connect(session.get(), 5000, &problem);
    if (!bus) GTEST_SKIP() << "no accessibility bus (run it inside tools/desktop-session): " << problem;
  }
  std::unique_ptr<AtspiBus> bus;
};

// The events the bus brought from the application so far, counted where the cache takes them in.
GDBusMessage* countEvents(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  auto* events = static_cast<Events*>(data);
  const char* sender = g_dbus_message_get_sender(message);
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL && sender &&
      events->sender == sender)
    ++events->seen;
  return message;
}

TEST_P(DirectConnectionsTest, EachAnswerIsHandedOnAfterTheEventsSentBeforeIt) {
  bool offersSocket = GetParam();
  Application application(bus->address(), offersSocket);
  Events events;
  events.sender = application.busName();
  guint filter = g_dbus_connection_add_filter(bus->connection(), countEvents, &events, nullptr);
  // The events must come to this connection: the cache listens the same way.
  g_dbus_connection_call_sync(bus->connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "AddMatch",
                              g_variant_new("(s)", "type='signal',interface='org.a11y.atspi.Event.Object'"), nullptr,
                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  AtspiRemoteDirect direct(*bus);
  AtspiBatch batch(*bus, &direct);
  int answered = 0, late = 0;
  for (int i = 0; i < kRequests; ++i)
    batch.add(application.busName(), kRootPath, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)",
              5000, [&](platform::AXError error, GVariant*) {
                // This answer's event went out before it, as did every earlier answer's.
                if (!error && events.seen < ++answered) ++late;
              });
  EXPECT_EQ(batch.run(), platform::kAXErrorSuccess);
  g_dbus_connection_remove_filter(bus->connection(), filter);
  EXPECT_EQ(answered, kRequests);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(application.answeredDirectly(), offersSocket ? kRequests : 0);
  EXPECT_EQ(application.answeredOverBus(), offersSocket ? 0 : kRequests);
}

INSTANTIATE_TEST_SUITE_P(OwnSocketOrNone, DirectConnectionsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OverItsOwnSocket" : "OverTheBusWithoutOne";
                         });

}  // namespace
