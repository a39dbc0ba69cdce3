/*
 * Makes events and records each posted one as plain values with the number of sleeps before it, so
 * clicks and pauses can be put in order.
 */
#include "platform/sim/SimEvents.h"

namespace platform::sim {

SimEvents::SimEvents() : eventInstallation_(*this), threadInstallation_(*this) {}

Ref<Event> SimEvents::createEvent() { return createMouseEvent(kCGEventNull, pointer_, kCGMouseButtonLeft); }

Ref<Event> SimEvents::createMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) {
  // A refused event is not counted as created.
  if (failCreation_) return nullptr;
  ++created_;
  return make<Event>(type, location, button);
}

void SimEvents::post(CGEventTapLocation tap, const Event& event) {
  posted_.push_back(PostedEvent{tap, event.type(), event.button(), event.location(),
                                event.integerValueField(kCGMouseEventClickState), event.flags(), sleeps_.size()});
}

}  // namespace platform::sim
