// The simulated desktop's side of accessibility observers (request accounting and reports to
// the layer's subscriptions, through its delivery switches) and the workspace's notification centre.

#include <algorithm>

#include "platform/Observers.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

AXError Desktop::observerCreate(pid_t pid) {
  Node* unused = nullptr;
  if (AXError error = begin(Request::ObserverCreate, nullptr, {}, &unused)) return error;
  return roots_.count(pid) ? kAXErrorSuccess : kAXErrorIllegalArgument;
}

AXError Desktop::observerAddNotification(Observer*, Element* element, const String* notification) {
  Node* node = nullptr;
  return begin(Request::ObserverAddNotification, element, notification->text(), &node);
}

AXError Desktop::observerRemoveNotification(Observer*, Element* element, const String* notification) {
  // Counted and logged like every request, but without begin(): unsubscribing works on
  // elements that are already gone, which is when it is needed most.
  ++counts_[static_cast<std::size_t>(Request::ObserverRemoveNotification)];
  std::shared_ptr<Node> node = nodeOf(element);
  if (recording_)
    log_.push_back(RecordedRequest{Request::ObserverRemoveNotification, node ? node->serial : 0, notification->text()});
  return node ? kAXErrorSuccess : kAXErrorIllegalArgument;
}

std::size_t Desktop::subscriptionCount() const {
  return platform::subscriptionCount([this](const Element& element) { return nodeOf(&element) != nullptr; });
}

void Desktop::emit(const std::shared_ptr<Node>& target, std::string_view notification,
                   const std::shared_ptr<Node>& subject) {
  if (delivery_.drops(notification, target->serial, subject->serial)) return;
  // Held back, a notification keeps its elements' handles, for subscriptions made meanwhile.
  if (delivery_.queues()) return delivery_.queue(handleFor(target), notification, handleFor(subject));
  // Only a live handle can be subscribed to: an element without one has no subscribers.
  if (target->handle) delivery_.post(target->handle, notification, handleFor(subject).get());
}

std::uint64_t Desktop::addObserver(const String* name, WorkspaceNotificationHandler handler) {
  std::uint64_t token = nextToken_++;
  workspaceObservers_.push_back({token, {name->text(), std::move(handler)}});
  return token;
}

void Desktop::removeObserver(std::uint64_t token) {
  std::erase_if(workspaceObservers_, [&](const auto& entry) { return entry.first == token; });
}

void Desktop::postApplicationNotification(const char* name, const Application& application) {
  Ref<Dictionary> userInfo = Dictionary::create(4);
  userInfo->set("NSApplicationBundleIdentifier", String::create(application.info.bundleIdentifier));
  userInfo->set("NSApplicationProcessIdentifier", Number::integer(application.pid));
  userInfo->set("NSApplicationName", String::create(application.info.name));
  userInfo->set("NSApplicationPath", String::create(application.info.bundlePath));
  postWorkspaceNotification(name, std::move(userInfo));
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
