#pragma once
// The running applications of a Linux desktop: the accessibility registry's applications,
// with their identifiers from /proc. Opening URLs, revealing files, launching and icons
// are not available yet and fail.

#include "platform/Workspace.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

class LinuxWorkspace final : public WorkspaceService {
 public:
  // `remote` may be null (no accessibility bus): then no application is seen.
  LinuxWorkspace(AtspiRemote* remote, IdentifierMapping mapping) : remote_(remote), mapping_(std::move(mapping)) {}

  // The description of a process, or nothing when it does not run.
  std::optional<RunningApplication> describe(pid_t pid);

  std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String* bundleIdentifier) override;
  std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t pid) override;
  Ref<Dictionary> activeApplication() override { return nullptr; }
  bool openURL(const URL*) override { return false; }
  bool selectFile_inFileViewerRootedAtPath(const String*, const String*) override { return false; }
  bool launchApplication(const String*) override { return false; }
  Ref<Data> iconTIFFForFile(const String*) override { return nullptr; }

 private:
  AtspiRemote* remote_;
  IdentifierMapping mapping_;
};

}  // namespace platform::lnx
