#pragma once
// The system's clock, counted from the interface's reference date (1 January 2001, UTC).

#include "platform/Clock.h"

namespace platform::lnx {

class LinuxClock final : public ClockService {
 public:
  double now() override;
};

}  // namespace platform::lnx
