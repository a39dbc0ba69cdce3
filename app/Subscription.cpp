/*
 * Pairs a registration with its removal. make() fills in the element only on success, and both
 * end() and the bool test go by that element, so a failed subscription removes nothing.
 */
#include "app/Subscription.h"

#include <utility>

using namespace platform;

Subscription Subscription::make(Observer* observer, Element* element, const char* notification, void* refcon,
                                AXError* error) {
  *error = AXObserverAddNotification(observer, element, str(notification), refcon);
  Subscription made;
  if (*error != kAXErrorSuccess && *error != kAXErrorNotificationAlreadyRegistered) return made;
  *error = kAXErrorSuccess;
  made.observer_ = Ref<Observer>::retain(observer);
  made.element_ = Ref<Element>::retain(element);
  made.notification_ = notification;
  return made;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The registration held so far is removed first: once the fields are overwritten, nothing
    // could end it.
    end();
    observer_ = std::move(other.observer_);
    element_ = std::move(other.element_);
    notification_ = other.notification_;
  }
  return *this;
}

void Subscription::end() {
  if (!element_) return;
  AXObserverRemoveNotification(observer_.get(), element_.get(), str(notification_));
  element_.reset();
  observer_.reset();
}
