/*
 * Keeps a table of delegate factories by class name, and passes the application-level calls to the
 * installed service, with a fallback when there is none. A class has to be registered before
 * createDelegate() can find it.
 */
#include "platform/Application.h"

#include <map>

namespace platform {

namespace {

std::map<std::string, DelegateFactory, std::less<>>& delegateClasses() {
  // Built on first use, so a registration from another file's static initialiser finds it ready.
  static std::map<std::string, DelegateFactory, std::less<>> classes;
  return classes;
}

ApplicationService* service() { return installed<ApplicationService>(); }

}  // namespace

void registerDelegateClass(std::string_view className, DelegateFactory factory) {
  // Registering a name again replaces its factory.
  delegateClasses()[std::string(className)] = std::move(factory);
}

std::unique_ptr<ApplicationDelegate> createDelegate(std::string_view className) {
  auto found = delegateClasses().find(className);
  return found == delegateClasses().end() ? nullptr : found->second();
}

int NSApplicationMain(int argc, char** argv) { return service() ? service()->main(argc, argv) : 1; }

void NSAppActivateIgnoringOtherApps(bool flag) {
  if (service()) service()->activateIgnoringOtherApps(flag);
}

std::vector<std::string> NSSearchPathForSystemPreferencePanesDirectories() {
  return service() ? service()->systemPreferencePanesDirectories() : std::vector<std::string>{};
}

}  // namespace platform
