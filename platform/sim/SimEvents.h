#pragma once
// The simulated input system: a pointer that tests place, a record of every posted event,
// and a thread that records each sleep with its exact interval instead of waiting.
// Installed as the event and thread services while it lives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Events.h"

namespace platform::sim {

// One posted event as the system received it.
struct PostedEvent {
  CGEventTapLocation tap;
  CGEventType type;
  CGMouseButton button;
  CGPoint location;
  std::optional<std::int64_t> clickState;  // as set on the event; none when never set
  std::optional<CGEventFlags> flags;       // as set on the event; none when never set
  std::size_t sleepsBefore;                // sleeps recorded before it was posted
};

class SimEvents final : public EventService, public ThreadService {
 public:
  SimEvents();

  void setPointerLocation(CGPoint location) { pointer_ = location; }
  // From now on no event can be made (true) or every one can again (false).
  void failEventCreation(bool fail) { failCreation_ = fail; }
  const std::vector<PostedEvent>& postedEvents() const { return posted_; }
  // Every interval slept, in seconds, in order.
  const std::vector<double>& sleeps() const { return sleeps_; }
  // Events made so far, posted or not.
  std::size_t createdEvents() const { return created_; }

  // --- EventService ---
  Ref<Event> createEvent() override;
  Ref<Event> createMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) override;
  void post(CGEventTapLocation tap, const Event& event) override;

  // --- ThreadService ---
  void sleepForTimeInterval(double seconds) override { sleeps_.push_back(seconds); }

 private:
  CGPoint pointer_;
  bool failCreation_ = false;
  std::size_t created_ = 0;
  std::vector<PostedEvent> posted_;
  std::vector<double> sleeps_;
  Installed<EventService> eventInstallation_;
  Installed<ThreadService> threadInstallation_;
};

}  // namespace platform::sim
