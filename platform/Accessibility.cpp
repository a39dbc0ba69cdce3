#include "platform/Accessibility.h"

namespace platform {

namespace {

AccessibilityService* service() { return installed<AccessibilityService>(); }

}  // namespace

bool AXAPIEnabled() { return service() && service()->apiEnabled(); }

Ref<Element> AXUIElementCreateApplication(pid_t pid) {
  return service() ? service()->createApplication(pid) : nullptr;
}

Ref<Element> AXUIElementCreateSystemWide() { return service() ? service()->createSystemWide() : nullptr; }

AXError AXUIElementCopyAttributeValue(Element* element, const String* attribute, Object** out) {
  if (!element || !attribute || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyAttributeValue(element, attribute, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementCopyAttributeNames(Element* element, Array** out) {
  if (!element || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyAttributeNames(element, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementCopyActionNames(Element* element, Array** out) {
  if (!element || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyActionNames(element, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementCopyActionDescription(Element* element, const String* action, String** out) {
  if (!element || !action || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyActionDescription(element, action, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementCopyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                               Array** out) {
  if (!element || !attributes || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyMultipleAttributeValues(element, attributes, options, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementCopyElementAtPosition(Element* element, float x, float y, Element** out) {
  if (!element || !out) return kAXErrorIllegalArgument;
  return service() ? service()->copyElementAtPosition(element, x, y, out) : kAXErrorAPIDisabled;
}

AXError AXUIElementGetAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) {
  if (!element || !attribute || !count) return kAXErrorIllegalArgument;
  return service() ? service()->getAttributeValueCount(element, attribute, count) : kAXErrorAPIDisabled;
}

AXError AXUIElementIsAttributeSettable(Element* element, const String* attribute, bool* settable) {
  if (!element || !attribute || !settable) return kAXErrorIllegalArgument;
  return service() ? service()->isAttributeSettable(element, attribute, settable) : kAXErrorAPIDisabled;
}

AXError AXUIElementGetPid(Element* element, pid_t* pid) {
  if (!element || !pid) return kAXErrorIllegalArgument;
  return service() ? service()->getPid(element, pid) : kAXErrorAPIDisabled;
}

AXError AXUIElementSetAttributeValue(Element* element, const String* attribute, const Object* value) {
  if (!element || !attribute || !value) return kAXErrorIllegalArgument;
  return service() ? service()->setAttributeValue(element, attribute, value) : kAXErrorAPIDisabled;
}

AXError AXUIElementPerformAction(Element* element, const String* action) {
  if (!element || !action) return kAXErrorIllegalArgument;
  return service() ? service()->performAction(element, action) : kAXErrorAPIDisabled;
}

AXError AXUIElementSetMessagingTimeout(Element* element, float seconds) {
  if (!element || !(seconds >= 0.0f)) return kAXErrorIllegalArgument;
  return service() ? service()->setMessagingTimeout(element, seconds) : kAXErrorAPIDisabled;
}

TypeID AXUIElementGetTypeID() { return Element::kTypeID; }

AXError AXObserverCreate(pid_t pid, AXObserverCallback callback, Observer** out) {
  if (!callback || !out) return kAXErrorIllegalArgument;
  return service() ? service()->observerCreate(pid, callback, out) : kAXErrorAPIDisabled;
}

AXError AXObserverAddNotification(Observer* observer, Element* element, const String* notification, void* refcon) {
  if (!observer || !element || !notification) return kAXErrorIllegalArgument;
  return service() ? service()->observerAddNotification(observer, element, notification, refcon)
                   : kAXErrorAPIDisabled;
}

AXError AXObserverRemoveNotification(Observer* observer, Element* element, const String* notification) {
  if (!observer || !element || !notification) return kAXErrorIllegalArgument;
  return service() ? service()->observerRemoveNotification(observer, element, notification) : kAXErrorAPIDisabled;
}

RunLoopSource* AXObserverGetRunLoopSource(Observer* observer) {
  return observer && service() ? service()->observerGetRunLoopSource(observer) : nullptr;
}

}  // namespace platform
