#include "platform/linux/LinuxWorkspace.h"

namespace platform::lnx {

std::optional<RunningApplication> LinuxWorkspace::describe(pid_t pid) {
  std::string identifier = identifierOfProcess(pid, mapping_);
  if (identifier.empty() || !processExists(pid)) return std::nullopt;
  RunningApplication application;
  application.processIdentifier = pid;
  application.bundleIdentifier = String::create(identifier);
  application.localizedName = String::create(executableName(pid));
  return application;
}

std::vector<RunningApplication> LinuxWorkspace::runningApplicationsWithBundleIdentifier(
    const String* bundleIdentifier) {
  std::vector<RunningApplication> found;
  std::vector<Ref<AtspiElement>> applications;
  if (!bundleIdentifier || !remote_ || remote_->applications(&applications)) return found;
  for (const Ref<AtspiElement>& application : applications) {
    pid_t pid = -1;
    if (remote_->pidOf(application->busName(), &pid)) continue;
    std::optional<RunningApplication> described = describe(pid);
    if (described && described->bundleIdentifier->isEqualToString(bundleIdentifier))
      found.push_back(std::move(*described));
  }
  return found;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplicationWithProcessIdentifier(pid_t pid) {
  return describe(pid);
}

}  // namespace platform::lnx
