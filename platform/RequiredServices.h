#pragma once
// Which of the layer's services no backend has installed, by name, so that a program can
// refuse to start with a clear word instead of running with calls that quietly do nothing.

#include <string_view>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/Notifications.h"
#include "platform/ProcessManager.h"
#include "platform/RunLoop.h"
#include "platform/Screens.h"
#include "platform/Service.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/WorkspaceNotifications.h"

namespace platform {

// The class name of each service of this layer.
template <class Service>
inline constexpr std::string_view kServiceName{};
template <>
inline constexpr std::string_view kServiceName<AccessibilityService> = "AccessibilityService";
template <>
inline constexpr std::string_view kServiceName<ApplicationService> = "ApplicationService";
template <>
inline constexpr std::string_view kServiceName<BundleService> = "BundleService";
template <>
inline constexpr std::string_view kServiceName<ClockService> = "ClockService";
template <>
inline constexpr std::string_view kServiceName<EventService> = "EventService";
template <>
inline constexpr std::string_view kServiceName<FileService> = "FileService";
template <>
inline constexpr std::string_view kServiceName<LogService> = "LogService";
template <>
inline constexpr std::string_view kServiceName<LoginItemsService> = "LoginItemsService";
template <>
inline constexpr std::string_view kServiceName<NotificationService> = "NotificationService";
template <>
inline constexpr std::string_view kServiceName<ProcessManagerService> = "ProcessManagerService";
template <>
inline constexpr std::string_view kServiceName<RunLoopService> = "RunLoopService";
template <>
inline constexpr std::string_view kServiceName<ScreenService> = "ScreenService";
template <>
inline constexpr std::string_view kServiceName<ThreadService> = "ThreadService";
template <>
inline constexpr std::string_view kServiceName<UserDefaultsService> = "UserDefaultsService";
template <>
inline constexpr std::string_view kServiceName<WorkspaceService> = "WorkspaceService";
template <>
inline constexpr std::string_view kServiceName<WorkspaceNotificationService> = "WorkspaceNotificationService";

// The names of those of `Services` that are not installed now, in the order given.
template <class... Services>
std::vector<std::string_view> missingServices() {
  static_assert((... && !kServiceName<Services>.empty()), "a service of this layer");
  std::vector<std::string_view> missing;
  (..., (installed<Services>() ? void() : missing.push_back(kServiceName<Services>)));
  return missing;
}

}  // namespace platform
