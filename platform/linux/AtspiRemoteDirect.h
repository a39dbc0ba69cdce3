#pragma once
// Applications' own connections: GTK 3's bridge offers each client a socket of its own
// (org.a11y.atspi.Application's GetApplicationBusAddress), so its answers need not pass the bus
// daemon. Qt offers none and GTK 4 does not know the method: those are asked over the bus.
// Events come over the bus only, also from an application answering directly; the batch keeps
// their order before the answers (AtspiBatch.h).

#include <gio/gio.h>

#include <map>
#include <string>

#include "platform/linux/AtspiBus.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

class AtspiRemoteDirect {
 public:
  // Off when TARNWICK_DIRECT_CONNECTIONS is "off": everything goes over the bus.
  explicit AtspiRemoteDirect(AtspiBus& bus);

  AtspiBus& bus() const { return bus_; }
  // The application's own connection, made at the first ask; null where it offers none, where
  // connecting failed or timed out, and after it closed: its requests then go over the bus.
  GDBusConnection* connectionTo(const std::string& busName, int timeoutMs);
  // Told when a request over the application's own connection failed for the connection's sake.
  void dropped(const std::string& busName);
  // Forgets an application that left the bus.
  void forget(const std::string& busName) { connections_.erase(busName); }

 private:
  AtspiBus& bus_;
  bool on_;
  // Null for an application that offers none.
  std::map<std::string, ObjectHandle<GDBusConnection>, std::less<>> connections_;
};

}  // namespace platform::lnx
