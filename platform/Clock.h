#pragma once
// Dates come from the installed clock only, so timing is tested by moving time.

#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

class ClockService {
 public:
  virtual ~ClockService() = default;
  // Seconds since the clock's reference date.
  virtual double now() = 0;
};

// The current date (NSDate date); 0 s when no clock is installed.
Ref<Date> currentDate();
// The date `seconds` from now.
Ref<Date> dateWithTimeIntervalSinceNow(double seconds);

}  // namespace platform
