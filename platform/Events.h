#pragma once
// Input events: the pointer's location, synthetic mouse events posted to the system, and
// sleeping the calling thread between them. Locations are in top-left coordinates. Every
// event is made without an event source.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/AXValue.h"
#include "platform/base/Object.h"
#include "platform/Service.h"

namespace platform {

using CGEventType = std::uint32_t;
inline constexpr CGEventType kCGEventNull = 0;
inline constexpr CGEventType kCGEventLeftMouseDown = 1;
inline constexpr CGEventType kCGEventLeftMouseUp = 2;
inline constexpr CGEventType kCGEventRightMouseDown = 3;
inline constexpr CGEventType kCGEventRightMouseUp = 4;
inline constexpr CGEventType kCGEventOtherMouseDown = 25;
inline constexpr CGEventType kCGEventOtherMouseUp = 26;

using CGMouseButton = std::uint32_t;
inline constexpr CGMouseButton kCGMouseButtonLeft = 0;
inline constexpr CGMouseButton kCGMouseButtonRight = 1;
inline constexpr CGMouseButton kCGMouseButtonCenter = 2;

using CGEventFlags = std::uint64_t;
inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;

using CGEventField = std::uint32_t;
inline constexpr CGEventField kCGMouseEventClickState = 1;

using CGEventTapLocation = std::uint32_t;
inline constexpr CGEventTapLocation kCGHIDEventTap = 0;

// One event. Its fields and flags hold only what was set on it after it was made, so a
// backend can tell a value set to 0 from one left to the system's default.
class Event final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Event;
  Event(CGEventType type, CGPoint location, CGMouseButton button) : type_(type), location_(location), button_(button) {}
  TypeID typeID() const override { return kTypeID; }

  CGEventType type() const { return type_; }
  CGPoint location() const { return location_; }
  CGMouseButton button() const { return button_; }
  std::optional<std::int64_t> integerValueField(CGEventField field) const;
  std::optional<CGEventFlags> flags() const { return flags_; }

  void setIntegerValueField(CGEventField field, std::int64_t value);
  void setFlags(CGEventFlags flags) { flags_ = flags; }

 private:
  CGEventType type_;
  CGPoint location_;
  CGMouseButton button_;
  std::vector<std::pair<CGEventField, std::int64_t>> fields_;
  std::optional<CGEventFlags> flags_;
};

class EventService {
 public:
  virtual ~EventService() = default;
  // A null event at the pointer's current location, or null when none can be made.
  virtual Ref<Event> createEvent() = 0;
  // A mouse event, or null when none can be made.
  virtual Ref<Event> createMouseEvent(CGEventType type, CGPoint location, CGMouseButton button) = 0;
  virtual void post(CGEventTapLocation tap, const Event& event) = 0;
};

class ThreadService {
 public:
  virtual ~ThreadService() = default;
  // Blocks the calling thread for `seconds`; nothing for 0 or less.
  virtual void sleepForTimeInterval(double seconds) = 0;
};

// Each gives null, (0, 0) or does nothing when its argument is null or no service is installed.
Ref<Event> CGEventCreate();
Ref<Event> CGEventCreateMouseEvent(CGEventType type, CGPoint location, CGMouseButton button);
CGPoint CGEventGetLocation(const Event* event);
void CGEventSetIntegerValueField(Event* event, CGEventField field, std::int64_t value);
void CGEventSetFlags(Event* event, CGEventFlags flags);
void CGEventPost(CGEventTapLocation tap, const Event* event);
// NSThread sleepForTimeInterval:.
void sleepForTimeInterval(double seconds);

}  // namespace platform
