#pragma once
// An observer of the Linux accessibility service: its subscriptions (element and
// notification, with the reference value) and its run-loop source. Observers alive are
// listed in a registry they share with the service, so an observer let go of by its owner
// takes its subscriptions (and the listeners they needed) with it.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/RunLoop.h"

namespace platform::lnx {

class AtspiObserver;

struct ObserverRegistry {
  std::set<AtspiObserver*> observers;
  // Told of each subscription that ends; empty once the service is gone.
  std::function<void(const std::string& notification)> unsubscribed;
};

struct Subscription {
  Ref<Element> element;  // held while subscribed
  std::string notification;
  void* refcon;
};

class AtspiObserver final : public Observer {
 public:
  AtspiObserver(std::shared_ptr<ObserverRegistry> registry, pid_t pid, AXObserverCallback callback)
      : pid(pid), callback(callback), registry_(std::move(registry)) {
    registry_->observers.insert(this);
  }
  ~AtspiObserver() override {
    registry_->observers.erase(this);
    if (registry_->unsubscribed)
      for (const Subscription& subscription : subscriptions) registry_->unsubscribed(subscription.notification);
  }

  const pid_t pid;
  const AXObserverCallback callback;
  const Ref<RunLoopSource> source = make<ObserverSource>();
  std::vector<Subscription> subscriptions;

 private:
  class ObserverSource final : public RunLoopSource {};
  std::shared_ptr<ObserverRegistry> registry_;
};

}  // namespace platform::lnx
