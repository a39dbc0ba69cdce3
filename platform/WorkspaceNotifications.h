#pragma once
// The shared workspace's notification centre: applications launched and terminated, and
// access for assistive devices turned on or off, delivered on the main run loop with a
// user-information dictionary.

#include <cstdint>
#include <functional>

#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

inline constexpr const char* NSWorkspaceDidLaunchApplicationNotification = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* NSWorkspaceDidTerminateApplicationNotification =
    "NSWorkspaceDidTerminateApplicationNotification";
// Sent when access for assistive devices changes, with no user information (null); ask
// AXAPIEnabled() for the new state.
inline constexpr const char* kAXAPIEnabledDidChangeNotification = "com.apple.accessibility.api";

// Called on the main run loop with the notification's user information (borrowed).
using WorkspaceNotificationHandler = std::function<void(const Dictionary* userInfo)>;

class WorkspaceNotificationService {
 public:
  virtual ~WorkspaceNotificationService() = default;
  // Subscribes to `name` from any sender; the token removes the subscription.
  virtual std::uint64_t addObserver(const String* name, WorkspaceNotificationHandler handler) = 0;
  virtual void removeObserver(std::uint64_t token) = 0;
};

// 0 when no notification centre is installed.
std::uint64_t workspaceAddObserver(const String* name, WorkspaceNotificationHandler handler);
void workspaceRemoveObserver(std::uint64_t token);

}  // namespace platform
