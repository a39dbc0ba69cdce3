// Finding the accessibility bus again when the session's bus launcher is hung or hostile: it
// is asked again at growing delays, never in a busy loop, and the main loop goes on meanwhile.
// The launcher here is this test's own, on a bus of its own.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiReconnection.h"
#include "platform/linux/GMainRunLoop.h"
#include "tests/linux/support/PrivateBus.h"
#include "tools/TempFolder.h"

using namespace platform::lnx;
using tarnwick::testing::PrivateBus;

namespace {

constexpr int kTimeoutMs = 250;
constexpr double kWatchedSeconds = 3.5;

// org.a11y.Bus answering GetAddress with `address`, or never when it is empty.
class FakeLauncher {
 public:
  FakeLauncher(GDBusConnection* bus, std::string address) : bus_(bus), address_(std::move(address)) {
    static const char* kInterface =
        "<node><interface name='org.a11y.Bus'><method name='GetAddress'><arg type='s' direction='out'/></method>"
        "</interface></node>";
    info_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable kVTable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* launcher = static_cast<FakeLauncher*>(self);
          ++launcher->asked;
          if (launcher->address_.empty())
            launcher->unanswered_.push_back(invocation);
          else
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", launcher->address_.c_str()));
        },
        nullptr,
        nullptr,
        {}};
    registration_ = g_dbus_connection_register_object(bus_, "/org/a11y/bus", info_->interfaces[0], &kVTable, this,
                                                      nullptr, nullptr);
    VariantHandle owned(g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", "org.a11y.Bus", 4u), G_VARIANT_TYPE("(u)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  }
  ~FakeLauncher() {
    for (GDBusMethodInvocation* invocation : unanswered_)
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "ended");
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_node_info_unref(info_);
  }

  int asked = 0;

 private:
  GDBusConnection* bus_;
  std::string address_;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0;
  std::vector<GDBusMethodInvocation*> unanswered_;
};

// A socket that takes connections and never says a word, as a hung bus daemon does.
class SilentSocket {
 public:
  explicit SilentSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(listen(fd_, 16), 0);
  }
  ~SilentSocket() { close(fd_); }

 private:
  int fd_;
};

TEST(LinuxBusReconnectionTest, AHungOrHostileLauncherIsAskedAtGrowingDelaysWhileTheMainLoopGoesOn) {
  TempFolder folder;
  SilentSocket silent(folder.path() + "/silent");
  struct Case {
    const char* launcher;
    std::string address;
  } cases[] = {
      {"never answers", ""},
      {"names a bus that never answers", "unix:path=" + folder.path() + "/silent"},
      {"names no bus", "unix:path=" + folder.path() + "/none"},
      {"names nonsense", "nonsense"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launcher);
    PrivateBus session;
    ASSERT_FALSE(session.address().empty());
    GMainRunLoop runLoop;
    FakeLauncher launcher(session.connection(), c.address);
    int lost = 0, found = 0, ticks = 0;
    AtspiReconnection reconnection(
        session.connection(), runLoop, kTimeoutMs, [&] { ++lost; },
        [&](GDBusConnection* connection, const std::string&) {
          g_object_unref(connection);
          ++found;
          return false;
        });
    // A bus whose connection has ended.
    ObjectHandle<GDBusConnection> ended(g_dbus_connection_new_for_address_sync(
        session.address().c_str(), kBusConnectionFlags, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ended);
    g_dbus_connection_close_sync(ended.get(), nullptr, nullptr);
    reconnection.watch(ended.get());
    std::uint64_t timer = 0;
    std::function<void()> tick = [&] {
      ++ticks;
      timer = runLoop.addTimer(0.1, tick);
    };
    tick();
    runLoop.runUntil([] { return false; }, kWatchedSeconds);
    runLoop.cancelTimer(timer);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(found, 0);
    // At 0.5 s, then 1 s and 2 s after each try failed (a try takes at most the timeout).
    EXPECT_GE(launcher.asked, 1);
    EXPECT_LE(launcher.asked, 3);
    EXPECT_GE(ticks, 10) << "the main loop was held up";
  }
}

}  // namespace
