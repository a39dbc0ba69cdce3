#pragma once
// The accessibility interface: elements with named attributes and actions, structured
// values, observers, hit tests and the messaging timeout. The toolkit and the application
// call the free functions below; a backend implements `AccessibilityService` and installs
// it. Every function fails with an error code (never by crashing) when no backend is
// installed or an argument is null. A copy-style function sets `*out` to null first and
// leaves an owned result there exactly when it succeeds. Main thread only.

#include <cstdint>
#include <memory>
#include <sys/types.h>

#include "platform/base/AXError.h"
#include "platform/base/AXValue.h"
#include "platform/base/Object.h"
#include "platform/RunLoop.h"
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

class Observer;

// Called on the main run loop with the observer, the element the notification is about,
// the notification name and the reference value of that subscription (all borrowed).
using AXObserverCallback = void (*)(Observer* observer, Element* element, String* notification, void* refcon);

// An observer on one process, made by AXObserverCreate. Its subscriptions are the layer's
// (platform/Observers.h): while its source is in the main run loop it calls its callback
// for each notification a backend reports on an element it subscribed to.
class Observer final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Observer;
  struct Registry;  // every live observer with its subscriptions (platform/Observers.cpp)

  Observer(pid_t pid, AXObserverCallback callback);
  ~Observer() override;  // its subscriptions end with it
  TypeID typeID() const override { return kTypeID; }

  pid_t pid() const { return pid_; }
  AXObserverCallback callback() const { return callback_; }
  // Borrowed from the observer.
  RunLoopSource* source() const { return source_.get(); }

 private:
  pid_t pid_;
  AXObserverCallback callback_;
  Ref<RunLoopSource> source_;
  // Shared, so an observer that a process-lived global lets go of after every static still finds it.
  std::shared_ptr<Registry> registry_;
};

inline constexpr std::uint32_t kAXCopyMultipleAttributeOptionStopOnError = 1;

// What a walk reads of each element: role, title and children; and its value; and every
// attribute; and its positions, sizes and actions too.
enum class PrefetchReach { kTitles, kValues, kAttributes, kDescriptions };

class AccessibilityService {
 public:
  virtual ~AccessibilityService() = default;

  virtual bool apiEnabled() = 0;
  virtual Ref<Element> createApplication(pid_t pid) = 0;
  virtual Ref<Element> createSystemWide() = 0;

  // Copy-style requests: `*out` arrives null and, on success only, receives an owned reference.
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
  // A walk is about to read `reach` of the elements `depth` levels below `element` (-1: all of
  // them): a backend that can fetch many at once may do so now. Reads answer the same either way.
  virtual void prefetchDescendants(Element* element, int depth, PrefetchReach reach) {
    (void)element;
    (void)depth;
    (void)reach;
  }

  // Observers and subscriptions are kept by the layer. The backend is asked first about each
  // request, and refuses it with an error code or lets it go on (0); there it checks the
  // process or element, and starts listening for what it later reports through
  // postAccessibilityNotification() (platform/Observers.h).
  virtual AXError observerCreate(pid_t pid) = 0;
  virtual AXError observerAddNotification(Observer* observer, Element* element, const String* notification) = 0;
  // Asked for destroyed elements too: unsubscribing must work on them.
  virtual AXError observerRemoveNotification(Observer* observer, Element* element, const String* notification) = 0;
};

bool AXAPIEnabled();
Ref<Element> AXUIElementCreateApplication(pid_t pid);
Ref<Element> AXUIElementCreateSystemWide();
AXError AXUIElementCopyAttributeValue(Element* element, const String* attribute, Object** out);
// See AccessibilityService::prefetchDescendants; nothing happens for a null element.
void AXUIElementPrefetchDescendants(Element* element, int depth, PrefetchReach reach = PrefetchReach::kAttributes);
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
