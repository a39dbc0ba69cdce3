#pragma once
// Processes by their identifiers. A process comes to the front through the window manager:
// its client windows (found by _NET_WM_PID) are activated, the front one last. The
// application's own "foreground" state is its status icon, since a Linux desktop has no Dock.

#include "platform/ProcessManager.h"
#include "platform/linux/LinuxStatusIcon.h"
#include "platform/linux/X11WindowManager.h"

namespace platform::lnx {

// What the desktop cannot do here (unimpErr): no window manager runs that honours
// activation, or the session bus refuses the status icon.
inline constexpr OSStatus kUnavailableErr = -4;

class LinuxProcessManager final : public ProcessManagerService {
 public:
  LinuxProcessManager(X11WindowManager& windowManager, LinuxStatusIcon& statusIcon)
      : windowManager_(windowManager), statusIcon_(statusIcon) {}

  bool hasProcess(pid_t pid) override;
  // procNotFound also for a process without a client window.
  OSStatus bringToFront(pid_t pid, bool frontWindowOnly) override;
  OSStatus makeForeground(pid_t pid) override;

 private:
  X11WindowManager& windowManager_;
  LinuxStatusIcon& statusIcon_;
};

}  // namespace platform::lnx
