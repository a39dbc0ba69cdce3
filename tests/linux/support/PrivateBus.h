#pragma once
// A message bus of a test's own (dbus-daemon with nothing to start on demand), for
// notification servers that must be there or not exactly when the test says; ended with
// its owner.

#include <memory>
#include <string>

#include "platform/linux/GHandle.h"
#include "tests/linux/support/ChildProcess.h"
#include "tools/TempFolder.h"

namespace tarnwick::testing {

class PrivateBus {
 public:
  PrivateBus();
  // The bus's address, empty when it did not start.
  const std::string& address() const { return address_; }
  // A connection of this process to the bus; null when there is none.
  GDBusConnection* connection() const { return connection_.get(); }
  // The environment entry that puts a child process on this bus.
  std::string environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

 private:
  TempFolder folder_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
  platform::lnx::ObjectHandle<GDBusConnection> connection_;
};

}  // namespace tarnwick::testing
