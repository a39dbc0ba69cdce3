#pragma once
// The running applications of a Linux desktop: the accessibility registry's applications,
// with their identifiers from /proc; and the icons of files from the icon theme. Opening
// URLs, revealing files and launching are not available yet and fail.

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
  // The processes in /proc whose executable a file manager's desktop entry starts.
  std::vector<RunningApplication> runningFileManagers() override;
  Ref<Dictionary> activeApplication() override { return nullptr; }
  bool openURL(const URL*) override { return false; }
  bool selectFile_inFileViewerRootedAtPath(const String*, const String*) override { return false; }
  bool launchApplication(const String*) override { return false; }
  // PNG bytes of a 48-pixel icon: a desktop entry's Icon, any other file's content-type icon;
  // null when the file or its icon is not found.
  Ref<Data> iconTIFFForFile(const String* path) override;

 private:
  AtspiRemote* remote_;
  IdentifierMapping mapping_;
};

}  // namespace platform::lnx
