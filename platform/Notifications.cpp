#include "platform/Notifications.h"

#include <unordered_map>

#include "platform/RunLoop.h"

namespace platform {

struct NotificationService::State {
  GrowlApplicationBridgeDelegate* delegate = nullptr;
  std::unordered_map<std::uint32_t, Ref<Object>> contexts;  // main thread only
};

NotificationService::NotificationService() : state_(std::make_shared<State>()) {}

NotificationService::~NotificationService() = default;

void NotificationService::setDelegate(GrowlApplicationBridgeDelegate* delegate) {
  state_->delegate = delegate;
  if (!delegate) return;
  if (const Dictionary* registration = delegate->registrationDictionaryForGrowl()) registerApplication(*registration);
}

void NotificationService::notify(const GrowlNotification& notification) {
  std::uint32_t identifier = post(notification);
  if (identifier && notification.clickContext) state_->contexts[identifier] = notification.clickContext;
}

void NotificationService::clicked(std::uint32_t identifier) {
  performOnMainThread([weak = std::weak_ptr<State>(state_), identifier] {
    std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    auto found = state->contexts.find(identifier);
    if (found == state->contexts.end()) return;
    Ref<Object> context = std::move(found->second);
    state->contexts.erase(found);
    if (state->delegate) state->delegate->growlNotificationWasClicked(context.get());
  });
}

void NotificationService::closed(std::uint32_t identifier) {
  performOnMainThread([weak = std::weak_ptr<State>(state_), identifier] {
    if (std::shared_ptr<State> state = weak.lock()) state->contexts.erase(identifier);
  });
}

namespace {

template <class T>
Ref<T> retained(const T* object) {
  return Ref<T>::retain(const_cast<T*>(object));
}

}  // namespace

void GrowlApplicationBridge::setGrowlDelegate(GrowlApplicationBridgeDelegate* delegate) {
  if (auto* service = installed<NotificationService>()) service->setDelegate(delegate);
}

void GrowlApplicationBridge::notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
    const String* title, const String* description, const String* notificationName, const Data* iconData,
    int priority, bool isSticky, Object* clickContext) {
  auto* service = installed<NotificationService>();
  if (!service) return;
  service->notify({retained(title), retained(description), retained(notificationName), retained(iconData), priority,
                   isSticky, retained(clickContext)});
}

}  // namespace platform
