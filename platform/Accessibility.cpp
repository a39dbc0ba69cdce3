/*
 * Puts one set of checks in front of the installed backend. Requests that return an AXError go
 * through ask(), those with an owned result through copyInto() first, and the backend's own code
 * comes back unchanged. Observer requests have two steps: the backend may refuse, and only then
 * does this layer create the observer or change its subscriptions. Functions without an error code
 * check the thread themselves and answer null, false or nothing when no backend is installed.
 */
#include "platform/Accessibility.h"

#include "platform/Observers.h"
#include "platform/base/ErrorDetail.h"

namespace platform {

namespace {

// Looked up at each use and not kept, so callers test for null each time.
AccessibilityService* service() { return installed<AccessibilityService>(); }

// The checks every request shares: the main thread, valid arguments, an installed backend.
// A failure's detail is the request's own, never an earlier one's.
template <class Request>
AXError ask(bool argumentsValid, Request request) {
  checkMainThread();
  // Comes before both early returns, so a request refused here leaves an empty detail.
  setLastErrorDetail({});
  // Arguments are judged before the backend: a null element with no backend installed gives
  // kAXErrorIllegalArgument, not kAXErrorAPIDisabled.
  if (!argumentsValid) return kAXErrorIllegalArgument;
  AccessibilityService* backend = service();
  // The request runs at most once and before ask() returns, which is why the lambdas below may
  // capture their arguments by reference.
  return backend ? request(*backend) : kAXErrorAPIDisabled;
}

// A copy-style request: the result starts null, and is owned exactly when the request succeeds.
template <class T, class Request>
AXError copyInto(bool argumentsValid, T** out, Request request) {
  // Done before ask(), which may return without reaching the backend. The old pointer is
  // overwritten, not released, so a caller must not leave an owned reference in it.
  if (out) *out = nullptr;
  AXError error = ask(argumentsValid && out, request);
  // With a null `out` both sides are false, as ask() has then returned an error. A build with
  // NDEBUG drops the check, and a backend that breaks the rule goes unnoticed here.
  assert((error == kAXErrorSuccess) == (out && *out) && "a success gives a result, a failure none");
  return error;
}

}  // namespace

bool AXAPIEnabled() {
  checkMainThread();
  return service() && service()->apiEnabled();
}

Ref<Element> AXUIElementCreateApplication(pid_t pid) {
  checkMainThread();
  return service() ? service()->createApplication(pid) : nullptr;
}

Ref<Element> AXUIElementCreateSystemWide() {
  checkMainThread();
  return service() ? service()->createSystemWide() : nullptr;
}

AXError AXUIElementCopyAttributeValue(Element* element, const String* attribute, Object** out) {
  return copyInto(element && attribute, out,
                  [&](AccessibilityService& backend) { return backend.copyAttributeValue(element, attribute, out); });
}

// Only a hint, so it reports no failure, and it does not clear the last error detail as ask()
// does.
void AXUIElementPrefetchDescendants(Element* element, int depth, PrefetchReach reach) {
  checkMainThread();
  if (element && service()) service()->prefetchDescendants(element, depth, reach);
}

AXError AXUIElementCopyAttributeNames(Element* element, Array** out) {
  return copyInto(element, out,
                  [&](AccessibilityService& backend) { return backend.copyAttributeNames(element, out); });
}

AXError AXUIElementCopyActionNames(Element* element, Array** out) {
  return copyInto(element, out, [&](AccessibilityService& backend) { return backend.copyActionNames(element, out); });
}

AXError AXUIElementCopyActionDescription(Element* element, const String* action, String** out) {
  return copyInto(element && action, out,
                  [&](AccessibilityService& backend) { return backend.copyActionDescription(element, action, out); });
}

AXError AXUIElementCopyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                               Array** out) {
  return copyInto(element && attributes, out, [&](AccessibilityService& backend) {
    return backend.copyMultipleAttributeValues(element, attributes, options, out);
  });
}

AXError AXUIElementCopyElementAtPosition(Element* element, float x, float y, Element** out) {
  return copyInto(element, out,
                  [&](AccessibilityService& backend) { return backend.copyElementAtPosition(element, x, y, out); });
}

// Unlike the copy-style requests, nothing is written to `count` beforehand: after a refusal by
// ask() it still holds the caller's old value, so read it only on success. The same goes for
// `settable` and `pid` below.
AXError AXUIElementGetAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) {
  return ask(element && attribute && count,
             [&](AccessibilityService& backend) { return backend.getAttributeValueCount(element, attribute, count); });
}

AXError AXUIElementIsAttributeSettable(Element* element, const String* attribute, bool* settable) {
  return ask(element && attribute && settable,
             [&](AccessibilityService& backend) { return backend.isAttributeSettable(element, attribute, settable); });
}

AXError AXUIElementGetPid(Element* element, pid_t* pid) {
  return ask(element && pid, [&](AccessibilityService& backend) { return backend.getPid(element, pid); });
}

// A null value is refused as an illegal argument, so null cannot be used to clear an attribute.
AXError AXUIElementSetAttributeValue(Element* element, const String* attribute, const Object* value) {
  return ask(element && attribute && value,
             [&](AccessibilityService& backend) { return backend.setAttributeValue(element, attribute, value); });
}

AXError AXUIElementPerformAction(Element* element, const String* action) {
  return ask(element && action, [&](AccessibilityService& backend) { return backend.performAction(element, action); });
}

AXError AXUIElementSetMessagingTimeout(Element* element, float seconds) {
  // Zero passes and its meaning is left to the backend; -1 is refused, and so is NaN, since its
  // comparison is false.
  return ask(element && seconds >= 0.0f,
             [&](AccessibilityService& backend) { return backend.setMessagingTimeout(element, seconds); });
}

TypeID AXUIElementGetTypeID() { return Element::kTypeID; }

AXError AXObserverCreate(pid_t pid, AXObserverCallback callback, Observer** out) {
  return copyInto(callback != nullptr, out, [&](AccessibilityService& backend) {
    // A non-zero code is an error and ends the request before an Observer exists, leaving `*out`
    // null. Otherwise leak() gives up the new observer's reference to the caller, who must release
    // it.
    if (AXError refused = backend.observerCreate(pid)) return refused;
    *out = make<Observer>(pid, callback).leak();
    return kAXErrorSuccess;
  });
}

AXError AXObserverAddNotification(Observer* observer, Element* element, const String* notification, void* refcon) {
  return ask(observer && element && notification, [&](AccessibilityService& backend) {
    // Asked first, so a refusal leaves the layer's subscriptions untouched. The backend is not
    // given `refcon`, which may be null; only the subscription receives it.
    if (AXError refused = backend.observerAddNotification(observer, element, notification)) return refused;
    return addSubscription(observer, element, notification, refcon);
  });
}

AXError AXObserverRemoveNotification(Observer* observer, Element* element, const String* notification) {
  return ask(observer && element && notification, [&](AccessibilityService& backend) {
    // A refusal here keeps the subscription in place. A returned error can come from either step.
    if (AXError refused = backend.observerRemoveNotification(observer, element, notification)) return refused;
    return removeSubscription(observer, element, notification);
  });
}

// Needs no backend. The pointer is good only as long as the observer lives.
RunLoopSource* AXObserverGetRunLoopSource(Observer* observer) {
  checkMainThread();
  return observer ? observer->source() : nullptr;
}

}  // namespace platform
