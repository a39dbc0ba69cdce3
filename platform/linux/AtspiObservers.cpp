// Observers over the event translation: the layer keeps the subscriptions; here listeners
// are registered once some subscription needs them and stay while any subscription of ours
// does, and deliver() reports each event.

#include "platform/AXNames.h"
#include "platform/Log.h"
#include "platform/Observers.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiCache.h"

namespace platform::lnx {

namespace {

bool isOurs(const Element& element) { return dynamic_cast<const AtspiElement*>(&element) != nullptr; }

}  // namespace

AXError AtspiAccessibility::observerCreate(pid_t pid) {
  if (pid <= 0) return kAXErrorIllegalArgument;
  return remote_ ? kAXErrorSuccess : kAXErrorAPIDisabled;
}

AXError AtspiAccessibility::observerAddNotification(Observer* observer, Element* element, const String* notification) {
  AXError error = kAXErrorSuccess;
  AtspiElement* remote = remoteElement(element, &error);
  if (!remote) return error;
  if (!AtspiEvents::knows(notification->text())) return kAXErrorNotificationUnsupported;
  if ((error = events_->listen(notification->text(), remote->busName()))) return error;
  if (notification->text() == kAXLayoutChangedNotification) events_->layout().watch(*remote);
  if (remote->isApplication() && notification->text() == kAXWindowCreatedNotification)
    NSLog("Watching process %d for new windows", {observer->pid()});
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::observerRemoveNotification(Observer*, Element* element, const String*) {
  // Unsubscribing works on elements that are gone: that is when it is needed most.
  if (!isOurs(*element)) return kAXErrorIllegalArgument;
  pruneListenersSoon();
  return kAXErrorSuccess;
}

void AtspiAccessibility::pruneListenersSoon() {
  runLoop_.perform([self = std::weak_ptr<AtspiAccessibility*>(self_)] {
    std::shared_ptr<AtspiAccessibility*> service = self.lock();
    if (!service || !(*service)->events_) return;
    (*service)->events_->layout().keepOnly([](const AtspiElement& window) {
      return isSubscribedTo(kAXLayoutChangedNotification, [&](const Element& element) { return &element == &window; });
    });
    // A window's end leaves its listeners to the next window of the application still
    // watched: registering them again would cost each window a round trip per event type.
    if (subscriptionCount(isOurs) > 0) return;
    (*service)->events_->keepOnly({});
  });
}

void AtspiAccessibility::listenAgain() {
  for (const std::string& notification : AtspiEvents::notifications())
    if (isSubscribedTo(notification.c_str(), isOurs)) events_->listen(notification, "");
}

void AtspiAccessibility::deliver(Element* target, const char* notification, Element* subject) {
  // What was coming for an element of a bus that has ended is not told.
  for (Element* element : {target, subject})
    if (AtspiElement* remote = asAtspi(element); remote && remote->isRetired()) return;
  // An event nobody wants any more means its observer went without unsubscribing.
  if (!isSubscribedTo(notification, isOurs)) return pruneListenersSoon();
  // What the observers read while they handle it comes from one moment.
  AtspiCache::Snapshot snapshot(remote_->cache());
  postAccessibilityNotification(target, str(notification), subject);
}

}  // namespace platform::lnx
