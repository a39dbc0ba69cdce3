#pragma once
// What reaches the session's notification server, as a bus monitor (dbus-monitor) sees it:
// each notification posted, with the number the server gave it, what it replaces, its title,
// body and hints, and each one closed or clicked, printed as it comes.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

class NotificationMonitor {
 public:
  // Prints on `out`, each line with the seconds since `start`.
  NotificationMonitor(std::ostream& out, std::chrono::steady_clock::time_point start);
  // Prints what came since the last look; false once the monitor has failed (said on `out`).
  bool update();
  // Whether the bus sees it as a monitor yet: what is posted from then on is seen.
  bool monitoring() const { return monitoring_; }
  // How many notifications the server took, and whether the last one ends a copy.
  int posted() const { return posted_; }
  bool lastEndsACopy() const { return lastEndsACopy_; }

 private:
  struct Call {
    std::uint32_t replaces;
    std::string title, body, hints;
    bool endsACopy;
  };
  void take(GDBusMessage* message);
  void printPosted(std::uint32_t id, const Call& call);
  std::string now() const;

  ChildProcess process_;
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_;
  std::size_t parsed_ = 0;
  bool failed_ = false, monitoring_ = false;
  // Notify calls awaiting their answer, by the caller's name and the call's serial.
  std::map<std::pair<std::string, std::uint32_t>, Call> awaited_;
  int posted_ = 0;
  bool lastEndsACopy_ = false;
};

}  // namespace tarnwick::testing
