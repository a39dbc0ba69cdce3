/*
 * Reads the system's wall clock and shifts it to the reference date, so earlier times come out
 * negative.
 */
#include "platform/linux/LinuxClock.h"

#include <chrono>

namespace platform::lnx {

namespace {
constexpr double kReferenceDateInUnixSeconds = 978307200.0;
}

double LinuxClock::now() {
  auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kReferenceDateInUnixSeconds;
}

}  // namespace platform::lnx
