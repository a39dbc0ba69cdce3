#include "platform/linux/AtspiReconnection.h"

#include <algorithm>
#include <utility>

#include "platform/RunLoop.h"
#include "platform/linux/AtspiBus.h"

namespace platform::lnx {

namespace {
constexpr double kFirstDelaySeconds = 0.5;
constexpr double kLongestDelaySeconds = 5.0;
// A bus that lasted this long ended by itself, not for want of a working one: the next is tried
// at the first delay again.
constexpr double kSteadySeconds = 10.0;
}  // namespace

struct AtspiReconnection::Attempt {
  std::weak_ptr<int> alive;
  AtspiReconnection* reconnection;
  std::string address;
};

AtspiReconnection::AtspiReconnection(GDBusConnection* session, GMainRunLoop& runLoop, int timeoutMs,
                                     std::function<void()> lost, Found found)
    : session_(session),
      runLoop_(runLoop),
      timeoutMs_(timeoutMs),
      lost_(std::move(lost)),
      found_(std::move(found)),
      delay_(kFirstDelaySeconds) {}

AtspiReconnection::~AtspiReconnection() {
  unwatch();
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  if (timer_) runLoop_.cancelTimer(timer_);
}

void AtspiReconnection::watch(GDBusConnection* connection) {
  unwatch();
  connected_ = true;
  foundAt_ = std::chrono::steady_clock::now();
  // It may have ended before anyone listened.
  if (g_dbus_connection_is_closed(connection)) {
    runLoop_.perform([this, alive = std::weak_ptr<int>(lifetime_)] {
      if (!alive.expired()) lose();
    });
    return;
  }
  watched_.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  closedHandler_ = g_signal_connect(connection, "closed", G_CALLBACK(onClosed), this);
  ownerSubscription_ = g_dbus_connection_signal_subscribe(
      connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      kRegistryName, G_DBUS_SIGNAL_FLAGS_NONE, onRegistryOwnerChanged, this, nullptr);
}

void AtspiReconnection::unwatch() {
  if (!watched_) return;
  g_signal_handler_disconnect(watched_.get(), closedHandler_);
  g_dbus_connection_signal_unsubscribe(watched_.get(), ownerSubscription_);
  watched_.reset();
}

void AtspiReconnection::onClosed(GDBusConnection*, gboolean, GError*, gpointer self) {
  platform::dispatch([&] { static_cast<AtspiReconnection*>(self)->lose(); });
}

void AtspiReconnection::onRegistryOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                               GVariant* parameters, gpointer self) {
  const gchar* owner = nullptr;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
  g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &owner);
  if (!*owner) platform::dispatch([&] { static_cast<AtspiReconnection*>(self)->lose(); });
}

void AtspiReconnection::lose() {
  if (!connected_) return;
  connected_ = false;
  unwatch();
  if (std::chrono::duration<double>(std::chrono::steady_clock::now() - foundAt_).count() >= kSteadySeconds)
    delay_ = kFirstDelaySeconds;
  lost_();
  tryLater();
}

void AtspiReconnection::tryLater() {
  timer_ = runLoop_.addTimer(delay_, [this, alive = std::weak_ptr<int>(lifetime_)] {
    if (alive.expired()) return;
    timer_ = 0;
    tryNow();
  });
  delay_ = std::min(delay_ * 2, kLongestDelaySeconds);
}

void AtspiReconnection::tryNow() {
  cancellable_.reset(g_cancellable_new());
  // Asked with activation: the launcher that ran the bus may have ended with it.
  g_dbus_connection_call(
      session_, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs_, cancellable_.get(),
      [](GObject* session, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Attempt> attempt(static_cast<Attempt*>(data));
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(session), result, nullptr));
        if (attempt->alive.expired()) return;
        platform::dispatch([&] {
          const gchar* address = nullptr;
          if (reply) g_variant_get(reply.get(), "(&s)", &address);
          if (address && *address)
            attempt->reconnection->connect(address);
          else
            attempt->reconnection->tryLater();
        });
      },
      new Attempt{lifetime_, this, ""});
}

void AtspiReconnection::connect(const std::string& address) {
  g_dbus_connection_new_for_address(
      address.c_str(), kBusConnectionFlags, nullptr, cancellable_.get(),
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Attempt> attempt(static_cast<Attempt*>(data));
        ObjectHandle<GDBusConnection> connection(g_dbus_connection_new_for_address_finish(result, nullptr));
        if (attempt->alive.expired()) return;
        platform::dispatch([&] {
          AtspiReconnection& reconnection = *attempt->reconnection;
          if (reconnection.timer_) reconnection.runLoop_.cancelTimer(std::exchange(reconnection.timer_, 0));
          if (!connection) return reconnection.tryLater();
          GDBusConnection* made = connection.get();
          if (!reconnection.found_(G_DBUS_CONNECTION(g_object_ref(made)), attempt->address))
            return reconnection.tryLater();
          reconnection.watch(made);
        });
      },
      new Attempt{lifetime_, this, address});
  // A bus that accepts the connection and then says nothing is not waited for.
  timer_ = runLoop_.addTimer(timeoutMs_ / 1000.0, [this, alive = std::weak_ptr<int>(lifetime_)] {
    if (alive.expired()) return;
    timer_ = 0;
    g_cancellable_cancel(cancellable_.get());
  });
}

}  // namespace platform::lnx
