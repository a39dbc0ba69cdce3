/*
 * Builds dates from the installed clock's seconds; both functions read it through now() and so
 * share its 0.0 fallback.
 */
#include "platform/Clock.h"

namespace platform {

namespace {
double now() { return installed<ClockService>() ? installed<ClockService>()->now() : 0.0; }
}  // namespace

Ref<Date> currentDate() { return Date::create(now()); }

Ref<Date> dateWithTimeIntervalSinceNow(double seconds) { return Date::create(now() + seconds); }

}  // namespace platform
