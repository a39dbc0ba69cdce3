#include "app/TarnwickMain.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/TarnwickAppDelegate.h"
#include "platform/RequiredServices.h"

namespace {

// Every service the application reaches, in the order they are named when missing.
std::vector<std::string_view> missingApplicationServices() {
  using namespace platform;
  return platform::missingServices<AccessibilityService, ApplicationService, BundleService, ClockService, FileService,
                                   LogService, LoginItemsService, NotificationService, ProcessManagerService,
                                   RunLoopService, UserDefaultsService, WorkspaceService,
                                   WorkspaceNotificationService>();
}

}  // namespace

int TarnwickMain(int argc, char** argv) {
  if (std::vector<std::string_view> missing = missingApplicationServices(); !missing.empty()) {
    std::string names;
    for (std::string_view name : missing) names += (names.empty() ? "" : ", ") + std::string(name);
    std::fprintf(stderr, "Tarnwick cannot start: these services are not installed: %s\n", names.c_str());
    return 1;
  }
  platform::registerDelegateClass("TarnwickAppDelegate", [] {
    // The class initialisation runs before each delegate is made, so every launch registers
    // the defaults into the settings store installed for it.
    TarnwickAppDelegate::initialize();
    return std::make_unique<TarnwickAppDelegate>();
  });
  return platform::NSApplicationMain(argc, argv);
}
