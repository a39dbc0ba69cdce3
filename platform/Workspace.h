#pragma once
// The shared workspace and running applications: which applications run, the active one,
// opening URLs, revealing files, launching applications and the icons of files.

#include <optional>
#include <sys/types.h>
#include <vector>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

// What the platform tells of one running application. The bundle identifier is an opaque
// text; a backend without bundles maps it from what it has.
struct RunningApplication {
  pid_t processIdentifier = -1;
  Ref<String> bundleIdentifier;
  Ref<URL> bundleURL;  // null for an application without a bundle
  Ref<String> localizedName;
};

class WorkspaceService {
 public:
  virtual ~WorkspaceService() = default;
  // In the platform's order; empty when none runs.
  virtual std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String* bundleIdentifier) = 0;
  virtual std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t pid) = 0;
  // The running applications the desktop calls file managers (a desktop entry's category
  // "FileManager"), whether or not they are followed; none where it tells none.
  virtual std::vector<RunningApplication> runningFileManagers() = 0;
  // The active application's description ("NSApplicationProcessIdentifier",
  // "NSApplicationBundleIdentifier", "NSApplicationName", "NSApplicationPath"), or null.
  virtual Ref<Dictionary> activeApplication() = 0;
  virtual bool openURL(const URL* url) = 0;
  virtual bool selectFile_inFileViewerRootedAtPath(const String* path, const String* rootPath) = 0;
  virtual bool launchApplication(const String* applicationName) = 0;
  // The file's icon as TIFF data, or null.
  virtual Ref<Data> iconTIFFForFile(const String* path) = 0;
};

// The functions the system calls; each gives the failure result when no workspace is installed.
std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String* bundleIdentifier);
std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t pid);
std::vector<RunningApplication> runningFileManagers();
Ref<Dictionary> workspaceActiveApplication();
bool workspaceOpenURL(const URL* url);
bool workspaceSelectFile_inFileViewerRootedAtPath(const String* path, const String* rootPath);
bool workspaceLaunchApplication(const String* applicationName);
Ref<Data> workspaceIconTIFFForFile(const String* path);

}  // namespace platform
