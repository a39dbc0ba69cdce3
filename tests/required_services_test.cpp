// A system without every service the application reaches: the start fails at once, with one
// line on standard error that names what is missing.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <cstddef>

#include "app/TarnwickMain.h"
#include "platform/RequiredServices.h"
#include "tests/support/SimulatedCopyDesktop.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

struct Start {
  int status;
  std::string standardError;
};

// The whole simulated system with the file manager running.
struct WholeSystem {
  TempFolder home;
  SimulatedCopyDesktop desktop{DesktopSetup{home.path()}};
  const pid_t fileManager = desktop.launchFileManager();

  Start start() {
    testing::internal::CaptureStderr();
    int status = desktop.startApplication();
    EXPECT_EQ(desktop.applicationDelegate() != nullptr, status == 0);
    return {status, testing::internal::GetCapturedStderr()};
  }
};

template <class>
using Nothing = std::nullptr_t;

// Starts the application on the whole simulated system with `Services` taken away.
template <class... Services>
Start startWithout() {
  WholeSystem system;
  // Held until the start is done; with none to withhold it holds nothing, which clang calls unused.
  [[maybe_unused]] std::tuple<Installed<Services>...> withheld{Nothing<Services>{}...};
  return system.start();
}

constexpr const char* kMissing = "Tarnwick cannot start: these services are not installed: ";

TEST(RequiredServices, EachMissingServiceStopsTheStartAndIsNamed) {
  struct Case {
    Start (*start)();
    std::string missing;  // empty: none
  };
  const Case cases[] = {
      {startWithout<>, ""},
      {startWithout<AccessibilityService>, "AccessibilityService"},
      {startWithout<ApplicationService>, "ApplicationService"},
      {startWithout<BundleService>, "BundleService"},
      {startWithout<ClockService>, "ClockService"},
      {startWithout<FileService>, "FileService"},
      {startWithout<LogService>, "LogService"},
      {startWithout<LoginItemsService>, "LoginItemsService"},
      {startWithout<NotificationService>, "NotificationService"},
      {startWithout<ProcessManagerService>, "ProcessManagerService"},
      {startWithout<RunLoopService>, "RunLoopService"},
      {startWithout<UserDefaultsService>, "UserDefaultsService"},
      {startWithout<WorkspaceService>, "WorkspaceService"},
      {startWithout<WorkspaceNotificationService>, "WorkspaceNotificationService"},
      {startWithout<LogService, ClockService>, "ClockService, LogService"},
  };
  for (const Case& c : cases) {
    Start start = c.start();
    EXPECT_EQ(start.status, c.missing.empty() ? 0 : 1) << c.missing;
    EXPECT_EQ(start.standardError, c.missing.empty() ? "" : kMissing + c.missing + "\n");
  }
}

// The application's own executable has no backend behind it on this machine.
TEST(RequiredServices, WithNoBackendAtAllEveryServiceIsNamed) {
  std::string name = "tarnwick";
  char* argv[] = {name.data(), nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(TarnwickMain(1, argv), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(kMissing) +
                "AccessibilityService, ApplicationService, BundleService, ClockService, FileService, LogService, "
                "LoginItemsService, NotificationService, ProcessManagerService, RunLoopService, UserDefaultsService, "
                "WorkspaceService, WorkspaceNotificationService\n");
}

// Services the application does not reach are not asked for.
TEST(RequiredServices, OnlyTheServicesAskedForAreReported) {
  EXPECT_EQ(missingServices<ScreenService>(), std::vector<std::string_view>{"ScreenService"});
  EXPECT_EQ((missingServices<EventService, ThreadService>()),
            (std::vector<std::string_view>{"EventService", "ThreadService"}));
  EXPECT_TRUE(missingServices<>().empty());
}

}  // namespace
