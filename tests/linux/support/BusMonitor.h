#pragma once
// What goes over a message bus, as dbus-monitor sees it: a connection of its own that becomes
// the bus's monitor and keeps every method call and signal, with when it was seen. Senders
// are told apart by process, asked of the bus once per sender.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/GHandle.h"

namespace tarnwick::testing {

struct SeenMessage {
  std::int64_t microseconds = 0;  // on GLib's monotonic clock
  bool signal = false;
  std::string sender, path, interface, member;
  std::vector<std::string> texts;  // its arguments that are strings, in their order
};

class BusMonitor {
 public:
  // Monitors the bus at `address`; `problem` says why not when started() is false.
  explicit BusMonitor(const std::string& address);
  ~BusMonitor();
  BusMonitor(const BusMonitor&) = delete;
  BusMonitor& operator=(const BusMonitor&) = delete;

  bool started() const { return static_cast<bool>(monitor_); }
  const std::string& problem() const { return problem_; }
  // The messages seen so far from `pid`'s connections, in the order seen.
  std::vector<SeenMessage> from(pid_t pid);

 private:
  static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self);
  pid_t pidOf(const std::string& sender);

  std::string problem_;
  platform::lnx::ObjectHandle<GDBusConnection> asking_;
  platform::lnx::ObjectHandle<GDBusConnection> monitor_;
  guint filter_ = 0;
  std::mutex lock_;
  std::vector<SeenMessage> seen_;
  std::map<std::string, pid_t> pids_;
};

// The address of this desktop session's accessibility bus; empty when there is none.
std::string accessibilityBusAddress();
// The address of this desktop session's own bus.
std::string sessionBusAddress();
// How many of `messages` are method calls, by "Interface.Member".
std::map<std::string, int> callsByMethod(const std::vector<SeenMessage>& messages);

}  // namespace tarnwick::testing
