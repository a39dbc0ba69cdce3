#pragma once
// Watches the accessibility bus for its end (its connection closes, or its registry leaves it)
// and then finds it again: asks the session's bus launcher for the address (which starts a new
// bus) and connects, trying again 0.5 s, 1 s, 2 s, ... at most 5 s later. Every step is
// asynchronous and given up on after the messaging timeout, so a hung launcher or bus neither
// blocks the main loop nor is waited for; a bus that ends soon after it was found is tried at
// the longer delays, not at once.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/GHandle.h"
#include "platform/linux/GMainRunLoop.h"

namespace platform::lnx {

class AtspiReconnection {
 public:
  // Whether the new connection (owned) to the bus at the address is the bus, now in use.
  using Found = std::function<bool(GDBusConnection* connection, const std::string& address)>;

  AtspiReconnection(GDBusConnection* session, GMainRunLoop& runLoop, int timeoutMs, std::function<void()> lost,
                    Found found);
  ~AtspiReconnection();
  AtspiReconnection(const AtspiReconnection&) = delete;
  AtspiReconnection& operator=(const AtspiReconnection&) = delete;

  // Watches the bus's connection.
  void watch(GDBusConnection* connection);

 private:
  static void onClosed(GDBusConnection*, gboolean, GError*, gpointer self);
  static void onRegistryOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                     GVariant* parameters, gpointer self);
  void unwatch();
  void lose();
  void tryLater();
  void tryNow();
  void connect(const std::string& address);
  // What an asynchronous step's answer goes to.
  struct Attempt;

  GDBusConnection* session_;
  GMainRunLoop& runLoop_;
  int timeoutMs_;
  std::function<void()> lost_;
  Found found_;
  ObjectHandle<GDBusConnection> watched_;
  gulong closedHandler_ = 0;
  guint ownerSubscription_ = 0;
  bool connected_ = false;
  double delay_;
  std::chrono::steady_clock::time_point foundAt_;
  // The attempt in flight: cancelled when it takes too long, or when this ends.
  ObjectHandle<GCancellable> cancellable_;
  std::uint64_t timer_ = 0;
  // Callbacks hold it weakly: one that comes after this is gone does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace platform::lnx
