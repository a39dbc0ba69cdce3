/*
 * Passes event creation and posting to the installed EventService and sleeping to the
 * ThreadService, looking the service up again on each call. Setting a field or flags changes only
 * the Event object. The service sees those values when CGEventPost hands the event over, so they
 * have to be set before posting.
 */
#include "platform/Events.h"

namespace platform {

namespace {
EventService* events() { return installed<EventService>(); }
}  // namespace

std::optional<std::int64_t> Event::integerValueField(CGEventField field) const {
  for (const auto& [name, value] : fields_)
    if (name == field) return value;
  return std::nullopt;
}

void Event::setIntegerValueField(CGEventField field, std::int64_t value) {
  // Overwriting in place keeps one entry per field, which the getter relies on because it returns
  // the first match: setting field 1 to 1 and then to 2 leaves the single pair (1, 2).
  for (auto& entry : fields_) {
    if (entry.first == field) {
      entry.second = value;
      return;
    }
  }
  fields_.emplace_back(field, value);
}

Ref<Event> CGEventCreate() { return events() ? events()->createEvent() : nullptr; }

Ref<Event> CGEventCreateMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) {
  return events() ? events()->createMouseEvent(type, location, button) : nullptr;
}

CGPoint CGEventGetLocation(const Event* event) { return event ? event->location() : CGPoint{}; }

void CGEventSetIntegerValueField(Event* event, CGEventField field, std::int64_t value) {
  if (event) event->setIntegerValueField(field, value);
}

void CGEventSetFlags(Event* event, CGEventFlags flags) {
  if (event) event->setFlags(flags);
}

void CGEventPost(CGEventTapLocation tap, const Event* event) {
  if (event && events()) events()->post(tap, *event);
}

void sleepForTimeInterval(double seconds) {
  if (ThreadService* thread = installed<ThreadService>()) thread->sleepForTimeInterval(seconds);
}

}  // namespace platform
