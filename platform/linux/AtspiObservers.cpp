// Observers: per-observer, per-element subscriptions with their reference values, over the
// event translation's listeners; deliver() is the one way a notification reaches them.

#include <algorithm>

#include "platform/AXNames.h"
#include "platform/Log.h"
#include "platform/linux/AtspiAccessibility.h"

namespace platform::lnx {

namespace {

AtspiObserver* asObserver(Observer* observer) { return dynamic_cast<AtspiObserver*>(observer); }

auto subscriptionOf(AtspiObserver* observer, Element* element, const std::string& notification) {
  return std::find_if(observer->subscriptions.begin(), observer->subscriptions.end(), [&](const Subscription& s) {
    return s.element.get() == element && s.notification == notification;
  });
}

}  // namespace

AXError AtspiAccessibility::observerCreate(pid_t pid, AXObserverCallback callback, Observer** out) {
  if (!callback || pid <= 0) return kAXErrorIllegalArgument;
  if (!remote_) return kAXErrorAPIDisabled;
  *out = make<AtspiObserver>(observers_, pid, callback).leak();
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::observerAddNotification(Observer* observer, Element* element, const String* notification,
                                                    void* refcon) {
  AtspiObserver* target = asObserver(observer);
  if (!target) return kAXErrorInvalidUIElementObserver;
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  if (!AtspiEvents::knows(notification->text())) return kAXErrorNotificationUnsupported;
  if (subscriptionOf(target, element, notification->text()) != target->subscriptions.end())
    return kAXErrorNotificationAlreadyRegistered;
  if ((error = events_->listen(notification->text(), remote->busName()))) return error;
  target->subscriptions.push_back(Subscription{Ref<Element>::retain(element), notification->text(), refcon});
  if (remote->isApplication() && notification->text() == kAXWindowCreatedNotification)
    NSLog("Watching process %d for new windows", {target->pid});
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::observerRemoveNotification(Observer* observer, Element* element,
                                                       const String* notification) {
  AtspiObserver* target = asObserver(observer);
  if (!target) return kAXErrorInvalidUIElementObserver;
  auto found = subscriptionOf(target, element, notification->text());
  if (found == target->subscriptions.end()) return kAXErrorNotificationNotRegistered;
  target->subscriptions.erase(found);
  events_->unlisten(notification->text());
  return kAXErrorSuccess;
}

RunLoopSource* AtspiAccessibility::observerGetRunLoopSource(Observer* observer) {
  AtspiObserver* target = asObserver(observer);
  return target ? target->source.get() : nullptr;
}

void AtspiAccessibility::deliver(Element* target, const char* notification, Element* subject) {
  std::vector<Ref<AtspiObserver>> due;
  for (AtspiObserver* observer : observers_->observers)
    if (runLoop_.hasSource(observer->source.get()) &&
        subscriptionOf(observer, target, notification) != observer->subscriptions.end())
      due.push_back(Ref<AtspiObserver>::retain(observer));
  Ref<Element> heldSubject = Ref<Element>::retain(subject);
  for (const Ref<AtspiObserver>& observer : due) {
    // A callback before this one may have ended the subscription or detached the source.
    auto found = subscriptionOf(observer.get(), target, notification);
    if (!runLoop_.hasSource(observer->source.get()) || found == observer->subscriptions.end()) continue;
    observer->callback(observer.get(), subject, str(notification), found->refcon);
  }
}

}  // namespace platform::lnx
