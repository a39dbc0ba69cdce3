// Accessibility observers and the workspace's notification centre of the simulated desktop.

#include <algorithm>

#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

SimObserver::SimObserver(std::shared_ptr<DesktopShared> desktop, pid_t pid, AXObserverCallback callback)
    : desktop_(std::move(desktop)), pid_(pid), callback_(callback), source_(make<RunLoopSource>()) {
  desktop_->observers.push_back(this);
}

SimObserver::~SimObserver() { std::erase(desktop_->observers, this); }

AXError Desktop::observerCreate(pid_t pid, AXObserverCallback callback, Observer** out) {
  Node* unused = nullptr;
  if (AXError error = begin(Request::ObserverCreate, nullptr, {}, &unused)) return error;
  if (!roots_.count(pid)) return kAXErrorIllegalArgument;
  *out = make<SimObserver>(shared_, pid, callback).leak();
  return kAXErrorSuccess;
}

namespace {

SimObserver* simulated(Observer* observer) { return dynamic_cast<SimObserver*>(observer); }

}  // namespace

AXError Desktop::observerAddNotification(Observer* observer, Element* element, const String* notification,
                                         void* refcon) {
  Node* node = nullptr;
  if (AXError error = begin(Request::ObserverAddNotification, element, notification->text(), &node)) return error;
  SimObserver* target = simulated(observer);
  if (!target) return kAXErrorInvalidUIElementObserver;
  auto& subscriptions = target->subscriptions();
  bool already = std::any_of(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) {
    return s.node.get() == node && s.notification == notification->text();
  });
  if (already) return kAXErrorNotificationAlreadyRegistered;
  subscriptions.push_back(Subscription{Ref<Element>::retain(element), nodes_.at(node), notification->text(), refcon});
  return kAXErrorSuccess;
}

AXError Desktop::observerRemoveNotification(Observer* observer, Element* element, const String* notification) {
  // Unsubscribing works on elements that are already gone: that is when it is needed most.
  ++counts_[static_cast<std::size_t>(Request::ObserverRemoveNotification)];
  std::shared_ptr<Node> node = nodeOf(element);
  if (recording_)
    log_.push_back(RecordedRequest{Request::ObserverRemoveNotification, node ? node->serial : 0, notification->text()});
  SimObserver* target = simulated(observer);
  if (!target) return kAXErrorInvalidUIElementObserver;
  if (!node) return kAXErrorIllegalArgument;
  auto& subscriptions = target->subscriptions();
  auto found = std::find_if(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) {
    return s.node == node && s.notification == notification->text();
  });
  if (found == subscriptions.end()) return kAXErrorNotificationNotRegistered;
  subscriptions.erase(found);
  return kAXErrorSuccess;
}

RunLoopSource* Desktop::observerGetRunLoopSource(Observer* observer) {
  SimObserver* target = simulated(observer);
  return target ? target->source() : nullptr;
}

std::size_t Desktop::subscriptionCount() const {
  std::size_t count = 0;
  for (SimObserver* observer : shared_->observers) count += observer->subscriptions().size();
  return count;
}

void Desktop::emit(const std::shared_ptr<Node>& target, std::string_view notification,
                   const std::shared_ptr<Node>& subject) {
  for (SimObserver* observer : shared_->observers) {
    for (const Subscription& subscription : observer->subscriptions()) {
      if (subscription.node != target || subscription.notification != notification) continue;
      // The delivery holds what it hands over, so a notification queued before its element
      // was destroyed still gets a live handle; a source removed meanwhile gets nothing.
      runLoop_.perform([this, observer = Ref<Observer>::retain(observer), element = handleFor(subject),
                        name = String::create(std::string(notification)), refcon = subscription.refcon] {
        auto* simulatedObserver = static_cast<SimObserver*>(observer.get());
        if (runLoop_.hasSource(simulatedObserver->source()))
          simulatedObserver->callback()(observer.get(), element.get(), name.get(), refcon);
      });
    }
  }
}

std::uint64_t Desktop::addObserver(const String* name, WorkspaceNotificationHandler handler) {
  std::uint64_t token = nextToken_++;
  workspaceObservers_.push_back({token, {name->text(), std::move(handler)}});
  return token;
}

void Desktop::removeObserver(std::uint64_t token) {
  std::erase_if(workspaceObservers_, [&](const auto& entry) { return entry.first == token; });
}

void Desktop::postWorkspaceNotification(const char* name, Ref<Dictionary> userInfo) {
  runLoop_.perform([this, name = std::string(name), userInfo = std::move(userInfo)] {
    // A copy, so a handler that subscribes or unsubscribes does not disturb the walk.
    auto observers = workspaceObservers_;
    for (const auto& [token, entry] : observers)
      if (entry.first == name) entry.second(userInfo.get());
  });
}

}  // namespace platform::sim
