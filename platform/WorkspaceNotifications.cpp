/*
 * Hands subscriptions to the installed notification service. Without a service, a name or a
 * callable handler nothing is subscribed and the token is 0.
 */
#include "platform/WorkspaceNotifications.h"

namespace platform {

std::uint64_t workspaceAddObserver(const String* name, WorkspaceNotificationHandler handler) {
  auto* service = installed<WorkspaceNotificationService>();
  return service && name && handler ? service->addObserver(name, std::move(handler)) : 0;
}

void workspaceRemoveObserver(std::uint64_t token) {
  if (auto* service = installed<WorkspaceNotificationService>()) service->removeObserver(token);
}

}  // namespace platform
