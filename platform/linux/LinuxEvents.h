#pragma once
// Input on an X11 desktop: the pointer's location from the server and synthetic mouse
// events through XTest. The modifier keys an event's flags name are pressed just before
// its button goes down and released just after that button comes up, so the application
// under the pointer sees them held for the whole click. A click state of N above 1 adds
// N - 1 quick clicks before the button goes down, which X toolkits count as one multiple
// click. Locations are the server's root coordinates. Without XTest, or on a Wayland session
// (see WindowPlaces.h), no event can be made.

#include <vector>

#include "platform/Events.h"
#include "platform/linux/X11Display.h"

namespace platform::lnx {

class LinuxEvents final : public EventService, public ThreadService {
 public:
  explicit LinuxEvents(X11Display& display);

  Ref<Event> createEvent() override;
  Ref<Event> createMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) override;
  void post(CGEventTapLocation tap, const Event& event) override;

  void sleepForTimeInterval(double seconds) override;

 private:
  void pressModifiers(CGEventFlags flags);
  void releaseModifiers();

  X11Display& display_;
  // XTest is there and its clicks reach the window seen at their point.
  bool canClick_ = false;
  // Key codes pressed for a button that is down, in the order they went down.
  std::vector<unsigned int> heldKeys_;
};

}  // namespace platform::lnx
