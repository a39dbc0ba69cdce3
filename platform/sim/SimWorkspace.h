#pragma once
// The simulated shared workspace: the desktop's running applications, the active one (the
// front process's application), and a record of every URL opened, file revealed and
// application launched. Installed while it lives.

#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimProcessManager.h"

namespace platform::sim {

struct SelectedFile {
  std::string path;
  std::string rootPath;  // empty when none was given
  bool operator==(const SelectedFile&) const = default;
};

class SimWorkspace final : public WorkspaceService {
 public:
  // The active application is `processes`'s front process.
  SimWorkspace(Desktop& desktop, const SimProcessManager& processes)
      : desktop_(desktop), processes_(processes), installation_(*this) {}

  // URL texts in the order they were opened.
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  const std::vector<SelectedFile>& selectedFiles() const { return selectedFiles_; }
  const std::vector<std::string>& launchedApplications() const { return launchedApplications_; }
  // Whether the workspace was asked to do anything (open, reveal or launch).
  bool untouched() const { return openedURLs_.empty() && selectedFiles_.empty() && launchedApplications_.empty(); }

  // --- WorkspaceService ---
  std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const String* bundleIdentifier) override;
  std::optional<RunningApplication> runningApplicationWithProcessIdentifier(pid_t pid) override;
  // Those whose AppInfo lists the category "FileManager".
  std::vector<RunningApplication> runningFileManagers() override;
  Ref<Dictionary> activeApplication() override;
  bool openURL(const URL* url) override;
  bool selectFile_inFileViewerRootedAtPath(const String* path, const String* rootPath) override;
  bool launchApplication(const String* applicationName) override;
  // Every file has an icon: a TIFF header followed by the path, so that icons of different files differ.
  Ref<Data> iconTIFFForFile(const String* path) override;

 private:
  const Application* running(pid_t pid) const;

  Desktop& desktop_;
  const SimProcessManager& processes_;
  std::vector<std::string> openedURLs_;
  std::vector<SelectedFile> selectedFiles_;
  std::vector<std::string> launchedApplications_;
  Installed<WorkspaceService> installation_;
};

}  // namespace platform::sim
