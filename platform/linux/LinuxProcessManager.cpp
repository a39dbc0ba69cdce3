#include "platform/linux/LinuxProcessManager.h"

#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

bool LinuxProcessManager::hasProcess(pid_t pid) { return processExists(pid); }

OSStatus LinuxProcessManager::bringToFront(pid_t pid, bool frontWindowOnly) {
  if (!processExists(pid)) return procNotFound;
  switch (raising_.raise(pid, frontWindowOnly)) {
    case ProcessRaising::Result::kAsked:
      return noErr;
    case ProcessRaising::Result::kNoWindows:
      return procNotFound;
    case ProcessRaising::Result::kNoWay:
      return kUnavailableErr;
  }
  return kUnavailableErr;
}

// The nearest a Linux desktop has to a Dock icon is the panel's status icon.
OSStatus LinuxProcessManager::makeForeground(pid_t) { return statusIcon_.show() ? noErr : kUnavailableErr; }

}  // namespace platform::lnx
