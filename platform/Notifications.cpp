#include "platform/Notifications.h"

#include <deque>
#include <utility>

#include "platform/RunLoop.h"

namespace platform {

namespace {

template <class T>
Ref<T> retained(const T* object) {
  return Ref<T>::retain(const_cast<T*>(object));
}

}  // namespace

GrowlNotification GrowlNotification::retaining(const String* title, const String* description,
                                               const String* notificationName, const Data* iconData, int priority,
                                               bool isSticky, const Object* clickContext, Transfer transfer) {
  return {retained(title), retained(description),  retained(notificationName), retained(iconData), priority,
          isSticky,        retained(clickContext), std::move(transfer)};
}

struct NotificationService::State {
  GrowlApplicationBridgeDelegate* delegate = nullptr;
  // By identifier, oldest posted first; main thread only.
  std::deque<std::pair<std::uint32_t, Ref<Object>>> contexts;

  // The context posted with `identifier`, no longer kept; null when none is.
  Ref<Object> take(std::uint32_t identifier) {
    for (auto kept = contexts.begin(); kept != contexts.end(); ++kept) {
      if (kept->first != identifier) continue;
      // Moved out first, because erasing the pair would otherwise drop the reference that is about
      // to be returned.
      Ref<Object> context = std::move(kept->second);
      contexts.erase(kept);
      return context;
    }
    return nullptr;
  }
};

NotificationService::NotificationService() : state_(std::make_shared<State>()) {}

NotificationService::~NotificationService() = default;

void NotificationService::setDelegate(GrowlApplicationBridgeDelegate* delegate) {
  // Kept as a plain pointer, so the delegate must stay alive until another one or null is set.
  state_->delegate = delegate;
  if (!delegate) return;
  if (const Dictionary* registration = delegate->registrationDictionaryForGrowl()) registerApplication(*registration);
}

bool NotificationService::notify(const GrowlNotification& notification) {
  std::uint32_t identifier = post(notification);
  if (!identifier) return false;
  if (!notification.clickContext) return true;
  state_->contexts.emplace_back(identifier, notification.clickContext);
  if (state_->contexts.size() > kMostClickContexts) state_->contexts.pop_front();
  return true;
}

void NotificationService::clicked(std::uint32_t identifier) {
  onMainThread([identifier](State& state) {
    Ref<Object> context = state.take(identifier);
    if (context && state.delegate) state.delegate->growlNotificationWasClicked(context.get());
  });
}

void NotificationService::closed(std::uint32_t identifier) {
  onMainThread([identifier](State& state) { state.take(identifier); });
}

void NotificationService::notShown(std::uint32_t identifier, GrowlNotification notification) {
  onMainThread([identifier, notification = std::move(notification)](State& state) {
    state.take(identifier);
    if (state.delegate) state.delegate->growlNotificationWasNotShown(notification);
  });
}

void NotificationService::ready() {
  onMainThread([](State& state) {
    if (state.delegate) state.delegate->growlIsReady();
  });
}

void NotificationService::onMainThread(std::function<void(State&)> work) {
  performOnMainThread([weak = std::weak_ptr<State>(state_), work = std::move(work)] {
    if (std::shared_ptr<State> state = weak.lock()) work(*state);
  });
}

void GrowlApplicationBridge::setGrowlDelegate(GrowlApplicationBridgeDelegate* delegate) {
  if (auto* service = installed<NotificationService>()) service->setDelegate(delegate);
}

bool GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
    const String* title, const String* description, const String* notificationName, const Data* iconData, int priority,
    bool isSticky, Object* clickContext, Transfer transfer) {
  return notify(GrowlNotification::retaining(title, description, notificationName, iconData, priority, isSticky,
                                             clickContext, std::move(transfer)));
}

bool GrowlApplicationBridge::notify(const GrowlNotification& notification) {
  auto* service = installed<NotificationService>();
  return service && service->notify(notification);
}

}  // namespace platform
