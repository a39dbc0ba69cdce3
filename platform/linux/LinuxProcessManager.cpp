#include "platform/linux/LinuxProcessManager.h"

#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

bool LinuxProcessManager::hasProcess(pid_t pid) { return processExists(pid); }

OSStatus LinuxProcessManager::bringToFront(pid_t pid, bool frontWindowOnly) {
  if (!processExists(pid)) return procNotFound;
  if (!windowManager_.honoursActivation()) return kUnavailableErr;
  std::vector<XWindowId> windows = windowManager_.windowsOf(pid);
  if (windows.empty()) return procNotFound;
  // Each activated window comes on top of the ones before it, so the front one goes last.
  if (frontWindowOnly) windows.erase(windows.begin(), windows.end() - 1);
  for (XWindowId window : windows) windowManager_.activate(window);
  return noErr;
}

// The nearest a Linux desktop has to a Dock icon is the panel's status icon.
OSStatus LinuxProcessManager::makeForeground(pid_t) { return statusIcon_.show() ? noErr : kUnavailableErr; }

}  // namespace platform::lnx
