/*
 * Forwards each workspace query or action to the WorkspaceService that is installed, and answers
 * with an empty list, an empty optional, null or false when there is none. Functions that need a
 * URL, path, name or bundle identifier test it first, so a null one gives that same failure result
 * without reaching the service. The functions keep no state of their own.
 */
#include "platform/Workspace.h"

namespace platform {

namespace {
WorkspaceService* service() { return installed<WorkspaceService>(); }
}  // namespace

std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String* bundleIdentifier) {
  if (!bundleIdentifier || !service()) return {};
  return service()->runningApplicationsWithBundleIdentifier(bundleIdentifier);
}

std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t pid) {
  return service() ? service()->runningApplicationWithProcessIdentifier(pid) : std::nullopt;
}

std::vector<RunningApplication> runningFileManagers() {
  return service() ? service()->runningFileManagers() : std::vector<RunningApplication>();
}

Ref<Dictionary> workspaceActiveApplication() { return service() ? service()->activeApplication() : nullptr; }

bool workspaceOpenURL(const URL* url) { return url && service() && service()->openURL(url); }

bool workspaceSelectFile_inFileViewerRootedAtPath(const String* path, const String* rootPath) {
  // Only `path` is required: a null `rootPath` goes on to the service as it is.
  return path && service() && service()->selectFile_inFileViewerRootedAtPath(path, rootPath);
}

bool workspaceLaunchApplication(const String* applicationName) {
  return applicationName && service() && service()->launchApplication(applicationName);
}

Ref<Data> workspaceIconTIFFForFile(const String* path) {
  return path && service() ? service()->iconTIFFForFile(path) : nullptr;
}

}  // namespace platform
