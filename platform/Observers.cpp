#include "platform/Observers.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

struct Observer::Registry {
  struct Subscription {
    Ref<Element> element;
    std::string notification;  // a copy: an interned name may end before an observer a global holds
    void* refcon;

    bool matches(const Element* target, const String* name) const {
      return element.get() == target && notification == name->text();
    }
  };
  struct Entry {
    Observer* observer;
    std::vector<Subscription> subscriptions;
  };

  std::vector<Entry> live;  // in creation order, which is the order of delivery

  std::vector<Entry>::iterator find(const Observer* observer) {
    return std::find_if(live.begin(), live.end(), [&](const Entry& entry) { return entry.observer == observer; });
  }
};

namespace {

using Subscription = Observer::Registry::Subscription;

const std::shared_ptr<Observer::Registry>& registry() {
  static const std::shared_ptr<Observer::Registry> shared = std::make_shared<Observer::Registry>();
  return shared;
}

std::vector<Subscription>& subscriptionsOf(const Observer* observer) {
  return registry()->find(observer)->subscriptions;
}

}  // namespace

Observer::Observer(pid_t pid, AXObserverCallback callback)
    : pid_(pid), callback_(callback), source_(make<RunLoopSource>()), registry_(registry()) {
  registry_->live.push_back(Registry::Entry{this, {}});
}

Observer::~Observer() { registry_->live.erase(registry_->find(this)); }

AXError addSubscription(Observer* observer, Element* element, const String* notification, void* refcon) {
  checkMainThread();
  std::vector<Subscription>& subscriptions = subscriptionsOf(observer);
  for (const Subscription& subscription : subscriptions)
    if (subscription.matches(element, notification)) return kAXErrorNotificationAlreadyRegistered;
  subscriptions.push_back(Subscription{Ref<Element>::retain(element), notification->text(), refcon});
  return kAXErrorSuccess;
}

AXError removeSubscription(Observer* observer, Element* element, const String* notification) {
  checkMainThread();
  std::vector<Subscription>& subscriptions = subscriptionsOf(observer);
  auto found = std::find_if(subscriptions.begin(), subscriptions.end(), [&](const Subscription& subscription) {
    return subscription.matches(element, notification);
  });
  if (found == subscriptions.end()) return kAXErrorNotificationNotRegistered;
  subscriptions.erase(found);
  return kAXErrorSuccess;
}

void postAccessibilityNotification(Element* target, const String* notification, Element* subject) {
  checkMainThread();
  if (!target || !notification) return;
  for (const Observer::Registry::Entry& entry : registry()->live) {
    for (const Subscription& subscription : entry.subscriptions) {
      if (!subscription.matches(target, notification)) continue;
      performOnMainThread([observer = Ref<Observer>::retain(entry.observer), subject = Ref<Element>::retain(subject),
                           name = String::create(notification->text()), refcon = subscription.refcon] {
        if (observer->source()->isInRunLoop()) observer->callback()(observer.get(), subject.get(), name.get(), refcon);
      });
    }
  }
}

std::size_t subscriptionCount(const std::function<bool(const Element&)>& counted) {
  checkMainThread();
  std::size_t count = 0;
  for (const Observer::Registry::Entry& entry : registry()->live)
    for (const Subscription& subscription : entry.subscriptions) count += counted(*subscription.element) ? 1 : 0;
  return count;
}

bool isSubscribedTo(const char* notification, const std::function<bool(const Element&)>& counted) {
  checkMainThread();
  for (const Observer::Registry::Entry& entry : registry()->live)
    for (const Subscription& subscription : entry.subscriptions)
      if (subscription.notification == notification && counted(*subscription.element)) return true;
  return false;
}

}  // namespace platform
