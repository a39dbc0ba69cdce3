#pragma once
// Accessibility observers' subscriptions, kept by the layer for every backend. An observer
// has at most one subscription per (element, notification); each holds its element, so the
// handle, and with it the identity a reference value may stand for, lasts as long as the
// subscription. A backend only reports what happened, through postAccessibilityNotification().
// Main thread only.

#include <cstddef>
#include <functional>

#include "platform/Accessibility.h"

namespace platform {

// kAXErrorNotificationAlreadyRegistered when the observer has that subscription already.
AXError addSubscription(Observer* observer, Element* element, const String* notification, void* refcon);
// Works on destroyed elements too; kAXErrorNotificationNotRegistered when there is no such subscription.
AXError removeSubscription(Observer* observer, Element* element, const String* notification);

// Reports that `target` had `notification` about `subject` (null: none). One delivery per
// subscription to it is queued on the main run loop, holding what it hands over, so a
// notification queued before its element was destroyed still gets a live handle. A delivery
// whose observer's source is out of the run loop when its turn comes is dropped.
void postAccessibilityNotification(Element* target, const String* notification, Element* subject);

// Subscriptions alive now, over all observers, on the elements `counted` accepts.
std::size_t subscriptionCount(const std::function<bool(const Element&)>& counted);
// Whether some observer has a subscription to `notification` on an element `counted` accepts:
// a backend keeps listening for a kind of event only while this holds.
bool isSubscribedTo(const char* notification, const std::function<bool(const Element&)>& counted);

}  // namespace platform
