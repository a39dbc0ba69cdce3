#pragma once
// The application object on Linux: loads the main user-interface resource, creates and
// connects the delegate, finishes launching and runs the GLib main loop. Until the settings
// window has a toolkit of its own, the window and its message exist as state and a window
// brought to the front says so in the log, with its message and that message's colour.

#include <map>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/linux/GMainRunLoop.h"

namespace platform::lnx {

class LinuxApplication final : public ApplicationService {
 public:
  LinuxApplication(GMainRunLoop& runLoop, std::string resourcesPath)
      : runLoop_(runLoop), resourcesPath_(std::move(resourcesPath)) {}
  ~LinuxApplication() override;

  int main(int argc, char** argv) override;
  void activateIgnoringOtherApps(bool) override {}
  std::vector<std::string> systemPreferencePanesDirectories() override { return {}; }

 private:
  GMainRunLoop& runLoop_;
  std::string resourcesPath_;
  std::unique_ptr<ApplicationDelegate> delegate_;
  std::map<std::string, Ref<Object>> objects_;
};

}  // namespace platform::lnx
