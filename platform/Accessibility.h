#pragma once
// The accessibility interface: elements with named attributes and actions, structured
// values, observers, hit tests and the messaging timeout. The toolkit and the application
// call the free functions below; a backend implements `AccessibilityService` and installs
// it. Every function fails with an error code (never by crashing) when no backend is
// installed or an argument is null.

#include <cstdint>
#include <sys/types.h>

#include "platform/base/AXError.h"
#include "platform/base/AXValue.h"
#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// One user-interface element of some process, or the system-wide element. A backend hands
// out one handle per live element, so identity is the handle itself.
class Element : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Element;
  TypeID typeID() const override { return kTypeID; }
};

class RunLoopSource;

// An observer on one process; it calls its callback for each notification subscribed.
class Observer : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Observer;
  TypeID typeID() const override { return kTypeID; }
};

// Called on the main run loop with the observer, the element the notification is about,
// the notification name and the reference value of that subscription (all borrowed).
using AXObserverCallback = void (*)(Observer* observer, Element* element, String* notification, void* refcon);

inline constexpr std::uint32_t kAXCopyMultipleAttributeOptionStopOnError = 1;

class AccessibilityService {
 public:
  virtual ~AccessibilityService() = default;

  virtual bool apiEnabled() = 0;
  virtual Ref<Element> createApplication(pid_t pid) = 0;
  virtual Ref<Element> createSystemWide() = 0;

  // Copy-style requests: on success `*out` receives an owned reference.
  virtual AXError copyAttributeValue(Element* element, const String* attribute, Object** out) = 0;
  virtual AXError copyAttributeNames(Element* element, Array** out) = 0;
  virtual AXError copyActionNames(Element* element, Array** out) = 0;
  virtual AXError copyActionDescription(Element* element, const String* action, String** out) = 0;
  virtual AXError copyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                              Array** out) = 0;
  virtual AXError copyElementAtPosition(Element* element, float x, float y, Element** out) = 0;

  virtual AXError getAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) = 0;
  virtual AXError isAttributeSettable(Element* element, const String* attribute, bool* settable) = 0;
  virtual AXError getPid(Element* element, pid_t* pid) = 0;
  virtual AXError setAttributeValue(Element* element, const String* attribute, const Object* value) = 0;
  virtual AXError performAction(Element* element, const String* action) = 0;
  virtual AXError setMessagingTimeout(Element* element, float seconds) = 0;

  virtual AXError observerCreate(pid_t pid, AXObserverCallback callback, Observer** out) = 0;
  virtual AXError observerAddNotification(Observer* observer, Element* element, const String* notification,
                                          void* refcon) = 0;
  virtual AXError observerRemoveNotification(Observer* observer, Element* element, const String* notification) = 0;
  // The observer's run-loop source, borrowed from the observer.
  virtual RunLoopSource* observerGetRunLoopSource(Observer* observer) = 0;
};

bool AXAPIEnabled();
Ref<Element> AXUIElementCreateApplication(pid_t pid);
Ref<Element> AXUIElementCreateSystemWide();
AXError AXUIElementCopyAttributeValue(Element* element, const String* attribute, Object** out);
AXError AXUIElementCopyAttributeNames(Element* element, Array** out);
AXError AXUIElementCopyActionNames(Element* element, Array** out);
AXError AXUIElementCopyActionDescription(Element* element, const String* action, String** out);
// With options 0 each attribute is answered by itself, an unreadable one as an error-kind value.
AXError AXUIElementCopyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                               Array** out);
AXError AXUIElementCopyElementAtPosition(Element* element, float x, float y, Element** out);
AXError AXUIElementGetAttributeValueCount(Element* element, const String* attribute, std::int64_t* count);
AXError AXUIElementIsAttributeSettable(Element* element, const String* attribute, bool* settable);
AXError AXUIElementGetPid(Element* element, pid_t* pid);
AXError AXUIElementSetAttributeValue(Element* element, const String* attribute, const Object* value);
AXError AXUIElementPerformAction(Element* element, const String* action);
AXError AXUIElementSetMessagingTimeout(Element* element, float seconds);
TypeID AXUIElementGetTypeID();

AXError AXObserverCreate(pid_t pid, AXObserverCallback callback, Observer** out);
AXError AXObserverAddNotification(Observer* observer, Element* element, const String* notification, void* refcon);
AXError AXObserverRemoveNotification(Observer* observer, Element* element, const String* notification);
RunLoopSource* AXObserverGetRunLoopSource(Observer* observer);

}  // namespace platform
