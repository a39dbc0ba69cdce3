#pragma once
// Processes by their identifiers. A process comes to the front through the window manager
// (its client windows, found by _NET_WM_PID, activated, the front one last) or its own bus
// activation (see ProcessRaising.h). The application's own "foreground" state is its status
// icon, since a Linux desktop has no Dock.

#include "platform/ProcessManager.h"
#include "platform/linux/LinuxStatusIcon.h"
#include "platform/linux/ProcessRaising.h"

namespace platform::lnx {

// What the desktop cannot do here (unimpErr): nothing can bring the process to the front, or
// the session bus refuses the status icon.
inline constexpr OSStatus kUnavailableErr = -4;

class LinuxProcessManager final : public ProcessManagerService {
 public:
  LinuxProcessManager(ProcessRaising& raising, LinuxStatusIcon& statusIcon)
      : raising_(raising), statusIcon_(statusIcon) {}

  bool hasProcess(pid_t pid) override;
  // procNotFound also for a process a window manager could raise but that has no client window.
  OSStatus bringToFront(pid_t pid, bool frontWindowOnly) override;
  OSStatus makeForeground(pid_t pid) override;

 private:
  ProcessRaising& raising_;
  LinuxStatusIcon& statusIcon_;
};

}  // namespace platform::lnx
